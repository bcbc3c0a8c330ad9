/*
 * A mutex guards the list that the unit's hook fills, and the waits poll it through the locking
 * readers, holding no lock between polls.
 */
#include "payloadrecorder.h"

#include "sim/simunit.h"

#include <QMutexLocker>
#include <QTest>

void PayloadRecorder::attach(SimUnit &unit, std::function<void(const QByteArray &)> then)
{
    // The hook keeps a bare this, so the recorder must outlive the hook's use.
    unit.setPayloadHook([this, then](const QByteArray &p) {
        {
            QMutexLocker lock(&mutex_);
            payloads_.append(p);
        }
        // Runs after the lock is released: the mutex is not recursive, so a then that calls this
        // recorder would otherwise deadlock.
        if (then)
            then(p);
    });
}

QList<QByteArray> PayloadRecorder::payloads() const
{
    QMutexLocker lock(&mutex_);
    return payloads_;
}

QList<QByteArray> PayloadRecorder::startingWith(const QByteArray &head) const
{
    QList<QByteArray> out;
    for (const QByteArray &p : payloads())
        if (p.startsWith(head))
            out.append(p);
    return out;
}

int PayloadRecorder::count() const
{
    QMutexLocker lock(&mutex_);
    return payloads_.size();
}

void PayloadRecorder::clear()
{
    QMutexLocker lock(&mutex_);
    payloads_.clear();
}

bool PayloadRecorder::waitForCount(int n, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return count() >= n; }, timeoutMs);
}

bool PayloadRecorder::waitFor(const QByteArray &p, int timeoutMs, int from) const
{
    // With 3 payloads recorded, from = 3 skips indices 0 to 2 and waits for a new one.
    return QTest::qWaitFor([&] { return payloads().indexOf(p, from) >= 0; }, timeoutMs);
}

void PayloadRecorder::removeLast(const QByteArray &p)
{
    // One lock spans search and removal, so i cannot go stale.
    QMutexLocker lock(&mutex_);
    const int i = payloads_.lastIndexOf(p);
    if (i >= 0)
        payloads_.removeAt(i);
}
