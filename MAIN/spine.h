#pragma once

#include "MAIN/changepath.h"
#include "MAIN/replydispatcher.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class HomeWindow;

// The application's spine: one ChangePath and one ReplyDispatcher, wired to the process's
// send queue and device link (frames to the queue, the queue to the link, the link's payloads
// to the dispatcher), and to the mixer page when one is attached. The main window and the
// test rig both stand on it, so the wiring the tests use is the wiring that ships.
//
// The queue and the link are process-wide singletons that live on; their threads cross here
// only by queued signals and queued calls. The link's reports come out as this object's own
// signals, in the GUI thread.
class Spine : public QObject
{
    Q_OBJECT
public:
    explicit Spine(QObject *parent = nullptr);

    ChangePath &changePath() { return path_; }
    ReplyDispatcher &dispatcher() { return dispatcher_; }
    const ReplyDispatcher &dispatcher() const { return dispatcher_; }

    // The mixer page on the spine: its edits go to the change path, which hands every applied
    // change back to it; the dispatcher refreshes it after a full state, shows each meter
    // block and tells it of the unit's effect blocks.
    void attachHome(HomeWindow &home);
    static void connectHome(HomeWindow &home, ChangePath &path, ReplyDispatcher &dispatcher);

    // Requests to the link, carried out in its thread. bindNetwork is the window's start-up
    // bind (no status once bound); ensureNetwork reports the socket's status in any case.
    void bindNetwork();
    void ensureNetwork();
    void openSerial(const QString &port, int baud);
    void closeLink();
    // These two reach the link after every frame handed to the queue before them, and in the
    // order they were made.
    // Forgets what is queued and in flight for address.
    void dropQueued(const QString &address);
    // Closes the serial port of port (with what is queued for it) when it is the link's, so
    // that another program can open it.
    void releasePort(const QString &port);
    // The command built and written at once, beside the queue: one frame, never re-sent,
    // whatever is queued or in flight.
    void sendOnce(const QString &address, int type, int a = -1, int b = -1, int c = -1);
    // The link tells each silence of the unit at address (sigUnitSilent); empty: of nobody.
    void watchUnit(const QString &address);
    // The watched unit is busy for up to ms: its silence meanwhile is none (0: no longer).
    void holdWatch(int ms);

signals:
    // A checked payload the link delivered, after the dispatcher handled it.
    void sigDelivered(const QString &address, const QByteArray &payload);
    // The unit at address answered a frame of ours (with a payload or a bare acknowledgement).
    void sigAnswered(const QString &address);
    // The link's status reports ("SOCKET_INIT_DONE", "SERIAL_INIT_ERROR", ...).
    void sigDeviceStatus(const QString &status);
    // The link gave up on a frame after its resends.
    void sigWriteTimeout(const QString &address, const QByteArray &frame);
    // The unit at address has the frame: it answered it.
    void sigSettled(const QString &address, const QByteArray &frame);
    // The serial port could not be opened, and why (before its "SERIAL_INIT_ERROR").
    void sigSerialRefused(const QString &port, const QString &reason, bool permission);
    // The serial line at port is gone: the link closed the port and forgot what was queued
    // for it.
    void sigSerialLost(const QString &port);
    // The watched unit has said nothing for a while, and nothing of ours awaits its answer.
    void sigUnitSilent(const QString &address);

public slots:
    // What the link delivered: to the dispatcher, then sigDelivered.
    void onReadyRead(const QString &address, const QByteArray &payload);

private:
    void viaQueue(std::function<void()> inLink);

    ChangePath path_;
    ReplyDispatcher dispatcher_{path_};
};
