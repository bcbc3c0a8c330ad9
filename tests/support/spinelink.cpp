#include "spinelink.h"

#include "communication/VrSendDatahandle.h"
#include "communication/communicationexecute.h"
#include "share/alldata.h"
#include "share/messagetype.h"

#include <QTest>

using communication::CommunicationExecute;

namespace {

// The queue feeds the link once per process, as the main window connects them once.
void wireQueueToLink()
{
    static const bool wired = [] {
        QObject::connect(VrSendDatahandle::getInstance(), &VrSendDatahandle::sigUpdateWrite,
                         CommunicationExecute::getInstance(), &CommunicationExecute::onUpdateWrite);
        return true;
    }();
    Q_UNUSED(wired);
}

// The network socket, bound on first use (it stays bound).
void bindSocket()
{
    CommunicationExecute *link = CommunicationExecute::getInstance();
    QMetaObject::invokeMethod(
        link, [link] { link->onDeviceInit(); }, Qt::BlockingQueuedConnection);
}

} // namespace

SpineLink::SpineLink() : dispatcher_(path_)
{
    wireQueueToLink();
    VrSendDatahandle *queue = VrSendDatahandle::getInstance();
    CommunicationExecute *link = CommunicationExecute::getInstance();
    connect(&path_, &ChangePath::sigDisposeData, queue, &VrSendDatahandle::onDisposeData);
    connect(link, &CommunicationExecute::sigReadyRead, &dispatcher_, &ReplyDispatcher::onReadyRead);
    // Made after the dispatcher's connection, so a payload shows here once it was dispatched.
    connect(link, &CommunicationExecute::sigReadyRead, this,
            [this](const QString &a, const QByteArray &p) {
                delivered_.append({a, p});
            });
    connect(link, &CommunicationExecute::sigWriteTimeout, this, [this] { ++writeTimeouts_; });
    connect(&path_, &ChangePath::sigDisposeData, this, [this](const QString &a, ComData &d) {
        queued_.append({a, d.data});
    });
    connect(&dispatcher_, &ReplyDispatcher::sigConnectActionEnabled, this,
            [this](bool on) { settled_ = on; });
}

SpineLink::~SpineLink()
{
    AllData::CurrentAddress.clear();
    // Frames still on their way to the queue land first, then the link forgets them all.
    QMetaObject::invokeMethod(
        VrSendDatahandle::getInstance(), [] {}, Qt::BlockingQueuedConnection);
    CommunicationExecute *link = CommunicationExecute::getInstance();
    QMetaObject::invokeMethod(
        link, [link] { link->Close(); }, Qt::BlockingQueuedConnection);
}

bool SpineLink::link(const QString &address, int timeoutMs)
{
    bindSocket();
    settled_ = false;
    dispatcher_.setConnectingAddress(address);
    path_.sendCommandTo(address, MT_QUERY, 0xF7);
    const bool ok = QTest::qWaitFor([this] { return settled_; }, timeoutMs);
    dispatcher_.setConnectingAddress(QString());
    return ok && AllData::CurrentAddress == address;
}

void SpineLink::unlink()
{
    const QString address = AllData::CurrentAddress;
    AllData::CurrentAddress.clear();
    if (address.isEmpty())
        return;
    path_.sendCommandTo(address, MT_CONNECT, 0);
    // The link-off gets a moment to leave before the link is closed.
    QTest::qWait(kUnlinkMs);
}

void SpineLink::clearRecords()
{
    queued_.clear();
    delivered_.clear();
    writeTimeouts_ = 0;
}

bool SpineLink::waitDelivered(const QString &address, const QByteArray &payload, int timeoutMs,
                              int from)
{
    return QTest::qWaitFor(
        [&] {
            for (int i = qMax(0, from); i < delivered_.size(); ++i)
                if (delivered_.at(i).address == address && delivered_.at(i).payload == payload)
                    return true;
            return false;
        },
        timeoutMs);
}
