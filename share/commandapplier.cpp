/*
 * Takes a command payload apart by its first byte and writes what it says into the caller's
 * DeviceState. Commands that carry plain field values go through the catalogue rows, while blocks,
 * copies, effect-mode recalls and group resets are read by hand. Lengths and addresses are checked
 * before they are used to index a record. footprint follows the same branches as apply without
 * touching a state, so a change to one has to be matched in the other. Nothing is kept between
 * calls.
 */
#include "share/commandapplier.h"

#include "share/alldata.h"
#include "share/channelcopy.h"
#include "share/channelkinds.h"
#include "share/commandcatalogue.h"
#include "share/devicecommand.h"
#include "share/devicestate.h"
#include "share/fxsections.h"

#include <algorithm>
#include <iterator>

namespace {

// BF 02: a section's type selector.
constexpr quint8 kFxTypeSub = 2;
// BF 01 op kind index mode: op 1 recalls, 0 stores.
constexpr quint8 kFxModeSub = 1;
constexpr quint8 kUserModeRecall = 1;  // F3 op mode
constexpr quint8 kFactoryReset = 0xFA; // F4 FA
constexpr quint8 kChannelReset = 0xFB; // F4 FB kind index
constexpr quint8 kFullState = 0x00;    // F2 00
constexpr quint8 kChannelBlock = 0xFB; // F2 FB kind index
constexpr quint8 kEffectBlock = 0x04;  // F2 BF 04 n

// Unsigned, so that a byte such as 0xFB equals its constant even where char is signed. The index
// is not checked here: callers test the size first.
quint8 at(const QByteArray &p, int i)
{
    return quint8(p[i]);
}

// Tells two failures of apply apart: a field command whose sub-code matches no row is Malformed, a
// command byte without any field row is NotParameter.
bool isFieldCommand(quint8 command)
{
    int count = 0;
    const CommandRow *rows = commandRows(count);
    for (int i = 0; i < count; ++i)
        if (rows[i].command == command && rows[i].hasFields())
            return true;
    return false;
}

} // namespace

int CommandApplier::recordOf(int kind, int index)
{
    // The index is held to the kind's own count before the addition, since one too large could
    // land on another kind's record.
    const ChannelKind *k = channelKind(kind);
    return k && index >= 0 && index < k->count ? k->firstRecord + index : -1;
}

CommandApplier::Result CommandApplier::apply(DeviceState &state, const QByteArray &p)
{
    if (p.isEmpty())
        return NotParameter;
    switch (at(p, 0)) {
    case CMD_STATE:
        return applyBlock(state, p);
    case CMD_COPY:
        return applyCopy(state, p);
    case CMD_CHARGE:
        if (p.size() < 2)
            return Malformed;
        // Signed: the byte FF is handed on as -1.
        state.ChargeState = qint8(at(p, 1));
        return Applied;
    case CMD_NETWORK: {
        // The command byte and three addresses of four bytes, at 1, 5 and 9: 1 + 3 * 4 = 13.
        if (p.size() < 13)
            return Malformed;
        state.DeviceIp = AllData::dottedAddress(p, 1);
        state.NetMask = AllData::dottedAddress(p, 5);
        state.Gateway = AllData::dottedAddress(p, 9);
        return Applied;
    }
    case CMD_LINK:
        if (p.size() < 1 + AllData::LinkCount)
            return Malformed;
        for (int i = 0; i < AllData::LinkCount; ++i)
            state.Link[i] = at(p, 1 + i);
        return Applied;
    case CMD_FX:
        // Caught before the rows are asked: the row of this sub-code has no fields, so applyField
        // would call a recall Malformed.
        if (p.size() >= 2 && at(p, 1) == kFxModeSub)
            return applyFxRecall(state, p);
        return applyField(state, p);
    case CMD_RESET:
        return applyReset(state, p);
    default:
        return isFieldCommand(at(p, 0)) ? applyField(state, p) : NotParameter;
    }
}

CommandApplier::Result CommandApplier::applyField(DeviceState &state, const QByteArray &p)
{
    const CommandRow *row = commandRowOf(p);
    if (!row || !row->hasFields())
        return Malformed;
    // On false nothing has been written. Success means that the four head bytes and a value byte
    // are there, which the reads of bytes 3 to 5 below rely on.
    if (!applyCommand(*row, p, {state.AllChData, state.DCA, state.MaxVol}))
        return Malformed;
    if (row->command == CMD_FX && row->matchValue == kFxTypeSub) {
        // A reverb/delay or modulation type brings its default set, as the editor shows it.
        FxParamData &fx = state.AllChData[recordOf(at(p, 3), at(p, 4))].FxParam;
        loadFxTypeDefaults(fx, at(p, 2), at(p, 5));
    }
    return Applied;
}

CommandApplier::Result CommandApplier::applyBlock(DeviceState &state, const QByteArray &p)
{
    if (p.size() < 2)
        return Malformed;
    switch (at(p, 1)) {
    case kFullState:
        // The block's contents follow its address: from byte 2 for the full state, from byte 4
        // where a kind and an index come first.
        return AllData::parseFullState(state, p.mid(2)) ? Applied : Malformed;
    case CMD_EQ: {
        if (p.size() < 4 || recordOf(at(p, 2), at(p, 3)) < 0)
            return Malformed;
        return AllData::parseEqBlock(state, at(p, 2), at(p, 3), p.mid(4)) ? Applied : Malformed;
    }
    case kChannelBlock: {
        // Sent for input channels, whose record number is their index.
        if (p.size() < 4 || at(p, 2) != CH_INPUT || recordOf(CH_INPUT, at(p, 3)) < 0)
            return Malformed;
        return AllData::parseChannelBlock(state, at(p, 3), p.mid(4)) ? Applied : Malformed;
    }
    default:
        return Malformed;
    }
}

CommandApplier::Result CommandApplier::applyFxRecall(DeviceState &state, const QByteArray &p)
{
    // BF 01 op kind index mode: a recall (op 1) makes mode the return's mode; what the mode
    // holds is the unit's, and a store (op 0) changes no parameter.
    if (p.size() < 6 || at(p, 2) != 1)
        return NotParameter;
    const int record = recordOf(at(p, 3), at(p, 4));
    // recordOf accepts every kind that has records, so the effect return is asked for separately.
    if (at(p, 3) != CH_FX || record < 0)
        return Malformed;
    state.AllChData[record].FxParam.Preset = at(p, 5);
    return Applied;
}

CommandApplier::Result CommandApplier::applyCopy(DeviceState &state, const QByteArray &p)
{
    // F6 kind (targets + 1) index targets...; the targets are indexes within the kind.
    if (p.size() < 4 || at(p, 2) < 1 || p.size() < 4 + at(p, 2) - 1)
        return Malformed;
    // A count byte of 3 means two targets, in bytes 4 and 5, hence at least 4 + 3 - 1 = 6 bytes. A
    // count of 1 names no target and changes nothing.
    const int kind = at(p, 1);
    const int source = recordOf(kind, at(p, 3));
    if (source < 0)
        return Malformed;
    const int count = at(p, 2) - 1;
    // All targets are checked before the first is written, so a bad one leaves the state as it
    // was.
    for (int t = 0; t < count; ++t)
        if (recordOf(kind, at(p, 4 + t)) < 0)
            return Malformed;
    // Held by value, so the settings stay fixed through the loop even if the source is among its
    // own targets.
    const ChData from = state.AllChData[source];
    for (int t = 0; t < count; ++t) {
        copyChannelSettings(from, state.AllChData[recordOf(kind, at(p, 4 + t))]);
    }
    return Applied;
}

CommandApplier::Result CommandApplier::applyReset(DeviceState &state, const QByteArray &p)
{
    // F4 FB 0B group: the group loses every member (its fader and mute stay). A channel's reset
    // brings the unit's own values, the factory reset everything: neither is known here.
    if (p.size() < 4 || at(p, 1) != kChannelReset || at(p, 2) != CH_DCA)
        return NotParameter;
    if (at(p, 3) >= AllData::DcaCount)
        return Malformed;
    DcaData &group = state.DCA[at(p, 3)];
    std::fill(std::begin(group.Group), std::end(group.Group), quint8(0));
    return Applied;
}

CommandApplier::Footprint CommandApplier::footprint(const QByteArray &p)
{
    Footprint f;
    // recordOf and commandRecord answer -1 for no record; shifting by that would be undefined.
    auto record = [&f](int n) {
        if (n >= 0)
            f.records |= 1u << n;
    };
    if (p.isEmpty())
        return f;
    switch (at(p, 0)) {
    case CMD_STATE:
        if (p.size() >= 2 && at(p, 1) == kFullState) {
            // One bit for each record, from bit 0 up; this works while ChannelCount is below 32.
            f.records = (1u << AllData::ChannelCount) - 1;
            f.elsewhere = true;
            f.key = p.left(2);
        } else if (p.size() >= 4 && (at(p, 1) == CMD_EQ || at(p, 1) == kChannelBlock)) {
            if (at(p, 1) == CMD_EQ || at(p, 2) == CH_INPUT)
                record(recordOf(at(p, 2), at(p, 3)));
            f.key = p.left(4);
        }
        return f;
    case CMD_COPY:
        // F6 kind (targets + 1) index targets...: the targets take the source's settings.
        if (p.size() >= 3)
            for (int t = 4; t < p.size() && t < 3 + at(p, 2); ++t)
                record(recordOf(at(p, 1), at(p, t)));
        // The target list varies in length, so the whole payload is the key and only identical
        // copies share it.
        f.key = p;
        return f;
    case CMD_FX:
        if (p.size() >= 2 && at(p, 1) == kFxModeSub) {
            if (p.size() >= 6 && at(p, 2) == 1)
                record(recordOf(at(p, 3), at(p, 4)));
            // The key ends before the mode byte: two recalls into one return write the same field,
            // whichever modes they name.
            f.key = p.left(5);
            return f;
        }
        break;
    case CMD_RESET:
        f.elsewhere = p.size() >= 4 && at(p, 1) == kChannelReset && at(p, 2) == CH_DCA;
        f.key = p.left(4);
        return f;
    case CMD_CHARGE:
    case CMD_NETWORK:
    case CMD_LINK:
        f.elsewhere = true;
        f.key = p.left(1);
        return f;
    default:
        break;
    }
    const CommandRow *row = commandRowOf(p);
    if (!row || !row->hasFields())
        return f;
    // Command and head without the value, so two volumes for one channel share a key of 1 + 2 = 3
    // bytes.
    f.key = p.left(1 + row->headLength());
    if (row->target == CommandTarget::Dca || row->target == CommandTarget::LevelLimit)
        f.elsewhere = true;
    else
        record(commandRecord(*row, p));
    return f;
}

bool CommandApplier::replacesAllOf(const QByteArray &command, const QByteArray &block)
{
    const QByteArray &p = command;
    const bool effectBlock = block.size() >= 4 && at(block, 0) == CMD_STATE &&
                             at(block, 1) == CMD_FX && at(block, 2) == kEffectBlock;
    const bool fullState =
        block.size() >= 2 && at(block, 0) == CMD_STATE && at(block, 1) == kFullState;
    if (!effectBlock && !fullState)
        return false;
    // A user-mode recall or factory reset outdates both kinds of block, whereas the effect-mode
    // recall below counts only against an effect block with the same return index.
    if (p.size() >= 3 && at(p, 0) == CMD_USER_MODE && at(p, 1) == kUserModeRecall)
        return true;
    if (p.size() == 2 && at(p, 0) == CMD_RESET && at(p, 1) == kFactoryReset)
        return true;
    return effectBlock && p.size() >= 6 && at(p, 0) == CMD_FX && at(p, 1) == kFxModeSub &&
           at(p, 2) == 1 && at(p, 3) == CH_FX && at(p, 4) == at(block, 3);
}
