/*
 * Shows an effect return's preset and its five effect sections, and turns clicks into requests for
 * the effects editor or into switch changes. A section number from 0 to 4 ties together the
 * panels, switches, labels and the text table, so all of them must keep the same order. The
 * constructor registers which display method runs on binding and which on each message type. Those
 * methods read the bound channel record and leave the display alone when there is none.
 */
#include "SHOW/effectitem.h"

#include "share/fxsections.h"
#include "share/messagetype.h"
#include "ui_effectitem.h"

#include <QButtonGroup>

namespace {

// Describes how one section is labelled: its title, where its mode is stored, and the mode names
// indexed by the stored number.
struct Section
{
    const char *title;
    int modeIndex; // element of FxParamData::Mode, -1: no mode
    const char *const *modes;
    int modeCount;
};

const char *const kWahModes[] = {"哇音灵敏度1", "哇音灵敏度2", "低频振荡器1", "低频振荡器2"};
const char *const kPitchModes[] = {"Light Detune", "Medium Detune", "Deep Detune", "Octaver",
                                   "反馈抑制器"};
const char *const kReverbModes[] = {"小厅堂",    "大厅堂",      "小房间",   "大房间",
                                    "板式混响",  "弹簧混响",    "乒乓延时", "节拍延时",
                                    "延时+混响", "双延时+混响", "长延时",   "短延时"};
const char *const kModModes[] = {"合唱",     "镶边效果", "声相效果",   "相移效果",
                                 "正弦合唱", "震音效果", "步进移相器", "颤音效果"};

// Takes the length from the array type itself, so a name added to a list also raises the limit
// that updateFxSectionText() checks.
template <int N> constexpr int count(const char *const (&)[N])
{
    return N;
}

// The row number is the section number, but modeIndex is stored separately because it can be -1:
// distortion has no mode, and pitch shift still reads element 2.
const Section kSections[EffectItem::SectionCount] = {
    {"哇哇声", 0, kWahModes, count(kWahModes)},
    {"失真效果", -1, nullptr, 0}, // no mode: the title again
    {"变调效果", 2, kPitchModes, count(kPitchModes)},
    {"混响/回声", 3, kReverbModes, count(kReverbModes)},
    {"调制效果", 4, kModModes, count(kModModes)},
};

} // namespace

EffectItem::EffectItem(QWidget *parent)
    : ChannelStrip(parent), ui(new Ui::EffectItem), fxSwitchGroup(new QButtonGroup(this))
{
    ui->setupUi(this);
    setupStrip(ReturnOrder::ClearFocusThenEmit);
    watchPanel(ui->widget_send, &ChannelStrip::sigSendWind);
    QWidget *frames[SectionCount] = {ui->frame_WAH, ui->frame_DIS, ui->frame_PIT, ui->frame_REV,
                                     ui->frame_MOD};
    QToolButton *switches[SectionCount] = {ui->toolButton_FxMode_SW_1, ui->toolButton_FxMode_SW_2,
                                           ui->toolButton_FxMode_SW_3, ui->toolButton_FxMode_SW_4,
                                           ui->toolButton_FxMode_SW_5};
    for (int i = 0; i < SectionCount; ++i) {
        // The section number goes along with the panel, so that the request can tell which section
        // was clicked.
        watchPanel(frames[i], &ChannelStrip::sigFxParamWind, i);
        fxSwitchGroup->addButton(switches[i], i);
    }
    connect(fxSwitchGroup, &QButtonGroup::idClicked, this, &EffectItem::allButtonSW);
    addSharedFields();
    // Wraps a display method without parameters in the two-parameter callback that addField()
    // takes. The method pointer is captured by value because the callback runs after the
    // constructor's locals are gone.
    const auto rows = [this](void (EffectItem::*show)()) {
        return [this, show](const ChData &, const MessageCtl *) { (this->*show)(); };
    };
    addField(-1, rows(&EffectItem::showFx), Shown::OnBind);
    addField(MT_FX_BLOCK2, rows(&EffectItem::updateFxSwitches), Shown::OnMessage);
    // The unit's effect data can change every mode, the wah and pitch modes included.
    addField(MT_FX, rows(&EffectItem::showEffectData), Shown::OnMessage);
    addField(MT_FX_MODE, rows(&EffectItem::showTypeTexts), Shown::OnMessage);
}

EffectItem::~EffectItem()
{
    delete ui;
}

QString EffectItem::presetText(int preset)
{
    // The rule of the effects editor's mode button.
    return fxModeText(preset);
}

void EffectItem::setText(int preset)
{
    ui->toolButton_mode->setText(presetText(preset));
}

void EffectItem::updateNameAndPreset()
{
    ChannelStrip::updateName();
    if (const ChData *r = record())
        setText(r->FxParam.Preset);
}

void EffectItem::updateFxSwitches()
{
    ChData *r = record();
    if (!r)
        return;
    // Adding i to FX_WAHWAH relies on the five block constants following one another in section
    // order.
    for (int i = 0; i < SectionCount; ++i)
        // The on switch of a section is the first byte of its block.
        AllData::setSwitchButton(*fxSectionBytes(r->FxParam, FX_WAHWAH + i) != 0,
                                 qobject_cast<QToolButton *>(fxSwitchGroup->button(i)));
}

void EffectItem::updateFxSectionText(int section)
{
    const ChData *r = record();
    if (!r || section < 0 || section >= SectionCount)
        return;
    QLabel *titles[SectionCount] = {ui->label_T1, ui->label_T2, ui->label_T3, ui->label_T4,
                                    ui->label_T5};
    QLabel *params[SectionCount] = {ui->label_Param1, ui->label_Param2, ui->label_Param3,
                                    ui->label_Param4, ui->label_Param5};
    const Section &s = kSections[section];
    const QString title = tr(s.title);
    titles[section]->setText(title);
    // Without a mode the parameter label repeats the title, and returning here keeps -1 from being
    // used as an index into Mode.
    if (s.modeIndex < 0) {
        params[section]->setText(title);
        return;
    }
    const int mode = r->FxParam.Mode[s.modeIndex];
    // A mode beyond the table gives an empty label instead of reading past its end: the reverb
    // list has 12 names, so 11 shows the last one and 12 shows nothing.
    params[section]->setText(mode < s.modeCount ? tr(s.modes[mode]) : QString());
}

void EffectItem::showFx()
{
    updateFxSwitches();
    for (int i = 0; i < SectionCount; ++i)
        updateFxSectionText(i);
}

void EffectItem::showEffectData()
{
    updateNameAndPreset();
    showFx();
}

void EffectItem::showTypeTexts()
{
    // Sections 3 and 4 are reverb/delay and modulation; the other sections' texts stay as they
    // are.
    updateFxSectionText(3);
    updateFxSectionText(4);
}

void EffectItem::on_toolButton_mode_clicked()
{
    // -1 stands for the preset as a whole, as 0 to 4 are taken by the section panels using the
    // same signal.
    request(&ChannelStrip::sigFxParamWind, -1);
}

void EffectItem::allButtonSW(int section)
{
    ChData *r = record();
    // The pointer stays null without a record or for a section out of range, so one check below
    // covers both before the byte is written.
    quint8 *on = r && section >= 0 && section < SectionCount
                     ? fxSectionBytes(r->FxParam, FX_WAHWAH + section)
                     : nullptr;
    if (!on)
        return;
    *on = *on != 0 ? 0 : 127;
    // The switch shows its new state when the message comes back.
    emitOwn(MT_FX_BLOCK2, FX_WAHWAH + section);
}
