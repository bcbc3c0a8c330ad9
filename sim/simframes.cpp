/*
 * Wraps the shared framing functions with the marker that fits each kind of frame, and finds the
 * sum byte from the frame's size alone.
 */
#include "sim/simframes.h"

#include "share/framing.h"

#include <QString>

QByteArray SimFrames::reply(quint8 seq, const QByteArray &payload)
{
    return framing::frame(framing::replyMarker(), seq, payload);
}

QByteArray SimFrames::request(quint8 seq, const QByteArray &payload)
{
    return framing::frame(framing::requestMarker(), seq, payload);
}

int SimFrames::sumOffset(const QByteArray &frame)
{
    // The sum is the last byte; a frame no longer than its header has none.
    return frame.size() > framing::HeaderSize ? frame.size() - 1 : -1;
}

QString SimFrames::hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}
