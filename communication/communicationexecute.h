#pragma once

#include "communication/portclaim.h"
#include "communication/receiveparser.h"
#include "communication/senditem.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>

class QTimer;
class QUdpSocket;

namespace communication {

// The link to the units, serial line and UDP port 8080, in a thread of its own. One frame of
// the PC is in flight at a time; it is re-sent every 500 ms, five times, then given up.
class CommunicationExecute : public QObject
{
    Q_OBJECT
public:
    static CommunicationExecute *getInstance();
    // The instance if getInstance made it already, else null; from any thread.
    static CommunicationExecute *createdInstance();

    explicit CommunicationExecute(QObject *parent = nullptr);
    ~CommunicationExecute() override;

    static constexpr quint16 kUdpPort = 8080;
    static constexpr int kResendMs = 500;
    static constexpr int kMaxResends = 5;
    static constexpr int kMaxDatagram = 1000;
    // How long after a report the unit may still be repeating it for want of our
    // acknowledgement. A unit's link resends as ours does, kResendMs apart and kMaxResends
    // times, so its last copy leaves kMaxResends * kResendMs after the first; twice that
    // leaves room for a line or a machine that is slow. The same report later is news, and a
    // block the unit owes that has not come this long after its request was answered never
    // comes (the unit gave up its resends).
    static constexpr int ReportRepeatWindowMs = 2 * kMaxResends * kResendMs;

    // How long the watched unit may say nothing before the link tells of its silence: many
    // meter periods, so that only a unit that stopped (it lost its power, it restarts) is
    // reported, and well inside the few seconds a restart takes.
    static constexpr int UnitSilenceMs = 2000;

    // The pause between the sends of an unanswered frame (kResendMs unless set); from any
    // thread, taken at the next send.
    void setResendIntervalMs(int ms);
    // The silence that makes sigUnitSilent (UnitSilenceMs unless set; 0: never told); from
    // any thread, taken when the watch starts again.
    void setUnitSilenceMs(int ms);
    // How long a report that comes again (same number, same bytes) counts as a repeat, and how
    // long a block owed is awaited after its request was answered (ReportRepeatWindowMs unless
    // set); from any thread, taken at the next report and the next request answered.
    void setReportRepeatWindowMs(int ms);

    // Link-thread operations.
    void writeData(const QString &address, const QByteArray &data);
    void startWrite(const QString &address, const QByteArray &data);
    static SendItem takeNextItem();
    static QByteArray makeAck(quint8 seq);
    static QString ipv4String(const QHostAddress &address);
    void parseData(const QString &address, const QByteArray &bytes);
    QStringList groupAddresses(const QString &group) const;
    QString currentPortName() const;
    // True while a frame is in flight, or frames wait in the queue and a transport exists to
    // send them on.
    bool isSending() const;
    // The resends before an unanswered frame is given up (kMaxResends unless set); from any
    // thread, taken at the next resend.
    void setMaxResends(int count);
    // The frames the last write time-out dropped with the frame it gave up, in queue order;
    // link thread. Read while sigWriteTimeout is handled there, they are exactly the frames
    // that never left.
    const QList<QByteArray> &droppedAtTimeout() const { return droppedAtTimeout_; }
    // The network socket bound (now, if it was not), with its status either way:
    // "SOCKET_INIT_DONE", or "SOCKET_INIT_ERROR" when the port is taken.
    void ensureNetwork();
    // Writes frame to address at once, beside the queue and the frame in flight: it is never
    // re-sent and its answer settles nothing.
    void sendOnce(const QString &address, const QByteArray &frame);

signals:
    void sigReadyRead(const QString &address, const QByteArray &payload);
    void sigCheck(const QByteArray &data);
    void CommunicationCheckout(int code);
    void sigDeviceStatus(const QString &status);
    void sigWriteTimeout(const QString &address, const QByteArray &frame);
    void InitStatus(int status);
    void addToIpList(const QHostAddress &address);
    void tip();
    void closeNetFind();
    void deleteAddress(const QList<QHostAddress> &addresses);
    // A unit answered a frame of ours (with a payload or a bare acknowledgement).
    void sigAnswered(const QString &address);
    // The frame in flight to address was answered: the unit has it.
    void sigSettled(const QString &address, const QByteArray &frame);
    // The serial port could not be opened (told before "SERIAL_INIT_ERROR"): the system's
    // reason, and whether it is the user's want of rights to the device.
    void sigSerialRefused(const QString &port, const QString &reason, bool permission);
    // The open serial port's line is gone (the adapter was pulled): the port is closed and
    // nothing is left queued or in flight for it. Said once per loss.
    void sigSerialLost(const QString &port);
    // The watched unit, which was sending its meters, said nothing for the silence time, and
    // no frame of ours to it was waiting for its answer (that one's resends watch it), nor was
    // it busy (holdWatch). Said once; its next meter block starts the watch again. The unit is
    // taken to have started afresh: its reports are news again.
    void sigUnitSilent(const QString &address);
    // A block the unit at address owed can no longer come (it gave up repeating it): what it
    // would have shown is to be asked for again.
    void sigBlockLost(const QString &address);

public slots:
    void onUpdateWrite();
    void Close();
    void readData();
    void reWrite();
    void SerialError(QSerialPort::SerialPortError error);
    void onDeviceInit();
    void onDeviceInit(const QString &port, int baud);
    void onAadNetworkGroup(const QString &group, const QString &address);
    // Forgets every frame queued for address, and gives up the frame in flight if it is for
    // address (no sigWriteTimeout for it); the next frame for another address goes at once.
    void dropQueued(const QString &address);
    // The serial port of port closed, as the close does, with what is queued or in flight for
    // it, so that another program (the firmware update) can open it; the network side and
    // the other units' frames stay. Nothing when port is not the port in use.
    void releasePort(const QString &port);
    // From the unit's next meter block on, a silence of the unit at address is told
    // (sigUnitSilent); an empty address watches nobody.
    void watchUnit(const QString &address);
    // The watched unit is busy for up to ms (an update it reported, a command that makes it
    // busy): it may say nothing meanwhile, and its silence is counted from the end of that
    // time. A new hold replaces the one running; 0 ends it now.
    void holdWatch(int ms);

private:
    // The reports of one unit kept within the repeat window at the most: far more than a busy
    // show makes in it; only a unit that floods the line passes it.
    static constexpr int MaxRecentReports = 1024;

    void takeNextFrame();
    // Closes and deletes the serial port at once, if there is one.
    void closeSerialPort();
    // The port is closed (once its own signal has returned) and forgotten with what was
    // queued for it.
    void loseSerialPort();
    // The next queued frame, if any, becomes the one in flight and is written.
    void startNextItem();
    // The frame in flight was answered: its number is remembered, the next frame goes.
    void settle();
    // Takes every frame queued for the address out of the queue; returns them in order. The
    // unit is let go: the journal awaits no block from it.
    QList<QByteArray> removeQueued(const QString &address);
    // True for a report of the unit that was delivered already within the repeat window (the
    // unit did not hear our acknowledgement), whatever came between; remembers the others.
    bool isRepeat(const QString &address, const ReceiveParser::Frame &frame);
    // The unit at address is linked anew (a link on or off leaves): it may number its reports
    // from the start again, so a report it delivered before is news when it comes again, but
    // for a state block. That is the copy it looks like, of a block the unit may still be
    // repeating from before, and shows the unit before, which the new link's state read shows
    // as it is.
    void linkedAnew(const QString &address);
    // Bytes came from address: its silence is counted from now.
    void heard(const QString &address);
    // A report of the unit's: a meter block of the watched unit starts the watch.
    void noteMeters(const QString &address, const QByteArray &payload);
    // The silence timer runs out when the watched unit will have been silent for the silence
    // time, counted from the last bytes it sent or the end of its hold.
    void armSilence();
    void onSilence();
    // The journal's next block wait is timed; when one runs out, sigBlockLost.
    void armBlockWait();
    void onBlockWaitOver();
    // sigReadyRead, after a state block's arrival was marked in the journal; header is the
    // frame's (a reply's or a request's of the unit).
    void deliver(const QString &address, const QByteArray &payload, const QByteArray &header);
    // The address text an answer to the frame in flight must arrive under.
    QString replySource(const QString &address) const;
    bool settles(const QString &address, const QByteArray &header) const;

    QHash<QString, QStringList> networkGroups;
    QByteArray pendingAck;
    QByteArray pendingData;
    QString pendingAddress;
    QString pendingSource;
    int resendCount = 0;
    QSerialPort *serialPort = nullptr;
    QUdpSocket *udpSocket = nullptr;
    // Held with the socket: one editor on this machine's network has the port.
    PortClaim portClaim_{kUdpPort};
    QTimer *resendTimer = nullptr;
    std::atomic<int> resendIntervalMs_{kResendMs};
    QByteArray requestMarker;
    QByteArray replyMarker;
    QHash<QString, QByteArray> receiveBuffers;
    // Per unit: sequence numbers whose frame was answered, until one is sent again.
    QHash<QString, QSet<quint8>> settledSeqs;
    struct RecentReport
    {
        QByteArray seen; // number and payload
        qint64 at;       // repeatClock_ when it was delivered
        bool before;     // delivered before the unit was linked anew
    };
    // Per unit: the reports delivered within the repeat window, oldest first.
    QHash<QString, QList<RecentReport>> recentRequests;
    QElapsedTimer repeatClock_;
    std::atomic<int> reportRepeatWindowMs_{ReportRepeatWindowMs};
    // Network units the link has sent to; datagrams from anyone else are dropped unread.
    QSet<QString> contactedHosts;
    QString portName;
    std::atomic<int> maxResends_{kMaxResends};
    QList<QByteArray> droppedAtTimeout_;
    // The unit whose silence is told, watched once its meters came (link thread): when it last
    // sent anything, and until when it is busy (repeatClock_). A unit that sends no meters is
    // never taken for silent.
    QString watchedUnit_;
    bool watching_ = false;
    qint64 lastHeard_ = 0;
    qint64 holdUntil_ = 0;
    QTimer *silenceTimer_ = nullptr;
    std::atomic<int> unitSilenceMs_{UnitSilenceMs};
    QTimer *blockTimer_ = nullptr;
};

} // namespace communication
