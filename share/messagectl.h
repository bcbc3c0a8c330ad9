#pragma once

#include <QList>
#include <QMetaType>
#include <QVariant>

// The change notice every view emits after writing the model; it never carries the value itself.
struct MessageCtl
{
    qint16 type = 0;
    quint8 chType = 0;
    quint8 chIndex = 0;
    qint32 value = -1;
    quint8 dstType = 0;
    quint8 dstIndex = 0;
    QList<QVariant> list;
};
Q_DECLARE_METATYPE(MessageCtl)

// A notice about a source channel and a destination, both given as channel words (low byte
// kind, high byte index): sends, routing, DCA membership.
inline MessageCtl destinationMessage(int type, quint16 source, quint16 destination)
{
    MessageCtl m;
    m.type = qint16(type);
    m.chType = quint8(source & 0xFF);
    m.chIndex = quint8(source >> 8);
    m.dstType = quint8(destination & 0xFF);
    m.dstIndex = quint8(destination >> 8);
    return m;
}
