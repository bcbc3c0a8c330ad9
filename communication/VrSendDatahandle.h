#pragma once

#include "communication/senditem.h"
#include "share/comdata.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

// Shared by the send-queue thread (producer) and the link thread (consumer).
// Both lists always have the same length and order; every access holds sendQueueMutex.
extern QList<SendItem> sendQueue;
extern QList<QByteArray> sendQueueKeys;
extern QMutex sendQueueMutex;

// What the link took from the queue and what arrived meanwhile, kept for the reply dispatch
// (GUI thread): a state block shows the unit as it was at some frame, and the frames after it
// must be laid over it. Written by the link thread; every access holds sendQueueMutex.
struct SendJournal
{
    static constexpr int SentKept = 256;
    static constexpr int MarksKept = 16;
    static constexpr int RecallsKept = 16;

    struct Sent
    {
        quint64 number; // in sending order
        QString address;
        QByteArray frame;
        QByteArray ack; // the header of its answer
    };
    // A state block that arrived from address; the unit made it before it applied the frame
    // numbered firstUnapplied. A block that answers a frame of ours (answers) was made when the
    // unit took that frame; a block of the unit's own accord counts as made when it was sent,
    // before the frame still unanswered at its arrival.
    struct Mark
    {
        QString address;
        QByteArray payload;
        quint64 firstUnapplied;
        bool answers;
    };
    // An effect-mode recall sent, whose effect block has not come yet. Kept apart from sent, so
    // that a block repeated late is still told apart from one the unit sent of its own accord.
    struct Recall
    {
        quint64 number;
        QString address;
        quint8 fx;
        quint8 mode;
        qint64 takenMs; // SendJournal::clockMs() when it was taken
    };

    QList<Sent> sent;      // the last SentKept frames taken, oldest first
    quint64 next = 0;      // the number the next frame taken gets
    bool inFlight = false; // the newest of sent is in flight
    QList<Mark> marks;     // oldest first
    QList<Recall> recalls; // oldest first

    // The number of the first frame the unit has not answered yet.
    quint64 firstUnanswered() const { return inFlight ? sent.last().number : next; }
    // Records a frame the link took from the queue; it is in flight now.
    void taken(const SendItem &item);
    // Marks the arrival of a state block (a payload that carriesState) from address: as the
    // answer to our frame with the answer header header (a reply), or, for an effect block the
    // unit sent as a request, as the answer to the newest effect-mode recall of that effect
    // return and mode it has not answered yet, taken less than windowMs ago; otherwise as a
    // report of the unit's own accord.
    void markArrival(const QString &address, const QByteArray &payload, const QByteArray &header,
                     int windowMs);
    // A monotonic clock in milliseconds.
    static qint64 clockMs();
};
extern SendJournal sendJournal;

// The send queue: keeps at most one waiting frame per parameter, so that edits made while
// the link waits for an answer collapse onto the latest value instead of piling up.
class VrSendDatahandle : public QObject
{
    Q_OBJECT
public:
    static VrSendDatahandle *getInstance();
    // The instance if getInstance made it already, else null; from any thread.
    static VrSendDatahandle *createdInstance();

    explicit VrSendDatahandle(QObject *parent = nullptr);

    // The bytes that name the parameter a frame sets: the command byte and its whole
    // addressing (kind, index, sub-code, band or destination), never the value.
    // Frames that change no parameter (queries, link on/off) never coalesce; their key starts
    // with a 00 byte and matches nothing.
    // Empty for frames that change many parameters at once (resets, recalls, copies, block
    // uploads), for stores (they take the values the unit holds when they arrive) and for
    // malformed frames: those never coalesce, and no later frame coalesces across them.
    static QByteArray parameterKey(const QByteArray &frame);

    // Puts one frame into the queue (or in place of the waiting frame for the same
    // parameter). Returns false and leaves the queue alone for a frame of 6 bytes or fewer
    // or an empty address. The caller holds sendQueueMutex.
    static bool enqueueLocked(const QString &address, const ComData &data);

    // Payloads that show the unit's state (a full state, an effect block): the link marks
    // their arrival, and the reply dispatch lays the frames still to land over them.
    static bool carriesState(const QByteArray &payload);
    // What the reply dispatch lays over a state block.
    struct Overlay
    {
        // The block shows nothing that still holds: a frame sent after the one it answers
        // replaced all it shows, in a way no frame laid over it can (a user-mode recall, a
        // factory reset, an effect-mode recall of the block's effect return). A block that
        // shows that frame's outcome comes, or came, after it.
        bool stale = false;
        // The payloads of the frames to address the unit had not applied when it made the
        // block, in sending order.
        QList<QByteArray> payloads;
    };
    // GUI thread: the overlay for report (a payload that carriesState, as it arrived from
    // address). A block that answers a frame of ours gets every frame sent to address after
    // that frame, answered or not; one of the unit's own accord those sent or queued after its
    // arrival. Both get the frames still on their way to the queue. A report the link did not
    // mark (it came some other way) counts as made now.
    static Overlay unappliedPayloads(const QString &address, const QByteArray &report);
    // Frames to address queued or in flight.
    static int unsettledFrames(const QString &address);

signals:
    void sigUpdateWrite();

public slots:
    void onDisposeData(const QString &address, const ComData &data);
};
