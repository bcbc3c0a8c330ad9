/*
 * Joins one change path and one dispatcher to the process-wide send queue and link, and passes the
 * link's reports on as signals of its own. Frames go from the change path to the queue and on to
 * the link; payloads come back through onReadyRead to the dispatcher, then to outside listeners.
 * Requests are posted and return at once. Some go straight to the link's thread, while those that
 * must not overtake queued frames pass through the queue's thread first.
 */
#include "MAIN/spine.h"

#include "SHOW/homewindow.h"
#include "communication/VrSendDatahandle.h"
#include "communication/communicationexecute.h"
#include "share/alldata.h"

using communication::CommunicationExecute;

namespace {

// The queue feeds the link once per process, however many spines come and go.
void wireQueueToLink()
{
    // A function-local static is initialised once, even with several threads calling. A second
    // connection would hand every frame to the link twice.
    static const bool wired = [] {
        QObject::connect(VrSendDatahandle::getInstance(), &VrSendDatahandle::sigUpdateWrite,
                         CommunicationExecute::getInstance(), &CommunicationExecute::onUpdateWrite);
        return true;
    }();
    Q_UNUSED(wired);
}

} // namespace

Spine::Spine(QObject *parent) : QObject(parent)
{
    wireQueueToLink();
    VrSendDatahandle *queue = VrSendDatahandle::getInstance();
    CommunicationExecute *link = CommunicationExecute::getInstance();
    // Connections that end at this object or the dispatcher go with the spine; the one between the
    // two singletons stays for the next spine.
    connect(&path_, &ChangePath::sigDisposeData, queue, &VrSendDatahandle::onDisposeData);
    connect(link, &CommunicationExecute::sigReadyRead, this, &Spine::onReadyRead);
    connect(link, &CommunicationExecute::sigAnswered, this, &Spine::sigAnswered);
    connect(link, &CommunicationExecute::sigDeviceStatus, this, &Spine::sigDeviceStatus);
    connect(link, &CommunicationExecute::sigWriteTimeout, this, &Spine::sigWriteTimeout);
    connect(link, &CommunicationExecute::sigSettled, this, &Spine::sigSettled);
    connect(link, &CommunicationExecute::sigSerialRefused, this, &Spine::sigSerialRefused);
    connect(link, &CommunicationExecute::sigSerialLost, this, &Spine::sigSerialLost);
    connect(link, &CommunicationExecute::sigUnitSilent, this, &Spine::sigUnitSilent);
    connect(link, &CommunicationExecute::sigBlockLost, &dispatcher_, &ReplyDispatcher::onBlockLost);
}

void Spine::onReadyRead(const QString &address, const QByteArray &payload)
{
    // Dispatcher first, so a slot on sigDelivered finds the payload already handled.
    dispatcher_.onReadyRead(address, payload);
    emit sigDelivered(address, payload);
}

void Spine::attachHome(HomeWindow &home)
{
    connectHome(home, path_, dispatcher_);
}

// Call it once for each page and path: these are plain connections, and a second call would
// deliver every edit twice.
void Spine::connectHome(HomeWindow &home, ChangePath &path, ReplyDispatcher &dispatcher)
{
    connect(&home, &HomeWindow::sigDataChange, &path, &ChangePath::onMessageHandle);
    connect(&path, &ChangePath::sigHomeMessage, &home, &HomeWindow::onMessageHandle);
    connect(&dispatcher, &ReplyDispatcher::sigRefreshAll, &home, &HomeWindow::refreshAll);
    connect(&dispatcher, &ReplyDispatcher::sigUpdateMeters, &home, &HomeWindow::updateMeters);
    connect(&dispatcher, &ReplyDispatcher::sigHomeMessage, &home, &HomeWindow::onMessageHandle);
}

void Spine::bindNetwork()
{
    CommunicationExecute *link = CommunicationExecute::getInstance();
    QMetaObject::invokeMethod(
        link, [link] { link->onDeviceInit(); }, Qt::QueuedConnection);
}

void Spine::ensureNetwork()
{
    CommunicationExecute *link = CommunicationExecute::getInstance();
    QMetaObject::invokeMethod(
        link, [link] { link->ensureNetwork(); }, Qt::QueuedConnection);
}

void Spine::openSerial(const QString &port, int baud)
{
    CommunicationExecute *link = CommunicationExecute::getInstance();
    // Port and baud are captured by value, because the call runs after this function has returned.
    QMetaObject::invokeMethod(
        link, [link, port, baud] { link->onDeviceInit(port, baud); }, Qt::QueuedConnection);
}

void Spine::closeLink()
{
    CommunicationExecute *link = CommunicationExecute::getInstance();
    // Posted straight to the link, so it can run before a dropQueued or sendOnce requested just
    // earlier, which still has the queue's thread to pass.
    QMetaObject::invokeMethod(
        link, [link] { link->Close(); }, Qt::QueuedConnection);
}

void Spine::dropQueued(const QString &address)
{
    CommunicationExecute *link = CommunicationExecute::getInstance();
    // Posted directly, the drop could arrive ahead of frames still on their way from the queue,
    // and those would then be sent after all.
    viaQueue([link, address] { link->dropQueued(address); });
}

void Spine::releasePort(const QString &port)
{
    CommunicationExecute *link = CommunicationExecute::getInstance();
    viaQueue([link, port] { link->releasePort(port); });
}

void Spine::sendOnce(const QString &address, int type, int a, int b, int c)
{
    ComData frame;
    // Built in the caller's thread; only the finished bytes travel. A command that yields no
    // bytes, or an empty address, sends nothing.
    AllData::buildFrame(frame, type, a, b, c, -1);
    if (frame.data.isEmpty() || address.isEmpty())
        return;
    CommunicationExecute *link = CommunicationExecute::getInstance();
    const QByteArray bytes = frame.data;
    // Takes the same route as dropQueued, so a drop followed by a sendOnce reaches the link in
    // that order.
    viaQueue([link, address, bytes] { link->sendOnce(address, bytes); });
}

void Spine::watchUnit(const QString &address)
{
    CommunicationExecute *link = CommunicationExecute::getInstance();
    QMetaObject::invokeMethod(
        link, [link, address] { link->watchUnit(address); }, Qt::QueuedConnection);
}

void Spine::holdWatch(int ms)
{
    CommunicationExecute *link = CommunicationExecute::getInstance();
    QMetaObject::invokeMethod(
        link, [link, ms] { link->holdWatch(ms); }, Qt::QueuedConnection);
}

void Spine::viaQueue(std::function<void()> inLink)
{
    // The queue's thread first: frames handed to the queue before have landed by then, and
    // the requests reach the link in the order they were made.
    CommunicationExecute *link = CommunicationExecute::getInstance();
    // Two hops: the outer call runs in the queue's thread and posts the request behind whatever
    // the queue has already posted to the link. Calling the link directly from there would run it
    // in the wrong thread.
    QMetaObject::invokeMethod(
        VrSendDatahandle::getInstance(),
        [link, inLink] { QMetaObject::invokeMethod(link, inLink, Qt::QueuedConnection); },
        Qt::QueuedConnection);
}
