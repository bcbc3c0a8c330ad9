#pragma once

#include <QtGlobal>

// Channel kinds; the numbers are also the kind bytes of the device protocol.
enum ChType : quint8
{
    CH_NONE = 0,
    CH_INPUT = 1,
    CH_DIGITAL = 2,
    CH_FX = 4,
    CH_AUX = 5,
    CH_MAIN = 10,
    CH_DCA = 11,
    CH_OTG = 15,
};

// (kind, index) -> flat channel 0..31, -1 for an unknown kind. Only the low bytes count.
int joinChannel(int type, int index);
// flat channel -> (kind, index); anything above 31 gives (0, 0).
void splitChannel(int flat, quint8 &type, quint8 &index);

// Channel word: low byte kind, high byte index.
inline quint16 channelWord(quint8 type, quint8 index)
{
    return quint16(type | (index << 8));
}

// flat channel -> channel word (0 above 31).
inline quint16 flatChannelWord(int flat)
{
    quint8 type = 0, index = 0;
    splitChannel(flat, type, index);
    return channelWord(type, index);
}
