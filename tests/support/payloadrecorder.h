#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <functional>

class SimUnit;

// The payloads a simulated unit took from the PC, in order. The unit hands them over in its
// own thread; every member may be called from any thread.
class PayloadRecorder
{
public:
    // Starts recording what unit takes (replacing the unit's payload hook). then, when given,
    // runs after each payload was recorded, in the unit's thread (to change the unit's
    // behaviour at a given payload).
    void attach(SimUnit &unit, std::function<void(const QByteArray &)> then = {});

    QList<QByteArray> payloads() const;
    // Those that begin with the given bytes (e.g. the command byte).
    QList<QByteArray> startingWith(const QByteArray &head) const;
    int count() const;
    void clear();

    // Waits, running the calling thread's events, until at least n payloads were recorded.
    bool waitForCount(int n, int timeoutMs = 10000) const;
    // Waits until a payload equal to p was recorded (at index `from` or later).
    bool waitFor(const QByteArray &p, int timeoutMs = 10000, int from = 0) const;
    // Removes the last payload equal to p (a sentinel the test itself sent).
    void removeLast(const QByteArray &p);

private:
    mutable QMutex mutex_;
    QList<QByteArray> payloads_;
};
