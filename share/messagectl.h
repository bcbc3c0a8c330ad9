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
