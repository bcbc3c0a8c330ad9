#pragma once

#include "share/comdata.h"

#include <QByteArray>

// Frames built by hand from the wire layout, so the tests do not lean on the code they check.
namespace linkframes {

inline quint8 sum(const QByteArray &payload)
{
    quint8 s = 0;
    for (char c : payload)
        s = quint8(s + quint8(c));
    return s;
}

inline QByteArray withMarker(const char *marker, quint8 seq, const QByteArray &payload)
{
    QByteArray f(marker, 3);
    f.append(char(seq));
    f.append(char(payload.size() & 0xFF));
    f.append(char((payload.size() >> 8) & 0xFF));
    if (payload.isEmpty())
        return f;
    f.append(payload);
    f.append(char(sum(payload)));
    return f;
}

inline QByteArray request(quint8 seq, const QByteArray &payload)
{
    return withMarker("\xAD\x21\x56", seq, payload);
}

inline QByteArray reply(quint8 seq, const QByteArray &payload)
{
    return withMarker("\xFD\x32\xE2", seq, payload);
}

inline QByteArray bareAck(quint8 seq)
{
    return reply(seq, {});
}

inline QByteArray ackHeader(quint8 seq)
{
    QByteArray a("\xFD\x32\xE2", 3);
    a.append(char(seq));
    return a;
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
