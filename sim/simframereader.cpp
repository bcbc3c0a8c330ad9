/*
 * Collects received bytes in buffer_ and cuts frames from its front. Each round of feed() drops
 * what stands before the nearest marker, then takes an acknowledgement, takes a request whose sum
 * matches, or skips a marker that leads to neither. It stops when the rest may still grow into a
 * frame, and the next call goes on from there.
 */
#include "sim/simframereader.h"

#include "share/framing.h"

using framing::lengthAt;

int SimFrameReader::nextMarker(int from) const
{
    const int r = buffer_.indexOf(framing::requestMarker(), from);
    const int a = buffer_.indexOf(framing::replyMarker(), from);
    if (r < 0)
        return a;
    if (a < 0)
        return r;
    return qMin(r, a);
}

bool SimFrameReader::completeAt(int pos, Frame *frame) const
{
    // Six bytes are the marker, the sequence number and the length, which must all be there before
    // the length is read.
    if (!buffer_.mid(pos, 3).startsWith(framing::requestMarker()) || buffer_.size() - pos < 6)
        return false;
    const int n = lengthAt(buffer_, pos);
    // A request takes n + 7 bytes: 6 of header, n of payload, 1 of sum. With n = 2 that is 9
    // bytes, the sum at pos + 8.
    if (n == 0 || buffer_.size() - pos < n + 7)
        return false;
    const QByteArray payload = buffer_.mid(pos + 6, n);
    if (framing::sum(payload) != quint8(buffer_[pos + 6 + n]))
        return false;
    if (frame) {
        frame->isAck = false;
        frame->seq = quint8(buffer_[pos + 3]);
        frame->payload = payload;
        frame->raw = buffer_.mid(pos, n + 7);
    }
    return true;
}

void SimFrameReader::drop(int count)
{
    droppedBytes_ += count;
    buffer_.remove(0, count);
}

QList<SimFrameReader::Frame> SimFrameReader::feed(const QByteArray &bytes)
{
    buffer_.append(bytes);
    QList<Frame> out;
    for (;;) {
        const int pos = nextMarker(0);
        if (pos < 0) {
            // Keep what may be the first one or two bytes of a marker cut by the read.
            int keep = 0;
            // The longer tail is tried first; keeping one byte where two match would lose the
            // start of a marker.
            for (int k = 2; k >= 1 && keep == 0; --k) {
                const QByteArray tail = buffer_.right(k);
                if (buffer_.size() >= k && (framing::requestMarker().startsWith(tail) ||
                                            framing::replyMarker().startsWith(tail)))
                    keep = k;
            }
            drop(buffer_.size() - keep);
            break;
        }
        if (pos > 0)
            drop(pos);
        if (buffer_.startsWith(framing::replyMarker())) {
            if (buffer_.size() < 4)
                break;
            Frame f;
            f.isAck = true;
            f.seq = quint8(buffer_[3]);
            f.raw = buffer_.left(4);
            buffer_.remove(0, 4);
            out.append(f);
            continue;
        }
        if (buffer_.size() < 6)
            break;
        const int n = lengthAt(buffer_, 0);
        if (n == 0) {
            // Only the marker goes, so that a frame starting within the following bytes is still
            // found.
            drop(3);
            continue;
        }
        if (buffer_.size() < n + 7) {
            // A header whose length never arrives would stall the stream: give it up as soon
            // as a complete, well-summed request stands behind it.
            int next = buffer_.indexOf(framing::requestMarker(), 3);
            while (next >= 0 && !completeAt(next, nullptr))
                next = buffer_.indexOf(framing::requestMarker(), next + 3);
            if (next < 0)
                break;
            drop(next);
            continue;
        }
        Frame f;
        if (completeAt(0, &f)) {
            buffer_.remove(0, n + 7);
            out.append(f);
        } else {
            ++badSums_;
            // The length itself may be the damaged part, so only the marker is skipped and the
            // search resumes right behind it.
            drop(3);
        }
    }
    return out;
}
