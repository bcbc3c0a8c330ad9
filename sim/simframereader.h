#pragma once

#include <QByteArray>
#include <QList>

// Cuts the byte stream from one PC into frames: its requests (AD 21 56 seq len payload sum)
// and its 4-byte acknowledgements of the unit's own requests (FD 32 E2 seq). Bytes may arrive
// in any pieces. Whatever cannot be a frame is dropped and counted; a partial marker at the
// end of the buffer is kept for the next piece.
class SimFrameReader
{
public:
    struct Frame
    {
        bool isAck = false;
        quint8 seq = 0;
        QByteArray payload; // requests only
        QByteArray raw;     // the whole frame as received
    };

    QList<Frame> feed(const QByteArray &bytes);
    void clear() { buffer_.clear(); }
    int buffered() const { return buffer_.size(); }
    // Bytes thrown away (garbage, broken headers) and requests with a wrong sum.
    int droppedBytes() const { return droppedBytes_; }
    int badSums() const { return badSums_; }

private:
    int nextMarker(int from) const;
    bool completeAt(int pos, Frame *frame) const;
    void drop(int count);

    QByteArray buffer_;
    int droppedBytes_ = 0;
    int badSums_ = 0;
};
