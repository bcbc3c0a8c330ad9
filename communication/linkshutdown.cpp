/*
 * Hands work to the send queue and the link in their own threads with blocking calls, so the steps
 * keep a fixed order: the queue catches up, the link is polled until idle or out of time, then
 * closed, and both threads are joined.
 */
#include "communication/linkshutdown.h"

#include "communication/VrSendDatahandle.h"
#include "communication/communicationexecute.h"

#include <QElapsedTimer>
#include <QThread>

#include <functional>

using communication::CommunicationExecute;

namespace {

constexpr int PollMs = 2;

bool runsElsewhere(const QObject *worker)
{
    // A blocking call into the caller's own thread would deadlock, and one into a stopped thread
    // would never return.
    return worker && worker->thread() != QThread::currentThread() && worker->thread()->isRunning();
}

// Runs f in the worker's thread and waits for it.
void runIn(QObject *worker, const std::function<void()> &f)
{
    QMetaObject::invokeMethod(worker, f, Qt::BlockingQueuedConnection);
}

void stopThread(QObject *worker)
{
    QThread *thread = worker->thread();
    thread->quit();
    // No time limit here: maxWaitMs bounds only the polling.
    thread->wait();
}

} // namespace

void shutdownLink(int maxWaitMs)
{
    VrSendDatahandle *queue = VrSendDatahandle::createdInstance();
    CommunicationExecute *link = CommunicationExecute::createdInstance();
    const bool queueRuns = runsElsewhere(queue);
    const bool linkRuns = runsElsewhere(link);

    // Frames emitted before this call are in the queue once its thread has got to this.
    if (queueRuns)
        runIn(queue, [] {});
    if (linkRuns) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            bool sending = false;
            runIn(link, [&] { sending = link->isSending(); });
            // The time is checked after the question, so even a maxWaitMs of 0 asks once.
            if (!sending || clock.elapsed() >= maxWaitMs)
                break;
            QThread::msleep(PollMs);
        }
        runIn(link, [link] { link->Close(); });
    }
    if (queueRuns)
        stopThread(queue);
    if (linkRuns)
        stopThread(link);
}
