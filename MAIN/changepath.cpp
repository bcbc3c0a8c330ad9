#include "MAIN/changepath.h"

#include "share/alldata.h"
#include "share/messagetype.h"

#include <QLoggingCategory>
#include <cstddef>
#include <cstring>

Q_LOGGING_CATEGORY(lcChange, "tq.shell.change", QtInfoMsg)

namespace {

// ---- message -> command arguments

// Argument sources; any other value is passed as it stands (-1 = unused).
enum Arg : int
{
    V = -100,  // value
    T = -101,  // channel kind
    I = -102,  // channel index
    DT = -103, // destination kind
    DI = -104, // destination index
    X = -1,
};

struct Route
{
    short type;
    short command;
    int args[4];
};

constexpr Route kRoutes[] = {
    {MT_STATE, MT_STATE, {V, T, I, X}},
    {MT_DYN_BASS, MT_DYN_BASS, {V, T, I, X}},
    {MT_GATE, MT_GATE, {V, T, I, X}},
    {MT_COMP, MT_COMP, {V, T, I, X}},
    {MT_DELAY, MT_DELAY, {V, T, I, X}},
    {MT_SEND, MT_SEND, {T, I, DT, DI}},
    {MT_SEND_37, MT_SEND, {T, I, DT, DI}},
    {MT_SEND_38, MT_SEND, {T, I, DT, DI}},
    {MT_SEND_LR, MT_SEND, {T, I, DT, DI}},
    {MT_DCA_ASSIGN, MT_SEND, {T, I, DT, DI}},
    {MT_SEND_PRE_SET, MT_SEND_PRE, {T, I, DT, DI}},
    {MT_EQ, MT_EQ, {7, V, T, I}},
    {MT_EQ_TYPE, MT_EQ, {6, V, T, I}},
    {MT_EQ_ON, MT_EQ, {1, T, I, X}},
    {MT_LOW_CUT_TYPE, MT_EQ, {2, T, I, X}},
    {MT_HIGH_CUT_TYPE, MT_EQ, {3, T, I, X}},
    {MT_LOW_CUT_FREQ, MT_EQ, {4, T, I, X}},
    {MT_HIGH_CUT_FREQ, MT_EQ, {5, T, I, X}},
    {MT_GATE_ON, MT_GATE, {1, T, I, X}},
    {MT_COMP_ON, MT_COMP, {1, T, I, X}},
    {MT_FX_BLOCK2, MT_FX, {V, T, I, X}},
    {MT_FX_BLOCK, MT_FX, {V, T, I, X}},
    {MT_FX_MODE, MT_FX, {2, V, T, I}},
    {MT_FX_RECALL, MT_FX, {1, V, T, I}},
    {MT_FX_SAVE, MT_FX, {1, V, T, I}},
    {MT_CHANNEL_RESET, MT_RESET, {0xFB, T, I, X}},
};
// Every other type: its own command with the channel.
constexpr int kDefaultArgs[4] = {T, I, X, X};

int argument(int arg, const MessageCtl &msg)
{
    switch (arg) {
    case V:
        return msg.value;
    case T:
        return msg.chType;
    case I:
        return msg.chIndex;
    case DT:
        return msg.dstType;
    case DI:
        return msg.dstIndex;
    default:
        return arg;
    }
}

// ---- what a stereo-linked partner takes over

// Bytes of the record; with a stride the field is an array and the message's value its
// element.
struct Span
{
    quint16 offset;
    quint8 size;
    quint8 stride;
};

constexpr Span field(std::size_t offset, std::size_t size)
{
    return {quint16(offset), quint8(size), 0};
}
constexpr Span element(std::size_t offset, std::size_t size)
{
    return {quint16(offset), quint8(size), quint8(size)};
}

constexpr int kAnyValue = -1000;
constexpr int kBands = 15;

struct MirrorRule
{
    short type;
    int value; // kAnyValue, or the value the rule is for
    Span spans[3];
};

// The partner takes exactly what its own command carries: a field copied beyond that would
// differ between the PC and the unit whenever the partners differ.
constexpr MirrorRule kMirrorRules[] = {
    {MT_DYN_BASS, 1, {field(offsetof(ChData, BassOn), 1)}},
    {MT_DYN_BASS, 2, {field(offsetof(ChData, BassParam), 1)}},
    {MT_DYN_BASS, 3, {field(offsetof(ChData, BassParam) + 1, 1)}},
    {MT_MUTE, kAnyValue, {field(offsetof(ChData, Mute), 1)}},
    {MT_GAIN, kAnyValue, {field(offsetof(ChData, Gain), 1)}},
    {MT_EQ,
     kAnyValue,
     {element(offsetof(ChData, EqFreq), 4), element(offsetof(ChData, EqGain), 2),
      element(offsetof(ChData, EqQ), 1)}},
    {MT_EQ_ON, kAnyValue, {field(offsetof(ChData, EqOn), 1)}},
    {MT_GATE, 1, {field(offsetof(ChData, GateOn), 1)}},
    {MT_GATE, 2, {field(offsetof(ChData, GateThreshold), 1)}},
    {MT_GATE, 3, {field(offsetof(ChData, GateAttack), 1)}},
    {MT_GATE, 4, {field(offsetof(ChData, GateHold), 1)}},
    {MT_GATE, 5, {field(offsetof(ChData, GateRelease), 1)}},
    {MT_GATE_ON, kAnyValue, {field(offsetof(ChData, GateOn), 1)}},
    {MT_COMP, 1, {field(offsetof(ChData, CompOn), 1)}},
    {MT_COMP, 2, {field(offsetof(ChData, CompThreshold), 1)}},
    {MT_COMP, 3, {field(offsetof(ChData, CompRatio), 1)}},
    {MT_COMP, 4, {field(offsetof(ChData, CompAttack), 1)}},
    {MT_COMP, 5, {field(offsetof(ChData, CompRelease), 1)}},
    {MT_COMP, 6, {field(offsetof(ChData, CompParam6), 1)}},
    {MT_COMP, 7, {field(offsetof(ChData, CompParam7), 1)}},
    {MT_COMP_ON, kAnyValue, {field(offsetof(ChData, CompOn), 1)}},
    {MT_LOW_CUT_FREQ, kAnyValue, {field(offsetof(ChData, LowCutFreq), 4)}},
    {MT_HIGH_CUT_FREQ, kAnyValue, {field(offsetof(ChData, HighCutFreq), 4)}},
    {MT_LOW_CUT_TYPE, kAnyValue, {field(offsetof(ChData, LowCutType), 1)}},
    {MT_HIGH_CUT_TYPE, kAnyValue, {field(offsetof(ChData, HighCutType), 1)}},
    {MT_PHANTOM, kAnyValue, {field(offsetof(ChData, Phantom48V), 1)}},
    {MT_EQ_TYPE, kAnyValue, {element(offsetof(ChData, EqType), 1)}},
    {MT_FEEDBACK, kAnyValue, {field(offsetof(ChData, MF), 1)}},
    {MT_VOL, kAnyValue, {field(offsetof(ChData, Vol), 1)}},
};

void mirrorFields(const MessageCtl &msg, const ChData &from, ChData &to)
{
    // The unused codes next to the EQ band code copy a band too.
    const int type = msg.type >= 16 && msg.type <= 18 ? int(MT_EQ) : int(msg.type);
    for (const MirrorRule &rule : kMirrorRules) {
        if (rule.type != type || (rule.value != kAnyValue && rule.value != msg.value))
            continue;
        for (const Span &span : rule.spans) {
            if (span.size == 0)
                continue;
            int offset = span.offset;
            if (span.stride) {
                if (msg.value < 0 || msg.value >= kBands)
                    return; // no such band: nothing to copy
                offset += span.stride * msg.value;
            }
            std::memcpy(reinterpret_cast<quint8 *>(&to) + offset,
                        reinterpret_cast<const quint8 *>(&from) + offset, span.size);
        }
        return;
    }
}

MessageCtl forChannel(const MessageCtl &msg, int flat)
{
    MessageCtl out = msg;
    splitChannel(flat, out.chType, out.chIndex);
    return out;
}

} // namespace

void registerMetaTypes()
{
    // Frames cross to the send queue's thread by copy; the signal names the type by reference.
    qRegisterMetaType<ComData>("ComData");
    qRegisterMetaType<ComData>("ComData&");
    qRegisterMetaType<MessageCtl>("MessageCtl");
}

ChangePath::ChangePath(QObject *parent) : QObject(parent)
{
    registerMetaTypes();
}

void ChangePath::setCopyEditorShown(std::function<bool()> shown)
{
    copyEditorShown_ = std::move(shown);
}

void ChangePath::setCopyDoneNotice(std::function<void()> notice)
{
    copyDoneNotice_ = std::move(notice);
}

void ChangePath::onMessageHandle(MessageCtl msg)
{
    CopyHandle(msg);
    sendHandle(msg);
    LinkHandle(msg);
    if (msg.type == MT_LINK) {
        if (copyEditorShown_ && copyEditorShown_())
            emit sigSyncLinkedSelection(channelWord(msg.chType, msg.chIndex));
    } else if (msg.type == MT_COPY) {
        emit sigRefreshOpenEditors();
    }
    emit sigHomeMessage(msg);
}

void ChangePath::CopyHandle(MessageCtl msg)
{
    if (msg.type != MT_COPY)
        return;
    qCDebug(lcChange) << "CopyHandle"
                      << "经过";
    if (AllData::CopyTargets.isEmpty())
        return;
    // The same list the command is built from: a copy the unit would not get is not applied
    // here either.
    if (!AllData::copyTargetIndexes(msg.chType, msg.chIndex)) {
        qCWarning(lcChange) << "copy of kind" << msg.chType << "index" << msg.chIndex << "to"
                            << AllData::CopyTargets << "ignored";
        return;
    }
    const int source = joinChannel(msg.chType, msg.chIndex);
    const ChData &from = AllData::AllChData[source];
    // A copy of the list: the views told below may touch it.
    const QList<int> targets = AllData::CopyTargets;
    for (int target : targets) {
        ChData &to = AllData::AllChData[target];
        qCDebug(lcChange) << "copy" << source << "->" << target << "delay" << from.Delay
                          << to.Delay;
        const quint8 vol = to.Vol, mute = to.Mute;
        to = from;
        to.Vol = vol;
        to.Mute = mute;
        const MessageCtl changed = forChannel(msg, target);
        qCDebug(lcChange) << "copied to kind" << changed.chType << "index" << changed.chIndex;
        emit sigHomeMessage(changed);
    }
    if (copyDoneNotice_)
        copyDoneNotice_();
}

void ChangePath::sendHandle(const MessageCtl &msg)
{
    qCDebug(lcChange) << "sendHandle" << msg.type << msg.chType << msg.dstType;
    int command = msg.type;
    const int *args = kDefaultArgs;
    for (const Route &route : kRoutes) {
        if (route.type == msg.type) {
            command = route.command;
            args = route.args;
            break;
        }
    }
    sendCommand(command, argument(args[0], msg), argument(args[1], msg), argument(args[2], msg),
                argument(args[3], msg));
}

void ChangePath::sendCommand(int type, int a, int b, int c, int d)
{
    qCDebug(lcChange) << "sendCommand to" << AllData::CurrentAddress;
    if (AllData::CurrentAddress.isEmpty())
        return;
    ComData frame;
    AllData::buildFrame(frame, type, a, b, c, d);
    emit sigDisposeData(AllData::CurrentAddress, frame);
}

void ChangePath::sendCommandTo(const QString &address, int type, int a, int b, int c)
{
    ComData frame;
    AllData::buildFrame(frame, type, a, b, c, -1);
    emit sigDisposeData(address, frame);
}

void ChangePath::LinkHandle(MessageCtl msg)
{
    const int channel = joinChannel(msg.chType, msg.chIndex);
    const int partner = AllData::linkedPartner(channel);
    // A copy names its targets itself: mirroring it would send the partner's record over
    // them.
    if (partner < 0 || msg.type == MT_LINK || msg.type == MT_COPY)
        return;
    mirrorFields(msg, AllData::AllChData[channel], AllData::AllChData[partner]);
    const MessageCtl mirrored = forChannel(msg, partner);
    sendHandle(mirrored);
    emit sigHomeMessage(mirrored);
}
