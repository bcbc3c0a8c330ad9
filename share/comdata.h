#pragma once

#include <QByteArray>
#include <QMetaType>

// One finished request frame and the header (FD 32 E2 + sequence) its answer begins with.
struct ComData
{
    QByteArray data;
    QByteArray ack;
};
Q_DECLARE_METATYPE(ComData)
