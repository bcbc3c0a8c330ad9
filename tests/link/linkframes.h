#pragma once

#include "share/comdata.h"
#include "sim/simframes.h"

#include <QByteArray>

// Frames as the unit writes them, from the simulated unit's own codec, so the tests do not
// lean on the link code they check.
namespace linkframes {

inline QByteArray request(quint8 seq, const QByteArray &payload)
{
    return SimFrames::request(seq, payload);
}

inline QByteArray reply(quint8 seq, const QByteArray &payload)
{
    return SimFrames::reply(seq, payload);
}

inline QByteArray bareAck(quint8 seq)
{
    return SimFrames::reply(seq, {});
}

inline QByteArray ackHeader(quint8 seq)
{
    return bareAck(seq).left(4);
}

inline ComData comData(quint8 seq, const QByteArray &payload)
{
    return ComData{request(seq, payload), ackHeader(seq)};
}

inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace linkframes
