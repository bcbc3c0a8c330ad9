#include "sim/simframes.h"

#include <QString>

const QByteArray SimFrames::RequestMarker = QByteArray::fromHex("AD2156");
const QByteArray SimFrames::ReplyMarker = QByteArray::fromHex("FD32E2");

namespace {
QByteArray frame(const QByteArray &marker, quint8 seq, const QByteArray &payload)
{
    QByteArray f = marker;
    f.append(char(seq));
    f.append(char(payload.size() & 0xFF));
    f.append(char((payload.size() >> 8) & 0xFF));
    if (!payload.isEmpty()) {
        f.append(payload);
        f.append(char(SimFrames::sum(payload)));
    }
    return f;
}
} // namespace

quint8 SimFrames::sum(const QByteArray &payload)
{
    quint8 s = 0;
    for (char c : payload)
        s = quint8(s + quint8(c));
    return s;
}

QByteArray SimFrames::reply(quint8 seq, const QByteArray &payload)
{
    return frame(ReplyMarker, seq, payload);
}

QByteArray SimFrames::request(quint8 seq, const QByteArray &payload)
{
    return frame(RequestMarker, seq, payload);
}

int SimFrames::sumOffset(const QByteArray &frame)
{
    return frame.size() > 6 ? frame.size() - 1 : -1;
}

QString SimFrames::hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}
