// Command payloads and request frames built from the model.
#include "share/alldata.h"
#include "share/channelkinds.h"
#include "share/comdata.h"
#include "share/devicecommand.h"
#include "share/framing.h"
#include "share/messagetype.h"

#include <QByteArray>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// ---- the two translation tables

constexpr quint8 kTypeToCommand[53] = {
    0xF0, 0xF1, 0xF7, 0xFF, 0xF2, 0xF3, 0xF5, 0x30, 0xD0, 0x00, // 0..9
    0x02, 0x03, 0x09, 0x22, 0x21, 0x04, 0x00, 0x00, 0x00, 0x00, // 10..19
    0xF4, 0x06, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 20..29
    0x00, 0x00, 0x08, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 30..39
    0x0A, 0x01, 0x00, 0x07, 0xBF, 0x00, 0x00, 0x00, 0x00, 0x00, // 40..49
    0x00, 0xF9, 0xF6,                                           // 50..52
};

struct CommandType
{
    quint8 command;
    short type;
};

// D1 answers with the device's network settings, hence 54 and not the request code 9;
// 0B and D2 are only ever sent, so they have no entry.
constexpr CommandType kCommandToType[] = {
    {CMD_VOL, MT_VOL},
    {CMD_MUTE, MT_MUTE},
    {CMD_03, MT_CMD03},
    {CMD_EQ, MT_EQ},
    {CMD_COMP, MT_COMP},
    {CMD_GATE, MT_GATE},
    {CMD_DELAY, MT_DELAY},
    {CMD_PHASE, MT_PHASE},
    {CMD_GAIN, MT_GAIN},
    {CMD_FEEDBACK, MT_FEEDBACK},
    {CMD_PAN, MT_PAN},
    {CMD_SEND, MT_SEND},
    {CMD_SEND_PRE, MT_SEND_PRE},
    {CMD_DYN_BASS, MT_DYN_BASS},
    {CMD_FX, MT_FX},
    {CMD_CHARGE, MT_CHARGE},
    {CMD_NETWORK, MT_NETWORK_INFO},
    {CMD_CONNECT, MT_CONNECT},
    {CMD_DEVICE_STATUS, MT_DEVICE_STATUS},
    {CMD_STATE, MT_STATE},
    {CMD_USER_MODE, MT_USER_MODE},
    {CMD_RESET, MT_RESET},
    {CMD_METER, MT_METER},
    {CMD_COPY, MT_COPY},
    {CMD_DEVICE_INFO, MT_DEVICE_INFO},
    {CMD_LINK, MT_LINK},
    {CMD_QUERY, MT_QUERY},
};

// ---- record fields as the payloads send them

enum class Wire
{
    Byte,
    U16,
    Freq
};

struct Field
{
    quint16 offset;
    Wire wire;
};

constexpr Field byteField(std::size_t offset)
{
    return {quint16(offset), Wire::Byte};
}

// Commands "cmd, kind, index, field": one byte of the record (kind, index).
struct PlainCommand
{
    short type;
    quint8 command;
    quint16 offset;
};

constexpr PlainCommand kPlainCommands[] = {
    {MT_GAIN, CMD_GAIN, offsetof(ChData, Gain)},
    {MT_PHASE, CMD_PHASE, offsetof(ChData, Phase)},
    {MT_PAN, CMD_PAN, offsetof(ChData, Pan)},
    {MT_PHANTOM, CMD_PHANTOM, offsetof(ChData, Phantom48V)},
    {MT_FEEDBACK, CMD_FEEDBACK, offsetof(ChData, MF)},
};

// Commands "cmd, sub, kind, index, field(sub)"; index 0 of each table is sub-code 1.
constexpr Field kGateFields[] = {
    byteField(offsetof(ChData, GateOn)),      byteField(offsetof(ChData, GateThreshold)),
    byteField(offsetof(ChData, GateAttack)),  byteField(offsetof(ChData, GateHold)),
    byteField(offsetof(ChData, GateRelease)),
};
constexpr Field kCompFields[] = {
    byteField(offsetof(ChData, CompOn)),      byteField(offsetof(ChData, CompThreshold)),
    byteField(offsetof(ChData, CompRatio)),   byteField(offsetof(ChData, CompAttack)),
    byteField(offsetof(ChData, CompRelease)), byteField(offsetof(ChData, CompParam6)),
    byteField(offsetof(ChData, CompParam7)),
};
constexpr Field kBassFields[] = {
    byteField(offsetof(ChData, BassOn)),
    byteField(offsetof(ChData, BassParam)),
    byteField(offsetof(ChData, BassParam) + 1),
};
constexpr Field kDelayFields[] = {
    {offsetof(ChData, Delay), Wire::U16},
    {offsetof(ChData, DelayR), Wire::U16},
};
// EQ sub-codes 1..5 address the record (b, c) directly.
constexpr Field kEqFields[] = {
    byteField(offsetof(ChData, EqOn)),           byteField(offsetof(ChData, LowCutType)),
    byteField(offsetof(ChData, HighCutType)),    {offsetof(ChData, LowCutFreq), Wire::Freq},
    {offsetof(ChData, HighCutFreq), Wire::Freq},
};

struct FxSection
{
    quint16 offset;
    quint8 size;
};

// Effect sub-codes 3..7: the parameter sections of the record (b, c).
constexpr FxSection kFxSections[] = {
    {offsetof(ChData, FxParam) + offsetof(FxParamData, WahWah), sizeof(FxParamData::WahWah)},
    {offsetof(ChData, FxParam) + offsetof(FxParamData, Distortion),
     sizeof(FxParamData::Distortion)},
    {offsetof(ChData, FxParam) + offsetof(FxParamData, PitchShift),
     sizeof(FxParamData::PitchShift)},
    {offsetof(ChData, FxParam) + offsetof(FxParamData, ReverbDelay),
     sizeof(FxParamData::ReverbDelay)},
    {offsetof(ChData, FxParam) + offsetof(FxParamData, ModeFx), sizeof(FxParamData::ModeFx)},
};

template <typename T, std::size_t N> constexpr int count(const T (&)[N])
{
    return int(N);
}

// Channel record of (kind, index), or null where the pair names none: such payloads are
// dropped rather than read past the model or from a neighbouring channel.
const ChData *record(int kind, int index)
{
    const int n = AllData::recordNumber(kind, index);
    return n >= 0 ? &AllData::AllChData[n] : nullptr;
}

const DcaData *dca(int index)
{
    return index >= 0 && index < AllData::DcaCount ? &AllData::DCA[index] : nullptr;
}

bool inRange(int i, int n)
{
    return i >= 0 && i < n;
}

class Payload
{
public:
    explicit Payload(quint8 command)
    {
        bytes.reserve(16);
        bytes.append(char(command));
    }

    Payload &operator<<(int value)
    {
        bytes.append(char(quint8(value)));
        return *this;
    }
    Payload &optional(int value)
    {
        if (value != -1)
            *this << value;
        return *this;
    }
    void raw(const void *data, int size) { bytes.append(static_cast<const char *>(data), size); }
    void field(const ChData &ch, Field f)
    {
        const auto *p = reinterpret_cast<const quint8 *>(&ch) + f.offset;
        switch (f.wire) {
        case Wire::Byte:
            *this << p[0];
            break;
        case Wire::U16:
            raw(p, 2);
            break;
        case Wire::Freq: {
            qint32 v;
            std::memcpy(&v, p, sizeof v);
            *this << v << v / 256;
            break;
        }
        }
    }
    QByteArray done() { return std::move(bytes); }

    QByteArray bytes;
};

// "cmd, sub, kind, index" followed by the sub-code's field; an unknown sub-code sends the
// head alone.
template <std::size_t N>
QByteArray subField(quint8 command, const Field (&fields)[N], int sub, int kind, int index,
                    int first = 1)
{
    Payload p(command);
    p << sub << kind << index;
    const int i = sub - first;
    if (!inRange(i, int(N)))
        return p.done();
    const ChData *ch = record(kind, index);
    if (!ch)
        return {};
    p.field(*ch, fields[i]);
    return p.done();
}

QByteArray eqPayload(int a, int b, int c, int d)
{
    // An unknown sub-code sends the command byte alone, without the sub-code.
    Payload p(CMD_EQ);
    if (a >= 1 && a <= 5) {
        p << a << b << c;
        const ChData *ch = record(b, c);
        if (!ch)
            return {};
        p.field(*ch, kEqFields[a - 1]);
        return p.done();
    }
    if (a == 6 || a == 7) {
        p << a << b << c << d;
        const ChData *ch = record(c, d);
        if (!ch || !inRange(b, 15))
            return {};
        if (a == 6) {
            p << ch->EqType[b];
        } else {
            p.field(*ch, {quint16(offsetof(ChData, EqGain) + 2 * b), Wire::U16});
            p << ch->EqQ[b];
            p.field(*ch, {quint16(offsetof(ChData, EqFreq) + 4 * b), Wire::Freq});
        }
    }
    return p.done();
}

QByteArray statePayload(int a, int b, int c)
{
    Payload p(CMD_STATE);
    if (a == 0) {
        p << 0;
        p.bytes += AllData::fullState();
    } else if (a == 15) {
        p << 0x04 << b << c;
        // A kind without EQ sends the head alone; an EQ kind whose index names no channel
        // (the block is empty then) sends nothing.
        const ChannelKind *kind = channelKind(b);
        const bool hasEq = kind && kind->eqBands > 0;
        const QByteArray eq = AllData::eqBlock(b, c);
        if (hasEq && eq.isEmpty())
            return {};
        p.bytes += eq;
    } else if (a == 51) {
        p << 0xFB << b << c;
        const QByteArray block = AllData::channelBlock(c);
        if (block.isEmpty())
            return {};
        p.bytes += block;
    }
    return p.done();
}

QByteArray sendPayload(int a, int b, int c, int d)
{
    Payload p(CMD_SEND);
    p << a << b << c << d;
    if (a == CH_DCA) {
        const DcaData *group = dca(b);
        const int member = AllData::recordNumber(c, d);
        if (!group || member < 0)
            return {};
        p << group->Group[member];
        return p.done();
    }
    if (c != CH_AUX && c != CH_MAIN && c != CH_FX && c != CH_OTG)
        return p.done();
    const ChData *ch = record(a, b);
    if (!ch)
        return {};
    switch (c) {
    case CH_AUX:
        if (!inRange(d, 6))
            return {};
        p << ch->AuxSend[d];
        break;
    case CH_MAIN:
        p << ch->ToL << ch->ToR;
        break;
    case CH_FX:
        if (!inRange(d, 2))
            return {};
        p << ch->FxSend[d];
        break;
    default:
        p << ch->OtgSend;
        break;
    }
    return p.done();
}

QByteArray fxPayload(int a, int b, int c, int d)
{
    Payload p(CMD_FX);
    if (a == 1 || a == 2) {
        p << a << b << c << d;
        if (a == 1 && b == 0) {
            p << AllData::FxSaveSlot;
            return p.done();
        }
        if (a == 1 && b != 1)
            return p.done();
        const ChData *ch = record(c, d);
        if (!ch || (a == 2 && !inRange(b, 5)))
            return {};
        p << (a == 1 ? ch->FxParam.Preset : ch->FxParam.Mode[b]);
    } else if (a >= 3 && a <= 7) {
        p << a << b << c;
        const ChData *ch = record(b, c);
        if (!ch)
            return {};
        const FxSection &s = kFxSections[a - 3];
        p.raw(reinterpret_cast<const char *>(ch) + s.offset, s.size);
    }
    return p.done();
}

// Channel fader or mute, or the DCA group's when the kind is a DCA.
QByteArray levelPayload(quint8 command, int a, int b, bool vol)
{
    Payload p(command);
    p << a << b;
    if (a == CH_DCA) {
        const DcaData *group = dca(b);
        if (!group)
            return {};
        p << (vol ? group->Vol : group->Mute);
    } else {
        const ChData *ch = record(a, b);
        if (!ch)
            return {};
        p << (vol ? ch->Vol : ch->Mute);
    }
    return p.done();
}

// Four address bytes from the dotted parts; a missing or non-numeric part is 0.
void appendAddress(QByteArray &out, const QStringList &parts)
{
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int value = i < parts.size() ? parts.at(i).toInt(&ok) : 0;
        out.append(char(ok ? quint8(value) : 0));
    }
}

} // namespace

int AllData::recordNumber(int type, int index)
{
    const int n = joinChannel(type, index);
    if (n < 0 || n >= ChannelCount)
        return -1;
    quint8 kind = 0;
    quint8 position = 0;
    splitChannel(n, kind, position);
    return kind == quint8(type) && position == quint8(index) ? n : -1;
}

bool AllData::copyTargetIndexes(int type, int index, QList<int> *indexes)
{
    const int source = recordNumber(type, index);
    const ChannelKind *kind = channelKindOfRecord(source);
    if (!kind)
        return false;
    if (indexes) {
        indexes->clear();
        indexes->reserve(CopyTargets.size());
    }
    for (int target : CopyTargets) {
        if (target == source || channelKindOfRecord(target) != kind)
            return false;
        if (indexes)
            indexes->append(target - kind->firstRecord);
    }
    return true;
}

quint8 AllData::typeToCommand(int type)
{
    const unsigned code = unsigned(type);
    return code < sizeof kTypeToCommand ? kTypeToCommand[code] : 0;
}

int AllData::commandToType(int command)
{
    const quint8 byte = quint8(command);
    for (const CommandType &entry : kCommandToType) {
        if (entry.command == byte)
            return entry.type;
    }
    return -1;
}

void AllData::splitAddress(QString &address)
{
    IpParts = address.split(QLatin1Char('.'));
    address.clear();
}

QByteArray AllData::networkBody(const QString &ip, const QString &mask, const QString &gateway)
{
    // Splits locally rather than through IpParts: a simulated unit builds this body off the
    // GUI thread, and IpParts belongs to the model.
    QByteArray body;
    body.reserve(12);
    for (const QString *text : {&ip, &mask, &gateway})
        appendAddress(body, text->split(QLatin1Char('.')));
    return body;
}

QByteArray AllData::buildPayload(int type, int a, int b, int c, int d)
{
    for (const PlainCommand &plain : kPlainCommands) {
        if (plain.type == type) {
            const ChData *ch = record(a, b);
            if (!ch)
                return {};
            Payload p(plain.command);
            p << a << b;
            p.field(*ch, byteField(plain.offset));
            return p.done();
        }
    }

    switch (type) {
    case MT_CONNECT:
        return Payload(CMD_CONNECT).optional(a).done();
    case MT_QUERY:
        return Payload(CMD_QUERY).optional(a).optional(b).optional(c).optional(d).done();
    case MT_RESET:
        return Payload(CMD_RESET).optional(a).optional(b).optional(c).done();
    case MT_STATE:
        return statePayload(a, b, c);
    case MT_USER_MODE:
        return (Payload(CMD_USER_MODE) << a << b).done();
    case MT_METER:
        return (Payload(CMD_METER) << a).done();
    case MT_CHARGE:
        return (Payload(CMD_CHARGE) << ChargeState).done();
    case MT_NETWORK: {
        Payload p(CMD_NETWORK);
        for (const QString *text : {&DeviceIp, &NetMask, &Gateway}) {
            QString copy = *text;
            splitAddress(copy);
            appendAddress(p.bytes, IpParts);
        }
        return p.done();
    }
    case MT_DYN_BASS:
        return subField(CMD_DYN_BASS, kBassFields, a, b, c);
    case MT_GATE:
        return subField(CMD_GATE, kGateFields, a, b, c);
    case MT_COMP:
        return subField(CMD_COMP, kCompFields, a, b, c);
    case MT_DELAY:
        return subField(CMD_DELAY, kDelayFields, a, b, c, 0);
    case MT_MUTE:
        return levelPayload(CMD_MUTE, a, b, false);
    case MT_VOL:
        return levelPayload(CMD_VOL, a, b, true);
    case MT_SEND_PRE: {
        Payload p(CMD_SEND_PRE);
        p << a << b << c << d;
        if (c != CH_AUX)
            return p.done();
        const ChData *ch = record(a, b);
        if (!ch || !inRange(d, 6))
            return {};
        p << ch->AuxSendPre[d];
        return p.done();
    }
    case MT_SEND:
        return sendPayload(a, b, c, d);
    case MT_SEND_LR: {
        const ChData *ch = record(a, b);
        if (!ch)
            return {};
        return (Payload(CMD_SEND) << a << b << c << d << ch->ToL << ch->ToR).done();
    }
    case MT_EQ:
        return eqPayload(a, b, c, d);
    case MT_BALANCE:
        return (Payload(CMD_PAN) << a << b << AllChData[channelKind(CH_MAIN)->firstRecord].Balance)
            .done();
    case MT_FX:
        return fxPayload(a, b, c, d);
    case MT_LINK: {
        // The unit gets the pairs as the rule reads them: every channel outside a linked pair
        // is "not linked", whatever its entry holds.
        Payload p(CMD_LINK);
        for (int f = 0; f < LinkCount; ++f) {
            const int partner = linkedPartner(f);
            p << (partner >= 0 ? partner : int(NotLinked));
        }
        return p.done();
    }
    case MT_COPY: {
        QList<int> indexes;
        if (!copyTargetIndexes(a, b, &indexes))
            return {};
        Payload p(CMD_COPY);
        p << a << indexes.size() + 1 << b;
        for (int index : indexes)
            p << index;
        return p.done();
    }
    case MT_MAX_VOL: {
        const int n = recordNumber(a, b);
        if (n < 0)
            return {};
        return (Payload(CMD_MAX_VOL) << a << b << MaxVol[n]).done();
    }
    default:
        // Device-only, UI-only and unknown codes have no payload.
        return {};
    }
}

// ---- frames

quint8 AllData::nextSeq()
{
    // 1..201 and round again; 0 is never sent.
    FrameSeq = FrameSeq > 200 ? 1 : quint8(FrameSeq + 1);
    return FrameSeq;
}

void AllData::buildFrame(ComData &frame, int type, int a, int b, int c, int d)
{
    const quint8 seq = nextSeq();
    frame.ack = framing::ack(seq);

    const QByteArray payload = buildPayload(type, a, b, c, d);
    const int n = payload.size();
    // Nothing to send, or more than the 16-bit length field can announce.
    if (n == 0 || n > 0xFFFF) {
        frame.data.clear();
        return;
    }
    frame.data = framing::frame(framing::requestMarker(), seq, payload);
}
