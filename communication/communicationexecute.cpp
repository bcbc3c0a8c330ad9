#include "communication/communicationexecute.h"

#include "communication/VrSendDatahandle.h"
#include "communication/receiveparser.h"
#include "communication/serialline.h"
#include "share/devicecommand.h"
#include "share/framing.h"

#include <QLoggingCategory>
#include <QMutexLocker>
#include <QNetworkDatagram>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <atomic>
#include <climits>

Q_LOGGING_CATEGORY(lcLink, "tq.link", QtInfoMsg)

namespace communication {

namespace {
std::atomic<CommunicationExecute *> madeInstance{nullptr};
}

CommunicationExecute *CommunicationExecute::getInstance()
{
    static CommunicationExecute *instance = [] {
        auto *made = new CommunicationExecute;
        madeInstance = made;
        return made;
    }();
    return instance;
}

CommunicationExecute *CommunicationExecute::createdInstance()
{
    return madeInstance;
}

CommunicationExecute::CommunicationExecute(QObject *parent)
    : QObject(parent), requestMarker(framing::requestMarker()), replyMarker(framing::replyMarker())
{
    repeatClock_.start();
    auto *thread = new QThread;
    moveToThread(thread);
    resendTimer = new QTimer;
    resendTimer->setSingleShot(true);
    // The resend grid is part of the protocol; a coarse timer would drift by up to 5 %.
    resendTimer->setTimerType(Qt::PreciseTimer);
    resendTimer->moveToThread(thread);
    connect(resendTimer, &QTimer::timeout, this, &CommunicationExecute::reWrite);
    blockTimer_ = new QTimer;
    blockTimer_->setSingleShot(true);
    blockTimer_->moveToThread(thread);
    connect(blockTimer_, &QTimer::timeout, this, &CommunicationExecute::onBlockWaitOver);
    thread->start(QThread::InheritPriority);
}

void CommunicationExecute::setResendIntervalMs(int ms)
{
    resendIntervalMs_ = ms;
}

void CommunicationExecute::setReportRepeatWindowMs(int ms)
{
    reportRepeatWindowMs_ = ms;
    QMutexLocker lock(&sendQueueMutex);
    sendJournal.blockWaitMs = ms;
}

void CommunicationExecute::setUnitSilenceMs(int ms)
{
    unitSilenceMs_ = ms;
}

CommunicationExecute::~CommunicationExecute()
{
    if (serialPort && serialPort->isOpen())
        serialPort->close();
    else if (udpSocket && udpSocket->isOpen())
        udpSocket->close();
}

void CommunicationExecute::ensureNetwork()
{
    // A connect that finds no bound socket (the port was taken at start) binds it now.
    if (!udpSocket)
        onDeviceInit();
    else
        emit sigDeviceStatus(QStringLiteral("SOCKET_INIT_DONE"));
}

void CommunicationExecute::onDeviceInit()
{
    if (udpSocket)
        return;
    // Another editor that holds the port would lose every reply to us: it keeps it.
    if (!portClaim_.tryClaim()) {
        qCWarning(lcLink) << "UDP port" << kUdpPort << "is in use by another editor";
        emit sigDeviceStatus(QStringLiteral("SOCKET_INIT_ERROR"));
        return;
    }
    auto *socket = new QUdpSocket;
    // ShareAddress lets a unit simulated on this machine hold 127.0.0.x:8080 beside us.
    if (!socket->bind(QHostAddress::Any, kUdpPort, QAbstractSocket::ShareAddress)) {
        qCWarning(lcLink) << "UDP bind to port" << kUdpPort << "failed:" << socket->errorString();
        delete socket;
        portClaim_.release();
        emit sigDeviceStatus(QStringLiteral("SOCKET_INIT_ERROR"));
        return;
    }
    udpSocket = socket;
    connect(udpSocket, &QUdpSocket::readyRead, this, &CommunicationExecute::readData);
    emit sigDeviceStatus(QStringLiteral("SOCKET_INIT_DONE"));
}

void CommunicationExecute::onDeviceInit(const QString &port, int baud)
{
    // A port of its own for each open: the last one may hold a line that is gone.
    closeSerialPort();
    portName = port;
    receiveBuffers.remove(port);
    serialPort = new QSerialPort;
    connect(serialPort, &QSerialPort::readyRead, this, &CommunicationExecute::readData);
    connect(serialPort, &QSerialPort::errorOccurred, this, &CommunicationExecute::SerialError);
    // A line that goes while the port is set up fails the open itself: a set-up that failed,
    // told once, never a loss under this call.
    if (SerialLine::open(*serialPort, port, baud)) {
        emit sigDeviceStatus(QStringLiteral("SERIAL_INIT_DONE"));
        return;
    }
    if (!port.isEmpty()) {
        const SerialLine::Refusal refused = SerialLine::refusal(*serialPort, port);
        qCWarning(lcLink) << "serial port" << refused.device << "refused:" << refused.reason;
        emit sigSerialRefused(port, refused.reason, refused.permission);
    }
    emit sigDeviceStatus(QStringLiteral("SERIAL_INIT_ERROR"));
}

void CommunicationExecute::SerialError(QSerialPort::SerialPortError error)
{
    emit sigDeviceStatus(QStringLiteral("SERIAL_ERROR: %1").arg(int(error)));
    if (serialPort && serialPort->isOpen() && SerialLine::isLineGone(error))
        loseSerialPort();
}

void CommunicationExecute::closeSerialPort()
{
    if (!serialPort)
        return;
    // Unhooked first: what the close of a line that is gone raises reaches nobody, and no
    // one finds the port half closed.
    QSerialPort *port = serialPort;
    serialPort = nullptr;
    port->disconnect(this);
    // What was written goes to the line before the port closes (a link-off just sent).
    if (port->isOpen())
        port->flush();
    port->close();
    delete port;
}

void CommunicationExecute::releasePort(const QString &port)
{
    if (port.isEmpty() || port != portName)
        return;
    qCDebug(lcLink) << "serial port" << port << "given back";
    closeSerialPort();
    receiveBuffers.remove(port);
    dropQueued(port);
    portName.clear();
}

void CommunicationExecute::loseSerialPort()
{
    // Left open, a vanished device keeps its descriptor readable with a hang-up and fails
    // every write: the port would report the same error tens of thousands of times a second
    // until the next connect.
    QSerialPort *gone = serialPort;
    serialPort = nullptr;
    gone->disconnect(this);
    // Closed and deleted once the port's own signal has returned: it still uses itself after.
    QMetaObject::invokeMethod(
        this,
        [gone] {
            gone->close();
            delete gone;
        },
        Qt::QueuedConnection);
    const QString port = portName;
    qCWarning(lcLink) << "serial line" << port << "gone";
    receiveBuffers.remove(port);
    dropQueued(port);
    emit sigSerialLost(port);
}

void CommunicationExecute::onAadNetworkGroup(const QString &group, const QString &address)
{
    QStringList &list = networkGroups[group];
    if (!list.contains(address))
        list.append(address);
}

QStringList CommunicationExecute::groupAddresses(const QString &group) const
{
    return networkGroups.value(group);
}

QString CommunicationExecute::currentPortName() const
{
    return portName;
}

QByteArray CommunicationExecute::makeAck(quint8 seq)
{
    return framing::ack(seq);
}

QString CommunicationExecute::ipv4String(const QHostAddress &address)
{
    return QHostAddress(address.toIPv4Address()).toString();
}

QString CommunicationExecute::replySource(const QString &address) const
{
    if (!portName.isEmpty() && address == portName)
        return address;
    return ipv4String(QHostAddress(address));
}

void CommunicationExecute::writeData(const QString &address, const QByteArray &data)
{
    if (!portName.isEmpty() && address == portName) {
        // A serial address never falls back to the network.
        if (serialPort && serialPort->isOpen())
            serialPort->write(data);
        return;
    }
    if (!udpSocket || !udpSocket->isValid())
        return;
    const QHostAddress host(address);
    if (host.isNull() || data.isEmpty())
        return;
    contactedHosts.insert(ipv4String(host));
    for (int offset = 0; offset < data.size(); offset += kMaxDatagram) {
        const qint64 sent =
            udpSocket->writeDatagram(data.mid(offset, kMaxDatagram), host, kUdpPort);
        qCDebug(lcLink) << "datagram to" << address << "bytes" << sent;
    }
}

void CommunicationExecute::sendOnce(const QString &address, const QByteArray &frame)
{
    qCDebug(lcLink) << "send once" << frame.toHex(' ') << "to" << address;
    writeData(address, frame);
}

void CommunicationExecute::startWrite(const QString &address, const QByteArray &data)
{
    qCDebug(lcLink) << "send" << data.toHex(' ') << "to" << address;
    writeData(address, data);
    resendTimer->start(resendIntervalMs_);
}

SendItem CommunicationExecute::takeNextItem()
{
    QMutexLocker lock(&sendQueueMutex);
    SendItem item{QStringLiteral("NULL"), {}, {}};
    // Whatever was in flight is done with when the next frame is asked for.
    SendJournal &j = sendJournal;
    j.landed();
    if (!sendQueue.isEmpty()) {
        item = sendQueue.takeFirst();
        sendQueueKeys.removeFirst();
        j.taken(item);
    }
    return item;
}

void CommunicationExecute::startNextItem()
{
    const SendItem item = takeNextItem();
    armBlockWait();
    if (item.address == QLatin1String("NULL"))
        return;
    resendCount = 0;
    pendingAddress = item.address;
    pendingSource = replySource(item.address);
    pendingAck = item.ack;
    pendingData = item.data;
    // The number is in use again: its answers are awaited anew.
    if (pendingAck.size() == 4)
        settledSeqs[pendingSource].remove(quint8(pendingAck.at(3)));
    // A link on or off starts a new conversation: a unit linked anew may number its reports
    // from the start again.
    if (pendingData.size() > framing::HeaderSize &&
        quint8(pendingData.at(framing::HeaderSize)) == CMD_CONNECT)
        linkedAnew(pendingSource);
    startWrite(pendingAddress, pendingData);
}

void CommunicationExecute::settle()
{
    if (pendingAck.size() == 4)
        settledSeqs[pendingSource].insert(quint8(pendingAck.at(3)));
    resendTimer->stop();
    const QString address = pendingAddress;
    const QByteArray frame = pendingData;
    takeNextFrame();
    emit sigSettled(address, frame);
}

void CommunicationExecute::takeNextFrame()
{
    pendingAck.clear();
    pendingData.clear();
    resendCount = 0;
    startNextItem();
}

void CommunicationExecute::onUpdateWrite()
{
    if (!serialPort && !udpSocket)
        return;
    if (!pendingData.isEmpty())
        return;
    startNextItem();
}

void CommunicationExecute::reWrite()
{
    if (pendingData.isEmpty())
        return;
    ++resendCount;
    if (resendCount <= maxResends_) {
        qCDebug(lcLink) << "resend" << resendCount << "to" << pendingAddress;
        startWrite(pendingAddress, pendingData);
        return;
    }
    // The unit counts as gone: nothing more that was queued for it leaves. Dropped before the
    // signal, so that what the signal's handlers see dropped is all that was.
    droppedAtTimeout_ = removeQueued(pendingAddress);
    emit sigWriteTimeout(pendingAddress, pendingData);
    takeNextFrame();
    if (pendingData.isEmpty())
        resendTimer->stop();
}

void CommunicationExecute::Close()
{
    qCDebug(lcLink) << "close";
    closeSerialPort();
    {
        QMutexLocker lock(&sendQueueMutex);
        sendQueue.clear();
        sendQueueKeys.clear();
        sendJournal.closed();
    }
    armBlockWait();
    // The unit was let go: the next link may find it restarted, numbering its reports afresh.
    recentRequests.clear();
    portName.clear();
    pendingAck.clear();
    pendingData.clear();
    resendCount = 0;
    resendTimer->stop();
}

void CommunicationExecute::setMaxResends(int count)
{
    maxResends_ = count;
}

bool CommunicationExecute::isSending() const
{
    if (!pendingData.isEmpty())
        return true;
    if (!serialPort && !udpSocket)
        return false;
    QMutexLocker lock(&sendQueueMutex);
    return !sendQueue.isEmpty();
}

QList<QByteArray> CommunicationExecute::removeQueued(const QString &address)
{
    QList<QByteArray> removed;
    {
        QMutexLocker lock(&sendQueueMutex);
        // The unit is let go: the blocks it owed are awaited no more.
        sendJournal.letGo(address);
        for (int i = sendQueue.size() - 1; i >= 0; --i) {
            if (sendQueue.at(i).address == address) {
                removed.prepend(sendQueue.at(i).data);
                sendQueue.removeAt(i);
                sendQueueKeys.removeAt(i);
            }
        }
    }
    armBlockWait();
    return removed;
}

void CommunicationExecute::dropQueued(const QString &address)
{
    removeQueued(address);
    if (pendingData.isEmpty() || pendingAddress != address)
        return;
    qCDebug(lcLink) << "frame in flight to" << address << "given up";
    resendTimer->stop();
    takeNextFrame();
}

void CommunicationExecute::readData()
{
    QObject *from = sender();
    if (udpSocket && from == udpSocket) {
        while (udpSocket->hasPendingDatagrams()) {
            const QNetworkDatagram datagram = udpSocket->receiveDatagram();
            const QString address = ipv4String(datagram.senderAddress());
            // Only units we talk to may feed the parser (and its buffers).
            if (!contactedHosts.contains(address))
                continue;
            heard(address);
            parseData(address, datagram.data());
        }
    } else if (serialPort && from == serialPort) {
        heard(portName);
        while (serialPort->bytesAvailable() > 0)
            parseData(portName, serialPort->readAll());
    }
}

void CommunicationExecute::watchUnit(const QString &address)
{
    watchedUnit_ = address;
    watching_ = false;
    holdUntil_ = 0;
    if (!silenceTimer_) {
        silenceTimer_ = new QTimer(this);
        silenceTimer_->setSingleShot(true);
        // A coarse timer may run out 5 % early; the silence is measured when it does, all the
        // same.
        silenceTimer_->setTimerType(Qt::PreciseTimer);
        connect(silenceTimer_, &QTimer::timeout, this, &CommunicationExecute::onSilence);
    }
    silenceTimer_->stop();
}

void CommunicationExecute::holdWatch(int ms)
{
    holdUntil_ = repeatClock_.elapsed() + qMax(0, ms);
    if (watching_)
        armSilence();
}

void CommunicationExecute::heard(const QString &address)
{
    if (address == watchedUnit_)
        lastHeard_ = repeatClock_.elapsed();
}

void CommunicationExecute::noteMeters(const QString &address, const QByteArray &payload)
{
    if (!silenceTimer_ || watching_ || address.isEmpty() || address != watchedUnit_ ||
        unitSilenceMs_ <= 0)
        return;
    // F2 F5: the unit's meters come; from now on it is never silent for long.
    if (payload.size() >= 2 && quint8(payload.at(0)) == CMD_STATE &&
        quint8(payload.at(1)) == CMD_METER) {
        watching_ = true;
        armSilence();
    }
}

void CommunicationExecute::armSilence()
{
    const qint64 due = qMax(lastHeard_, holdUntil_) + unitSilenceMs_;
    silenceTimer_->start(int(qMax<qint64>(0, due - repeatClock_.elapsed())));
}

void CommunicationExecute::onSilence()
{
    if (!watching_)
        return;
    if (unitSilenceMs_ <= 0) {
        watching_ = false;
        return;
    }
    // Heard since, or busy: the silence is counted anew.
    if (repeatClock_.elapsed() < qMax(lastHeard_, holdUntil_) + unitSilenceMs_) {
        armSilence();
        return;
    }
    // A frame of ours still waits for the unit: its resends tell whether the unit is there.
    if (!pendingData.isEmpty() && pendingAddress == watchedUnit_) {
        silenceTimer_->start(unitSilenceMs_);
        return;
    }
    watching_ = false;
    qCDebug(lcLink) << "unit" << watchedUnit_ << "silent";
    // A unit that stopped and comes back numbers its reports from the start again, and
    // repeats none it made before.
    recentRequests.remove(watchedUnit_);
    emit sigUnitSilent(watchedUnit_);
}

void CommunicationExecute::armBlockWait()
{
    qint64 next;
    {
        QMutexLocker lock(&sendQueueMutex);
        next = sendJournal.nextExpiry();
    }
    if (next < 0) {
        blockTimer_->stop();
        return;
    }
    blockTimer_->start(int(qBound<qint64>(0, next - SendJournal::clock(), INT_MAX)));
}

void CommunicationExecute::onBlockWaitOver()
{
    QStringList lost;
    {
        QMutexLocker lock(&sendQueueMutex);
        lost = sendJournal.expire();
    }
    armBlockWait();
    for (const QString &address : lost) {
        qCDebug(lcLink) << "a block" << address << "owed can no longer come";
        emit sigBlockLost(address);
    }
}

bool CommunicationExecute::settles(const QString &address, const QByteArray &header) const
{
    return !pendingAck.isEmpty() && header == pendingAck && address == pendingSource;
}

void CommunicationExecute::parseData(const QString &address, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    QVector<ReceiveParser::Frame> spoiled;
    const QVector<ReceiveParser::Frame> frames =
        ReceiveParser::parse(receiveBuffers[address], bytes, &spoiled);
    for (const ReceiveParser::Frame &frame : spoiled) {
        // A block of the unit's that we could not read: its repeat is as old as this copy.
        if (frame.seq == 0 || !VrSendDatahandle::carriesState(frame.payload))
            continue;
        {
            QMutexLocker lock(&sendQueueMutex);
            sendJournal.spoiledReport(address, frame.header, frame.payload);
        }
        armBlockWait();
    }
    for (const ReceiveParser::Frame &frame : frames) {
        if (frame.kind == ReceiveParser::Frame::Request) {
            // The unit's own report: acknowledged at once, outside the queue and its timer.
            if (frame.seq != 0)
                writeData(address, makeAck(frame.seq));
            if (frame.seq != 0 && isRepeat(address, frame)) {
                qCDebug(lcLink) << "report" << frame.seq << "from" << address << "repeated";
                continue;
            }
            noteMeters(address, frame.payload);
            deliver(address, frame.payload, frame.header);
            continue;
        }
        emit sigAnswered(address);
        const bool settling = settles(address, frame.header);
        // A unit that answers late answers each resend too: the frame was settled by the
        // first answer, and the others show the unit as it was before what went since.
        const auto settled = settledSeqs.constFind(address);
        if (!settling && !frame.payload.isEmpty() && settled != settledSeqs.constEnd() &&
            settled->contains(frame.seq)) {
            qCDebug(lcLink) << "answer" << frame.seq << "from" << address << "came again";
            continue;
        }
        deliver(address, frame.payload, frame.header);
        if (settling)
            settle();
    }
}

bool CommunicationExecute::isRepeat(const QString &address, const ReceiveParser::Frame &frame)
{
    // The unit repeats a report until it hears our acknowledgement: the same number and the
    // same bytes, within its own resend time. A few reports may be repeated at once, and a busy
    // show brings many others between a report and its repeat. A unit may give every report of
    // a kind one number, so the same report much later is new.
    QList<RecentReport> &recent = recentRequests[address];
    const qint64 now = repeatClock_.elapsed();
    // Counted from the first delivery, so that repeats never stretch the window.
    while (!recent.isEmpty() && now - recent.first().at >= reportRepeatWindowMs_)
        recent.removeFirst();
    const QByteArray seen = char(frame.seq) + frame.payload;
    for (int i = 0; i < recent.size(); ++i) {
        if (recent.at(i).seen != seen)
            continue;
        if (!recent.at(i).before || VrSendDatahandle::carriesState(frame.payload))
            return true;
        recent.removeAt(i);
        break;
    }
    recent.append({seen, now, false});
    if (recent.size() > MaxRecentReports)
        recent.removeFirst();
    return false;
}

void CommunicationExecute::linkedAnew(const QString &address)
{
    const auto unit = recentRequests.find(address);
    if (unit == recentRequests.end())
        return;
    for (RecentReport &r : *unit)
        r.before = true;
}

void CommunicationExecute::deliver(const QString &address, const QByteArray &payload,
                                   const QByteArray &header)
{
    if (payload.isEmpty())
        return;
    if (VrSendDatahandle::carriesState(payload)) {
        // A block repeated after a lost copy is as old as the request it answers: the unit may
        // have applied and answered many frames since it made it.
        QMutexLocker lock(&sendQueueMutex);
        sendJournal.markArrival(address, payload, header);
    }
    emit sigReadyRead(address, payload);
}

} // namespace communication
