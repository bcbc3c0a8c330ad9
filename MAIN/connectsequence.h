#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class Spine;
class QTimer;

// How the shell finds a unit, links it and lets it go: the connect entry's sequence over the
// serial ports and then the network target, the identity query, the state read after the
// unit accepted, the link's status reports and write time-outs, and the disconnect. Each step
// is bounded by a wait; the waits are parameters, so that tests can make them short.
//
// It holds no widget: the window shows what its signals say (the busy overlay, the boxes, the
// connect entry). Commands go through the spine's change path; the unit's answers come from
// the spine after the reply dispatch has handled them, which links the unit.
//
// A unit counts as linked while AllData::CurrentAddress is set (by the reply dispatch, on
// the unit's acceptance of the unit this sequence asked); the connect is over once its full
// state was shown. Every unlink goes through unlink(), which clears it.
class ConnectSequence : public QObject
{
    Q_OBJECT
public:
    struct Waits
    {
        int portOpenMs = 4000;  // a serial port asked to open, until its status
        int networkMs = 4000;   // the network target asked for its identity
        int identityMs = 10000; // an open port's unit, or the network after a port's wait
        // After the unit accepted, until its full state: the silence allowed, restarted by
        // every answer of that unit (a slow unit answers late, but it answers).
        int stateReadMs = 4000;
        int closeDelayMs = 500; // the link-off sent, until the link is closed
    };

    enum class Step
    {
        Idle,           // nothing under way (unlinked, or linked and its state shown)
        OpeningPort,    // a serial port asked to open
        BindingNetwork, // the network socket asked to bind before the identity query
        AskingIdentity, // the identity query out, its accepting answer awaited
        ReadingState,   // accepted and linked, the full state awaited
        Closing,        // link-off sent, the link closes after closeDelayMs
    };

    // Why a linked unit is let go. Whatever the reason, the meters drop to zero.
    enum class UnlinkReason
    {
        Disconnect,   // the connect entry: link-off sent, link closed later
        StateNotRead, // accepted, but its state never came: let go, link closed later
        WriteTimeout, // the link gave up on a frame: the link stays open
        LineLost,     // the serial line is gone: the link has closed its port already
        NetworkReset, // the network unit takes new settings: the link closes at once
    };

    static constexpr int Baud = 115200;

    explicit ConnectSequence(Spine &spine, QObject *parent = nullptr);
    ~ConnectSequence() override;

    void setWaits(const Waits &waits) { waits_ = waits; }
    const Waits &waits() const { return waits_; }
    // The network unit to connect to (the settings' "IP").
    void setTarget(const QString &address) { target_ = address; }
    QString target() const { return target_; }
    Step step() const { return step_; }
    // The unit asked for its identity, in the form the link names its sender; empty when
    // none is. The reply dispatch links only this one.
    QString connectingUnit() const { return asking_; }
    // Whether the linked unit is the one reached over the network (a network reset moves it).
    bool linkedOverNetwork() const;
    // Lets the linked unit go (nothing when none is linked but a write time-out of the unit
    // being asked).
    void unlink(UnlinkReason reason);
    // The linked unit is busy for up to ms, a wait the window shows (an update it reported, a
    // user mode recalled, the factory reset); 0: no longer. A busy unit may say nothing: its
    // silence meanwhile is no sign that it stopped.
    void unitBusy(int ms);

signals:
    // The busy overlay with text, until hidden or replaced: every wait of a connect ends in a
    // result of its own.
    void sigBusy(const QString &text);
    void sigHideBusy();
    // A connect ended without a unit, or the link lost the unit: the box to show. The
    // sequence has finished its own work when this is emitted.
    void sigFailed(const QString &title, const QString &text);
    // The unit at address accepted: linked, its state is read next.
    void sigLinked(const QString &address);
    // The connect entry: "&连接" or "&断开", and whether it can be chosen.
    void sigConnectActionText(const QString &text);
    void sigConnectActionEnabled(bool enabled);
    // AllData::MeterLevel was set to zero (the unit was let go): the meters drop.
    void sigMetersDropped();

public slots:
    // The connect entry: connects when no unit is linked, else disconnects.
    void onConnect();
    void onDeviceStatus(const QString &status);
    void onWriteTimeout(const QString &address, const QByteArray &frame);
    void onSerialLost(const QString &port);
    // A serial port of the connect did not open: why is told at the connect's end, if no unit
    // was found.
    void onSerialRefused(const QString &port, const QString &reason, bool permission);
    // The linked unit has gone silent while its meters should run: it may have restarted
    // with its power-on state, so it is read again; one that does not answer is let go by the
    // write time-out of that read.
    void onUnitSilent(const QString &address);
    // The ends of the waits: a serial port that gave no status, a unit that gave no identity.
    void TimerSerialConnect();
    void TimerNetwrokConnect();

private:
    void connectNextDevice();
    void tryNextPort();
    // The network target asked for its identity; the socket is bound first unless it is.
    void askNetwork(int waitMs, const QString &busyText);
    void queryIdentity(const QString &address, int waitMs, const QString &busyText);
    void sendQuery(const QString &address);
    // unit: the unit let go (the linked one, or the one being asked); a copy, as the current
    // address is cleared here.
    void unlinkUnit(UnlinkReason reason, QString unit);
    // Step Closing: the link closes after closeDelayMs, then the entry can be chosen again.
    void closeLater();
    void onDelivered(const QString &address, const QByteArray &payload);
    void onAnswered(const QString &address);
    void onLinked(const QString &address);
    void onStateShown();
    // The unit's own busy report while its state is read: the wait is at least as long.
    void onUnitBusy(int ms);
    void stateReadTimedOut();
    // Forgets what is queued for the accepted unit and tells it it is let go: F0 00 written
    // at once, once, not queued behind frames it does not answer.
    void letGoAcceptedUnit(const QString &address);
    // The network target is no address: the connect ends with the target dialog's box.
    void refuseTarget();
    void portInUse();
    // The connect found no unit and has no box of its own to show: the ports that refused
    // are told, if any did.
    void endWithoutUnit();
    // sigFailed, with what the ports that refused during the connect said after the text.
    void fail(const QString &title, const QString &text);
    // Every step is entered here, with its wait: waitMs restarts it, NoWait stops it,
    // KeepWait lets the running one go on (the query follows a bind within the same wait).
    static constexpr int NoWait = 0;
    static constexpr int KeepWait = -1;
    void enter(Step step, int waitMs);
    // The wait of the step ran out.
    void onExpired();
    // The attempt is over: nobody is asked any more, the entry can be chosen again.
    void endAttempt();
    // The serial port last tried is given back unless its unit is linked: a port held open
    // for nobody keeps the firmware update (and any other program) out of it.
    void releasePort();

    Spine &spine_;
    QTimer *wait_;
    Waits waits_;
    Step step_ = Step::Idle;
    QStringList serialPorts_;
    QString serialPortName_;
    QString target_;
    // Why the ports of this connect that did not open refused, as the user is told it.
    QStringList refusals_;
    // The address asked for its identity, in the form the link names its sender.
    QString asking_;
    enum class Socket
    {
        Unknown,
        Bound,
        Failed,
    } socket_ = Socket::Unknown;
};
