#include "share/safefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace SafeFile {

namespace {

#ifdef Q_OS_UNIX
// Opened without blocking (a pipe with no writer would hold open() for good) and judged by
// what was opened.
int openRegular(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}
#endif

} // namespace

ReadResult readRegular(const QString &path, qint64 maxBytes)
{
    ReadResult result;
    if (path.isEmpty() || maxBytes < 0)
        return result;
    QFile file;
#ifdef Q_OS_UNIX
    const int fd = openRegular(path);
    if (fd < 0)
        return result;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return result;
    }
#else
    if (!QFileInfo(path).isFile())
        return result;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
#endif
    // One byte beyond what was asked for tells a longer file without reading the rest.
    const QByteArray head = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return result;
    result.ok = true;
    result.tooLong = head.size() > maxBytes;
    result.bytes = head.left(int(qMin<qint64>(head.size(), maxBytes)));
    return result;
}

bool writeDurably(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // write() only fills the buffer; flush() is where a full disk or a size limit shows, and
    // the sync where a deferred write error does. QSaveFile's commit checks neither.
    bool ok = file.write(bytes) == bytes.size() && file.flush();
#ifdef Q_OS_UNIX
    if (ok) {
        int rc;
        do {
            rc = ::fsync(file.handle());
        } while (rc != 0 && errno == EINTR);
        ok = rc == 0;
    }
#endif
    ok = ok && file.error() == QFileDevice::NoError;
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace SafeFile
