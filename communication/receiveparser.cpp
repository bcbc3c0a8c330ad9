#include "communication/receiveparser.h"

#include <cstring>

namespace {

constexpr int kHeaderSize = 6;

// The first position of a 3-byte marker at or after from, or -1. memchr on the first byte
// makes the passes over meter streams cheap.
int findMarker(const QByteArray &b, const QByteArray &marker, int from)
{
    const char *data = b.constData();
    const int size = b.size();
    const char first = marker.at(0);
    for (int at = from; at + 3 <= size;) {
        const void *hit = memchr(data + at, first, size_t(size - 2 - at));
        if (!hit)
            return -1;
        at = int(static_cast<const char *>(hit) - data);
        if (data[at + 1] == marker.at(1) && data[at + 2] == marker.at(2))
            return at;
        ++at;
    }
    return -1;
}

int lengthAt(const QByteArray &b, int pos)
{
    return quint8(b.at(pos + 4)) | (quint8(b.at(pos + 5)) << 8);
}

bool checkedAt(const QByteArray &b, int payloadPos, int length)
{
    return ReceiveParser::checksum(b.constData() + payloadPos, length) ==
           quint8(b.at(payloadPos + length));
}

// A buffer without any marker is dropped, but its last one or two bytes may be the start
// of a marker whose rest is still on the way: those stay.
void keepPartialMarker(QByteArray &b)
{
    const QByteArray &req = ReceiveParser::requestMarker();
    const QByteArray &rep = ReceiveParser::replyMarker();
    for (int keep = 2; keep >= 1; --keep) {
        if (b.size() < keep)
            continue;
        const QByteArray tail = b.right(keep);
        if (tail == req.left(keep) || tail == rep.left(keep)) {
            b = tail;
            return;
        }
    }
    b.clear();
}

} // namespace

const QByteArray &ReceiveParser::requestMarker()
{
    static const QByteArray marker("\xAD\x21\x56", 3);
    return marker;
}

const QByteArray &ReceiveParser::replyMarker()
{
    static const QByteArray marker("\xFD\x32\xE2", 3);
    return marker;
}

quint8 ReceiveParser::checksum(const char *data, int size)
{
    quint8 sum = 0;
    for (int i = 0; i < size; ++i)
        sum = quint8(sum + quint8(data[i]));
    return sum;
}

QVector<ReceiveParser::Frame> ReceiveParser::parse(QByteArray &b, const QByteArray &bytes)
{
    QVector<Frame> frames;
    if (bytes.isEmpty())
        return frames;
    b.append(bytes);

    // Every pass either removes bytes from b or ends the loop.
    for (;;) {
        // Replies first, wherever they stand.
        const int u = findMarker(b, replyMarker(), 0);
        if (u >= 0) {
            if (b.size() - u < kHeaderSize)
                break;
            const int n = b.size() - u - kHeaderSize;
            const int length = lengthAt(b, u);
            Frame f;
            f.kind = Frame::Reply;
            f.header = b.mid(u, 4);
            f.seq = quint8(b.at(u + 3));
            if (length == 0) {
                b.remove(u, kHeaderSize);
                frames.append(f);
                continue;
            }
            if (n > length) {
                if (checkedAt(b, u + kHeaderSize, length)) {
                    f.payload = b.mid(u + kHeaderSize, length);
                    b.remove(u, length + kHeaderSize + 1);
                    frames.append(f);
                } else {
                    b.remove(u, 3);
                }
                continue;
            }
            if (n <= 3)
                break;
            // Incomplete, but another frame starts behind its first payload bytes: broken.
            if (findMarker(b, replyMarker(), u + 9) >= 0 ||
                findMarker(b, requestMarker(), u + 9) >= 0) {
                b.remove(u, 3);
                continue;
            }
            break;
        }

        int t = findMarker(b, requestMarker(), 0);
        if (t < 0) {
            keepPartialMarker(b);
            break;
        }
        // With no reply marker in b, nothing in front of the first request can become a frame;
        // kept, it would pile up behind a stream that never leaves b without a marker.
        if (t > 0) {
            b.remove(0, t);
            t = 0;
        }
        if (b.size() - t < kHeaderSize)
            break;
        const int n = b.size() - t - kHeaderSize;
        const int length = lengthAt(b, t);
        if (n <= length)
            break;
        if (checkedAt(b, t + kHeaderSize, length)) {
            Frame f;
            f.kind = Frame::Request;
            f.header = b.mid(t, 4);
            f.seq = quint8(b.at(t + 3));
            f.payload = b.mid(t + kHeaderSize, length);
            b.remove(t, length + kHeaderSize + 1);
            frames.append(f);
        } else {
            b.remove(t, 3);
        }
    }
    return frames;
}
