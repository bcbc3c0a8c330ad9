#include "communication/VrSendDatahandle.h"

#include "share/channel.h"
#include "share/commandapplier.h"
#include "share/commandcatalogue.h"
#include "share/devicecommand.h"
#include "share/framing.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QSet>
#include <QThread>

#include <atomic>
#include <initializer_list>

QList<SendItem> sendQueue;
QList<QByteArray> sendQueueKeys;
QMutex sendQueueMutex;
SendJournal sendJournal;

Q_LOGGING_CATEGORY(lcSendQueue, "tq.sendqueue", QtInfoMsg)

namespace {

constexpr int kPayloadOffset = 6;

// The key of a frame that never coalesces but changes nothing: it matches no other key (a
// parameter key never starts with 00) and does not stop the search.
QByteArray neutralKey(const QByteArray &frame)
{
    return QByteArray(1, '\0') + frame;
}

std::atomic<VrSendDatahandle *> madeInstance{nullptr};

constexpr quint8 kFxRecallSub = 0x01; // BF 01 op kind index mode
constexpr quint8 kFxRecallOp = 0x01;  // op 0 stores
constexpr quint8 kEffectBlock = 0x04; // F2 BF 04 n, then the effect record (its preset first)
constexpr quint8 kFullState = 0x00;   // F2 00, and the query FF F2 00

quint8 at(const QByteArray &p, int i)
{
    return quint8(p.at(i));
}

QByteArray bytes(std::initializer_list<quint8> list)
{
    QByteArray b;
    for (quint8 v : list)
        b.append(char(v));
    return b;
}

QByteArray payloadOf(const QByteArray &frame)
{
    return frame.mid(kPayloadOffset, frame.size() - kPayloadOffset - 1);
}

bool isEffectBlock(const QByteArray &report)
{
    return report.size() >= 5 && at(report, 1) == CMD_FX && at(report, 2) == kEffectBlock;
}

// The record an effect block shows (the dispatch takes nothing else from it); -1 for a full
// state, which shows every record.
int blockRecord(const QByteArray &block)
{
    return isEffectBlock(block) ? CommandApplier::recordOf(CH_FX, at(block, 3)) : -1;
}

// The claim a request opens: the head of the block the unit owes for it.
bool claimOf(const QByteArray &p, QByteArray *block, SendJournal::Claim::Kind *kind)
{
    if (p == bytes({CMD_QUERY, CMD_STATE, kFullState})) {
        *block = bytes({CMD_STATE, kFullState});
        *kind = SendJournal::Claim::Query;
        return true;
    }
    // An effect-mode recall into effect return fx: the unit sends that return's block.
    if (p.size() >= 6 && at(p, 0) == CMD_FX && at(p, 1) == kFxRecallSub &&
        at(p, 2) == kFxRecallOp && at(p, 3) == CH_FX &&
        CommandApplier::recordOf(CH_FX, at(p, 4)) >= 0) {
        *block = bytes({CMD_STATE, CMD_FX, kEffectBlock, at(p, 4), at(p, 5)});
        *kind = SendJournal::Claim::Recall;
        return true;
    }
    return false;
}

} // namespace

VrSendDatahandle *VrSendDatahandle::getInstance()
{
    static VrSendDatahandle *instance = [] {
        auto *made = new VrSendDatahandle;
        madeInstance = made;
        return made;
    }();
    return instance;
}

VrSendDatahandle *VrSendDatahandle::createdInstance()
{
    return madeInstance;
}

VrSendDatahandle::VrSendDatahandle(QObject *parent) : QObject(parent)
{
    auto *thread = new QThread;
    moveToThread(thread);
    thread->start(QThread::InheritPriority);
}

QByteArray VrSendDatahandle::parameterKey(const QByteArray &frame)
{
    // The payload stands between the 6-byte header and the sum byte.
    if (frame.size() <= kPayloadOffset + 1)
        return {};
    const QByteArray payload = frame.mid(kPayloadOffset, frame.size() - kPayloadOffset - 1);
    // Stores are not neutral: a user-mode or effect-mode store takes the unit's values as
    // they are when it arrives, so an edit made after it must stay behind it.
    int length = 0;
    switch (commandMergeOf(payload, &length)) {
    case CommandMerge::OnHead:
        return payload.size() >= length ? payload.left(length) : QByteArray();
    case CommandMerge::Neutral:
        return neutralKey(frame);
    case CommandMerge::Never:
        break;
    }
    return {};
}

bool VrSendDatahandle::enqueueLocked(const QString &address, const ComData &data)
{
    if (data.data.size() <= kPayloadOffset || address.isEmpty())
        return false;
    const QByteArray key = parameterKey(data.data);
    int found = -1;
    if (!key.isEmpty() && key.at(0) != '\0') {
        // Only the stretch after the last frame that changes many parameters counts: replacing
        // a frame in front of a reset or block upload would let that frame overwrite the newer
        // value.
        for (int i = sendQueueKeys.size() - 1; i >= 0; --i) {
            const QByteArray &k = sendQueueKeys.at(i);
            if (k.isEmpty())
                break;
            if (k == key) {
                found = i;
                break;
            }
        }
    }
    qCDebug(lcSendQueue) << "frame" << data.data.toHex(' ') << "to" << address << "key"
                         << key.toHex(' ') << "at" << found;
    if (found >= 0) {
        sendQueue[found] = SendItem{address, data.data, data.ack};
    } else {
        sendQueue.append(SendItem{address, data.data, data.ack});
        sendQueueKeys.append(key);
    }
    return true;
}

void SendJournal::Laid::add(const QByteArray &payload, const QByteArray &block)
{
    if (stale)
        return;
    if (CommandApplier::replacesAllOf(payload, block)) {
        makeStale();
        return;
    }
    const CommandApplier::Footprint f = CommandApplier::footprint(payload);
    if (!f.writes())
        return;
    if (record >= 0) {
        if (!(f.records & (1u << record)))
            return;
        // Of the record only: what a later frame writes in whole, an earlier one wrote for
        // nothing (no frame reads the record to write it).
        const int same = keys.indexOf(f.key);
        if (same >= 0) {
            payloads.removeAt(same);
            keys.removeAt(same);
        }
        keys.append(f.key);
    }
    payloads.append(payload);
}

void SendJournal::Laid::makeStale()
{
    stale = true;
    payloads.clear();
    keys.clear();
}

qint64 SendJournal::clock()
{
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

void SendJournal::taken(const SendItem &item)
{
    const QByteArray p = payloadOf(item.data);
    // A link on or off: whatever the unit owed belongs to the conversation before.
    if (!p.isEmpty() && at(p, 0) == CMD_CONNECT)
        letGo(item.address);
    for (Claim &c : claims)
        if (c.address == item.address)
            c.laid.add(p, c.block);
    for (Mark &m : marks)
        if (m.address == item.address)
            m.laid.add(p, m.payload);
    Claim claim{Claim::Query, item.address, item.ack, {}, -1, {}};
    if (claimOf(p, &claim.block, &claim.kind)) {
        claim.laid.record = blockRecord(claim.block);
        claims.append(claim);
    }
    flying = item;
    inFlight = true;
}

void SendJournal::landed()
{
    if (!inFlight)
        return;
    inFlight = false;
    const qint64 now = clock();
    for (int i = claims.size() - 1; i >= 0; --i) {
        Claim &c = claims[i];
        if (c.kind == Claim::Repeat || c.address != flying.address || c.header != flying.ack ||
            c.landedAt >= 0)
            continue;
        // A query's block is its reply: once the query is answered or given up it comes no more
        // (an echo of the answer is dropped by the link). A recall's block follows its answer.
        if (c.kind == Claim::Recall)
            c.landedAt = now;
        else
            claims.removeAt(i);
    }
}

void SendJournal::markArrival(const QString &address, const QByteArray &payload,
                              const QByteArray &header)
{
    Mark mark{address, payload, {}};
    mark.laid.record = blockRecord(payload);
    const bool reply = header.startsWith(framing::replyMarker());
    int answered = -1;
    // A reply answers the request whose number it carries. A report is first the repeat of a
    // copy that came spoiled, known by its number and bytes; else it answers the oldest recall
    // whose block it is, the unit answering in order, unless that recall has the spoiled copy
    // of another block.
    for (int i = 0; i < claims.size() && answered < 0; ++i) {
        const Claim &c = claims.at(i);
        if (c.address != address || !payload.startsWith(c.block))
            continue;
        if (reply ? c.kind == Claim::Query && c.header == header
                  : (c.kind == Claim::Repeat && c.header == header && c.block == payload) ||
                        (c.kind == Claim::Recall && c.spoiled == header))
            answered = i;
    }
    for (int i = 0; i < claims.size() && answered < 0 && !reply; ++i) {
        const Claim &c = claims.at(i);
        if (c.kind == Claim::Recall && c.address == address && payload.startsWith(c.block) &&
            c.spoiled.isEmpty())
            answered = i;
    }
    if (answered >= 0) {
        mark.laid = claims.takeAt(answered).laid;
    } else if (inFlight && flying.address == address) {
        // The unit's own: made before or after it took the frame in flight.
        mark.laid.add(payloadOf(flying.data), payload);
    }
    marks.append(mark);
}

void SendJournal::spoiledReport(const QString &address, const QByteArray &header,
                                const QByteArray &payload)
{
    // Spoiled again: awaited since the first.
    for (const Claim &c : claims)
        if (c.address == address && payload.startsWith(c.block) &&
            ((c.kind == Claim::Repeat && c.header == header && c.block == payload) ||
             (c.kind == Claim::Recall && c.spoiled == header)))
            return;
    // A recall's block: its claim awaits it already.
    for (Claim &c : claims) {
        if (c.kind == Claim::Recall && c.address == address && payload.startsWith(c.block) &&
            c.spoiled.isEmpty()) {
            c.spoiled = header;
            return;
        }
    }
    Claim claim{Claim::Repeat, address, header, payload, clock(), {}};
    claim.laid.record = blockRecord(payload);
    // The unit made the block before the frame then in flight reached it, or after.
    if (inFlight && flying.address == address)
        claim.laid.add(payloadOf(flying.data), payload);
    claims.append(claim);
}

void SendJournal::letGo(const QString &address)
{
    const qint64 now = clock();
    for (Claim &c : claims) {
        if (c.address != address)
            continue;
        c.laid.makeStale();
        if (c.landedAt < 0)
            c.landedAt = now;
    }
}

void SendJournal::closed()
{
    QSet<QString> units;
    for (const Claim &c : claims)
        units.insert(c.address);
    for (const QString &unit : units)
        letGo(unit);
    inFlight = false;
}

QStringList SendJournal::expire()
{
    const qint64 now = clock();
    QStringList lost;
    for (int i = claims.size() - 1; i >= 0; --i) {
        const Claim &c = claims.at(i);
        if (c.landedAt < 0 || now - c.landedAt < blockWaitMs)
            continue;
        if (!c.laid.stale && !lost.contains(c.address))
            lost.prepend(c.address);
        claims.removeAt(i);
    }
    return lost;
}

qint64 SendJournal::nextExpiry() const
{
    qint64 next = -1;
    for (const Claim &c : claims)
        if (c.landedAt >= 0 && (next < 0 || c.landedAt + blockWaitMs < next))
            next = c.landedAt + blockWaitMs;
    return next;
}

SendJournal::Laid SendJournal::takeMark(const QString &address, const QByteArray &report)
{
    for (int i = 0; i < marks.size(); ++i) {
        if (marks.at(i).address != address || marks.at(i).payload != report)
            continue;
        Laid laid = marks.at(i).laid;
        // Blocks are dispatched in the order they arrived: older marks are done with.
        marks.erase(marks.begin(), marks.begin() + i + 1);
        return laid;
    }
    Laid laid;
    laid.record = blockRecord(report);
    if (inFlight && flying.address == address)
        laid.add(payloadOf(flying.data), report);
    return laid;
}

bool VrSendDatahandle::carriesState(const QByteArray &payload)
{
    if (payload.size() < 2 || quint8(payload.at(0)) != CMD_STATE)
        return false;
    const quint8 block = quint8(payload.at(1));
    return block == 0x00 ||
           (block == CMD_FX && payload.size() > 2 && quint8(payload.at(2)) == kEffectBlock);
}

VrSendDatahandle::Overlay VrSendDatahandle::unappliedPayloads(const QString &address,
                                                              const QByteArray &report)
{
    // Frames the GUI emitted before now reach the queue first (no lock held meanwhile).
    VrSendDatahandle *queue = createdInstance();
    if (queue && queue->thread() != QThread::currentThread())
        QMetaObject::invokeMethod(
            queue, [] {}, Qt::BlockingQueuedConnection);

    QMutexLocker lock(&sendQueueMutex);
    SendJournal::Laid laid = sendJournal.takeMark(address, report);
    for (const SendItem &item : sendQueue)
        if (item.address == address && item.data.size() > kPayloadOffset)
            laid.add(payloadOf(item.data), report);
    Overlay out;
    out.stale = laid.stale;
    out.payloads = laid.payloads;
    return out;
}

int VrSendDatahandle::unsettledFrames(const QString &address)
{
    QMutexLocker lock(&sendQueueMutex);
    int n = sendJournal.inFlight && sendJournal.flying.address == address ? 1 : 0;
    for (const SendItem &item : sendQueue)
        n += item.address == address;
    return n;
}

void VrSendDatahandle::onDisposeData(const QString &address, const ComData &data)
{
    // The signal is emitted under the lock: the connection is queued, so this only posts.
    QMutexLocker lock(&sendQueueMutex);
    if (enqueueLocked(address, data))
        emit sigUpdateWrite();
}
