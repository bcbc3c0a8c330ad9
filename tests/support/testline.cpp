#include "testline.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// A watcher that sees no open gives up after this long rather than spin for good.
constexpr auto kWatchLimit = std::chrono::seconds(60);
constexpr char kLockDirectory[] = "/var/lock";

} // namespace

TestLine::TestLine()
{
    const int fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0)
        return;
    if (grantpt(fd) != 0 || unlockpt(fd) != 0) {
        ::close(fd);
        return;
    }
    path_ = QString::fromLocal8Bit(ptsname(fd));
    master_ = fd;
}

TestLine::~TestLine()
{
    stopWatching();
    const int fd = master_.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

void TestLine::hangUp()
{
    const int fd = master_.exchange(-1);
    if (fd >= 0) {
        ::close(fd);
        hungUp_ = true;
    }
}

void TestLine::stopWatching()
{
    stop_ = true;
    if (watcher_.joinable())
        watcher_.join();
    stop_ = false;
}

void TestLine::hangUpAfterOpen(int delayUs)
{
    stopWatching();
    const int events = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (events < 0)
        return;
    if (inotify_add_watch(events, path_.toLocal8Bit().constData(), IN_OPEN) < 0) {
        ::close(events);
        return;
    }
    // A serial port takes its lock file there just before it opens the device: counted from
    // that, the sweep begins before the open and runs through the port's set-up.
    inotify_add_watch(events, kLockDirectory, IN_CREATE);
    watcher_ = std::thread([this, events, delayUs] {
        using Clock = std::chrono::steady_clock;
        const auto limit = Clock::now() + kWatchLimit;
        alignas(inotify_event) char buffer[4096];
        bool opened = false;
        while (!stop_ && !opened && Clock::now() < limit)
            opened = ::read(events, buffer, sizeof buffer) > 0;
        ::close(events);
        if (!opened)
            return;
        const auto at = Clock::now() + std::chrono::microseconds(delayUs);
        while (Clock::now() < at) {
        }
        hangUp();
    });
}

int openDescriptorsOf(const QString &path)
{
    int n = 0;
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System))
        n += fd.symLinkTarget() == path;
    return n;
}
