#include "inisettings.h"

#include "share/safefile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QVector>

#include <memory>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>
#endif

// Every earlier version read and wrote the file through QSettings, and users edit it by hand,
// so an entry is read by QSettings itself: its INI reader has rules no second parser keeps
// in step with (a section it never looks into once a later one sorts before the key, '%'
// escapes in names, lines continued by a backslash or a quote, '@ByteArray(...)' and
// '@Variant(...)' values). It reads a private copy of the bytes, never the file itself: the
// file may be a pipe or a device (QSettings would wait on it for good), huge, or changed on
// disk within the same millisecond at the same size (QSettings would hand back its cached
// parse), and a QSettings that writes rewrites the whole file. A save edits the bytes in
// place and has the result read the same way before it replaces the file.
namespace {

const QByteArray kGroup = QByteArrayLiteral("config");
// Far more than a settings file holds (a line of megabytes still reads, and the target dialog
// can mend it); a longer file is left alone rather than cut.
constexpr qint64 kMaxBytes = 64 << 20;
const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
// How many of the key's entries a save tries, from the last, before it gives up on the file.
constexpr int kMaxTries = 8;

#ifdef Q_OS_WIN
const QByteArray kNewLine = QByteArrayLiteral("\r\n");
#else
const QByteArray kNewLine = QByteArrayLiteral("\n");
#endif

bool copiesInMemory = true;

// The bytes in a file that nothing else names, for QSettings to read.
class PrivateCopy
{
public:
    explicit PrivateCopy(const QByteArray &bytes)
    {
#ifdef Q_OS_LINUX
        if (copiesInMemory && inMemory(bytes))
            return;
#endif
        folder_ = std::make_unique<QTemporaryDir>();
        if (!folder_->isValid())
            return;
        const QString path = folder_->filePath(QStringLiteral("user.ini"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush())
            path_ = path;
    }
    ~PrivateCopy()
    {
#ifdef Q_OS_LINUX
        if (fd_ >= 0)
            ::close(fd_);
#endif
    }
    PrivateCopy(const PrivateCopy &) = delete;
    PrivateCopy &operator=(const PrivateCopy &) = delete;

    bool ok() const
    {
        return !path_.isEmpty();
    }
    QString path() const
    {
        return path_;
    }
    // Empty, the copy leaves nothing in the cache of a settings object that syncs it now.
    void empty()
    {
#ifdef Q_OS_LINUX
        if (fd_ >= 0) {
            while (::ftruncate(fd_, 0) != 0 && errno == EINTR) {
            }
            return;
        }
#endif
        if (ok())
            QFile::remove(path_);
    }

private:
#ifdef Q_OS_LINUX
    // A memory file: nothing on a disk that may be full, nothing left behind by a crash.
    bool inMemory(const QByteArray &bytes)
    {
        fd_ = ::memfd_create("tq40-settings", MFD_CLOEXEC);
        if (fd_ < 0)
            return false;
        qint64 done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd_);
        // Without /proc the name leads nowhere: the folder serves instead.
        if (done == bytes.size() && QFileInfo(path).size() == bytes.size()) {
            path_ = path;
            return true;
        }
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    int fd_ = -1;
#endif
    std::unique_ptr<QTemporaryDir> folder_;
    QString path_;
};

// "config/<key>" as a read-only QSettings reads it from a file holding these bytes; false
// when no private copy could be made.
bool readAsQSettings(const QByteArray &bytes, const QString &key, QString &value)
{
    PrivateCopy copy(bytes);
    if (!copy.ok())
        return false;
    QSettings settings(copy.path(), QSettings::IniFormat);
    value = settings.value(QString::fromLatin1(kGroup) + QLatin1Char('/') + key).toString();
    copy.empty();
    settings.sync();
    return true;
}

// UTF-16 or UTF-32 text (Notepad's "Unicode"): QSettings reads none of its entries, and bytes
// put into it would show as other characters.
bool isWideText(const QByteArray &text)
{
    if (text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF") ||
        text.startsWith(QByteArray("\0\0\xFE\xFF", 4)))
        return true;
    // Without a byte-order mark: a NUL in the same byte of many pairs, as text of ASCII
    // letters in UTF-16 has. A stray NUL or two in a key is no such file.
    const int n = qMin(text.size(), 4096) & ~1;
    int nuls[2] = {0, 0};
    for (int i = 0; i < n; ++i)
        if (text.at(i) == 0)
            ++nuls[i & 1];
    return n >= 8 && qMax(nuls[0], nuls[1]) * 4 >= n;
}

// ---- where QSettings finds lines, groups and keys

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isSpecial(char c)
{
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

// One line as QSettings' INI reader takes it: blank lines, leading blanks and comment lines
// skipped; a quoted part and the character after a backslash (a line end too) belong to it;
// it ends at a line end or a ';' outside quotes. end is where it stopped (at that line end or
// ';'), equals the first '=' outside quotes or -1.
struct Line
{
    int start = 0;
    int end = 0;
    int equals = -1;
};

bool nextLine(const QByteArray &data, int &pos, Line &line)
{
    const int size = data.size();
    bool quoted = false;
    line.equals = -1;
    int start = pos;
    while (start < size && isSpace(data.at(start)))
        ++start;
    int i = start;
    while (i < size) {
        char ch = data.at(i);
        if (!isSpecial(ch)) {
            ++i;
            continue;
        }
        ++i;
        if (ch == '=') {
            if (!quoted && line.equals == -1)
                line.equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!quoted) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char escaped = data.at(i++);
                if (i < size) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            quoted = !quoted;
        } else if (i == start + 1) { // ';' opening a comment line
            while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                ++i;
            while (i < size && isSpace(data.at(i)))
                ++i;
            start = i;
        } else if (!quoted) { // ';' after an entry: its comment is a line of its own
            --i;
            break;
        }
    }
    pos = i;
    line.start = start;
    line.end = i;
    return i > start;
}

int hexValue(char c)
{
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

// A group or key name as QSettings reads it: '\' stands for '/', "%XX" and "%UXXXX" for the
// character of that code.
QString unescapedName(const QByteArray &raw)
{
    QString out;
    for (int i = 0; i < raw.size();) {
        const char c = raw.at(i);
        if (c == '\\') {
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c == '%' && i + 1 < raw.size()) {
            const bool wide = raw.at(i + 1) == 'U';
            const int first = i + (wide ? 2 : 1);
            const int digits = wide ? 4 : 2;
            int code = 0;
            bool ok = first + digits <= raw.size();
            for (int k = 0; ok && k < digits; ++k) {
                const int d = hexValue(raw.at(first + k));
                ok = d >= 0;
                code = code * 16 + d;
            }
            if (ok) {
                out += QChar(ushort(code));
                i = first + digits;
                continue;
            }
        }
        out += QLatin1Char(c);
        ++i;
    }
    return out;
}

// A key path with empty parts ("a//b", "/a/") dropped, as QSettings normalises it.
QString normalised(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

// Past the end of the physical line that pos stands in; eol gets that line's end (empty at
// the end of the file).
int pastLineEnd(const QByteArray &text, int pos, QByteArray &eol)
{
    while (pos < text.size() && text.at(pos) != '\n' && text.at(pos) != '\r')
        ++pos;
    if (pos == text.size()) {
        eol.clear();
        return pos;
    }
    const int len =
        text.at(pos) == '\r' && pos + 1 < text.size() && text.at(pos + 1) == '\n' ? 2 : 1;
    eol = text.mid(pos, len);
    return pos + len;
}

// The key's entries in the file and the end of the group, as the lines fall. Names are
// matched without regard to case, so that no entry that QSettings may read is missed; which
// one it reads is left to it.
struct Layout
{
    struct Entry
    {
        int valueStart;
        int valueEnd;
    };
    QVector<Entry> entries;
    int groupEnd = -1;             // past the last line (entry or header) of the last such group
    QByteArray groupEol;           // that line's end, empty at the end of the file
    QByteArray newLine = kNewLine; // the file's own line end
};

Layout layoutOf(const QByteArray &text, const QString &key)
{
    Layout layout;
    {
        QByteArray eol;
        pastLineEnd(text, 0, eol);
        if (!eol.isEmpty())
            layout.newLine = eol;
    }
    const QString wanted = QString::fromLatin1(kGroup) + QLatin1Char('/') + key;
    QString prefix; // the group's name and '/', empty before the first group
    bool inGroup = false;
    int pos = text.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0;
    Line line;
    while (nextLine(text, pos, line)) {
        if (text.at(line.start) == '[') {
            const int close = text.indexOf(']', line.start);
            const int nameEnd = close < 0 || close >= line.end ? line.end : close;
            const QByteArray name = text.mid(line.start + 1, nameEnd - line.start - 1).trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                prefix.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                prefix = QString::fromLatin1(name.mid(1)) + QLatin1Char('/');
            else
                prefix = unescapedName(name) + QLatin1Char('/');
            inGroup =
                normalised(prefix).compare(QString::fromLatin1(kGroup), Qt::CaseInsensitive) == 0;
        } else if (line.equals >= 0) {
            int keyEnd = line.equals;
            while (keyEnd > line.start &&
                   (text.at(keyEnd - 1) == ' ' || text.at(keyEnd - 1) == '\t'))
                --keyEnd;
            const QString name =
                normalised(prefix + unescapedName(text.mid(line.start, keyEnd - line.start)));
            if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
                int start = line.equals + 1;
                while (start < line.end && (text.at(start) == ' ' || text.at(start) == '\t'))
                    ++start;
                int end = line.end;
                while (end > start && (text.at(end - 1) == ' ' || text.at(end - 1) == '\t'))
                    --end;
                // A line end that a backslash continues into is no part of the address.
                if (end > start + 1 && (text.at(end - 1) == '\n' || text.at(end - 1) == '\r')) {
                    const bool pair = end > start + 2 && text.at(end - 3) == '\\' &&
                                      text.at(end - 2) != text.at(end - 1) &&
                                      (text.at(end - 2) == '\n' || text.at(end - 2) == '\r');
                    if (pair)
                        end -= 2;
                    else if (text.at(end - 2) == '\\')
                        end -= 1;
                }
                // An empty value is filled in right after '=', before any blank.
                if (start == end)
                    start = end = line.equals + 1;
                layout.entries.append({start, end});
            }
        } else {
            continue; // no entry: QSettings skips it
        }
        if (inGroup)
            layout.groupEnd = pastLineEnd(text, line.end, layout.groupEol);
    }
    return layout;
}

// A text as QSettings' INI writer puts it without a codec, so that QSettings reads it back
// whatever the file's own encoding: controls and every character beyond ASCII as escapes.
QByteArray escaped(const QString &value)
{
    const QString text = value.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + value : value;
    QByteArray out;
    bool quote = false;
    bool afterNumber = false; // a hex digit right after "\x.." or "\0" would join its number
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (u == ';' || u == ',' || u == '=')
            quote = true;
        if (afterNumber && u < 0x80 && hexValue(char(u)) >= 0) {
            out += "\\x" + QByteArray::number(u, 16);
            continue;
        }
        afterNumber = false;
        switch (u) {
        case 0:
            out += "\\0";
            afterNumber = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += char(u);
            break;
        default:
            if (u <= 0x1F || u >= 0x7F) {
                out += "\\x" + QByteArray::number(u, 16);
                afterNumber = true;
            } else {
                out += char(u);
            }
        }
    }
    if (quote || out.startsWith(' ') || out.endsWith(' '))
        out = '"' + out + '"';
    return out;
}

// The key as Qt writes it: plain where it is letters, digits, '_', '-' and '.'.
bool isPlainKey(const QString &key)
{
    for (const QChar ch : key) {
        const ushort u = ch.unicode();
        const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        const bool digit = u >= '0' && u <= '9';
        if (!letter && !digit && u != '_' && u != '-' && u != '.')
            return false;
    }
    return true;
}

// The text with the key's value changed in place, or the entry added, such that QSettings
// reads value from it; false where no such change was found.
bool editedText(const QByteArray &text, const QString &key, const QString &value, QByteArray &out)
{
    const Layout layout = layoutOf(text, key);
    const QByteArray entry = escaped(value);
    auto readsValue = [&](const QByteArray &candidate) {
        QString read;
        if (!readAsQSettings(candidate, key, read) || read != value)
            return false;
        out = candidate;
        return true;
    };
    // QSettings takes the last entry of the group it reads.
    for (int i = layout.entries.size() - 1, tries = 0; i >= 0 && tries < kMaxTries; --i, ++tries) {
        const Layout::Entry &e = layout.entries.at(i);
        QByteArray candidate = text;
        candidate.replace(e.valueStart, e.valueEnd - e.valueStart, entry);
        if (readsValue(candidate))
            return true;
    }
    const QByteArray line = key.toUtf8() + '=' + entry;
    if (layout.groupEnd >= 0) {
        // After the group's last entry, ended as the line before it is.
        QByteArray candidate = text;
        if (layout.groupEol.isEmpty())
            candidate.insert(layout.groupEnd, layout.newLine + line + layout.newLine);
        else
            candidate.insert(layout.groupEnd, line + layout.groupEol);
        if (readsValue(candidate))
            return true;
    }
    // A new group at the end, after a blank line as Qt sets groups apart.
    const QByteArray content = text.startsWith(kUtf8Bom) ? text.mid(kUtf8Bom.size()) : text;
    QByteArray added;
    if (!content.isEmpty() && !content.endsWith('\n') && !content.endsWith('\r'))
        added += layout.newLine;
    if (!content.trimmed().isEmpty())
        added += layout.newLine;
    added += '[' + kGroup + ']' + layout.newLine + line + layout.newLine;
    return readsValue(text + added);
}

} // namespace

void setIniCopiesInMemory(bool inMemory)
{
    copiesInMemory = inMemory;
}

IniRead readIniEntry(const QString &path, const QString &key, QString &value)
{
    value.clear();
    if (path.isEmpty() || key.isEmpty())
        return IniRead::Unreadable;
    const SafeFile::ReadResult file = SafeFile::readRegular(path, kMaxBytes);
    if (!file.ok)
        return QFileInfo::exists(path) ? IniRead::Unreadable : IniRead::Missing;
    if (file.tooLong || !readAsQSettings(file.bytes, key, value))
        return IniRead::Unreadable;
    return IniRead::Read;
}

bool readIni(const QString &path, const QString &key, QString &value)
{
    value.clear();
    if (path.isEmpty() || key.isEmpty())
        return false;
    readIniEntry(path, key, value);
    return true;
}

bool writeIni(const QString &path, const QString &key, const QString &value)
{
    if (path.isEmpty() || key.isEmpty() || !isPlainKey(key))
        return false;
    QByteArray text;
    const SafeFile::ReadResult file = SafeFile::readRegular(path, kMaxBytes);
    if (file.ok && !file.tooLong)
        text = file.bytes;
    else if (file.tooLong || QFileInfo::exists(path))
        return false; // what is there cannot be kept as it is
    else if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QByteArray edited;
    if (isWideText(text) || !editedText(text, key, value, edited))
        return false;
    return SafeFile::writeDurably(path, edited);
}

QString buildDateText(const QString &compilerDate)
{
    // The compiler pads a one-digit day with a blank ("Feb  4 2023"); make it "04".
    QString text = compilerDate.simplified();
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() == 3 && parts.at(1).size() == 1)
        text = parts.at(0) + QStringLiteral(" 0") + parts.at(1) + QLatin1Char(' ') + parts.at(2);
    const QDate date = QLocale(QLocale::English).toDate(text, QStringLiteral("MMM dd yyyy"));
    return date.isValid() ? date.toString(QStringLiteral("yyyy.MM.dd")) : QString();
}

QString buildDateText()
{
    return buildDateText(QStringLiteral(__DATE__));
}
