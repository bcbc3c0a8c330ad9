#include "share/alldata.h"

#include <cstring>

// ---- statics (Part 1.102): numeric data zero, the three network strings set, the rest empty

ChData AllData::AllChData[AllData::ChannelCount] = {};
DcaData AllData::DCA[AllData::DcaCount] = {};
int AllData::Link[AllData::LinkCount] = {};
int AllData::MaxVol[AllData::ChannelCount] = {};
int AllData::MeterLevel[AllData::ChannelCount][2] = {};
int AllData::CurrentMode = 0;
int AllData::ChargeState = 0;
int AllData::FxSaveSlot = 0;
quint8 AllData::FrameSeq = 0;
QString AllData::DeviceIp = QStringLiteral("192.168.1.88");
QString AllData::NetMask = QStringLiteral("255.255.255.0");
QString AllData::Gateway = QStringLiteral("192.168.1.1");
QString AllData::SoftwareVersion;
QString AllData::ModelName;
QString AllData::ReleaseDate;
QString AllData::CurrentAddress;
QString AllData::NetAddress;
QStringList AllData::IpParts;
QList<int> AllData::CopyTargets;

// ---- start-up defaults (Part 1.102), written by MainWindow::loadSettings

void AllData::applyStartupDefaults()
{
    for (int &partner : Link)
        partner = NotLinked;
    for (int n = 0; n < ChannelCount; ++n) {
        ChData &ch = AllChData[n];
        ch.Vol = 0;
        ch.Mute = 127;
        ch.reserved2 = 127;
        ch.Phase = 0;
        ch.CompOn = 0;
        ch.Balance = 100;
        ch.ToL = 0;
        ch.ToR = 0;
        ch.Pan = 100;
        ch.EqOn = 0;
        ch.LowCutFreq = 20;
        ch.HighCutFreq = 20000;
        int freq = 50;
        for (int k = 0; k < 15; ++k) {
            ch.EqGain[k] = 180;
            ch.EqQ[k] = 3;
            ch.EqType[k] = 0;
            ch.EqFreq[k] = freq;
            freq += k < 6 ? 80 : 100;
        }
        MaxVol[n] = 250;
    }
    AllChData[18].FxParam.Preset = 1;
    AllChData[19].FxParam.Preset = 1;
}

// ---- channel-kind names (Part 1.101)

QString AllData::chTypeName(int type)
{
    switch (type) {
    case CH_INPUT:
        return tr("通道");
    case CH_DIGITAL:
        return tr("数字");
    case CH_FX:
        return tr("效果");
    case CH_AUX:
        return tr("辅助输出");
    case CH_MAIN:
        return tr("主输出");
    case CH_DCA:
        return tr("DCA");
    default:
        return QString();
    }
}
