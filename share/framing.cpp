/*
 * Wraps a payload into one frame of the link, with the marker accessors supplying its opening
 * bytes and sum() its closing one.
 */
#include "share/framing.h"

namespace framing {

const QByteArray &requestMarker()
{
    static const QByteArray marker("\xAD\x21\x56", MarkerSize);
    return marker;
}

const QByteArray &replyMarker()
{
    static const QByteArray marker("\xFD\x32\xE2", MarkerSize);
    return marker;
}

quint8 sum(const char *data, int size)
{
    quint8 s = 0;
    for (int i = 0; i < size; ++i)
        s = quint8(s + quint8(data[i]));
    return s;
}

QByteArray frame(const QByteArray &marker, quint8 seq, const QByteArray &payload)
{
    const int n = payload.size();
    QByteArray f;
    f.reserve(HeaderSize + n + 1);
    f.append(marker);
    f.append(char(seq));
    // The low byte goes first, as lengthAt() expects: 300 bytes are announced as 2C 01.
    f.append(char(quint8(n)));
    f.append(char(quint8(n >> 8)));
    if (n > 0) {
        f.append(payload);
        f.append(char(sum(payload)));
    }
    return f;
}

} // namespace framing
