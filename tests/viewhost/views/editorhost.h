#pragma once

// What the editor registrations share: the channel named on the command line, picture presets
// for --offline shots, and the connections the main window makes for an editor.
//
//   tq40-viewhost comp CH3                       the compressor of input 3, as the unit has it
//   tq40-viewhost --offline comp CH3 CompThreshold=30 CompRatio=75
//                                                start-up defaults with these bytes of CH3
//   tq40-viewhost --offline copy CH1 pick=CH5,CH6
//
// Channels: CH1..CH16, DIG1, DIG2, FX1, FX2, A1..A6, MAIN. Presets are written into the model
// when the view is made; a linked unit's state replaces them, as it does in the application.
#include "MAIN/changepath.h"
#include "MAIN/replydispatcher.h"
#include "SHOW/channeleditor.h"
#include "controls/desktopscale.h"
#include "share/alldata.h"
#include "share/channel.h"
#include "viewregistry.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QRegularExpression>
#include <cstddef>

namespace editorhost {

// The channel word of a name, or 0.
inline quint16 channelNamed(const QString &name)
{
    static const struct
    {
        const char *prefix;
        ChType type;
        int count;
    } kinds[] = {{"CH", CH_INPUT, 16},
                 {"DIG", CH_DIGITAL, 2},
                 {"FX", CH_FX, 2},
                 {"A", CH_AUX, 6},
                 {"MAIN", CH_MAIN, 1}};
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^([A-Z]+)(\\d*)$")).match(name.toUpper());
    if (!m.hasMatch())
        return 0;
    for (const auto &k : kinds) {
        if (m.captured(1) != QLatin1String(k.prefix))
            continue;
        const int n = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
        return n >= 1 && n <= k.count ? channelWord(k.type, quint8(n - 1)) : 0;
    }
    return 0;
}

// The first word's channel, or the fallback.
inline quint16 channelArgument(const QStringList &words, quint16 fallback)
{
    const quint16 w = words.isEmpty() ? 0 : channelNamed(words.first());
    return w ? w : fallback;
}

// name=value presets for bytes (and the two cut frequencies) of the channel's record.
inline void applyPresets(const QStringList &words, quint16 word)
{
    const int record = AllData::recordNumber(word & 0xFF, word >> 8);
    if (record < 0)
        return;
    ChData &c = AllData::AllChData[record];
    static const struct
    {
        const char *name;
        size_t offset;
    } bytes[] = {
        {"CompThreshold", offsetof(ChData, CompThreshold)},
        {"CompRatio", offsetof(ChData, CompRatio)},
        {"CompAttack", offsetof(ChData, CompAttack)},
        {"CompRelease", offsetof(ChData, CompRelease)},
        {"CompOn", offsetof(ChData, CompOn)},
        {"GateThreshold", offsetof(ChData, GateThreshold)},
        {"GateAttack", offsetof(ChData, GateAttack)},
        {"GateHold", offsetof(ChData, GateHold)},
        {"GateRelease", offsetof(ChData, GateRelease)},
        {"GateOn", offsetof(ChData, GateOn)},
        {"BassOn", offsetof(ChData, BassOn)},
        {"BassThreshold", offsetof(ChData, BassParam)},
        {"BassRatio", offsetof(ChData, BassParam) + 1},
        {"FxSend1", offsetof(ChData, FxSend)},
        {"FxSend2", offsetof(ChData, FxSend) + 1},
        {"AuxSend1", offsetof(ChData, AuxSend)},
        {"AuxSend2", offsetof(ChData, AuxSend) + 1},
        {"AuxSend3", offsetof(ChData, AuxSend) + 2},
        {"AuxSend4", offsetof(ChData, AuxSend) + 3},
        {"AuxSend5", offsetof(ChData, AuxSend) + 4},
        {"AuxSend6", offsetof(ChData, AuxSend) + 5},
        {"AuxSendPre1", offsetof(ChData, AuxSendPre)},
        {"AuxSendPre2", offsetof(ChData, AuxSendPre) + 1},
        {"AuxSendPre3", offsetof(ChData, AuxSendPre) + 2},
        {"AuxSendPre4", offsetof(ChData, AuxSendPre) + 3},
        {"AuxSendPre5", offsetof(ChData, AuxSendPre) + 4},
        {"AuxSendPre6", offsetof(ChData, AuxSendPre) + 5},
        {"ToL", offsetof(ChData, ToL)},
        {"ToR", offsetof(ChData, ToR)},
        {"OtgSend", offsetof(ChData, OtgSend)},
        {"LowCutType", offsetof(ChData, LowCutType)},
        {"HighCutType", offsetof(ChData, HighCutType)},
    };
    for (const QString &w : words) {
        const int eq = w.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = w.left(eq);
        const int value = w.mid(eq + 1).toInt();
        if (name == QLatin1String("LowCutFreq"))
            c.LowCutFreq = value;
        else if (name == QLatin1String("HighCutFreq"))
            c.HighCutFreq = value;
        for (const auto &b : bytes)
            if (name == QLatin1String(b.name))
                reinterpret_cast<quint8 *>(&c)[b.offset] = quint8(value);
    }
}

// The flat channels of a pick=CH5,CH6 word.
inline QList<int> picks(const QStringList &words)
{
    QList<int> out;
    for (const QString &w : words)
        if (w.startsWith(QLatin1String("pick=")))
            for (const QString &name : w.mid(5).split(QLatin1Char(','))) {
                const quint16 word = channelNamed(name);
                if (word)
                    out.append(joinChannel(word & 0xFF, word >> 8));
            }
    return out;
}

// A sub-window's size of 96 dpi fonts at the fonts' size, as the main window takes it: grown,
// and where the fonts are larger at least what the forms inside then need.
inline QSize grownSize(const QMdiSubWindow *sub, QSize size)
{
    QSize want(DesktopScale::grown(size.width()), DesktopScale::grown(size.height()));
    if (DesktopScale::fontGrowth() > 1)
        want = want.expandedTo(sub->minimumSizeHint());
    return want;
}

// The editor in a sub-window of a document area, as the main window shows it: sized as the
// main window sizes it (fixed, or at least that size), titled by the editor.
inline QWidget *inSubWindow(QWidget *editor, QSize size, bool fixed = true)
{
    auto *area = new QMdiArea;
    area->setObjectName(QStringLiteral("editorArea"));
    QMdiSubWindow *sub = area->addSubWindow(editor, Qt::WindowSystemMenuHint);
    size = grownSize(sub, size);
    if (fixed)
        sub->setFixedSize(size);
    else
        sub->setMinimumSize(size);
    sub->resize(size);
    area->setMinimumSize(size);
    area->resize(size);
    return area;
}

// As the main window connects an editor: its messages go to the change path.
inline void connectEditor(ChannelEditor *e, ViewHostContext &c)
{
    QObject::connect(e, &ChannelEditor::sigDataChange, &c.changePath, &ChangePath::onMessageHandle);
}

// ... and an editor with a refresh re-reads the model after a full state and after a copy.
template <class Editor> void connectRefreshingEditor(Editor *e, ViewHostContext &c)
{
    connectEditor(e, c);
    const auto refresh = [e] { e->refresh(); };
    QObject::connect(&c.dispatcher, &ReplyDispatcher::sigRefreshOpenEditors, e, refresh);
    QObject::connect(&c.changePath, &ChangePath::sigRefreshOpenEditors, e, refresh);
}

// The whole registration of an editor bound by setChannel(word): channel and presets from the
// command line, connected, in its sub-window of the given fixed size.
template <class Editor> QWidget *makeEditor(ViewHostContext &c, quint16 fallback, QSize size)
{
    const quint16 word = channelArgument(c.arguments, fallback);
    applyPresets(c.arguments, word);
    auto *view = new Editor;
    connectRefreshingEditor(view, c);
    view->setChannel(word);
    return inSubWindow(view, size);
}

} // namespace editorhost
