#include "communication/VrSendDatahandle.h"

#include "share/channel.h"
#include "share/commandcatalogue.h"
#include "share/devicecommand.h"

#include <QLoggingCategory>
#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <chrono>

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

constexpr quint8 kFxRecallSub = 0x01;    // BF 01 op kind index mode
constexpr quint8 kFxRecallOp = 0x01;     // op 0 stores
constexpr quint8 kEffectBlock = 0x04;    // F2 BF 04 n, then the effect record (its preset first)
constexpr quint8 kUserModeRecall = 0x01; // F3 op mode
constexpr quint8 kFactoryReset = 0xFA;   // F4 FA

quint8 at(const QByteArray &p, int i)
{
    return quint8(p.at(i));
}

QByteArray payloadOf(const QByteArray &frame)
{
    return frame.mid(kPayloadOffset, frame.size() - kPayloadOffset - 1);
}

// An effect-mode recall into effect return fx: the unit answers it with that return's block.
bool isFxRecall(const QByteArray &p, quint8 *fx, quint8 *mode)
{
    if (p.size() < 6 || at(p, 0) != CMD_FX || at(p, 1) != kFxRecallSub || at(p, 2) != kFxRecallOp ||
        at(p, 3) != CH_FX)
        return false;
    *fx = at(p, 4);
    *mode = at(p, 5);
    return true;
}

bool isEffectBlock(const QByteArray &report)
{
    return report.size() >= 5 && at(report, 1) == CMD_FX && at(report, 2) == kEffectBlock;
}

// Whether the command p replaces all that report shows with what only the unit knows: laid
// over the report, it would leave the report's values.
bool replacesReport(const QByteArray &p, const QByteArray &report)
{
    if (p.size() >= 3 && at(p, 0) == CMD_USER_MODE && at(p, 1) == kUserModeRecall)
        return true;
    if (p.size() == 2 && at(p, 0) == CMD_RESET && at(p, 1) == kFactoryReset)
        return true;
    quint8 fx = 0, mode = 0;
    return isEffectBlock(report) && isFxRecall(p, &fx, &mode) && fx == at(report, 3);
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

qint64 SendJournal::clockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SendJournal::taken(const SendItem &item)
{
    sent.append({next, item.address, item.data, item.ack});
    if (sent.size() > SentKept)
        sent.removeFirst();
    quint8 fx = 0, mode = 0;
    if (isFxRecall(payloadOf(item.data), &fx, &mode)) {
        recalls.append({next, item.address, fx, mode, clockMs()});
        if (recalls.size() > RecallsKept)
            recalls.removeFirst();
    }
    ++next;
    inFlight = true;
}

void SendJournal::markArrival(const QString &address, const QByteArray &payload,
                              const QByteArray &header, int windowMs)
{
    Mark mark{address, payload, firstUnanswered(), false};
    auto answering = [&mark](quint64 request) {
        mark.firstUnapplied = request + 1;
        mark.answers = true;
    };
    if (!header.isEmpty()) {
        // A reply: the unit made it when it took the frame it answers (by sequence number,
        // the newest that had it).
        for (int i = sent.size() - 1; i >= 0; --i) {
            if (sent.at(i).address == address && sent.at(i).ack == header) {
                answering(sent.at(i).number);
                break;
            }
        }
    } else if (isEffectBlock(payload)) {
        // A recall older than the window has had its block (or the unit gave it up): a block
        // now is news.
        const qint64 now = clockMs();
        for (int i = recalls.size() - 1; i >= 0; --i)
            if (now - recalls.at(i).takenMs >= windowMs)
                recalls.removeAt(i);
        // The newest recall of that return and mode: of two alike, the block of the older is
        // stale once the newer went, whichever of the two blocks this is.
        for (int i = recalls.size() - 1; i >= 0; --i) {
            const Recall &r = recalls.at(i);
            if (r.address == address && r.fx == at(payload, 3) && r.mode == at(payload, 4)) {
                answering(r.number);
                recalls.removeAt(i);
                break;
            }
        }
    }
    marks.append(mark);
    if (marks.size() > MarksKept)
        marks.removeFirst();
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
    SendJournal &j = sendJournal;
    quint64 first = j.firstUnanswered();
    bool answers = false;
    for (int i = 0; i < j.marks.size(); ++i) {
        const SendJournal::Mark &m = j.marks.at(i);
        if (m.address != address || m.payload != report)
            continue;
        first = m.firstUnapplied;
        answers = m.answers;
        // Reports are dispatched in the order they arrived: older marks are done with.
        j.marks.erase(j.marks.begin(), j.marks.begin() + i + 1);
        break;
    }
    // A frame the journal no longer holds went long before: what it holds from then on is laid.
    Overlay out;
    auto take = [&](const QString &to, const QByteArray &frame) {
        if (to != address || frame.size() <= kPayloadOffset)
            return;
        const QByteArray p = payloadOf(frame);
        // A report of the unit's own accord may come from before any frame: none makes it
        // stale.
        if (answers && replacesReport(p, report))
            out.stale = true;
        out.payloads.append(p);
    };
    for (const SendJournal::Sent &s : j.sent)
        if (s.number >= first)
            take(s.address, s.frame);
    for (const SendItem &item : sendQueue)
        take(item.address, item.data);
    return out;
}

int VrSendDatahandle::unsettledFrames(const QString &address)
{
    QMutexLocker lock(&sendQueueMutex);
    int n = sendJournal.inFlight && sendJournal.sent.last().address == address ? 1 : 0;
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
