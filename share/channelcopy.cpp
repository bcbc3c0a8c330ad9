#include "share/channelcopy.h"

#include <cstddef>
#include <cstring>

namespace {

// The record is packed: its fields are copied as bytes, never bound to references.
struct FieldBytes
{
    std::size_t offset;
    std::size_t size;
};
#define TQ_FIELD(name) (FieldBytes{offsetof(ChData, name), sizeof(ChData::name)})

// What a partner keeps of its own when it takes over the other's settings on link.
constexpr FieldBytes kPartnerKeeps[] = {
    TQ_FIELD(Delay),      TQ_FIELD(FxSend),     TQ_FIELD(reserved31), TQ_FIELD(AuxSend),
    TQ_FIELD(reserved39), TQ_FIELD(AuxSendPre), TQ_FIELD(reserved51), TQ_FIELD(ToL),
    TQ_FIELD(ToR),        TQ_FIELD(Pan),
};
#undef TQ_FIELD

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
    auto *takenBytes = reinterpret_cast<unsigned char *>(&taken);
    const auto *ownBytes = reinterpret_cast<const unsigned char *>(&to);
    for (const FieldBytes &f : kPartnerKeeps)
        std::memcpy(takenBytes + f.offset, ownBytes + f.offset, f.size);
    to = taken;
}
