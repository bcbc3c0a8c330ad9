#include "spinelink.h"

#include "communication/VrSendDatahandle.h"
#include "communication/communicationexecute.h"
#include "share/alldata.h"
#include "share/messagetype.h"

#include <QHostAddress>
#include <QTest>

using communication::CommunicationExecute;

namespace {

// The network socket, bound on first use (it stays bound).
void bindSocket()
{
    CommunicationExecute *link = CommunicationExecute::getInstance();
    QMetaObject::invokeMethod(
        link, [link] { link->onDeviceInit(); }, Qt::BlockingQueuedConnection);
}

} // namespace

SpineLink::SpineLink()
{
    // Made after the spine's own connections, so a payload shows here once it was dispatched.
    connect(this, &Spine::sigDelivered, this, [this](const QString &a, const QByteArray &p) {
        delivered_.append({a, p});
    });
    connect(this, &Spine::sigWriteTimeout, this, [this](const QString &address) {
        ++writeTimeouts_;
        ++timeoutsTo_[address];
    });
    connect(this, &Spine::sigSettled, this, [this](const QString &a, const QByteArray &frame) {
        settledFrames_.append({a, frame});
    });
    connect(&changePath(), &ChangePath::sigDisposeData, this, [this](const QString &a, ComData &d) {
        queued_.append({a, d.data});
    });
    // The end of the state read of the unit being linked; a wait a state read started before
    // (the unit let go just after it) may end meanwhile and says nothing of this one.
    connect(&dispatcher(), &ReplyDispatcher::sigRefreshAll, this, [this] {
        if (!linking_.isEmpty() && AllData::CurrentAddress == linking_)
            stateShown_ = true;
    });
    connect(&dispatcher(), &ReplyDispatcher::sigConnectActionEnabled, this,
            [this](bool on) { settled_ = on && stateShown_; });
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
    // A unit on a serial line needs no network port.
    if (!QHostAddress(address).isNull())
        bindSocket();
    settled_ = false;
    stateShown_ = false;
    linking_ = address;
    dispatcher().setConnectingUnit([address] { return address; });
    const int timeouts = writeTimeoutsTo(address);
    changePath().sendCommandTo(address, MT_QUERY, 0xF7);
    const bool ok = QTest::qWaitFor(
        [&] { return settled_ || writeTimeoutsTo(address) != timeouts; }, timeoutMs);
    dispatcher().setConnectingUnit(nullptr);
    linking_.clear();
    return ok && writeTimeoutsTo(address) == timeouts && AllData::CurrentAddress == address;
}

void SpineLink::unlink()
{
    const QString address = AllData::CurrentAddress;
    AllData::CurrentAddress.clear();
    if (address.isEmpty())
        return;
    changePath().sendCommandTo(address, MT_CONNECT, 0);
    // The link-off leaves before the link is closed: once it has reached the queue, the link
    // is waited for until it has nothing more to send (answered, or given up).
    QMetaObject::invokeMethod(
        VrSendDatahandle::getInstance(), [] {}, Qt::BlockingQueuedConnection);
    CommunicationExecute *link = CommunicationExecute::getInstance();
    const bool idle = QTest::qWaitFor(
        [link] {
            bool sending = false;
            QMetaObject::invokeMethod(
                link, [link, &sending] { sending = link->isSending(); },
                Qt::BlockingQueuedConnection);
            return !sending;
        },
        kUnlinkMs);
    Q_UNUSED(idle); // a link still busy after that is closed all the same
}

void SpineLink::clearRecords()
{
    queued_.clear();
    delivered_.clear();
    settledFrames_.clear();
    writeTimeouts_ = 0;
    timeoutsTo_.clear();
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
