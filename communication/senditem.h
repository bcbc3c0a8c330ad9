#pragma once

#include <QByteArray>
#include <QString>

// One queued frame: where it goes, the frame itself, and the header its answer begins with.
struct SendItem
{
    QString address;
    QByteArray data;
    QByteArray ack;
};
