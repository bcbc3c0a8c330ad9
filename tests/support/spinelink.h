#pragma once

#include "MAIN/spine.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

// The application's spine without its windows (the Spine the main window stands on: the
// process's send queue and device link, one ChangePath and one ReplyDispatcher), with records
// of what passed and the handshake as a helper. Views under test connect themselves to
// changePath() and dispatcher() the way the main window does (attachHome for the mixer page).
//
// The queue and the link are process-wide and live on; one SpineLink at a time. Destroying
// it unlinks: the current address is cleared and the link drops whatever is still queued.
class SpineLink : public Spine
{
public:
    struct Frame
    {
        QString address;
        QByteArray data; // the whole frame; empty when the command had no payload
    };
    struct Payload
    {
        QString address;
        QByteArray payload;
    };

    SpineLink();
    ~SpineLink() override;

    // The connect sequence for a unit: FF F7 to address, its F7 00 00 accepted,
    // AllData::CurrentAddress set, the full state read and, 500 ms later, the meters switched
    // on. True when all of it happened within timeoutMs. False at once when a frame to address
    // timed out meanwhile: the link dropped the rest of the connect with it, as the window
    // unlinks the unit then. For a network address, binds the link's UDP port 8080 on first
    // use; a serial port must be open already.
    bool link(const QString &address, int timeoutMs = 30000);
    // As a disconnect does it: the current address cleared and the link-off F0 00 sent to it;
    // returns once the link has nothing more to send (at most kUnlinkMs).
    void unlink();

    // Frames the change path handed to the send queue, in order.
    const QList<Frame> &queued() const { return queued_; }
    // Payloads the link delivered (to the dispatcher first, then here), in order.
    const QList<Payload> &delivered() const { return delivered_; }
    // Frames the unit answered (the link's sigSettled), in order. A frame shows here only
    // once the dispatcher has handled everything the link delivered before its answer.
    const QList<Frame> &settledFrames() const { return settledFrames_; }
    int writeTimeouts() const { return writeTimeouts_; }
    // Of those, the time-outs of frames to address.
    int writeTimeoutsTo(const QString &address) const { return timeoutsTo_.value(address); }
    void clearRecords();

    // Waits, running events, until the link delivered payload from address (looking at
    // delivered() from index `from` on).
    bool waitDelivered(const QString &address, const QByteArray &payload, int timeoutMs = 10000,
                       int from = 0);

private:
    static constexpr int kUnlinkMs = 5000;

    QList<Frame> queued_;
    QList<Payload> delivered_;
    QList<Frame> settledFrames_;
    int writeTimeouts_ = 0;
    QHash<QString, int> timeoutsTo_;
    bool settled_ = false;
    // The unit link() is linking, and whether its full state was shown since it began.
    QString linking_;
    bool stateShown_ = false;
};
