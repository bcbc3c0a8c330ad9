#include "MAIN/changepath.h"

#include "share/alldata.h"
#include "share/channelcopy.h"
#include "share/commandcatalogue.h"
#include "share/messagetype.h"

#include <QLoggingCategory>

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

// The command a message sends: its type and the builder's arguments.
struct Command
{
    int type;
    int args[4];
};

Command commandOf(const MessageCtl &msg)
{
    int type = msg.type;
    const int *args = kDefaultArgs;
    for (const Route &route : kRoutes) {
        if (route.type == msg.type) {
            type = route.command;
            args = route.args;
            break;
        }
    }
    Command c{type, {}};
    for (int i = 0; i < 4; ++i)
        c.args[i] = argument(args[i], msg);
    return c;
}

// The partner takes exactly what its own command carries (the command's row in the
// catalogue): a field copied beyond that would differ between the PC and the unit whenever
// the partners differ.
void mirrorFields(const MessageCtl &msg, const ChData &from, ChData &to)
{
    MessageCtl band = msg;
    // The unused codes next to the EQ band code copy a band too.
    if (msg.type >= 16 && msg.type <= 18)
        band.type = MT_EQ;
    const Command c = commandOf(band);
    mirrorCommandFields(c.type, c.args, from, to);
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
        copyChannelSettings(from, to);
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
    const Command c = commandOf(msg);
    sendCommand(c.type, c.args[0], c.args[1], c.args[2], c.args[3]);
}

QByteArray ChangePath::sendCommand(int type, int a, int b, int c, int d)
{
    qCDebug(lcChange) << "sendCommand to" << AllData::CurrentAddress;
    if (AllData::CurrentAddress.isEmpty())
        return {};
    ComData frame;
    AllData::buildFrame(frame, type, a, b, c, d);
    emit sigDisposeData(AllData::CurrentAddress, frame);
    return frame.data;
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
