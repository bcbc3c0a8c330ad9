#pragma once

#include "share/alldata.h"

#include <QByteArray>

// The frame of the device link, the same in both directions and on both transports:
// marker (3 bytes), sequence number, payload length N (16 bits, low byte first), the N payload
// bytes and their 8-bit sum. A bare acknowledgement is the header alone with N = 0; the PC's
// acknowledgement of a unit request is the reply marker and the sequence number.
namespace framing {

constexpr int MarkerSize = 3;
constexpr int HeaderSize = 6;
// The largest payload either side ever builds is the full state: command F2, sub-code 00 and
// the block. A header announcing more can only be corrupt; waiting for it would hold back every
// frame behind it.
constexpr int MaxPayload = 2 + AllData::FullStateSize;
constexpr int MaxFrameSize = HeaderSize + MaxPayload + 1;

const QByteArray &requestMarker(); // AD 21 56: a command, from the PC or a report of the unit
const QByteArray &replyMarker();   // FD 32 E2: the unit's answer, the PC's acknowledgement

// The acknowledgement of frame seq: the reply marker and the number. The PC acknowledges with
// exactly these bytes; the unit's answer to the PC's frame begins with them.
inline QByteArray ack(quint8 seq)
{
    return replyMarker() + char(seq);
}

// Sum of the bytes modulo 256; 0 for none.
quint8 sum(const char *data, int size);
inline quint8 sum(const QByteArray &bytes)
{
    return sum(bytes.constData(), bytes.size());
}

// Marker, sequence number and length, then the payload and its sum; for an empty payload the
// 6-byte header alone.
QByteArray frame(const QByteArray &marker, quint8 seq, const QByteArray &payload);

// The payload length announced by the header at pos; the caller makes sure it is all there.
inline int lengthAt(const QByteArray &bytes, int pos)
{
    return quint8(bytes.at(pos + 4)) | (quint8(bytes.at(pos + 5)) << 8);
}

} // namespace framing
