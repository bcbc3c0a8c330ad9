#include "share/commandapplier.h"

#include "share/alldata.h"
#include "share/devicecommand.h"
#include "share/devicestate.h"
#include "share/fxsections.h"

#include <cstddef>
#include <cstring>

namespace {

// Where the addressing bytes stand in a payload (offsets after the command byte at 0).
enum Layout
{
    KindIndex,     // cmd kind index value...
    SubKindIndex,  // cmd sub kind index value...
    SubBand,       // cmd sub band kind index value...   (array index = band)
    KindIndexDest, // cmd kind index dstKind dstIndex value... (array index = dstIndex)
};

// Offsets of the kind, index, array index (-1 none) and first value byte of each layout.
struct LayoutPositions
{
    int kind, index, arrayIndex, value;
};

constexpr LayoutPositions Positions[] = {
    {1, 2, -1, 3},
    {2, 3, -1, 4},
    {3, 4, 2, 5},
    {1, 2, 4, 5},
};

// One record field filled from the payload: its offset in ChData, its size there (1, 2 or 4)
// and its size on the wire (1 or 2, low byte first). In array rules the offset is that of
// element 0 and the element size is the stored size.
struct Field
{
    int offset = -1;
    int stored = 1;
    int wire = 1;
};

struct Rule
{
    quint8 command;
    int sub;     // byte 1, -1 for none
    int dstKind; // byte 3 of KindIndexDest rules, -1 for any other layout
    Layout layout;
    int arrayLength; // 0 for a scalar field
    Field fields[3];
};

#define F1(m)                                                                                      \
    Field                                                                                          \
    {                                                                                              \
        int(offsetof(ChData, m)), 1, 1                                                             \
    }
#define F16(m)                                                                                     \
    Field                                                                                          \
    {                                                                                              \
        int(offsetof(ChData, m)), 2, 2                                                             \
    }
#define F32(m)                                                                                     \
    Field                                                                                          \
    {                                                                                              \
        int(offsetof(ChData, m)), 4, 2                                                             \
    }

const Rule Rules[] = {
    {CMD_VOL, -1, -1, KindIndex, 0, {F1(Vol)}},
    {CMD_MUTE, -1, -1, KindIndex, 0, {F1(Mute)}},
    {CMD_PHASE, -1, -1, KindIndex, 0, {F1(Phase)}},
    {CMD_GAIN, -1, -1, KindIndex, 0, {F1(Gain)}},
    {CMD_FEEDBACK, -1, -1, KindIndex, 0, {F1(MF)}},
    {CMD_PHANTOM, -1, -1, KindIndex, 0, {F1(Phantom48V)}},
    {CMD_PAN, -1, -1, KindIndex, 0, {F1(Pan)}},

    {CMD_EQ, 1, -1, SubKindIndex, 0, {F1(EqOn)}},
    {CMD_EQ, 2, -1, SubKindIndex, 0, {F1(LowCutType)}},
    {CMD_EQ, 3, -1, SubKindIndex, 0, {F1(HighCutType)}},
    {CMD_EQ, 4, -1, SubKindIndex, 0, {F32(LowCutFreq)}},
    {CMD_EQ, 5, -1, SubKindIndex, 0, {F32(HighCutFreq)}},
    {CMD_EQ, 6, -1, SubBand, 15, {F1(EqType)}},
    {CMD_EQ, 7, -1, SubBand, 15, {F16(EqGain), F1(EqQ), F32(EqFreq)}},

    {CMD_COMP, 1, -1, SubKindIndex, 0, {F1(CompOn)}},
    {CMD_COMP, 2, -1, SubKindIndex, 0, {F1(CompThreshold)}},
    {CMD_COMP, 3, -1, SubKindIndex, 0, {F1(CompRatio)}},
    {CMD_COMP, 4, -1, SubKindIndex, 0, {F1(CompAttack)}},
    {CMD_COMP, 5, -1, SubKindIndex, 0, {F1(CompRelease)}},
    {CMD_COMP, 6, -1, SubKindIndex, 0, {F1(CompParam6)}},
    {CMD_COMP, 7, -1, SubKindIndex, 0, {F1(CompParam7)}},

    {CMD_GATE, 1, -1, SubKindIndex, 0, {F1(GateOn)}},
    {CMD_GATE, 2, -1, SubKindIndex, 0, {F1(GateThreshold)}},
    {CMD_GATE, 3, -1, SubKindIndex, 0, {F1(GateAttack)}},
    {CMD_GATE, 4, -1, SubKindIndex, 0, {F1(GateHold)}},
    {CMD_GATE, 5, -1, SubKindIndex, 0, {F1(GateRelease)}},

    {CMD_DELAY, 0, -1, SubKindIndex, 0, {F16(Delay)}},
    {CMD_DELAY, 1, -1, SubKindIndex, 0, {F16(DelayR)}},

    {CMD_DYN_BASS, 1, -1, SubKindIndex, 0, {F1(BassOn)}},
    {CMD_DYN_BASS, 2, -1, SubKindIndex, 0, {F1(BassParam[0])}},
    {CMD_DYN_BASS, 3, -1, SubKindIndex, 0, {F1(BassParam[1])}},

    {CMD_SEND, -1, CH_AUX, KindIndexDest, 6, {F1(AuxSend)}},
    {CMD_SEND, -1, CH_FX, KindIndexDest, 2, {F1(FxSend)}},
    {CMD_SEND, -1, CH_MAIN, KindIndexDest, 0, {F1(ToL), F1(ToR)}},
    {CMD_SEND, -1, CH_OTG, KindIndexDest, 0, {F1(OtgSend)}},
    {CMD_SEND_PRE, -1, CH_AUX, KindIndexDest, 6, {F1(AuxSendPre)}},
};

#undef F1
#undef F16
#undef F32

quint8 at(const QByteArray &p, int i)
{
    return quint8(p[i]);
}

const Rule *findRule(const QByteArray &p)
{
    for (const Rule &r : Rules) {
        if (r.command != at(p, 0))
            continue;
        if (r.sub >= 0 && (p.size() < 2 || at(p, 1) != r.sub))
            continue;
        if (r.dstKind >= 0 && (p.size() < 4 || at(p, 3) != r.dstKind))
            continue;
        return &r;
    }
    return nullptr;
}

bool isFieldCommand(quint8 command)
{
    for (const Rule &r : Rules)
        if (r.command == command)
            return true;
    return false;
}

void store(ChData &record, const Field &f, int element, int value)
{
    auto *bytes = reinterpret_cast<unsigned char *>(&record) + f.offset + element * f.stored;
    // Little-endian records: the value's low bytes first, a 16-bit wire value fills a 32-bit
    // field as 0..65535.
    const quint32 v = quint32(value);
    for (int b = 0; b < f.stored; ++b)
        bytes[b] = quint8(v >> (8 * b));
}

} // namespace

int CommandApplier::recordOf(int kind, int index)
{
    struct Range
    {
        int kind, count;
    };
    static const Range ranges[] = {
        {CH_INPUT, 16}, {CH_DIGITAL, 2}, {CH_FX, 2}, {CH_AUX, 6}, {CH_MAIN, 1}};
    for (const Range &r : ranges)
        if (r.kind == kind)
            return index >= 0 && index < r.count ? joinChannel(kind, index) : -1;
    return -1;
}

CommandApplier::Result CommandApplier::apply(DeviceState &state, const QByteArray &p)
{
    if (p.isEmpty())
        return NotParameter;
    switch (at(p, 0)) {
    case CMD_STATE:
        return applyBlock(state, p);
    case CMD_FX:
        return applyFx(state, p);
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
        auto quad = [&](int from) {
            return QStringLiteral("%1.%2.%3.%4")
                .arg(at(p, from))
                .arg(at(p, from + 1))
                .arg(at(p, from + 2))
                .arg(at(p, from + 3));
        };
        state.DeviceIp = quad(1);
        state.NetMask = quad(5);
        state.Gateway = quad(9);
        return Applied;
    }
    case CMD_MAX_VOL: {
        if (p.size() < 4)
            return Malformed;
        const int r = recordOf(at(p, 1), at(p, 2));
        if (r < 0)
            return Malformed;
        state.MaxVol[r] = at(p, 3);
        return Applied;
    }
    case CMD_LINK:
        if (p.size() < 1 + AllData::LinkCount)
            return Malformed;
        for (int i = 0; i < AllData::LinkCount; ++i)
            state.Link[i] = at(p, 1 + i);
        return Applied;
    default:
        return isFieldCommand(at(p, 0)) ? applyField(state, p) : NotParameter;
    }
}

CommandApplier::Result CommandApplier::applyField(DeviceState &state, const QByteArray &p)
{
    const quint8 command = at(p, 0);
    // DCA groups have records of their own: fader, mute and membership.
    const bool dcaCommand = command == CMD_VOL || command == CMD_MUTE || command == CMD_SEND;
    if (dcaCommand && p.size() >= 4 && at(p, 1) == CH_DCA) {
        if (at(p, 2) >= AllData::DcaCount)
            return Malformed;
        DcaData &dca = state.DCA[at(p, 2)];
        if (command == CMD_VOL) {
            dca.Vol = at(p, 3);
            return Applied;
        }
        if (command == CMD_MUTE) {
            dca.Mute = at(p, 3);
            return Applied;
        }
        if (command == CMD_SEND && p.size() >= 6) {
            const int member = recordOf(at(p, 3), at(p, 4));
            if (member < 0)
                return Malformed;
            dca.Group[member] = at(p, 5);
            return Applied;
        }
        return Malformed;
    }
    // The main output's balance travels as its pan command.
    if (command == CMD_PAN && p.size() >= 4 && at(p, 1) == CH_MAIN) {
        state.AllChData[26].Balance = at(p, 3);
        return Applied;
    }

    const Rule *rule = findRule(p);
    if (!rule)
        return Malformed;
    const LayoutPositions &pos = Positions[rule->layout];
    if (p.size() <= pos.value)
        return Malformed;
    const int record = recordOf(at(p, pos.kind), at(p, pos.index));
    if (record < 0)
        return Malformed;
    int element = 0;
    if (rule->arrayLength > 0) {
        element = at(p, pos.arrayIndex);
        if (element >= rule->arrayLength)
            return Malformed;
    }
    int wire = 0;
    for (const Field &f : rule->fields)
        if (f.offset >= 0)
            wire += f.wire;
    if (p.size() < pos.value + wire)
        return Malformed;

    ChData &rec = state.AllChData[record];
    int from = pos.value;
    for (const Field &f : rule->fields) {
        if (f.offset < 0)
            break;
        const int value = f.wire == 2 ? at(p, from) | (at(p, from + 1) << 8) : at(p, from);
        store(rec, f, element, value);
        from += f.wire;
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

CommandApplier::Result CommandApplier::applyFx(DeviceState &state, const QByteArray &p)
{
    if (p.size() < 2)
        return Malformed;
    const quint8 sub = at(p, 1);
    if (sub == 1) {
        // BF 01 op kind index mode: a recall (op 1) makes mode the return's mode; what the
        // mode holds is the unit's, and a store (op 0) changes no parameter.
        if (p.size() < 6 || at(p, 2) != 1)
            return NotParameter;
        const int record = recordOf(at(p, 3), at(p, 4));
        if (at(p, 3) != CH_FX || record < 0)
            return Malformed;
        state.AllChData[record].FxParam.Preset = at(p, 5);
        return Applied;
    }
    if (sub == 2) {
        // BF 02 section kind index type
        if (p.size() < 6 || at(p, 2) >= 5)
            return Malformed;
        const int record = recordOf(at(p, 3), at(p, 4));
        if (record < 0)
            return Malformed;
        FxParamData &fx = state.AllChData[record].FxParam;
        fx.Mode[at(p, 2)] = at(p, 5);
        // A reverb/delay or modulation type brings its default set, as the editor shows it.
        loadFxTypeDefaults(fx, at(p, 2), at(p, 5));
        return Applied;
    }
    // BF 03..07 kind index, then the bytes of one effect section.
    struct Section
    {
        int offset, size;
    };
    static const Section sections[] = {
        {int(offsetof(FxParamData, WahWah)), 5},     {int(offsetof(FxParamData, Distortion)), 9},
        {int(offsetof(FxParamData, PitchShift)), 6}, {int(offsetof(FxParamData, ReverbDelay)), 12},
        {int(offsetof(FxParamData, ModeFx)), 9},
    };
    if (sub < 3 || sub > 7)
        return Malformed;
    const Section &s = sections[sub - 3];
    if (p.size() < 4 + s.size)
        return Malformed;
    const int record = recordOf(at(p, 2), at(p, 3));
    if (record < 0)
        return Malformed;
    auto *fx = reinterpret_cast<char *>(&state.AllChData[record].FxParam);
    memcpy(fx + s.offset, p.constData() + 4, size_t(s.size));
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
        ChData &to = state.AllChData[recordOf(kind, at(p, 4 + t))];
        const quint8 vol = to.Vol, mute = to.Mute; // targets keep their fader and mute
        to = from;
        to.Vol = vol;
        to.Mute = mute;
    }
    return Applied;
}
