#pragma once

#include "share/messagectl.h"

// The message a view emits for an edit, as tests hand it to the change path or a view.
inline MessageCtl message(int type, int chType, int chIndex, int value = -1, int dstType = 0,
                          int dstIndex = 0)
{
    MessageCtl m;
    m.type = qint16(type);
    m.chType = quint8(chType);
    m.chIndex = quint8(chIndex);
    m.value = value;
    m.dstType = quint8(dstType);
    m.dstIndex = quint8(dstIndex);
    return m;
}
