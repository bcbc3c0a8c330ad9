#pragma once

#include "share/alldata.h"

#include <QString>

// Everything the state blocks and the user-mode image carry, as a value of its own: the
// application's model (the AllData statics) is one such state, a simulated unit keeps another.
// Field names and units are those of the AllData statics.
struct DeviceState
{
    ChData AllChData[AllData::ChannelCount] = {};
    DcaData DCA[AllData::DcaCount] = {};
    int Link[AllData::LinkCount] = {};
    int MaxVol[AllData::ChannelCount] = {};
    int MeterLevel[AllData::ChannelCount][2] = {};
    int CurrentMode = 0;
    int ChargeState = 0;
    QString DeviceIp = QStringLiteral("192.168.1.88");
    QString NetMask = QStringLiteral("255.255.255.0");
    QString Gateway = QStringLiteral("192.168.1.1");
};
