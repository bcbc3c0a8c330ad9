#include "communication/VrSendDatahandle.h"

#include "share/commandcatalogue.h"
#include "share/devicecommand.h"

#include <QLoggingCategory>
#include <QMutexLocker>
#include <QThread>

#include <atomic>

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

bool VrSendDatahandle::carriesState(const QByteArray &payload)
{
    if (payload.size() < 2 || quint8(payload.at(0)) != CMD_STATE)
        return false;
    const quint8 block = quint8(payload.at(1));
    return block == 0x00 || (block == CMD_FX && payload.size() > 2 && payload.at(2) == 0x04);
}

QList<QByteArray> VrSendDatahandle::unappliedPayloads(const QString &address,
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
    for (int i = 0; i < j.marks.size(); ++i) {
        const SendJournal::Mark &m = j.marks.at(i);
        if (m.address != address || m.payload != report)
            continue;
        first = m.firstUnapplied;
        // Reports are dispatched in the order they arrived: older marks are done with.
        j.marks.erase(j.marks.begin(), j.marks.begin() + i + 1);
        break;
    }
    QList<QByteArray> out;
    auto take = [&](const QString &to, const QByteArray &frame) {
        if (to == address && frame.size() > kPayloadOffset)
            out.append(frame.mid(kPayloadOffset, frame.size() - kPayloadOffset - 1));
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
