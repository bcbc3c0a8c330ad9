#pragma once

#include "sim/simdevice.h"
#include "sim/simfaultplan.h"
#include "sim/simframereader.h"
#include "sim/simoptions.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

class QLockFile;
class QThread;
class QTimer;
class QUdpSocket;
class SimPty;

// A simulated TQ40-2: answers the PC's frames over UDP (bound to a loopback address) and over
// a pseudo-terminal, keeps its own parameter state, sends meter blocks while the PC has them
// on, and misbehaves on request. Its link is a unit's: a report it made goes again as it was sent,
// under its own number, until the PC acknowledges it or the unit gives up, whatever the PC sent
// meanwhile. It runs in a thread of its own between start() and stop(); every public member may
// be called from any other thread.
//
// Construct without a parent (the object moves to its thread). start() and stop() belong to the
// thread that owns the unit, never to its hooks (which run in the unit's thread).
class SimUnit : public QObject
{
    Q_OBJECT
public:
    static constexpr int ResendMs = 500;
    static constexpr int ReportResends = 5;
    static constexpr int MaxPendingReports = 64;

    struct Counters
    {
        quint64 received = 0;      // good frames from the PC (requests and acks), drops included
        quint64 dropped = 0;       // of those, ignored by the drop-incoming fault
        quint64 repeated = 0;      // requests that repeated the previous one (answered again)
        quint64 answered = 0;      // answers written (a duplicate counts once)
        quint64 lostAnswers = 0;   // answers withheld by the drop-answers fault or silence
        quint64 reports = 0;       // status and effect reports made (each counted once)
        quint64 reportResends = 0; // reports written again for want of an acknowledgement
        quint64 meters = 0;        // meter blocks written
        quint64 acks = 0;          // acknowledgements of reports received from the PC
        quint64 badSums = 0;       // PC frames with a wrong sum
        quint64 junkBytes = 0;     // bytes that were no frame at all
    };

    using LogHook = std::function<void(const QString &line)>;
    // Sees the payload of every request the unit took from the PC (after it was applied; not
    // acknowledgements, dropped frames or repeats). Runs in the unit's thread.
    using PayloadHook = std::function<void(const QByteArray &payload)>;
    // Serial takeover (the firmware update mode): while set, every chunk read from the serial
    // line goes to the interceptor first; when it returns true the chunk is consumed and the
    // frame reader never sees it. The interceptor answers with writeSerialRaw(). It runs in
    // the unit's thread; clear it (an empty function) to give the line back to the frames.
    using SerialInterceptor = std::function<bool(const QByteArray &chunk)>;

    explicit SimUnit(const SimOptions &options = SimOptions());
    ~SimUnit() override;

    static bool isLoopback(const QHostAddress &address);

    bool start(QString *error = nullptr);
    void stop();
    bool isRunning() const;

    QHostAddress address() const { return options_.address; }
    quint16 port() const; // the bound port (useful when 0 was asked for)
    QString serialPath() const;
    QString udpEndpoint() const;

    void setFaults(const SimFaults &faults);
    SimFaults faults() const;
    void setMeterRate(int hz);

    DeviceState snapshot() const;
    // Replaces the unit's parameter state (what a full state reports and commands change).
    void setState(const DeviceState &state);
    QByteArray userMode(int mode) const;
    FxParamData fxUserMode(int mode) const;
    bool metersOn() const;
    Counters counters() const;
    // Reports made and not yet acknowledged or given up, and reports still to be made (the
    // "done" that follows an "in progress"): 0 once the unit owes the PC nothing.
    int reportsOutstanding() const;

    // Unprompted reports to the PC that wrote last.
    void sendDeviceStatus(quint8 a, quint8 b);
    void sendEffectBlock(int fx);
    // One request header announcing length payload bytes and nothing behind it, as a garbled
    // length field looks to the PC; to the PCs that take meters, else to the one that wrote last.
    void sendCorruptHeader(quint16 length);
    // One meter block now, whether the meters are on or not, to the same PCs.
    void sendMeterBlock();
    // Every report not acknowledged yet goes again now, as its resend time would send it (a
    // test holds the repeats back with a long reportResendMs and lets them go here).
    void resendReports();
    // Every report not acknowledged yet is given up now, as after its last resend: the PC never
    // gets it.
    void giveUpReports();

    // The unit's power goes: from now on it hears and says nothing, and forgets the PCs it
    // talked to. Its transports stay, as a serial adapter powered by the PC stays while the
    // unit behind it restarts.
    void powerOff();
    // The power is back: the unit's power-on state (SimDevice::powerOn), its meters off, its
    // reports numbered from the start, no PC known until one writes (the serial line aside).
    void powerOn();
    // powerOff, then powerOn after downMs.
    void restart(int downMs);
    bool isPoweredOff() const { return poweredOff_; }

    void setLogHook(LogHook hook);
    void setPayloadHook(PayloadHook hook);
    void setSerialInterceptor(SerialInterceptor interceptor);
    void writeSerialRaw(const QByteArray &bytes);

private:
    struct Peer
    {
        bool serial = false;
        QHostAddress address;
        quint16 port = 0;
        QString key() const;
        bool operator==(const Peer &o) const { return key() == o.key(); }
    };
    struct Outgoing
    {
        qint64 due;
        Peer peer;
        QByteArray bytes;
    };
    struct PendingReport
    {
        Peer peer;
        quint8 seq;
        QByteArray frame;
        int resends;
    };
    struct LastRequest
    {
        QByteArray raw;
        QByteArray answer;
    };

    bool openTransports(QString *error);
    void closeTransports();
    void readDatagrams();
    void readSerial(const QByteArray &chunk);
    void feed(const Peer &peer, const QByteArray &bytes);
    void handleFrame(const Peer &peer, const SimFrameReader::Frame &frame);
    void answer(const Peer &peer, const QByteArray &frame);
    void report(const Peer &peer, const QByteArray &payload, int delayMs);
    // first: the report's first copy (not a repeat).
    void sendReport(const Peer &peer, const QByteArray &frame, bool first);
    void scheduleReportResend(const QString &key, quint8 seq);
    // True while the report may go again; counts the resend.
    bool mayResend(const PendingReport &report);
    void acknowledged(const Peer &peer, quint8 seq);
    void publishOutstanding();
    void meterTick();
    // The PCs that take meters, else the one that wrote last (none before any wrote).
    QList<Peer> listeners() const;
    void updateMeterTimer();
    void enqueue(const Peer &peer, const QByteArray &frame, int delayMs);
    void flushOutbox();
    void write(const Peer &peer, const QByteArray &bytes);
    // Forgets every PC and every report, and stops the meters.
    void forgetPeers();
    void log(const std::function<QString()> &line);
    void runInThread(std::function<void()> f);

    SimOptions options_;
    mutable QMutex mutex_; // guards device_, plan_, counters_, hooks and metersOn_
    SimDevice device_;
    SimFaultPlan plan_;
    Counters counters_;
    LogHook logHook_;
    PayloadHook payloadHook_;
    std::atomic<bool> logging_{false};
    std::atomic<bool> poweredOff_{false};
    SerialInterceptor interceptor_;
    bool metersOn_ = false;
    int outstanding_ = 0;
    QString serialPath_;
    quint16 boundPort_ = 0;
    std::unique_ptr<QLockFile> addressLock_;

    // Unit thread only.
    QThread *thread_ = nullptr;
    QUdpSocket *socket_ = nullptr;
    SimPty *pty_ = nullptr;
    QTimer *meterTimer_ = nullptr;
    QTimer *outTimer_ = nullptr;
    QElapsedTimer clock_;
    QList<Outgoing> outbox_;
    qint64 lastDue_ = 0;
    QHash<QString, SimFrameReader> readers_;
    QHash<QString, LastRequest> lastRequests_;
    QList<Peer> meterPeers_;
    QList<PendingReport> pendingReports_;
    Peer lastPeer_;
    bool havePeer_ = false;
    quint8 reportSeq_ = 0;
    int delayedReports_ = 0;
    int generation_ = 0;
};
