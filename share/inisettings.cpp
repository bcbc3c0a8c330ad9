#include "inisettings.h"

#include "share/safefile.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cstring>

// The file is Qt's INI format in UTF-8, read and written here line by line rather than through
// QSettings: QSettings rewrites the whole file on a save (comments dropped, keys and sections
// with other letters than ASCII turned into %-escapes, values into \x escapes without a codec)
// and its per-file cache can hand back an old value after the file changed on disk. A save
// replaces the value of the one entry and keeps every other byte as it was.
namespace {

const QByteArray kGroup = QByteArrayLiteral("config");
// Far more than a settings file holds (a line of megabytes still reads, and the target dialog
// can mend it); a longer file is left alone rather than cut.
constexpr qint64 kMaxBytes = 16 << 20;
const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// Section and key names match as Qt's INI reader matches them on each platform.
#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseInsensitive;
const QByteArray kNewLine = QByteArrayLiteral("\r\n");
#else
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseSensitive;
const QByteArray kNewLine = QByteArrayLiteral("\n");
#endif

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), kNameCase) == 0;
}

// The controls Qt writes as a backslash and a letter, and those letters.
const char kEscapedControls[] = "\a\b\f\n\r\t\v";
const char kEscapeLetters[] = "abfnrtv";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Where the entry of key in the group stands in the file's text, and where a new one would go.
struct Place
{
    int valueStart = -1; // the last such entry's value (blanks after '=' skipped), or -1
    int valueEnd = -1;   // its end: the end of the line, before "\r\n" or "\n"
    int insertAt = -1;   // after the group's last entry (or its header); -1: no such group
    QByteArray newLine = kNewLine; // the file's own line ending
};

Place find(const QByteArray &text, const QByteArray &key)
{
    Place place;
    if (text.contains("\r\n"))
        place.newLine = QByteArrayLiteral("\r\n");
    else if (text.contains('\n'))
        place.newLine = QByteArrayLiteral("\n");
    bool inGroup = false;
    int pos = text.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0;
    while (pos < text.size()) {
        const int lf = text.indexOf('\n', pos);
        const int next = lf < 0 ? text.size() : lf + 1;
        int end = lf < 0 ? text.size() : lf;
        if (end > pos && text.at(end - 1) == '\r')
            --end;
        const QByteArray line = text.mid(pos, end - pos).trimmed();
        if (line.startsWith('[')) {
            const int close = line.indexOf(']');
            inGroup = close > 0 && sameName(line.mid(1, close - 1).trimmed(), kGroup);
            if (inGroup)
                place.insertAt = next;
        } else if (inGroup && !line.startsWith(';')) {
            const int eq = text.indexOf('=', pos);
            if (eq >= 0 && eq < end) {
                place.insertAt = next;
                if (sameName(text.mid(pos, eq - pos).trimmed(), key)) {
                    int v = eq + 1;
                    while (v < end && isBlank(text.at(v)))
                        ++v;
                    place.valueStart = v;
                    place.valueEnd = end;
                }
            }
        }
        pos = next;
    }
    return place;
}

int digitValue(char c, int base)
{
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
    return d < base ? d : -1;
}

// A value (blanks around it trimmed) as Qt's INI reader takes one text: quotes hold text
// together, the backslash escapes are Qt's, ';' outside quotes starts a comment, and a leading
// "@@" stands for "@". A ',' outside quotes makes a list, which is no single text: Qt reads it
// as empty, and so does this.
QString unescaped(const QByteArray &raw)
{
    QString out;
    QByteArray run; // bytes since the last quote or escape, decoded together
    bool quoted = false;
    auto flush = [&] {
        out += QString::fromUtf8(run);
        run.clear();
    };
    for (int i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c == '"') {
            flush();
            quoted = !quoted;
        } else if (!quoted && c == ';') {
            while (!run.isEmpty() && isBlank(run.back()))
                run.chop(1);
            break;
        } else if (!quoted && c == ',') {
            return QString();
        } else if (c != '\\' || i + 1 == raw.size()) {
            run += c;
        } else {
            flush();
            const char e = raw.at(++i);
            const char *letter = strchr(kEscapeLetters, e);
            if (e != 0 && letter) {
                out += QLatin1Char(kEscapedControls[letter - kEscapeLetters]);
            } else if (e == 'x' || digitValue(e, 8) >= 0) {
                // "\x" and hex digits, or octal digits: one character of that code.
                const int base = e == 'x' ? 16 : 8;
                int j = e == 'x' ? i + 1 : i;
                uint code = 0;
                for (; j < raw.size() && digitValue(raw.at(j), base) >= 0; ++j)
                    code = code * uint(base) + uint(digitValue(raw.at(j), base));
                out += QChar(ushort(code));
                i = j - 1;
            } else if (e == '"' || e == '\'' || e == '\\' || e == '?') {
                out += QLatin1Char(e);
            } // any other escape stands for nothing, as in Qt
        }
    }
    flush();
    return out.startsWith(QLatin1String("@@")) ? out.mid(1) : out;
}

// A text as Qt's INI writer puts it with the UTF-8 codec, so that QSettings reads it back.
QByteArray escaped(const QString &value)
{
    const QString text = value.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + value : value;
    QString out;
    bool quote = false;
    bool afterNumber = false; // a hex digit right after "\x.." or "\0" would join its number
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (u == ';' || u == ',' || u == '=')
            quote = true;
        const char a = u < 0x80 ? char(u) : 0;
        if (afterNumber && a && digitValue(a, 16) >= 0) {
            out += QStringLiteral("\\x") + QString::number(u, 16);
            continue;
        }
        afterNumber = false;
        const char *control = a ? strchr(kEscapedControls, a) : nullptr;
        if (u == 0) {
            out += QStringLiteral("\\0");
            afterNumber = true;
        } else if (control) {
            out += QLatin1Char('\\');
            out += QLatin1Char(kEscapeLetters[control - kEscapedControls]);
        } else if (u == '"' || u == '\\') {
            out += QLatin1Char('\\') + ch;
        } else if (u < 0x20) {
            out += QStringLiteral("\\x") + QString::number(u, 16);
            afterNumber = true;
        } else {
            out += ch;
        }
    }
    if (quote || out.startsWith(QLatin1Char(' ')) || out.endsWith(QLatin1Char(' ')))
        out = QLatin1Char('"') + out + QLatin1Char('"');
    return out.toUtf8();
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

} // namespace

bool readIni(const QString &path, const QString &key, QString &value)
{
    value.clear();
    if (path.isEmpty() || key.isEmpty())
        return false;
    // A missing, unreadable or outsized file holds no value.
    const SafeFile::ReadResult file = SafeFile::readRegular(path, kMaxBytes);
    if (!file.ok || file.tooLong)
        return true;
    const Place place = find(file.bytes, key.toUtf8());
    if (place.valueStart >= 0)
        value = unescaped(
            file.bytes.mid(place.valueStart, place.valueEnd - place.valueStart).trimmed());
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

    const Place place = find(text, key.toUtf8());
    const QByteArray entry = escaped(value);
    if (place.valueStart >= 0) {
        text.replace(place.valueStart, place.valueEnd - place.valueStart, entry);
    } else {
        QByteArray lines = key.toUtf8() + '=' + entry + place.newLine;
        int at = place.insertAt;
        if (at < 0) {
            // A new group at the end, after a blank line as Qt sets groups apart.
            at = text.size();
            const QByteArray content = text.startsWith(kUtf8Bom) ? text.mid(kUtf8Bom.size()) : text;
            QByteArray before;
            if (!content.isEmpty() && !content.endsWith('\n'))
                before += place.newLine;
            if (!content.trimmed().isEmpty())
                before += place.newLine;
            lines = before + '[' + kGroup + ']' + place.newLine + lines;
        } else if (at == text.size() && !text.endsWith('\n')) {
            lines.prepend(place.newLine);
        }
        text.insert(at, lines);
    }
    return SafeFile::writeDurably(path, text);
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
