#include "share/commandapplier.h"

#include "share/alldata.h"
#include "share/channelcopy.h"
#include "share/channelkinds.h"
#include "share/commandcatalogue.h"
#include "share/devicecommand.h"
#include "share/devicestate.h"
#include "share/fxsections.h"

namespace {

// BF 02: a section's type selector.
constexpr quint8 kFxTypeSub = 2;

quint8 at(const QByteArray &p, int i)
{
    return quint8(p[i]);
}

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
        state.ChargeState = qint8(at(p, 1));
        return Applied;
    case CMD_NETWORK: {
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
        if (p.size() >= 2 && at(p, 1) == 1)
            return applyFxRecall(state, p);
        return applyField(state, p);
    default:
        return isFieldCommand(at(p, 0)) ? applyField(state, p) : NotParameter;
    }
}

CommandApplier::Result CommandApplier::applyField(DeviceState &state, const QByteArray &p)
{
    const CommandRow *row = commandRowOf(p);
    if (!row || !row->hasFields())
        return Malformed;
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
    case 0x00:
        return AllData::parseFullState(state, p.mid(2)) ? Applied : Malformed;
    case CMD_EQ: {
        if (p.size() < 4 || recordOf(at(p, 2), at(p, 3)) < 0)
            return Malformed;
        return AllData::parseEqBlock(state, at(p, 2), at(p, 3), p.mid(4)) ? Applied : Malformed;
    }
    case 0xFB: {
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
    const int kind = at(p, 1);
    const int source = recordOf(kind, at(p, 3));
    if (source < 0)
        return Malformed;
    const int count = at(p, 2) - 1;
    for (int t = 0; t < count; ++t)
        if (recordOf(kind, at(p, 4 + t)) < 0)
            return Malformed;
    const ChData from = state.AllChData[source];
    for (int t = 0; t < count; ++t) {
        copyChannelSettings(from, state.AllChData[recordOf(kind, at(p, 4 + t))]);
    }
    return Applied;
}
