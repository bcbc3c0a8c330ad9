// Command payloads and request frames built from the model.
#include "share/alldata.h"
#include "share/channelkinds.h"
#include "share/comdata.h"
#include "share/commandcatalogue.h"
#include "share/devicecommand.h"
#include "share/framing.h"
#include "share/messagetype.h"

#include <QByteArray>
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

// Channel record of (kind, index), or null where the pair names none: such payloads are
// dropped rather than read past the model or from a neighbouring channel.
const ChData *record(int kind, int index)
{
    const int n = AllData::recordNumber(kind, index);
    return n >= 0 ? &AllData::AllChData[n] : nullptr;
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
    QByteArray done() { return std::move(bytes); }

    QByteArray bytes;
};

// A parameter command from its row of the command catalogue. A sub-code (or destination) no
// row names sends the head its command's rows agree on alone, or the command byte alone
// where they differ.
QByteArray rowPayload(int type, const int (&args)[4])
{
    const CommandRecords model{AllData::AllChData, AllData::DCA, AllData::MaxVol};
    int count = 0;
    const CommandRow *rows = commandRows(count);
    if (type == MT_SEND_LR) {
        // The L/R row's send is a channel's main send, whatever destination it names.
        for (int i = 0; i < count; ++i)
            if (rows[i].type == MT_SEND && rows[i].matchAt == 3 && rows[i].matchValue == CH_MAIN)
                return buildCommand(rows[i], args, model);
    }
    if (const CommandRow *row = commandRowToBuild(type, args))
        return buildCommand(*row, args, model);
    quint8 command = 0;
    for (int i = 0; i < count && !command; ++i)
        if (rows[i].type == type)
            command = rows[i].command;
    int head = 0;
    if (!commonHead(command, &head, nullptr))
        head = 0;
    Payload p(command);
    for (int i = 0; i < head; ++i)
        p << args[i];
    return p.done();
}

bool fromRows(int type, const int (&args)[4])
{
    if (type == MT_SEND_LR)
        return true;
    const CommandRow *row = commandRowToBuild(type, args);
    return row ? row->hasFields() : buildsFromRows(type);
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

// BF 01 op kind index: an effect mode stored into the save slot (op 0) or recalled (op 1).
QByteArray fxPresetPayload(int op, int kind, int index)
{
    Payload p(CMD_FX);
    p << 1 << op << kind << index;
    if (op == 0) {
        p << AllData::FxSaveSlot;
        return p.done();
    }
    if (op != 1)
        return p.done();
    const ChData *ch = record(kind, index);
    if (!ch)
        return {};
    p << ch->FxParam.Preset;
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

QString AllData::dottedAddress(const QByteArray &bytes, int from)
{
    auto at = [&](int i) { return quint8(bytes.at(from + i)); };
    return QStringLiteral("%1.%2.%3.%4").arg(at(0)).arg(at(1)).arg(at(2)).arg(at(3));
}

QByteArray AllData::buildPayload(int type, int a, int b, int c, int d)
{
    const int args[4] = {a, b, c, d};
    if (fromRows(type, args))
        return rowPayload(type, args);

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
    case MT_FX:
        return fxPresetPayload(b, c, d);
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
