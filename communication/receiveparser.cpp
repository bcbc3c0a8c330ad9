#include "communication/receiveparser.h"

#include "share/framing.h"

#include <cstring>

using framing::HeaderSize;
using Frame = ReceiveParser::Frame;

namespace {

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

bool checkedAt(const QByteArray &b, int payloadPos, int length)
{
    return framing::sum(b.constData() + payloadPos, length) == quint8(b.at(payloadPos + length));
}

// An incomplete frame at pos is taken as broken once another frame begins behind its first
// three payload bytes.
bool markerBehind(const QByteArray &b, int pos)
{
    return findMarker(b, framing::replyMarker(), pos + HeaderSize + 3) >= 0 ||
           findMarker(b, framing::requestMarker(), pos + HeaderSize + 3) >= 0;
}

// A buffer without any marker is dropped, but its last one or two bytes may be the start
// of a marker whose rest is still on the way: those stay.
void keepPartialMarker(QByteArray &b)
{
    const QByteArray &req = framing::requestMarker();
    const QByteArray &rep = framing::replyMarker();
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

enum class Step
{
    Again, // bytes were taken from the buffer: look again
    Wait   // the frame at hand needs more bytes
};

Frame frameAt(const QByteArray &b, int pos, int length, Frame::Kind kind)
{
    Frame f;
    f.kind = kind;
    f.header = b.mid(pos, 4);
    f.seq = quint8(b.at(pos + 3));
    f.payload = b.mid(pos + HeaderSize, length);
    return f;
}

// Takes the frame of the given kind at pos, length already known to be plausible and its payload
// and sum present, or drops its marker when the sum is wrong (a request then goes to spoiled).
void takeWhole(QByteArray &b, int pos, int length, Frame::Kind kind, QVector<Frame> &frames,
               QVector<Frame> *spoiled)
{
    if (!checkedAt(b, pos + HeaderSize, length)) {
        if (spoiled && kind == Frame::Request)
            spoiled->append(frameAt(b, pos, length, kind));
        b.remove(pos, framing::MarkerSize);
        return;
    }
    frames.append(frameAt(b, pos, length, kind));
    b.remove(pos, length + HeaderSize + 1);
}

// The frame at pos, of either kind, with everything behind it in the buffer.
Step takeAt(QByteArray &b, int pos, Frame::Kind kind, QVector<Frame> &frames,
            QVector<Frame> *spoiled)
{
    if (b.size() - pos < HeaderSize)
        return Step::Wait;
    const int n = b.size() - pos - HeaderSize;
    const int length = framing::lengthAt(b, pos);
    if (kind == Frame::Reply && length == 0) {
        Frame f;
        f.kind = Frame::Reply;
        f.header = b.mid(pos, 4);
        f.seq = quint8(b.at(pos + 3));
        b.remove(pos, HeaderSize);
        frames.append(f);
        return Step::Again;
    }
    // A corrupt length is no frame: its marker goes, and what stands behind it is looked at.
    if (length > framing::MaxPayload) {
        b.remove(pos, framing::MarkerSize);
        return Step::Again;
    }
    if (n > length) {
        takeWhole(b, pos, length, kind, frames, spoiled);
        return Step::Again;
    }
    if (n > 3 && markerBehind(b, pos)) {
        b.remove(pos, framing::MarkerSize);
        return Step::Again;
    }
    return Step::Wait;
}

// A reply at u waits for more bytes. The first request in front of it (b starts with it) does
// not wait along: either it is whole before u, or the reply marker stands inside it, and a
// request holding a reply marker is never delivered intact.
void takeRequestBefore(QByteArray &b, int u, QVector<Frame> &frames, QVector<Frame> *spoiled)
{
    const int length = u >= HeaderSize ? framing::lengthAt(b, 0) : -1;
    if (length < 0 || length > framing::MaxPayload || HeaderSize + length + 1 > u) {
        b.remove(0, framing::MarkerSize);
        return;
    }
    takeWhole(b, 0, length, Frame::Request, frames, spoiled);
}

} // namespace

QVector<Frame> ReceiveParser::parse(QByteArray &b, const QByteArray &bytes, QVector<Frame> *spoiled)
{
    QVector<Frame> frames;
    if (bytes.isEmpty())
        return frames;
    b.append(bytes);

    // Every pass either removes bytes from b or ends the loop. Bytes in front of the first
    // marker can never become part of a frame and go at once.
    for (;;) {
        // Replies first, wherever they stand.
        const int u = findMarker(b, framing::replyMarker(), 0);
        if (u >= 0) {
            if (takeAt(b, u, Frame::Reply, frames, spoiled) == Step::Again)
                continue;
            const int t = findMarker(b, framing::requestMarker(), 0);
            if (t >= 0 && t < u) {
                b.remove(0, t);
                takeRequestBefore(b, u - t, frames, spoiled);
                continue;
            }
            b.remove(0, u);
            break;
        }
        const int t = findMarker(b, framing::requestMarker(), 0);
        if (t < 0) {
            keepPartialMarker(b);
            break;
        }
        b.remove(0, t);
        if (takeAt(b, 0, Frame::Request, frames, spoiled) == Step::Wait)
            break;
    }
    return frames;
}
