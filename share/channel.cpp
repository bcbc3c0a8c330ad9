/*
 * Converts between (kind, index) pairs and one flat numbering where each kind owns a block, so the
 * offsets in one function must match the bounds in the other.
 */
#include "share/channel.h"

int joinChannel(int type, int index)
{
    // The index is not checked against its kind: input 16 gives 16, which splits back as digital
    // 0, so AllData::recordNumber compares the round trip.
    const int idx = quint8(index);
    switch (quint8(type)) {
    case CH_INPUT:
        return idx;
    case CH_DIGITAL:
        return idx + 16;
    case CH_FX:
        return idx + 18;
    case CH_AUX:
        return idx + 20;
    case CH_MAIN:
        // Any index gives 26, and splitting returns index 0.
        return 26;
    case CH_DCA:
        return idx + 27;
    case CH_OTG:
        return 31;
    default:
        return -1;
    }
}

void splitChannel(int flat, quint8 &type, quint8 &index)
{
    if (flat <= 15) {
        type = CH_INPUT;
        index = quint8(flat);
    } else if (flat <= 17) {
        type = CH_DIGITAL;
        index = quint8(flat - 16);
    } else if (flat <= 19) {
        type = CH_FX;
        index = quint8(flat - 18);
    } else if (flat <= 25) {
        type = CH_AUX;
        index = quint8(flat - 20);
    } else if (flat == 26) {
        type = CH_MAIN;
        index = 0;
    } else if (flat == 31) {
        type = CH_OTG;
        index = 0;
    } else if (flat >= 27 && flat <= 30) {
        type = CH_DCA;
        // 27..30 become 0..3; joining DCA index 4 gives 31, which splits as OTG.
        index = quint8(flat - 27);
    } else {
        type = CH_NONE;
        index = 0;
    }
}
