#pragma once

#include "share/channel.h"

// Which copy editor a strip of the kind opens.
enum class CopyEditor
{
    None,
    Channels, // the channel copy editor (inputs)
    Outputs,  // the output copy editor (aux outputs)
};

// What each kind of channel carries. The one place that knows which records belong to which
// kind and which sections a kind has: the codec, the meter mapping, the strips and the editors
// read it instead of testing flat channel ranges.
struct ChannelKind
{
    ChType type;
    int firstRecord;  // record (= flat channel) of index 0
    int count;        // channels of this kind
    int eqBands;      // parametric EQ bands: 15, 5, or 0 for none
    bool stereoMeter; // the meter block carries a left and a right level
    bool hasGain;     // preamp gain, feedback suppressor and 48 V
    int delays;       // output delays: 0, 1 (aux) or 2 (main left and right)
    int bassChannels; // dynamic bass on indexes below this (inputs: CH1..CH8 only)
    int fxSends;      // send rows to the effect returns
    int auxSends;     // send rows to the aux outputs
    bool otgSend;     // a send row to the OTG bus
    bool mainSend;    // a send row to the main bus (level in ToL); inputs route with L/R instead
    bool levelLimit;  // a maximum level (AllData::MaxVol) holds the fader down
    bool gate;        // a noise gate
    bool compressor;  // a compressor
    bool effect;      // the multi-effect (effect returns)
    CopyEditor copy;  // the copy editor its strip opens
};

// The kinds with channel records, in record order: input, digital, effect return, aux, main.
const ChannelKind *channelKinds(int &count);
// The row of a kind, or nullptr for a kind without records (DCA, OTG, unknown).
const ChannelKind *channelKind(int type);
// The row of the kind that owns record 0..26, or nullptr outside.
const ChannelKind *channelKindOfRecord(int record);

// Calls f(record) for each record of a kind with records, in order.
template <typename F> void forEachRecordOf(int type, F f)
{
    if (const ChannelKind *kind = channelKind(type))
        for (int n = kind->firstRecord; n < kind->firstRecord + kind->count; ++n)
            f(n);
}
