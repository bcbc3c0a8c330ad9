#include "share/channelkinds.h"

namespace {

// type, first record, count, EQ bands, stereo meter, gain, delays, dynamic bass channels,
// FX sends, aux sends, OTG send, main send, level limit, gate, compressor, effect, copy editor
constexpr ChannelKind kKinds[] = {
    {CH_INPUT, 0, 16, 15, false, true, 0, 8, 2, 6, true, false, false, true, true, false,
     CopyEditor::Channels},
    {CH_DIGITAL, 16, 2, 5, true, false, 0, 0, 0, 6, true, false, false, false, true, false,
     CopyEditor::None},
    {CH_FX, 18, 2, 5, true, false, 0, 0, 0, 6, true, true, false, false, false, true,
     CopyEditor::None},
    {CH_AUX, 20, 6, 15, false, false, 1, 6, 0, 0, false, false, true, false, true, false,
     CopyEditor::Outputs},
    {CH_MAIN, 26, 1, 15, true, false, 2, 1, 0, 0, false, false, true, false, true, false,
     CopyEditor::None},
};
constexpr int kKindCount = int(sizeof(kKinds) / sizeof(kKinds[0]));

} // namespace

const ChannelKind *channelKinds(int &count)
{
    count = kKindCount;
    return kKinds;
}

const ChannelKind *channelKind(int type)
{
    for (const ChannelKind &k : kKinds)
        if (k.type == type)
            return &k;
    return nullptr;
}

const ChannelKind *channelKindOfRecord(int record)
{
    for (const ChannelKind &k : kKinds)
        if (record >= k.firstRecord && record < k.firstRecord + k.count)
            return &k;
    return nullptr;
}
