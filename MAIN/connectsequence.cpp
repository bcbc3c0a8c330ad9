#include "MAIN/connectsequence.h"

#include "MAIN/spine.h"
#include "communication/serialline.h"
#include "communication/serialportlist.h"
#include "share/alldata.h"
#include "share/devicecommand.h"
#include "share/ipv4address.h"
#include "share/messagetype.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcConnect, "tq.shell.connect", QtInfoMsg)

ConnectSequence::ConnectSequence(Spine &spine, QObject *parent)
    : QObject(parent), spine_(spine), wait_(new QTimer(this))
{
    wait_->setSingleShot(true);
    connect(wait_, &QTimer::timeout, this, &ConnectSequence::onExpired);
    connect(&spine_, &Spine::sigDelivered, this, &ConnectSequence::onDelivered);
    connect(&spine_, &Spine::sigAnswered, this, &ConnectSequence::onAnswered);
    connect(&spine_, &Spine::sigDeviceStatus, this, &ConnectSequence::onDeviceStatus);
    connect(&spine_, &Spine::sigWriteTimeout, this, &ConnectSequence::onWriteTimeout);
    connect(&spine_, &Spine::sigSerialLost, this, &ConnectSequence::onSerialLost);
    connect(&spine_, &Spine::sigSerialRefused, this, &ConnectSequence::onSerialRefused);
    connect(&spine_, &Spine::sigUnitSilent, this, &ConnectSequence::onUnitSilent);
    ReplyDispatcher &d = spine_.dispatcher();
    d.setConnectingUnit([this] { return asking_; });
    connect(&d, &ReplyDispatcher::sigRefreshAll, this, &ConnectSequence::onStateShown);
    connect(&d, &ReplyDispatcher::sigShowBusy, this,
            [this](int ms, const QString &) { onUnitBusy(ms); });
}

ConnectSequence::~ConnectSequence()
{
    spine_.dispatcher().setConnectingUnit(nullptr);
    spine_.watchUnit(QString());
}

// ---- the steps and their waits

void ConnectSequence::enter(Step step, int waitMs)
{
    step_ = step;
    if (waitMs > 0)
        wait_->start(waitMs);
    else if (waitMs == NoWait)
        wait_->stop();
}

void ConnectSequence::onExpired()
{
    switch (step_) {
    case Step::OpeningPort:
        TimerSerialConnect();
        break;
    case Step::BindingNetwork:
    case Step::AskingIdentity:
        TimerNetwrokConnect();
        break;
    case Step::ReadingState:
        stateReadTimedOut();
        break;
    case Step::Idle:
    case Step::Closing:
        break;
    }
}

// ---- connecting

void ConnectSequence::onConnect()
{
    emit sigConnectActionEnabled(false);
    if (!AllData::CurrentAddress.isEmpty()) {
        unlink(UnlinkReason::Disconnect);
        return;
    }
    refusals_.clear();
    serialPorts_ = SerialPortList::candidatePorts();
    connectNextDevice();
}

void ConnectSequence::connectNextDevice()
{
    if (!serialPorts_.isEmpty()) {
        tryNextPort();
    } else if (!target_.isEmpty()) {
        askNetwork(waits_.networkMs, tr("网络联机<%1>，获取型号").arg(target_));
    } else {
        // Nothing to try: the entry must stay usable.
        endAttempt();
    }
}

void ConnectSequence::tryNextPort()
{
    const QString name = serialPorts_.takeFirst();
    emit sigBusy(tr("正在初始化串口设备:") + name);
    enter(Step::OpeningPort, waits_.portOpenMs);
    serialPortName_ = name;
    spine_.openSerial(name, Baud);
}

void ConnectSequence::askNetwork(int waitMs, const QString &busyText)
{
    if (!Ipv4Address::isValid(target_)) {
        // A settings file may name no address at all ("999.1.1.1", a line of megabytes):
        // refused at once, as the target dialog refuses it, with nothing sent.
        refuseTarget();
        return;
    }
    if (socket_ == Socket::Bound) {
        queryIdentity(target_, waitMs, busyText);
        return;
    }
    // The socket did not bind at start (the port was taken), or has not said yet: it is
    // asked again, and the query follows its answer within the same wait.
    emit sigBusy(busyText);
    enter(Step::BindingNetwork, waitMs);
    spine_.ensureNetwork();
}

void ConnectSequence::queryIdentity(const QString &address, int waitMs, const QString &busyText)
{
    emit sigBusy(busyText);
    enter(Step::AskingIdentity, waitMs);
    sendQuery(address);
}

void ConnectSequence::sendQuery(const QString &address)
{
    enter(Step::AskingIdentity, KeepWait);
    // Only the unit asked may link itself with its answer: a network address in the form the
    // link names its sender, a serial port name as it is.
    const QHostAddress host(address);
    bool ok = false;
    const quint32 v4 = host.toIPv4Address(&ok);
    asking_ = ok ? QHostAddress(v4).toString() : address;
    spine_.changePath().sendCommandTo(address, MT_QUERY, CMD_DEVICE_INFO);
}

void ConnectSequence::onDeviceStatus(const QString &status)
{
    if (status.contains(QLatin1String("SOCKET_INIT_DONE"))) {
        socket_ = Socket::Bound;
        if (step_ == Step::BindingNetwork)
            sendQuery(target_);
    } else if (status.contains(QLatin1String("SOCKET_INIT_ERROR"))) {
        socket_ = Socket::Failed;
        if (step_ == Step::BindingNetwork)
            portInUse();
    } else if (step_ != Step::OpeningPort) {
        // A port's late status, after its wait went on to the next attempt, changes nothing.
        return;
    } else if (status.contains(QLatin1String("SERIAL_INIT_ERROR"))) {
        if (!serialPorts_.isEmpty()) {
            tryNextPort();
        } else if (!target_.isEmpty()) {
            askNetwork(waits_.networkMs, tr("网络联机，获取型号"));
        } else {
            // Nothing left to try: the port's busy text must not stay up over nothing.
            endWithoutUnit();
        }
    } else if (status.contains(QLatin1String("SERIAL_INIT_DONE"))) {
        if (!serialPortName_.isEmpty())
            queryIdentity(serialPortName_, waits_.identityMs, tr("串口联机，获取型号"));
        else if (!target_.isEmpty())
            askNetwork(waits_.networkMs, tr("网络联机，获取型号"));
    }
}

void ConnectSequence::TimerSerialConnect()
{
    if (target_.isEmpty()) {
        endWithoutUnit();
        return;
    }
    // The port that gave no status is let go before the network is asked.
    releasePort();
    askNetwork(waits_.identityMs, tr("网络联机，获取型号"));
}

void ConnectSequence::TimerNetwrokConnect()
{
    // A late acceptance must not link a unit the user was told is not there.
    emit sigHideBusy();
    endAttempt();
    fail(tr("网络联机"), tr("连接超时!"));
}

void ConnectSequence::portInUse()
{
    qCWarning(lcConnect) << "UDP port 8080 is taken by another program";
    emit sigHideBusy();
    endAttempt();
    fail(tr("网络联机"), tr("UDP端口8080已被占用，无法网络联机!"));
}

void ConnectSequence::refuseTarget()
{
    qCWarning(lcConnect) << "the network target is no IPv4 address";
    emit sigHideBusy();
    endAttempt();
    fail(tr("网络设置"), tr("IP地址无效!"));
}

void ConnectSequence::onSerialRefused(const QString &port, const QString &reason, bool permission)
{
    if (step_ == Step::OpeningPort && port == serialPortName_)
        refusals_.append(SerialLine::describe({SerialLine::deviceOf(port), reason, permission}));
}

void ConnectSequence::endWithoutUnit()
{
    emit sigHideBusy();
    endAttempt();
    // Ports that refused are the only thing that went wrong: the user learns which and why.
    if (!refusals_.isEmpty())
        fail(tr("网络联机"), QString());
}

void ConnectSequence::fail(const QString &title, const QString &text)
{
    QStringList lines;
    if (!text.isEmpty())
        lines.append(text);
    lines += refusals_;
    refusals_.clear();
    emit sigFailed(title, lines.join(QStringLiteral("\n\n")));
}

void ConnectSequence::endAttempt()
{
    asking_.clear();
    enter(Step::Idle, NoWait);
    releasePort();
    emit sigConnectActionEnabled(true);
}

void ConnectSequence::releasePort()
{
    if (!serialPortName_.isEmpty() && AllData::CurrentAddress != serialPortName_)
        spine_.releasePort(serialPortName_);
}

// ---- linked: reading the state

void ConnectSequence::onDelivered(const QString &address, const QByteArray &)
{
    if (step_ == Step::AskingIdentity) {
        // The reply dispatch has just linked the unit asked.
        if (!asking_.isEmpty() && AllData::CurrentAddress == asking_)
            onLinked(AllData::CurrentAddress);
    } else if (step_ == Step::ReadingState) {
        onAnswered(address);
    }
}

void ConnectSequence::onAnswered(const QString &address)
{
    if (step_ == Step::ReadingState && address == AllData::CurrentAddress)
        enter(Step::ReadingState, qMax(waits_.stateReadMs, wait_->remainingTime()));
}

void ConnectSequence::onLinked(const QString &address)
{
    asking_.clear();
    refusals_.clear(); // a unit was found after all
    // A network reset unlinks the unit only when it is reached over the network.
    const bool network = QHostAddress(address).protocol() == QAbstractSocket::IPv4Protocol;
    AllData::NetAddress = network ? address : QString();
    // The wait for the identity is over; the state read has one of its own, so that a unit
    // whose state never comes does not leave the entry disabled for good.
    enter(Step::ReadingState, waits_.stateReadMs);
    spine_.watchUnit(address);
    emit sigLinked(address);
}

void ConnectSequence::onUnitBusy(int ms)
{
    // A DSP or data update the unit reports before its state may take its whole wait.
    if (step_ == Step::ReadingState)
        enter(Step::ReadingState, qMax(ms, waits_.stateReadMs));
}

void ConnectSequence::onStateShown()
{
    if (step_ != Step::ReadingState)
        return;
    // From here the reply dispatch ends the connect: "&断开", then the entry and the meters.
    enter(Step::Idle, NoWait);
}

void ConnectSequence::stateReadTimedOut()
{
    if (AllData::CurrentAddress.isEmpty()) {
        // Let go meanwhile: nothing is left to end.
        enter(Step::Idle, NoWait);
        return;
    }
    // Linked, but the page would show settings the unit does not hold: the unit is let go
    // as by a disconnect, and the connect reported as failed.
    unlink(UnlinkReason::StateNotRead);
}

void ConnectSequence::letGoAcceptedUnit(const QString &address)
{
    // A unit that accepted counts itself linked until it hears otherwise; behind what is
    // queued for it the link-off would never leave. The frames for it go first, so that no
    // re-sent link-on can follow the link-off.
    spine_.dropQueued(address);
    spine_.sendOnce(address, MT_CONNECT, 0);
}

void ConnectSequence::onWriteTimeout(const QString &address, const QByteArray &)
{
    // Only the unit in use or the one being asked; time-outs for anyone else change nothing.
    const bool linked = !AllData::CurrentAddress.isEmpty() && address == AllData::CurrentAddress;
    const bool asked = step_ == Step::AskingIdentity && !asking_.isEmpty() && address == asking_;
    if (linked || asked)
        unlinkUnit(UnlinkReason::WriteTimeout, address);
}

void ConnectSequence::onSerialLost(const QString &port)
{
    // The user learns it at the pull, not at the next edit: as a time-out of the unit in use
    // or the one being asked.
    const bool linked = !AllData::CurrentAddress.isEmpty() && port == AllData::CurrentAddress;
    const bool asked = step_ == Step::AskingIdentity && !asking_.isEmpty() && port == asking_;
    if (linked || asked)
        unlinkUnit(UnlinkReason::LineLost, port);
}

void ConnectSequence::onUnitSilent(const QString &address)
{
    // Only the unit in use, once its connect is over, and only while its meters should come:
    // a DSP update holds them, and the connect's own state read has a wait of its own.
    if (address.isEmpty() || address != AllData::CurrentAddress || step_ != Step::Idle ||
        !spine_.dispatcher().metersRunning())
        return;
    qCDebug(lcConnect) << "unit" << address << "silent: its state is read again";
    spine_.dispatcher().readUnitAgain(address);
}

void ConnectSequence::unitBusy(int ms)
{
    spine_.holdWatch(ms);
}

// ---- unlinking

bool ConnectSequence::linkedOverNetwork() const
{
    return !AllData::NetAddress.isEmpty() && AllData::NetAddress == AllData::CurrentAddress;
}

void ConnectSequence::unlink(UnlinkReason reason)
{
    unlinkUnit(reason, AllData::CurrentAddress);
}

void ConnectSequence::unlinkUnit(UnlinkReason reason, QString unit)
{
    // Accepted, its state not shown yet: the unit holds itself linked.
    const bool accepted = !AllData::CurrentAddress.isEmpty() && step_ == Step::ReadingState;
    AllData::CurrentAddress.clear();
    spine_.watchUnit(QString());
    // Levels nobody measures any more are not shown, however the unit was let go.
    for (auto &pair : AllData::MeterLevel)
        pair[0] = pair[1] = 0;
    emit sigMetersDropped();
    switch (reason) {
    case UnlinkReason::Disconnect:
        enter(Step::Closing, NoWait);
        emit sigConnectActionText(tr("&连接"));
        spine_.changePath().sendCommandTo(unit, MT_CONNECT, 0);
        closeLater();
        break;
    case UnlinkReason::StateNotRead:
        enter(Step::Closing, NoWait);
        emit sigConnectActionText(tr("&连接"));
        emit sigHideBusy();
        letGoAcceptedUnit(unit);
        closeLater();
        fail(tr("网络联机"), tr("连接超时!"));
        break;
    case UnlinkReason::WriteTimeout:
    case UnlinkReason::LineLost:
        // A unit on a line that is gone hears nothing more; what was queued for it since the
        // link forgot the line goes too.
        if (accepted && reason == UnlinkReason::WriteTimeout)
            letGoAcceptedUnit(unit);
        else
            spine_.dropQueued(unit);
        endAttempt();
        emit sigConnectActionText(tr("&连接"));
        emit sigHideBusy();
        fail(tr("通信"), tr("通信超时!"));
        break;
    case UnlinkReason::NetworkReset:
        // The unit takes its new address now: the link to the old one is gone.
        emit sigConnectActionText(tr("&连接"));
        spine_.closeLink();
        endAttempt();
        break;
    }
}

void ConnectSequence::closeLater()
{
    // The link-off gets its moment to leave (a serial port drops what it has not written
    // when it closes).
    QTimer::singleShot(waits_.closeDelayMs, this, [this] {
        spine_.closeLink();
        if (step_ == Step::Closing)
            enter(Step::Idle, KeepWait);
        emit sigConnectActionEnabled(true);
    });
}
