#include "MAIN/replydispatcher.h"

#include "MAIN/changepath.h"
#include "communication/VrSendDatahandle.h"
#include "share/alldata.h"
#include "share/commandapplier.h"
#include "share/devicecommand.h"
#include "share/devicestate.h"
#include "share/messagetype.h"

#include <QLoggingCategory>
#include <QTimer>
#include <cstring>

Q_LOGGING_CATEGORY(lcReply, "tq.shell.reply", QtInfoMsg)

namespace {

constexpr quint8 kInProgress = 0x7E;
constexpr quint8 kDone = 0x7F;
constexpr quint8 kDspUpdate = 0x00;
constexpr quint8 kDataUpdate = 0xF2;
constexpr quint8 kFullState = 0x00;
constexpr quint8 kEffectBlock = 0x04; // after BF
constexpr int kNetworkBytes = 12;

quint8 at(const QByteArray &bytes, int i)
{
    return quint8(bytes.at(i));
}

// The bytes after the first, without a copy; valid while bytes lives.
QByteArray after(const QByteArray &bytes, int n)
{
    return QByteArray::fromRawData(bytes.constData() + n, bytes.size() - n);
}

} // namespace

ReplyDispatcher::ReplyDispatcher(ChangePath &path, QObject *parent)
    : QObject(parent), path_(path), settleTimer_(new QTimer(this))
{
    // One timer, restarted by every full state: a burst of states leaves one wait behind.
    settleTimer_->setSingleShot(true);
    settleTimer_->setInterval(MetersOnDelayMs);
    connect(settleTimer_, &QTimer::timeout, this, [this] {
        emit sigHideBusy();
        emit sigConnectActionEnabled(true);
        if (!dspUpdating_ && !path_.sendCommand(MT_METER, 0x7F).isEmpty())
            metersOn_ = true;
    });
}

void ReplyDispatcher::setMetersOnDelayMs(int ms)
{
    settleTimer_->setInterval(ms);
}

void ReplyDispatcher::setUpdateWaitsMs(int dspMs, int dataMs)
{
    dspUpdateWaitMs_ = dspMs;
    dataUpdateWaitMs_ = dataMs;
}

void ReplyDispatcher::setConnectingUnit(std::function<QString()> unit)
{
    connectingUnit_ = std::move(unit);
}

QString ReplyDispatcher::connectingUnit() const
{
    return connectingUnit_ ? connectingUnit_() : QString();
}

void ReplyDispatcher::setEffectEditorShown(std::function<bool()> shown)
{
    effectEditorShown_ = std::move(shown);
}

bool ReplyDispatcher::fromUnit(const QString &address) const
{
    // A unit being asked has not accepted yet: its reports would drop the connect's wait (and
    // with it the time-out box and the usable entry) or read its state into the model.
    return !address.isEmpty() && address == AllData::CurrentAddress;
}

void ReplyDispatcher::onReadyRead(const QString &address, const QByteArray &payload)
{
    if (payload.isEmpty())
        return;
    const int kind = AllData::commandToType(at(payload, 0));
    // State and meter blocks come often and long; they stay out of the log.
    if (lcReply().isDebugEnabled() && at(payload, 0) != CMD_STATE &&
        !(payload.size() > 1 && at(payload, 1) == CMD_METER))
        qCDebug(lcReply) << "from" << address << payload.toHex(' ');
    const QByteArray body = after(payload, 1);
    // The link marked each state block it delivered: the mark is taken now, whatever becomes of
    // the block, so that the journal keeps nothing for a block that was dispatched.
    VrSendDatahandle::Overlay overlay;
    if (VrSendDatahandle::carriesState(payload))
        overlay = VrSendDatahandle::unappliedPayloads(address, payload);

    if (kind == MT_DEVICE_INFO) {
        // Only the unit being connected may link itself; anyone else answering is ignored.
        const QString connecting = connectingUnit();
        if (!connecting.isEmpty() && address == connecting)
            deviceInfo(address, body);
        return;
    }
    if (!fromUnit(address))
        return;
    switch (kind) {
    case MT_DEVICE_STATUS:
        deviceStatus(address, body);
        break;
    case MT_STATE:
        state(payload, overlay);
        break;
    case MT_CHARGE:
        charge(body);
        break;
    case MT_NETWORK_INFO:
        networkInfo(body);
        break;
    default:
        break;
    }
}

void ReplyDispatcher::onBlockLost(const QString &address)
{
    if (fromUnit(address))
        queryFullState(address);
}

void ReplyDispatcher::queryFullState(const QString &address)
{
    path_.sendCommandTo(address, MT_QUERY, AllData::typeToCommand(MT_STATE), kFullState);
}

void ReplyDispatcher::deviceStatus(const QString &address, const QByteArray &body)
{
    if (body.size() < 2)
        return;
    const quint8 what = at(body, 0), how = at(body, 1);
    if (what == kDspUpdate && how == kInProgress) {
        emit sigShowBusy(dspUpdateWaitMs_, tr("正在更新DSP"));
        dspUpdating_ = true;
    } else if (what == kDspUpdate && how == kDone) {
        dspUpdating_ = false;
        queryFullState(address);
    } else if (what == kDataUpdate && how == kInProgress) {
        emit sigShowBusy(dataUpdateWaitMs_, tr("正在更新数据"));
    } else if (what == kDataUpdate && how == kDone) {
        queryFullState(address);
    }
}

void ReplyDispatcher::deviceInfo(const QString &address, const QByteArray &body)
{
    if (body.size() < 2 || at(body, 0) != 0 || at(body, 1) != 0)
        return;
    dspUpdating_ = false;
    metersOn_ = false;
    askUnitState(address);
    AllData::CurrentAddress = address;
    path_.sendCommand(MT_QUERY, AllData::typeToCommand(MT_STATE), CMD_NETWORK);
}

void ReplyDispatcher::askUnitState(const QString &address)
{
    path_.sendCommandTo(address, MT_CONNECT, 0x7F);
    path_.sendCommandTo(address, MT_QUERY, AllData::typeToCommand(MT_CHARGE));
    queryFullState(address);
}

void ReplyDispatcher::readUnitAgain(const QString &address)
{
    qCDebug(lcReply) << "unit" << address << "read again";
    askUnitState(address);
}

void ReplyDispatcher::state(const QByteArray &payload, const VrSendDatahandle::Overlay &overlay)
{
    const QByteArray body = after(payload, 1);
    if (body.isEmpty())
        return;
    switch (at(body, 0)) {
    case kFullState:
        fullState(payload, overlay);
        break;
    case CMD_FX:
        if (body.size() >= 2 && at(body, 1) == kEffectBlock)
            effectBlock(payload, overlay);
        break;
    case CMD_METER:
        if (AllData::parseMeterBlock(after(body, 1)))
            emit sigUpdateMeters();
        break;
    default:
        break;
    }
}

bool ReplyDispatcher::layUnapplied(DeviceState &state, const VrSendDatahandle::Overlay &overlay)
{
    // The unit made the block before the frames behind it reached it: laid over the block,
    // they give what the unit holds once they have landed, so no edit is rolled back.
    if (overlay.stale) {
        qCDebug(lcReply) << "state block shows nothing that still holds";
        return false;
    }
    for (const QByteArray &p : overlay.payloads)
        CommandApplier::apply(state, p);
    return true;
}

void ReplyDispatcher::fullState(const QByteArray &payload, const VrSendDatahandle::Overlay &overlay)
{
    DeviceState state = AllData::modelState();
    // A cut block changes nothing: no refresh, no "&断开", no meters; nor does one a later
    // recall made old (the state read that recall brings does all that).
    if (!AllData::parseFullState(state, after(payload, 2)) || !layUnapplied(state, overlay))
        return;
    AllData::setModelState(state);
    emit sigRefreshAll();
    emit sigSetCurrentMode(AllData::CurrentMode);
    emit sigRefreshOpenEditors();
    emit sigConnectActionText(tr("&断开"));
    emit sigShowBusy(StateDoneShowMs, tr("数据更新完成"));
    settleTimer_->start();
}

void ReplyDispatcher::effectBlock(const QByteArray &payload,
                                  const VrSendDatahandle::Overlay &overlay)
{
    // n, then the effect record of effect return n
    const QByteArray block = after(payload, 3);
    const int size = int(sizeof(FxParamData));
    if (block.size() < 1 + size)
        return;
    const int n = at(block, 0);
    const int record = AllData::recordNumber(CH_FX, n);
    if (record < 0)
        return;
    DeviceState state = AllData::modelState();
    std::memcpy(&state.AllChData[record].FxParam, block.constData() + 1, size);
    if (!layUnapplied(state, overlay))
        return;
    AllData::AllChData[record].FxParam = state.AllChData[record].FxParam;
    if (effectEditorShown_ && effectEditorShown_())
        emit sigRefreshEffectEditor();
    // The effect strip shows the mode name whether the editor is open or not.
    MessageCtl msg;
    msg.type = MT_FX;
    msg.chType = CH_FX;
    msg.chIndex = quint8(n);
    emit sigHomeMessage(msg);
}

void ReplyDispatcher::charge(const QByteArray &body)
{
    if (!body.isEmpty())
        AllData::ChargeState = qint8(at(body, 0));
    emit sigChargeText(chargeText());
}

QString ReplyDispatcher::chargeText()
{
    return AllData::ChargeState != 0 ? tr("充电开") : tr("充电关");
}

void ReplyDispatcher::networkInfo(const QByteArray &body)
{
    if (body.size() < kNetworkBytes)
        return;
    AllData::DeviceIp = AllData::dottedAddress(body, 0);
    AllData::NetMask = AllData::dottedAddress(body, 4);
    AllData::Gateway = AllData::dottedAddress(body, 8);
    qCDebug(lcReply) << "network" << AllData::DeviceIp << AllData::NetMask << AllData::Gateway;
    emit sigSetNetworkValues(AllData::DeviceIp, AllData::NetMask, AllData::Gateway);
}
