#pragma once

#include <QByteArray>

// Frames as the unit writes them: replies to the PC's requests (with data, or the bare
// 6-byte acknowledgement) and requests of its own (reports). Little-endian length, 8-bit sum.
class SimFrames
{
public:
    // An empty payload gives the bare acknowledgement FD 32 E2 seq 00 00.
    static QByteArray reply(quint8 seq, const QByteArray &payload);
    static QByteArray request(quint8 seq, const QByteArray &payload);
    // The byte offset of the sum byte, or -1 for a frame without one (a bare acknowledgement).
    static int sumOffset(const QByteArray &frame);
    static QString hex(const QByteArray &bytes);
};
