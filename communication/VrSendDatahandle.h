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

// What the link sent and what answered it, kept for the reply dispatch (GUI thread): a state
// block is the unit as it was when it took the request the block answers (a block of the unit's
// own accord: when it sent it, before the frame then in flight), and every frame sent to that
// unit after that request, whatever came back for it, is laid over the block, each once.
// Written by the link thread, read by the GUI thread; every access holds sendQueueMutex, which
// is never held while anything is awaited.
//
// The unit answers requests in the order it got them, and its link resends a block as it sent it
// until we acknowledge it or it gives up: a block answers exactly the request it was made for.
// A reply answers the query whose number it carries; an effect block (a report) answers the
// oldest recall of its unit whose head it carries (its return and mode), so that a later request
// never takes an earlier one's block. A block of the unit's own accord whose first copy came
// spoiled is known by its repeat, the same number and bytes: it was made when that copy came.
// A spoiled copy is a recall's block only while that recall has no other copy: one of the same
// head under another number is the unit's own block (its panel recalled the same mode), and
// each block is then known by its own number.
//
// What is kept is bounded by what is still awaited, never by a count of frames:
// - A claim: a request whose block the unit still owes, per unit. A full-state query's claim lasts
//   while the query is in flight (its reply settles it, and nothing else leaves meanwhile), so it
//   keeps no frame, and a sequence number used again answers no old query. An effect-mode recall's
//   claim lasts until the return's block comes, or until the block can no longer come: blockWaitMs
//   after the recall landed the unit has given up repeating it. It keeps only the frames that
//   write that return's record, a later frame that writes the same fields in place of an earlier
//   one: at most one per parameter of the return. A claim whose block shows nothing that holds
//   any more (a later request replaced it all: another recall of that return, a user-mode recall,
//   the factory reset; or the unit was let go or linked anew, and the state the new link reads
//   shows it) keeps no frame; it stays only so that its block, when it comes, is known and
//   dropped. A spoiled copy of a block of the unit's own opens a claim as a recall does, from the
//   copy's arrival, awaiting its repeat. An open claim whose block can no longer come is handed
//   out by expire(): what the block would have shown is asked for again.
// - A mark: a block delivered to the dispatch and not dispatched yet. It keeps what its claim kept
//   and the frames taken until the dispatch takes it, which are frames the GUI thread had handed to
//   the queue before it came to the block. The dispatch takes the mark of every block it is handed,
//   whatever it makes of the block.
struct SendJournal
{
    // The frames to lay over one block, gathered as they are taken.
    struct Laid
    {
        // Only frames that write this record count (an effect block's return: the dispatch
        // takes nothing else from it); -1: every frame that changes the unit's state.
        int record = -1;
        // The block shows nothing that still holds: it is of no use.
        bool stale = false;
        QList<QByteArray> payloads; // in sending order
        QList<QByteArray> keys;     // the footprint key of each, when record is set

        // payload, sent to the block's unit, over block (the block or its head).
        void add(const QByteArray &payload, const QByteArray &block);
        void makeStale();
    };
    // A request whose block the unit owes.
    struct Claim
    {
        enum Kind
        {
            Query,  // a full-state query: its reply is the block
            Recall, // an effect-mode recall: the return's block comes as a report
            Repeat, // a report of a block that came spoiled: its repeat is the block
        };
        Kind kind;
        QString address;
        // The answer header of the request; of a Repeat, the header of the spoiled copy.
        QByteArray header;
        // The head the block begins with: F2 00, or F2 BF 04 n mode; of a Repeat, the copy.
        QByteArray block;
        qint64 landedAt; // clock() when the request was answered or given up; -1 before
        Laid laid;
        // Of a Recall: the header of the spoiled copy taken for its block's, if one came. A block
        // of the same head under another number is another block (the unit's own).
        QByteArray spoiled = {};
    };
    // A block delivered and not dispatched yet.
    struct Mark
    {
        QString address;
        QByteArray payload;
        Laid laid;
    };

    QList<Claim> claims;   // oldest first
    QList<Mark> marks;     // in the order they arrived
    bool inFlight = false; // flying is in flight
    SendItem flying;       // the frame taken last
    // How long after its request landed a block may still come (the unit gives up repeating
    // a report within that); set by the link.
    int blockWaitMs = 5000;

    // Milliseconds on a monotonic clock, the journal's own.
    static qint64 clock();

    // Records a frame the link took from the queue; it is in flight now.
    void taken(const SendItem &item);
    // The frame in flight was answered or given up.
    void landed();
    // Marks the arrival of a state block (a payload that carriesState) from address in a frame
    // with header: as the answer to the claim of the request whose answer header a reply
    // carries, or, for an effect block the unit sent as a report, of the oldest effect-mode
    // recall of that return and mode, else of the spoiled copy it repeats; otherwise as the
    // unit's own, made before the frame in flight to it.
    void markArrival(const QString &address, const QByteArray &payload, const QByteArray &header);
    // A report of a state block came from address spoiled (a wrong sum), with header and
    // payload as they came: unless a recall awaits that block, its repeat is awaited from now.
    void spoiledReport(const QString &address, const QByteArray &header, const QByteArray &payload);
    // The unit is let go (a write time-out, its frames dropped) or linked anew: the blocks it
    // owes show nothing the next state read does not, and are dropped should they still come.
    void letGo(const QString &address);
    // The link closed: as letGo for every unit; nothing is in flight.
    void closed();
    // Takes out the claims whose block can no longer come by now; returns the units, each
    // once, of those that still had something to show: their blocks are asked for again.
    QStringList expire();
    // clock() when the next claim's block can no longer come; -1 when no claim waits for that.
    qint64 nextExpiry() const;
    // GUI side, as report from address is dispatched: what was gathered for it. Its mark is
    // taken, and every older one (they were dispatched). A report the link did not mark (it
    // came some other way) counts as made now: the frame in flight to address.
    Laid takeMark(const QString &address, const QByteArray &report);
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
    // GUI thread, once for every state block the link delivered, in the order delivered,
    // whatever the dispatch makes of it: the overlay for report (a payload that carriesState,
    // as it arrived from address). A block that answers a request of ours gets every frame
    // sent to address after that request, answered or not; one of the unit's own accord those
    // in flight, sent or queued since its arrival. Both get the frames still on their way to
    // the queue. A report the link did not mark (it came some other way) counts as made now.
    static Overlay unappliedPayloads(const QString &address, const QByteArray &report);
    // Frames to address queued or in flight.
    static int unsettledFrames(const QString &address);

signals:
    void sigUpdateWrite();

public slots:
    void onDisposeData(const QString &address, const ComData &data);
};
