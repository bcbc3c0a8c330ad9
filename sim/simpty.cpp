/*
 * Opens a pseudo-terminal pair and moves bytes over its master side without blocking. Incoming
 * bytes go out as bytesRead signals, from the read notifier or from readWaiting(). Outgoing bytes
 * pass through pending_, which flush() empties as far as the line allows, with the write notifier
 * calling it again for the rest.
 */
#include "sim/simpty.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {
// What an application that never reads may leave waiting; older bytes are dropped.
constexpr int MaxPending = 1 << 20;
} // namespace

SimPty::SimPty(QObject *parent) : QObject(parent) {}

SimPty::~SimPty()
{
    close();
}

bool SimPty::open(QString *error)
{
    // The message is made before close(), which may change errno. close() also copes with a
    // half-finished open, since it tests each descriptor.
    auto fail = [&](const char *what) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(what),
                                                  QString::fromLocal8Bit(strerror(errno)));
        close();
        return false;
    };
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0)
        return fail("posix_openpt");
    if (grantpt(master_) != 0)
        return fail("grantpt");
    if (unlockpt(master_) != 0)
        return fail("unlockpt");
    const char *name = ptsname(master_);
    if (!name)
        return fail("ptsname");
    path_ = QString::fromLocal8Bit(name);
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0)
        return fail("open slave");
    termios tio;
    if (tcgetattr(slave_, &tio) != 0)
        return fail("tcgetattr");
    // Without raw mode the terminal layer would echo, translate or interpret bytes of the binary
    // frames.
    cfmakeraw(&tio);
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    if (tcsetattr(slave_, TCSANOW, &tio) != 0)
        return fail("tcsetattr");
    // readAll() reads until nothing is left, so a blocking master would hang the thread there.
    const int flags = fcntl(master_, F_GETFL);
    if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail("fcntl");

    readNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(readNotifier_, &QSocketNotifier::activated, this, [this] { readAll(); });
    writeNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Write, this);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this, [this] { flush(); });
    return true;
}

void SimPty::close()
{
    // The notifiers go before the descriptors they watch are closed.
    delete readNotifier_;
    readNotifier_ = nullptr;
    delete writeNotifier_;
    writeNotifier_ = nullptr;
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    slave_ = master_ = -1;
    pending_.clear();
}

void SimPty::readAll()
{
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            emit bytesRead(QByteArray(buf, int(n)));
            // A slot connected to bytesRead may call close(), after which master_ is -1.
            if (master_ < 0)
                return; // closed by a receiver
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return; // EAGAIN: all read
    }
}

void SimPty::readWaiting()
{
    if (master_ >= 0)
        readAll();
}

void SimPty::write(const QByteArray &bytes)
{
    if (master_ < 0 || bytes.isEmpty())
        return;
    pending_.append(bytes);
    // The oldest bytes go first: with 100 bytes over the limit, the first 100 are removed.
    if (pending_.size() > MaxPending)
        pending_.remove(0, pending_.size() - MaxPending);
    flush();
}

void SimPty::flush()
{
    while (!pending_.isEmpty()) {
        const ssize_t n = ::write(master_, pending_.constData(), size_t(pending_.size()));
        if (n > 0) {
            pending_.remove(0, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    // A writable descriptor would fire the notifier again and again, so it is enabled only while
    // bytes wait.
    writeNotifier_->setEnabled(!pending_.isEmpty());
}
