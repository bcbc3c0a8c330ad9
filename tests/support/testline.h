#pragma once

#include <QString>

#include <atomic>
#include <thread>

// A pseudo-terminal the test owns, standing for a serial adapter whose line the test hangs
// up: at once, or a given number of microseconds after its device is next opened (counted
// from the lock file a serial port takes just before, where the system has the directory). Whoever
// holds the device then finds the line gone (every call on it fails with EIO), as when an
// adapter is pulled or resets.
class TestLine
{
public:
    TestLine();
    ~TestLine();
    TestLine(const TestLine &) = delete;
    TestLine &operator=(const TestLine &) = delete;

    bool isOpen() const { return master_ >= 0 || hungUp_; }
    // The device the program opens.
    QString path() const { return path_; }
    void hangUp();
    // From a thread of its own that spins, so that the delay counts from the open itself
    // (a sleeping thread would wake up hundreds of microseconds late).
    void hangUpAfterOpen(int delayUs);
    bool hungUp() const { return hungUp_; }

private:
    void stopWatching();

    std::atomic<int> master_{-1};
    std::atomic<bool> hungUp_{false};
    std::atomic<bool> stop_{false};
    QString path_;
    std::thread watcher_;
};

// The descriptors of this process that name path.
int openDescriptorsOf(const QString &path);
