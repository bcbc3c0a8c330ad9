#include "communication/VrSendDatahandle.h"

#include <QLoggingCategory>
#include <QMutexLocker>
#include <QThread>

QList<SendItem> sendQueue;
QList<QByteArray> sendQueueKeys;
QMutex sendQueueMutex;

Q_LOGGING_CATEGORY(lcSendQueue, "tq.sendqueue", QtInfoMsg)

namespace {

constexpr int kPayloadOffset = 6;

// Length of the addressing at the head of a payload (command byte included) for a frame that
// sets one parameter; 0 for any other frame.
int addressingLength(const QByteArray &payload)
{
    if (payload.isEmpty())
        return 0;
    const quint8 command = quint8(payload.at(0));
    const int sub = payload.size() > 1 ? quint8(payload.at(1)) : -1;
    switch (command) {
    case 0x01: // volume: kind, index
    case 0x02: // mute
    case 0x08: // phase
    case 0x09: // gain
    case 0x0A: // feedback
    case 0x0B: // phantom power
    case 0x20: // pan, balance
    case 0xD2: // maximum level
        return 3;
    case 0x05: // compressor: sub-code, kind, index
    case 0x06: // gate
    case 0x07: // delay: left/right, kind, index
    case 0x30: // dynamic bass
        return 4;
    case 0x21: // send: source kind, index, destination kind, index
    case 0x22: // send pre/post
        return 5;
    case 0x04: // EQ: sub-code, then kind, index; per-band forms have the band before them
        if (sub >= 1 && sub <= 5)
            return 4;
        if (sub == 6 || sub == 7)
            return 5;
        return 0;
    case 0xBF: // effects
        // Recalling an effect mode loads every effect parameter; storing one sets nothing.
        // Switching a section's type brings that type's default parameters with it, so a
        // section edit must not move in front of it either.
        if (sub == 1 || sub == 2)
            return 0;
        if (sub >= 3 && sub <= 7) // section blocks: kind, index
            return 4;
        return 0;
    case 0xD0: // charging switch
    case 0xD1: // network settings
    case 0xF5: // meter reports on/off
    case 0xF9: // stereo-link table (always sent whole)
        return 1;
    default:
        return 0;
    }
}

// Frames that change no parameter of the unit: queries, link on/off, storing user modes.
// Later frames may coalesce past them.
bool changesNothing(const QByteArray &payload)
{
    const quint8 command = quint8(payload.at(0));
    const int sub = payload.size() > 1 ? quint8(payload.at(1)) : -1;
    const int op = payload.size() > 2 ? quint8(payload.at(2)) : -1;
    return command == 0xFF || command == 0xF0 || (command == 0xF3 && sub == 0) ||
           (command == 0xBF && sub == 1 && op == 0);
}

// The key of a frame that never coalesces but changes nothing: it matches no other key (a
// parameter key never starts with 00) and does not stop the search.
QByteArray neutralKey(const QByteArray &frame)
{
    return QByteArray(1, '\0') + frame;
}

} // namespace

VrSendDatahandle *VrSendDatahandle::getInstance()
{
    static VrSendDatahandle *instance = new VrSendDatahandle;
    return instance;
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
    const int length = addressingLength(payload);
    if (length > 0 && payload.size() >= length)
        return payload.left(length);
    if (length == 0 && changesNothing(payload))
        return neutralKey(frame);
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

void VrSendDatahandle::onDisposeData(const QString &address, const ComData &data)
{
    // The signal is emitted under the lock: the connection is queued, so this only posts.
    QMutexLocker lock(&sendQueueMutex);
    if (enqueueLocked(address, data))
        emit sigUpdateWrite();
}
