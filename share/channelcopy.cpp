#include "share/channelcopy.h"

#include <cstring>

namespace {

template <typename T> void keep(T &taken, const T &own)
{
    std::memcpy(&taken, &own, sizeof taken);
}

} // namespace

void copyChannelSettings(const ChData &from, ChData &to)
{
    ChData taken = from;
    taken.Vol = to.Vol;
    taken.Mute = to.Mute;
    to = taken;
}

void takeLinkedSettings(const ChData &from, ChData &to)
{
    ChData taken = from;
    keep(taken.Delay, to.Delay);
    keep(taken.FxSend, to.FxSend);
    keep(taken.reserved31, to.reserved31);
    keep(taken.AuxSend, to.AuxSend);
    keep(taken.reserved39, to.reserved39);
    keep(taken.AuxSendPre, to.AuxSendPre);
    keep(taken.reserved51, to.reserved51);
    keep(taken.ToL, to.ToL);
    keep(taken.ToR, to.ToR);
    keep(taken.Pan, to.Pan);
    to = taken;
}
