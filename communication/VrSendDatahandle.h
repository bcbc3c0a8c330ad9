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
// (GUI thread): a state block shows the unit as it was before the frames it had not applied
// yet, and those must be laid over it. Written by the link thread; every access holds
// sendQueueMutex.
struct SendJournal
{
    static constexpr int SentKept = 256;
    static constexpr int MarksKept = 16;

    struct Sent
    {
        quint64 number; // in sending order
        QString address;
        QByteArray frame;
    };
    // A state block that arrived from address while the frame numbered firstUnapplied (or a
    // later one) was the next the unit would apply.
    struct Mark
    {
        QString address;
        QByteArray payload;
        quint64 firstUnapplied;
    };

    QList<Sent> sent;      // the last SentKept frames taken, oldest first
    quint64 next = 0;      // the number the next frame taken gets
    bool inFlight = false; // the newest of sent is in flight
    QList<Mark> marks;     // oldest first

    // The number of the first frame the unit has not answered yet.
    quint64 firstUnanswered() const { return inFlight ? sent.last().number : next; }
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
    // GUI thread: the payloads of the frames to address that the unit had not applied when it
    // made report (a payload that carriesState, as it arrived from address), in sending order:
    // those sent or queued after it arrived, and those still on their way to the queue. A
    // report the link did not mark (it came some other way) counts as made now.
    static QList<QByteArray> unappliedPayloads(const QString &address, const QByteArray &report);
    // Frames to address queued or in flight.
    static int unsettledFrames(const QString &address);

signals:
    void sigUpdateWrite();

public slots:
    void onDisposeData(const QString &address, const ComData &data);
};
