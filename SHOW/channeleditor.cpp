/*
 * Binds an editor to one channel record and carries values between that record and the widgets.
 * Binding checks the channel word, stores it, sets the title and has the subclass fill its widgets
 * under a guard. A user change goes the other way: the record byte is written first, then a
 * message is emitted. Switch and row messages carry a fixed number or a sub-code rather than the
 * new value, so that order matters.
 */
#include "SHOW/channeleditor.h"

#include "controls/cs_slider.h"

#include "share/channel.h"
#include "share/commandcatalogue.h"
#include "share/messagetype.h"

#include <QAbstractSlider>
#include <QCoreApplication>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

using Rule = ChannelEditor::TitleRule;

// context, prefix, sound-card title, Bluetooth title, main unnumbered, prefix translated
const Rule kTitles[] = {
    {"PeqView", QT_TRANSLATE_NOOP("PeqView", "均衡器  "),
     QT_TRANSLATE_NOOP("PeqView", "均衡器  声卡"), QT_TRANSLATE_NOOP("PeqView", "均衡器  蓝牙"),
     true, true},
    {"LHPassView", QT_TRANSLATE_NOOP("LHPassView", "均衡器高低通  "),
     QT_TRANSLATE_NOOP("LHPassView", "均衡器高低通  声卡"),
     QT_TRANSLATE_NOOP("LHPassView", "均衡器高低通  蓝牙"), true, true},
    {"CompView", QT_TRANSLATE_NOOP("CompView", "压限器  "),
     QT_TRANSLATE_NOOP("CompView", "压限器  声卡"), QT_TRANSLATE_NOOP("CompView", "压限器  蓝牙"),
     false, true},
    {"SendWindows", QT_TRANSLATE_NOOP("SendWindows", "send  "),
     QT_TRANSLATE_NOOP("SendWindows", "send  声卡"), QT_TRANSLATE_NOOP("SendWindows", "send  蓝牙"),
     false, true},
    {"GateView", QT_TRANSLATE_NOOP("GateView", "噪声门  "), nullptr, nullptr, false, true},
    {"DynamicBassWindows", QT_TRANSLATE_NOOP("DynamicBassWindows", "动态低音  "), nullptr, nullptr,
     false, true},
    {"CopyWindows", QT_TRANSLATE_NOOP("CopyWindows", "复制 "), nullptr, nullptr, false, true},
    {"CopyOutView", QT_TRANSLATE_NOOP("CopyOutView", "复制 "), nullptr, nullptr, false, true},
    {"EffParam", "效果数据 ", nullptr, nullptr, false, false},
};

// The editors with an on/off switch; the gate's message carries -1.
const ChannelEditor::SwitchRule kPeqSwitch{&ChData::EqOn, MT_EQ_ON, 1};
// A click sends the same value whether it turns the switch on or off; the new state is in the
// record field alone.
const ChannelEditor::SwitchRule kCompSwitch{&ChData::CompOn, MT_COMP_ON, 1};
const ChannelEditor::SwitchRule kGateSwitch{&ChData::GateOn, MT_GATE_ON, -1};
const ChannelEditor::SwitchRule kBassSwitch{&ChData::BassOn, MT_DYN_BASS, 1};

} // namespace

const ChannelEditor::TitleRule &ChannelEditor::titleRule(Editor editor)
{
    // The enum value is the row index, so both lists must keep the same order: Gate is 4 and takes
    // the fifth row, GateView.
    return kTitles[int(editor)];
}

const ChannelEditor::SwitchRule *ChannelEditor::switchRule(Editor editor)
{
    switch (editor) {
    case Editor::Peq:
        return &kPeqSwitch;
    case Editor::Comp:
        return &kCompSwitch;
    case Editor::Gate:
        return &kGateSwitch;
    case Editor::DynamicBass:
        return &kBassSwitch;
    // Callers must test for nullptr: the pass filter, send, copy and effects editors end up here.
    default:
        return nullptr;
    }
}

// The rule is kept by reference and must outlive the editor, as the static rows of titleRule do.
ChannelEditor::ChannelEditor(const TitleRule &rule, QWidget *parent) : QWidget(parent), rule(rule)
{
}

QString ChannelEditor::titleFor(const TitleRule &rule, quint16 word)
{
    // The word 0x0203 splits into kind 3 and index 2; the general title at the end then shows
    // number 3.
    const int type = word & 0xFF;
    const int index = word >> 8;
    const QString prefix = rule.translatePrefix
                               ? QCoreApplication::translate(rule.context, rule.prefix)
                               : QString::fromUtf8(rule.prefix);
    // Where the rule leaves mainUnnumbered false, the main output falls through and gets a number,
    // 1 for index 0.
    if (type == CH_MAIN && rule.mainUnnumbered)
        return prefix + AllData::chTypeName(CH_MAIN);
    // Both titles must be present, or the numbered form is used. Any index other than 0 takes the
    // second title.
    if (type == CH_DIGITAL && rule.digital0 && rule.digital1)
        return QCoreApplication::translate(rule.context,
                                           index == 0 ? rule.digital0 : rule.digital1);
    return prefix + AllData::chTypeName(type) + QString::number(index + 1);
}

bool ChannelEditor::bindChannel(quint16 word, int arg)
{
    // Resolved before anything is stored, so a refused word leaves the old binding, title and
    // widgets as they were.
    const int n = AllData::recordNumber(word & 0xFF, word >> 8);
    if (n < 0)
        return false;
    channel = word;
    argument = arg;
    flat = n;
    setTitle();
    // Widget slots can ask filling() to tell these changes from the user's; the guard ends when
    // the function returns.
    FillGuard guard(this);
    fill();
    return true;
}

void ChannelEditor::refresh()
{
    // After clearChannel the flat number still points at the old record, so the kind byte is what
    // decides.
    if (hasChannel())
        bindChannel(channel, argument);
}

void ChannelEditor::setTitle()
{
    setWindowTitle(titleFor(rule, channel));
}

void ChannelEditor::sendDataChange(qint16 type, quint8 chType, quint8 index, qint32 value)
{
    MessageCtl m;
    m.type = type;
    m.chType = chType;
    m.chIndex = index;
    m.value = value;
    emit sigDataChange(m);
}

void ChannelEditor::sendDataChange(qint16 type, qint32 value)
{
    sendDataChange(type, channelType(), channelIndex(), value);
}

void ChannelEditor::showSwitch(QToolButton *button, quint8 field)
{
    AllData::setSwitchButton(field != 0, button);
}

bool ChannelEditor::toggleField(QToolButton *button, quint8 &field)
{
    // Any nonzero value counts as on: a field holding 1 goes to 0, and the next click makes it
    // 127, not 1 again.
    field = field != 0 ? 0 : 127;
    showSwitch(button, field);
    return field != 0;
}

void ChannelEditor::toggleSwitch(QToolButton *button, quint8 &field, qint16 type, qint32 value)
{
    if (!hasChannel())
        return;
    toggleField(button, field);
    sendDataChange(type, value);
}

void ChannelEditor::showSwitch(QToolButton *button, const SwitchRule &rule) const
{
    showSwitch(button, record().*rule.field);
}

bool ChannelEditor::toggleField(QToolButton *button, const SwitchRule &rule)
{
    // There is no channel check here and no message; the caller makes sure a channel is bound.
    return toggleField(button, record().*rule.field);
}

void ChannelEditor::toggleSwitch(QToolButton *button, const SwitchRule &rule)
{
    // With no channel bound this only names a field; the called overload returns before writing
    // it.
    toggleSwitch(button, record().*rule.field, rule.message, rule.value);
}

quint8 &ChannelEditor::recordByte(size_t offset) const
{
    // The assertion is gone in release builds, so row offsets must really lie inside ChData. The
    // result refers to the live record, and assigning to it changes the model.
    Q_ASSERT(offset < sizeof(ChData));
    return reinterpret_cast<quint8 *>(&record())[offset];
}

void ChannelEditor::fillRow(const ValueRow &row)
{
    const int raw = recordByte(row.offset);
    // The label is set here because the slider is moved with its signals blocked and cannot update
    // it.
    row.label->setText(row.text(raw) + QString::fromUtf8(row.suffix));
    showSliderValue(row.slider, raw);
}

void ChannelEditor::showSliderValue(QAbstractSlider *slider, int value)
{
    // A slider the user holds stays under the hand and shows the value once let go.
    const QSignalBlocker block(slider);
    CS_Slider::showModelValue(slider, value);
}

void ChannelEditor::sendRow(const ValueRow &row)
{
    // Names the field that changed, not its value, so it belongs after a takeRow that returned
    // true.
    sendDataChange(row.type, commandSubOf(row.type, row.offset));
}

bool ChannelEditor::takeRow(const ValueRow &row, int v)
{
    if (!hasChannel())
        return false;
    row.label->setText(row.text(v) + QString::fromUtf8(row.suffix));
    // The cast keeps the low byte, so v must be 0 to 255: 300 would be stored as 44 while the
    // label shows the text for 300.
    recordByte(row.offset) = quint8(v);
    return true;
}
