/*
 * Puts a SimDevice on a UDP socket and a pseudo-terminal, served by a thread of its own. Received
 * bytes go through feed() to handleFrame(), which lets the device act and passes its reply to
 * answer() and its reports to report(); both end in enqueue() and write(). Peers, outbox and
 * pending reports belong to that thread and need no lock, while mutex_ guards the device, fault
 * plan, counters and other values shared with callers. Public calls that send something are posted
 * to the thread. Raising generation_ disables the timers set before.
 */
#include "sim/simunit.h"

#include "share/devicecommand.h"
#include "sim/simframes.h"
#include "sim/simpty.h"

#include <QDir>
#include <QLockFile>
#include <QMutexLocker>
#include <QNetworkDatagram>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <unistd.h>

namespace {
// Per-PC receive buffers kept at most; beyond this one of them is forgotten.
constexpr int MaxPeers = 32;
// Compared with the whole payload in handleFrame(), so a longer payload that begins the same way
// still reaches the device.
const QByteArray IdentityQuery = QByteArray::fromHex("FFF7");
const QByteArray IdentityRefused = QByteArray::fromHex("F70100");

// Two units sharing an address would both bind (the socket is shared for the PC's sake) and
// split the traffic between them; a lock file per network namespace, address and port keeps
// the second one out.
QString addressLockPath(const QHostAddress &address, quint16 port)
{
    char ns[64] = {};
    // readlink() adds no terminator and returns -1 on failure, so the loop below goes by n. A link
    // such as net:[4026531840] leaves 4026531840; a failure leaves an empty part in the name.
    const ssize_t n = ::readlink("/proc/self/ns/net", ns, sizeof ns - 1);
    QString netns;
    for (int i = 0; i < n; ++i)
        if (ns[i] >= '0' && ns[i] <= '9')
            netns.append(QLatin1Char(ns[i]));
    return QDir::temp().filePath(
        QStringLiteral("tq40-sim-%1-%2-%3.lock").arg(netns, address.toString()).arg(port));
}
} // namespace

// Names a peer in the maps and the log. All serial traffic shares one key, while two ports of one
// address are two peers.
QString SimUnit::Peer::key() const
{
    return serial ? QStringLiteral("serial")
                  : QStringLiteral("udp %1:%2").arg(address.toString()).arg(port);
}

SimUnit::SimUnit(const SimOptions &options) : options_(options), plan_(options.seed)
{
    plan_.setFaults(options.faults);
    device_.setUpdateDelayMs(options.updateDelayMs);
}

SimUnit::~SimUnit()
{
    stop();
}

bool SimUnit::isLoopback(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok && (v4 >> 24) == 127;
}

// Posts f to the unit's thread and returns before it has run. Posted calls run in the order they
// were made; while the unit is not running, f is dropped without notice.
void SimUnit::runInThread(std::function<void()> f)
{
    if (!isRunning())
        return;
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

// Returns once the transports are open or have failed, so port() and serialPath() are valid after
// a true result. A call on a started unit returns true and changes nothing.
bool SimUnit::start(QString *error)
{
    if (thread_)
        return true;
    if (options_.udp && !isLoopback(options_.address)) {
        if (error)
            *error = QStringLiteral("refusing to listen on %1: only loopback addresses "
                                    "(127.0.0.0/8) are allowed")
                         .arg(options_.address.toString());
        return false;
    }
    // moveToThread() refuses an object that has a parent.
    Q_ASSERT(!parent());
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("tq40-sim"));
    moveToThread(thread_);
    thread_->start();
    bool ok = false;
    QString why;
    // The transports are opened inside the new thread because sockets, notifiers and timers work
    // in the thread that owns them. The blocking call also keeps ok and why alive while the lambda
    // writes to them.
    QMetaObject::invokeMethod(
        this, [&] { ok = openTransports(&why); }, Qt::BlockingQueuedConnection);
    if (!ok) {
        stop();
        if (error)
            *error = why;
    }
    return ok;
}

// Must be called from another thread than the unit's own, where the blocking call would wait for
// itself. Afterwards the object belongs to the caller's thread, and start() may be called again.
void SimUnit::stop()
{
    if (!thread_)
        return;
    QThread *home = QThread::currentThread();
    Q_ASSERT(home != thread_);
    QMetaObject::invokeMethod(
        this,
        [&] {
            // Both steps run in the unit's thread: the timers and sockets are deleted where they
            // live, and an object can only be moved away by the thread it belongs to.
            closeTransports();
            moveToThread(home);
        },
        Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
}

bool SimUnit::isRunning() const
{
    return thread_ != nullptr;
}

// Runs in the unit's thread. error must not be null; each failure fills it and closes what was
// opened before it.
bool SimUnit::openTransports(QString *error)
{
    ++generation_;
    poweredOff_ = false;
    // Due times are counted on clock_, so lastDue_ starts again with it; an older, larger value
    // would hold new frames back.
    clock_.start();
    lastDue_ = 0;
    outTimer_ = new QTimer(this);
    outTimer_->setSingleShot(true);
    connect(outTimer_, &QTimer::timeout, this, [this] { flushOutbox(); });
    meterTimer_ = new QTimer(this);
    connect(meterTimer_, &QTimer::timeout, this, [this] { meterTick(); });

    if (options_.udp) {
        socket_ = new QUdpSocket(this);
        // Shared, so that a PC on the same machine can hold the wildcard address on the same
        // port next to us.
        if (!socket_->bind(options_.address, options_.port,
                           QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
            *error = QStringLiteral("cannot listen on udp %1:%2: %3")
                         .arg(options_.address.toString())
                         .arg(options_.port)
                         .arg(socket_->errorString());
            closeTransports();
            return false;
        }
        // The lock is taken after bind() and uses localPort(), because with port 0 the real number
        // is known only then.
        addressLock_ =
            std::make_unique<QLockFile>(addressLockPath(options_.address, socket_->localPort()));
        addressLock_->setStaleLockTime(0); // only a dead holder frees it
        // A timeout of 0 means one attempt without waiting.
        if (!addressLock_->tryLock(0)) {
            *error = QStringLiteral("another simulated unit already listens on udp %1:%2")
                         .arg(options_.address.toString())
                         .arg(socket_->localPort());
            addressLock_.reset();
            closeTransports();
            return false;
        }
        {
            QMutexLocker lock(&mutex_);
            boundPort_ = socket_->localPort();
        }
        connect(socket_, &QUdpSocket::readyRead, this, [this] { readDatagrams(); });
    }
    if (options_.serial) {
        pty_ = new SimPty(this);
        QString why;
        if (!pty_->open(&why)) {
            *error = QStringLiteral("cannot open a pseudo-terminal: %1").arg(why);
            closeTransports();
            return false;
        }
        {
            QMutexLocker lock(&mutex_);
            serialPath_ = pty_->path();
        }
        connect(pty_, &SimPty::bytesRead, this, [this](const QByteArray &b) { readSerial(b); });
    }
    return true;
}

// Also serves a half-finished open, since deleting a null pointer does nothing. The pointers are
// set to null because writes and timer updates test them.
void SimUnit::closeTransports()
{
    delete socket_;
    socket_ = nullptr;
    addressLock_.reset();
    delete pty_;
    pty_ = nullptr;
    delete meterTimer_;
    meterTimer_ = nullptr;
    delete outTimer_;
    outTimer_ = nullptr;
    forgetPeers();
}

// Brings the conversation back to its start while the transports stay open: no known PC, no
// waiting frame, report numbers from the beginning. The device's own state is untouched.
void SimUnit::forgetPeers()
{
    // Timers of reports still to come or to go again see another generation and do nothing.
    ++generation_;
    outbox_.clear();
    lastDue_ = 0;
    readers_.clear();
    lastRequests_.clear();
    meterPeers_.clear();
    pendingReports_.clear();
    delayedReports_ = 0;
    havePeer_ = false;
    reportSeq_ = 0;
    if (meterTimer_)
        meterTimer_->stop();
    // These two are copies that other threads read through metersOn() and reportsOutstanding().
    QMutexLocker lock(&mutex_);
    metersOn_ = false;
    outstanding_ = 0;
}

void SimUnit::powerOff()
{
    // Set at once in the caller's thread, so input handled before the posted part runs is already
    // ignored and nothing more is written.
    poweredOff_ = true;
    runInThread([this] {
        log([] { return QStringLiteral("power off"); });
        forgetPeers();
    });
}

// The device and the peers are reset before poweredOff_ is cleared, so the first input accepted
// meets the power-on state.
void SimUnit::powerOn()
{
    runInThread([this] {
        {
            QMutexLocker lock(&mutex_);
            device_.powerOn();
        }
        forgetPeers();
        poweredOff_ = false;
        log([] { return QStringLiteral("power on"); });
    });
}

void SimUnit::restart(int downMs)
{
    powerOff();
    runInThread([this, downMs] {
        // Read in a posted call, after the one from powerOff() has raised the number. Another
        // power-off, power-on or stop during the pause changes it again, and this timer then
        // leaves the power alone.
        const int generation = generation_;
        QTimer::singleShot(qMax(0, downMs), this, [this, generation] {
            if (generation == generation_)
                powerOn();
        });
    });
}

quint16 SimUnit::port() const
{
    QMutexLocker lock(&mutex_);
    return boundPort_;
}

QString SimUnit::serialPath() const
{
    QMutexLocker lock(&mutex_);
    return serialPath_;
}

QString SimUnit::udpEndpoint() const
{
    return QStringLiteral("%1:%2").arg(options_.address.toString()).arg(port());
}

void SimUnit::setFaults(const SimFaults &faults)
{
    QMutexLocker lock(&mutex_);
    plan_.setFaults(faults);
}

SimFaults SimUnit::faults() const
{
    QMutexLocker lock(&mutex_);
    return plan_.faults();
}

// The rate is stored at once, but the timer belongs to the unit's thread and is adjusted there.
void SimUnit::setMeterRate(int hz)
{
    {
        QMutexLocker lock(&mutex_);
        options_.meterRateHz = hz;
    }
    runInThread([this] { updateMeterTimer(); });
}

DeviceState SimUnit::snapshot() const
{
    QMutexLocker lock(&mutex_);
    return device_.state();
}

// Replaces the whole state without telling the PC; no report is sent for it.
void SimUnit::setState(const DeviceState &state)
{
    QMutexLocker lock(&mutex_);
    device_.state() = state;
}

QByteArray SimUnit::userMode(int mode) const
{
    QMutexLocker lock(&mutex_);
    return device_.userMode(mode);
}

FxParamData SimUnit::fxUserMode(int mode) const
{
    QMutexLocker lock(&mutex_);
    return device_.fxUserMode(mode);
}

bool SimUnit::metersOn() const
{
    QMutexLocker lock(&mutex_);
    return metersOn_;
}

SimUnit::Counters SimUnit::counters() const
{
    QMutexLocker lock(&mutex_);
    return counters_;
}

int SimUnit::reportsOutstanding() const
{
    QMutexLocker lock(&mutex_);
    return outstanding_;
}

// Counts the reports still waiting for their delay and those sent but not acknowledged: 1 and 2
// give 3. It has to follow each change to either, or reportsOutstanding() returns an old number.
void SimUnit::publishOutstanding()
{
    QMutexLocker lock(&mutex_);
    outstanding_ = delayedReports_ + int(pendingReports_.size());
}

// Goes to the peer whose request came last; before the first request there is nobody to send to,
// and the call does nothing.
void SimUnit::sendDeviceStatus(quint8 a, quint8 b)
{
    runInThread([this, a, b] {
        if (havePeer_)
            report(lastPeer_, SimDevice::deviceStatus(a, b), 0);
    });
}

// fx is 0 or 1; other values are ignored. The payload is made when the posted call runs, so it
// shows the state of that moment.
void SimUnit::sendEffectBlock(int fx)
{
    if (fx < 0 || fx > 1)
        return;
    runInThread([this, fx] {
        if (!havePeer_)
            return;
        QByteArray payload;
        {
            QMutexLocker lock(&mutex_);
            payload = device_.effectBlock(fx);
        }
        report(lastPeer_, payload, 0);
    });
}

// Sends a header that announces length payload bytes, with none behind it. The length is written
// low byte first: 0123 hex becomes 23 01.
void SimUnit::sendCorruptHeader(quint16 length)
{
    runInThread([this, length] {
        QByteArray header = SimFrames::request(0, {});
        header[4] = char(length & 0xFF);
        header[5] = char(length >> 8);
        for (const Peer &peer : listeners())
            enqueue(peer, header, 0);
    });
}

// Sends one block outside the timer. The block is made once, so the pattern moves one step however
// many listeners get it.
void SimUnit::sendMeterBlock()
{
    runInThread([this] {
        const QList<Peer> peers = listeners();
        QByteArray frame;
        {
            QMutexLocker lock(&mutex_);
            frame = SimFrames::request(0, device_.meterBlock());
            counters_.meters += quint64(peers.size());
        }
        for (const Peer &peer : peers)
            enqueue(peer, frame, 0);
    });
}

// The peers that switched the meters on or, when there are none, the peer of the last request, if
// any.
QList<SimUnit::Peer> SimUnit::listeners() const
{
    if (!meterPeers_.isEmpty())
        return meterPeers_;
    return havePeer_ ? QList<Peer>{lastPeer_} : QList<Peer>{};
}

void SimUnit::setLogHook(LogHook hook)
{
    QMutexLocker lock(&mutex_);
    // logging_ lets log() return early without taking the lock.
    logging_ = bool(hook);
    logHook_ = std::move(hook);
}

void SimUnit::setPayloadHook(PayloadHook hook)
{
    QMutexLocker lock(&mutex_);
    payloadHook_ = std::move(hook);
}

void SimUnit::setSerialInterceptor(SerialInterceptor interceptor)
{
    QMutexLocker lock(&mutex_);
    interceptor_ = std::move(interceptor);
}

// Writes past the outbox and the fault plan. In the unit's thread, where a serial interceptor
// runs, the bytes go out during the call; from other threads they are posted.
void SimUnit::writeSerialRaw(const QByteArray &bytes)
{
    if (QThread::currentThread() == thread_) {
        if (pty_)
            pty_->write(bytes);
        return;
    }
    runInThread([this, bytes] {
        if (pty_)
            pty_->write(bytes);
    });
}

// Takes mutex_ itself, so callers release it before they log.
void SimUnit::log(const std::function<QString()> &line)
{
    // Lines are only made when someone reads them: a full state in hex is long.
    if (!logging_)
        return;
    // The hook is copied and called without the lock, so it may call the unit's locking methods.
    // It runs in the thread that logs.
    LogHook hook;
    {
        QMutexLocker lock(&mutex_);
        hook = logHook_;
    }
    if (hook)
        hook(line());
}

void SimUnit::readDatagrams()
{
    while (socket_ && socket_->hasPendingDatagrams()) {
        const QNetworkDatagram d = socket_->receiveDatagram();
        // While the power is off, datagrams are still taken from the socket and thrown away;
        // otherwise they would be answered once it returns.
        if (!d.isValid() || poweredOff_)
            continue;
        Peer peer;
        // A sender in IPv4-mapped form answers to the same plain IPv4 address.
        peer.address = QHostAddress(d.senderAddress().toIPv4Address());
        peer.port = quint16(d.senderPort());
        feed(peer, d.data());
    }
}

void SimUnit::readSerial(const QByteArray &chunk)
{
    // What the PC writes while the unit has no power is lost on the line.
    if (poweredOff_)
        return;
    SerialInterceptor interceptor;
    {
        QMutexLocker lock(&mutex_);
        interceptor = interceptor_;
    }
    // An interceptor that returns true has consumed the chunk, and the frame reader never sees it.
    if (interceptor && interceptor(chunk))
        return;
    Peer peer;
    peer.serial = true;
    feed(peer, chunk);
}

// Each peer has a reader of its own, because parts of frames from two PCs must not be joined in
// one buffer.
void SimUnit::feed(const Peer &peer, const QByteArray &bytes)
{
    const QString key = peer.key();
    if (!readers_.contains(key) && readers_.size() >= MaxPeers) {
        // The stored answers go with the forgotten reader, those of the other peers too. A resend
        // that arrives after this is applied as a new command.
        readers_.erase(readers_.begin());
        lastRequests_.clear();
    }
    SimFrameReader &reader = readers_[key];
    // The reader's totals only grow, so the difference is what this call added: from 1 bad sum to
    // 3 adds 2 to the counter.
    const int junkBefore = reader.droppedBytes(), badBefore = reader.badSums();
    const QList<SimFrameReader::Frame> frames = reader.feed(bytes);
    {
        QMutexLocker lock(&mutex_);
        counters_.junkBytes += quint64(reader.droppedBytes() - junkBefore);
        counters_.badSums += quint64(reader.badSums() - badBefore);
    }
    if (reader.badSums() != badBefore)
        log([&] {
            return QStringLiteral("rx %1 dropped %2 frame(s) with a wrong sum")
                .arg(key)
                .arg(reader.badSums() - badBefore);
        });
    for (const SimFrameReader::Frame &f : frames)
        handleFrame(peer, f);
}

// Settles faults first, then acknowledgements, then repeats, so that only a new request reaches
// the device. An acknowledgement does not change lastPeer_.
void SimUnit::handleFrame(const Peer &peer, const SimFrameReader::Frame &frame)
{
    const QString key = peer.key();
    bool drop;
    {
        QMutexLocker lock(&mutex_);
        ++counters_.received;
        // loseAck() is asked only for an acknowledgement that dropIncoming() let through, so its
        // countdown is not spent on frames lost anyway.
        drop = plan_.dropIncoming() || (frame.isAck && plan_.loseAck());
        if (drop)
            ++counters_.dropped;
        else if (frame.isAck)
            ++counters_.acks;
    }
    if (drop) {
        log([&] {
            return QStringLiteral("rx %1 %2 -> dropped (fault)")
                .arg(key, SimFrames::hex(frame.raw));
        });
        return;
    }
    if (frame.isAck) {
        log([&] { return QStringLiteral("rx %1 %2 -> ack").arg(key, SimFrames::hex(frame.raw)); });
        acknowledged(peer, frame.seq);
        return;
    }
    lastPeer_ = peer;
    havePeer_ = true;

    // A resend of the request just answered: the answer was lost, not the command. Answer
    // again without applying it twice.
    auto last = lastRequests_.find(key);
    // The whole frame is compared, sequence number included: the same command under a new number
    // is applied again. Only the latest request of each peer is remembered.
    if (last != lastRequests_.end() && last->raw == frame.raw) {
        {
            QMutexLocker lock(&mutex_);
            ++counters_.repeated;
        }
        log([&] {
            return QStringLiteral("rx %1 %2 -> repeated, answered again")
                .arg(key, SimFrames::hex(frame.raw));
        });
        answer(peer, last->answer);
        return;
    }

    SimDevice::Answer a;
    bool refuse;
    PayloadHook hook;
    {
        QMutexLocker lock(&mutex_);
        // A refused identity query never reaches the device.
        refuse = plan_.faults().rejectIdentity && frame.payload == IdentityQuery;
        if (refuse) {
            a.reply = IdentityRefused;
            a.note = QStringLiteral("identity refused (fault)");
        } else {
            a = device_.handle(frame.payload);
        }
        hook = payloadHook_;
    }
    // Logging and the payload hook come after the lock is released, since both may lead back into
    // methods that take it.
    log([&] {
        return QStringLiteral("rx %1 %2 -> %3").arg(key, SimFrames::hex(frame.raw), a.note);
    });
    if (hook)
        hook(frame.payload);

    // A peer is listed once, or each meter tick would send it two blocks. An answer with
    // Meters::Unchanged leaves the list alone.
    if (a.meters == SimDevice::Meters::On && !meterPeers_.contains(peer))
        meterPeers_.append(peer);
    else if (a.meters == SimDevice::Meters::Off)
        meterPeers_.removeAll(peer);
    updateMeterTimer();

    const QByteArray reply = SimFrames::reply(frame.seq, a.reply);
    // The frame is stored before faults touch it, so a repeat gets a correct copy and a new draw
    // of the faults.
    lastRequests_[key] = {frame.raw, reply};
    answer(peer, reply);
    int delay;
    {
        QMutexLocker lock(&mutex_);
        delay = plan_.faults().delayMs;
    }
    // The reports get the answer's delay on top of their own: delayMs 100 and afterMs 300 give 400
    // ms.
    for (const SimDevice::Report &r : a.reports)
        report(peer, r.payload, delay + r.afterMs);
}

// Sends a finished reply frame, new or repeated, subject to the faults. All draws happen under one
// lock, and a lost answer makes none for duplication or damage.
void SimUnit::answer(const Peer &peer, const QByteArray &frame)
{
    bool lost, twice;
    int delay;
    QByteArray out = frame, second = frame;
    {
        QMutexLocker lock(&mutex_);
        const SimFaults &f = plan_.faults();
        lost = f.silent || plan_.dropAnswer();
        twice = !lost && plan_.duplicateAnswer();
        delay = f.delayMs;
        if (lost) {
            ++counters_.lostAnswers;
        } else {
            ++counters_.answered;
            // The two copies are damaged independently, so one may arrive with a good sum while
            // the other does not.
            plan_.maybeCorrupt(out);
            if (twice)
                plan_.maybeCorrupt(second);
        }
    }
    if (lost) {
        log([&] {
            return QStringLiteral("tx %1 %2 -> withheld (fault)")
                .arg(peer.key(), SimFrames::hex(frame));
        });
        return;
    }
    enqueue(peer, out, delay);
    if (twice)
        enqueue(peer, second, delay);
}

// Sends a request of the unit's own and keeps it until it is acknowledged or given up. With a
// delay it only sets a timer that calls it again with 0, so the sequence number is given out when
// the report leaves.
void SimUnit::report(const Peer &peer, const QByteArray &payload, int delayMs)
{
    if (delayMs > 0) {
        // Later reports wait outside the outbox, so that they hold back no answer meanwhile.
        const int generation = generation_;
        ++delayedReports_;
        publishOutstanding();
        QTimer::singleShot(delayMs, this, [=] {
            if (generation != generation_)
                return;
            --delayedReports_;
            report(peer, payload, 0);
            // Needed although report() publishes too: on a silent unit it returns before that, and
            // the lowered delayedReports_ would stay unseen.
            publishOutstanding();
        });
        return;
    }
    // A unit may also give all its reports one number (then a report of the same bytes is
    // told from a repeat only by when it comes).
    if (options_.reportSeq != 0)
        reportSeq_ = options_.reportSeq;
    else
        reportSeq_ = reportSeq_ == 255 ? 1 : quint8(reportSeq_ + 1);
    // In turn the numbers run 1 to 255 and then 1 again; 0 is left out because meter blocks carry
    // it and are not acknowledged.
    const QByteArray frame = SimFrames::request(reportSeq_, payload);
    {
        QMutexLocker lock(&mutex_);
        if (plan_.faults().silent)
            return;
        ++counters_.reports;
    }
    // Like the PC with its frames: a report stays until the PC acknowledges it, and goes
    // again every reportResendMs (ResendMs unless set), ReportResends times at most.
    if (pendingReports_.size() >= MaxPendingReports)
        pendingReports_.removeFirst();
    // The undamaged frame is kept, so each resend starts from a correct sum.
    pendingReports_.append({peer, reportSeq_, frame, 0});
    publishOutstanding();
    sendReport(peer, frame, true);
    scheduleReportResend(peer.key(), reportSeq_);
}

// Sends one copy of a pending report. first is false for resends, which are therefore never
// spoiled on purpose, though the corruptSums share still applies to them.
void SimUnit::sendReport(const Peer &peer, const QByteArray &frame, bool first)
{
    QByteArray out = frame;
    // F2 BF 04 n: an effect block.
    const bool stateReport = frame.size() > 9 && quint8(frame.at(6)) == CMD_STATE &&
                             quint8(frame.at(7)) == CMD_FX && frame.at(8) == 0x04;
    if (first && stateReport && options_.spoilFirstStateReports) {
        const int sum = SimFrames::sumOffset(out);
        // Inverting all bits always changes the byte: 3C becomes C3.
        out[sum] = char(quint8(out.at(sum)) ^ 0xFF);
        log([&] { return QStringLiteral("tx %1 report spoiled (fault)").arg(peer.key()); });
    } else {
        QMutexLocker lock(&mutex_);
        plan_.maybeCorrupt(out);
    }
    enqueue(peer, out, 0);
}

// Decides whether a pending report may go again and counts the resend at once, so a true result
// has to be followed by sending. A silent unit gives the report up, as does one whose resends are
// used up.
bool SimUnit::mayResend(const PendingReport &report)
{
    bool silent;
    {
        QMutexLocker lock(&mutex_);
        silent = plan_.faults().silent;
        if (!silent && report.resends < ReportResends)
            ++counters_.reportResends;
    }
    if (!silent && report.resends < ReportResends)
        return true;
    log([&] {
        return QStringLiteral("tx %1 report %2 given up: not acknowledged")
            .arg(report.peer.key())
            .arg(report.seq);
    });
    return false;
}

void SimUnit::resendReports()
{
    runInThread([this] {
        // Going backwards, a removal does not shift the entries still to be visited. Sending waits
        // for the second loop, when the list no longer changes.
        for (int i = pendingReports_.size() - 1; i >= 0; --i) {
            if (!mayResend(pendingReports_.at(i)))
                pendingReports_.removeAt(i);
        }
        publishOutstanding();
        for (PendingReport &r : pendingReports_) {
            // These resends count towards the same limit as the timed ones, whose timers keep
            // running.
            ++r.resends;
            sendReport(r.peer, r.frame, false);
        }
    });
}

void SimUnit::giveUpReports()
{
    runInThread([this] {
        for (const PendingReport &r : pendingReports_)
            log([&] {
                return QStringLiteral("tx %1 report %2 given up (test)")
                    .arg(r.peer.key())
                    .arg(r.seq);
            });
        // The resend timers are left to run out; they find no entry and set no new timer.
        pendingReports_.clear();
        publishOutstanding();
    });
}

// Each timer serves one resend and sets the next. With 500 ms, the copies leave about 500, 1000
// and 1500 ms after the first, as long as the limit allows.
void SimUnit::scheduleReportResend(const QString &key, quint8 seq)
{
    const int generation = generation_;
    QTimer::singleShot(options_.reportResendMs, this, [=] {
        if (generation != generation_)
            return;
        // The report is looked up by number and peer because its index may have changed meanwhile.
        // If it was acknowledged, nothing matches and the chain ends here.
        for (int i = 0; i < pendingReports_.size(); ++i) {
            PendingReport &r = pendingReports_[i];
            if (r.seq != seq || r.peer.key() != key)
                continue;
            if (!mayResend(r)) {
                pendingReports_.removeAt(i);
                publishOutstanding();
                return;
            }
            ++r.resends;
            sendReport(r.peer, r.frame, false);
            scheduleReportResend(key, seq);
            return;
        }
    });
}

// Removes one report per acknowledgement, the oldest match, which matters when all reports carry
// the same number. An acknowledgement that matches nothing is ignored.
void SimUnit::acknowledged(const Peer &peer, quint8 seq)
{
    for (int i = 0; i < pendingReports_.size(); ++i) {
        if (pendingReports_[i].seq == seq && pendingReports_[i].peer == peer) {
            pendingReports_.removeAt(i);
            publishOutstanding();
            return;
        }
    }
}

void SimUnit::updateMeterTimer()
{
    if (!meterTimer_)
        return;
    int hz;
    {
        QMutexLocker lock(&mutex_);
        hz = options_.meterRateHz;
        metersOn_ = !meterPeers_.isEmpty();
    }
    // A rate of 0 or less also has to stop here, before the division below.
    if (meterPeers_.isEmpty() || hz <= 0) {
        meterTimer_->stop();
        return;
    }
    // 20 per second gives 50 ms; above 1000 the division yields 0, and the interval is held at 1
    // ms.
    const int interval = qMax(1, 1000 / hz);
    // Runs after each new request, so a timer with the right interval is left alone: restarting it
    // would put the next tick off, perhaps for ever under steady traffic.
    if (!meterTimer_->isActive() || meterTimer_->interval() != interval)
        meterTimer_->start(interval);
}

// Makes one block per tick and gives every listener its own copy, since damage is drawn for each.
// A silent unit returns first, and the pattern stands still.
void SimUnit::meterTick()
{
    QList<QByteArray> frames;
    {
        QMutexLocker lock(&mutex_);
        if (plan_.faults().silent)
            return;
        // Meter blocks carry sequence number 0: the PC does not acknowledge them.
        const QByteArray frame = SimFrames::request(0, device_.meterBlock());
        for (int i = 0; i < meterPeers_.size(); ++i) {
            QByteArray f = frame;
            plan_.maybeCorrupt(f);
            frames.append(f);
            ++counters_.meters;
        }
    }
    // Sending waits until the lock is released because enqueue() takes it. Index i still fits, as
    // meterPeers_ changes only in this thread.
    for (int i = 0; i < frames.size(); ++i)
        enqueue(meterPeers_[i], frames[i], 0);
}

// Gives a frame its time of departure and cuts it into pieces if the fault plan says so. With now
// at 1000, no delay and lastDue_ at 1200, two pieces with a gap of 3 are due at 1200 and 1203.
void SimUnit::enqueue(const Peer &peer, const QByteArray &frame, int delayMs)
{
    QList<QByteArray> pieces;
    int gap;
    {
        QMutexLocker lock(&mutex_);
        pieces = plan_.pieces(frame);
        gap = options_.splitGapMs;
    }
    const qint64 now = clock_.elapsed();
    // Frames leave in the order they were made, also when some are delayed.
    qint64 due = qMax(now + delayMs, lastDue_);
    // The short way is open only when nothing waits; otherwise this frame would overtake the
    // queue.
    if (outbox_.isEmpty() && due <= now && pieces.size() == 1) {
        write(peer, frame);
        return;
    }
    for (int i = 0; i < pieces.size(); ++i) {
        outbox_.append({due, peer, pieces[i]});
        lastDue_ = due;
        due += gap;
    }
    flushOutbox();
}

// Writes what is due and sets the single-shot timer for the first entry left. Due times never fall
// along the list, so looking at its head is enough.
void SimUnit::flushOutbox()
{
    const qint64 now = clock_.elapsed();
    while (!outbox_.isEmpty() && outbox_.first().due <= now) {
        const Outgoing o = outbox_.takeFirst();
        write(o.peer, o.bytes);
    }
    if (outTimer_ && !outbox_.isEmpty())
        outTimer_->start(int(qMax<qint64>(0, outbox_.first().due - now)));
}

void SimUnit::write(const Peer &peer, const QByteArray &bytes)
{
    // Checked at the very end, so frames already queued are lost as well once the power is off.
    if (poweredOff_)
        return;
    if (options_.logSent)
        log([&] { return QStringLiteral("tx %1 %2").arg(peer.key(), SimFrames::hex(bytes)); });
    if (peer.serial) {
        if (pty_)
            pty_->write(bytes);
        return;
    }
    if (!socket_)
        return;
    // At least 1, since a step of 0 would never end the loop. With 1000, a frame of 2500 bytes
    // leaves as 1000, 1000 and 500.
    const int max = qMax(1, options_.maxDatagram);
    for (int from = 0; from < bytes.size(); from += max)
        socket_->writeDatagram(bytes.mid(from, max), peer.address, peer.port);
}
