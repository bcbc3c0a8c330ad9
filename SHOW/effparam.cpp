/*
 * Edits the effect parameters of one effect return and sends user changes out as messages. A
 * slider change runs through its section's mapper to sliderChanged(), which stores the byte in the
 * channel record, relabels the slider and sends the section; the radio groups and type boxes store
 * and send in a similar way. setChannel() binds a return, and fill() loads the controls from its
 * record. The messages name a section or a selector, not the new value, so the record has to be
 * written before sending. ready() keeps loading from being taken for user changes.
 */
#include "SHOW/effparam.h"
#include "SHOW/effusermode.h"

#include "controls/cs_slider.h"
#include "controls/dslider.h"
#include "controls/inplaceform.h"
#include "share/fxsections.h"
#include "share/messagetype.h"
#include "ui_effdistortion.h"
#include "ui_effmodulation.h"
#include "ui_effparam.h"
#include "ui_effparampage.h"
#include "ui_effpitch.h"
#include "ui_effreverb.h"
#include "ui_effwah.h"

#include <QButtonGroup>
#include <QLoggingCategory>
#include <QSignalMapper>

// The QtInfoMsg threshold leaves the qCDebug lines below silent until a logging rule enables debug
// output for this category.
Q_LOGGING_CATEGORY(lcEffects, "tq.view.effects", QtInfoMsg)

namespace {

// Wrapped because QString::number is overloaded and takes a base as well, so its address does not
// fit the binding's QString (*)(int).
QString plainNumber(int raw)
{
    return QString::number(raw);
}

} // namespace

// The editor's form, its sections' page and each section's tab, and the mode page.
struct EffParamForms : Ui::EffParam,
                       Ui::EffParamPage,
                       Ui::EffWah,
                       Ui::EffDistortion,
                       Ui::EffPitch,
                       Ui::EffReverb,
                       Ui::EffModulation
{
    // Null until the constructor adds the pages. The page toggle compares these pointers with the
    // current widget, so it does not depend on the order of the pages in the stack.
    QWidget *page_param = nullptr;
    EffUserMode *page_mode = nullptr;
};

// The mappers and button groups are children of the editor, so Qt deletes them with it.
EffParam::EffParam(QWidget *parent)
    : ChannelEditor(titleRule(Editor::EffParam), parent), ui(new EffParamForms),
      wahMapper(new QSignalMapper(this)), distortionMapper(new QSignalMapper(this)),
      pitchMapper(new QSignalMapper(this)), reverbMapper(new QSignalMapper(this)),
      modMapper(new QSignalMapper(this)), wahTypeGroup(new QButtonGroup(this)),
      curveGroup(new QButtonGroup(this))
{
    // Several bases have a setupUi, hence the qualified call. It comes first because it creates
    // the stackedWidget that both pages are added to.
    ui->Ui::EffParam::setupUi(this);
    ui->page_param = addPageInPlace<Ui::EffParamPage>(ui->stackedWidget, "page_param", *ui);
    // The order of these five calls has to match the tab numbers 0..4 that setChannel() takes and
    // currentTab holds: 0 is wah, 4 is modulation.
    addTabInPlace<Ui::EffWah>(ui->tabWidget, "tab_1", tr("哇哇声"), *ui);
    addTabInPlace<Ui::EffDistortion>(ui->tabWidget, "tab_2", tr("失真效果"), *ui);
    addTabInPlace<Ui::EffPitch>(ui->tabWidget, "tab_3", tr("变调效果"), *ui);
    addTabInPlace<Ui::EffReverb>(ui->tabWidget, "tab_4", tr("混响/回声"), *ui);
    addTabInPlace<Ui::EffModulation>(ui->tabWidget, "tab_5", tr("调制效果"), *ui);
    ui->page_mode = new EffUserMode(ui->stackedWidget);
    ui->page_mode->setObjectName(QStringLiteral("page_mode"));
    ui->stackedWidget->addWidget(ui->page_mode);

    // Which byte each slider edits and how its value reads. Form order is not byte order.
    bindings_ = {
        {ui->horizontalSlider_WahWah_Filter, ui->label_WahWah_Filter_V, FX_WAHWAH, 1,
         &AllData::hzText8000},
        {ui->horizontalSlider_WahWah_AutoWah, ui->label_WahWah_AutoWah_V, FX_WAHWAH, 2,
         &AllData::percentText100},
        {ui->horizontalSlider_WahWah_Resonance, ui->label_WahWah_Resonance_V, FX_WAHWAH, 3,
         &AllData::percentText100},
        {ui->horizontalSlider_Distortion_PreGain, ui->label_Distortion_PreGain_V, FX_DISTORTION, 1,
         &AllData::percentText100},
        {ui->horizontalSlider_Distortion_Filter, ui->label_Distortion_Filter_V, FX_DISTORTION, 2,
         &AllData::hzText8000},
        {ui->horizontalSlider_Distortion_Resonance, ui->label_Distortion_Resonance_V, FX_DISTORTION,
         3, &AllData::percentText100},
        {ui->horizontalSlider_Distortion_RC_LPF, ui->label_Distortion_RC_LPF_V, FX_DISTORTION, 4,
         &AllData::hzText1500},
        {ui->horizontalSlider_Distortion_PostGain, ui->label_Distortion_PostGain_V, FX_DISTORTION,
         5, &AllData::percentText100},
        {ui->horizontalSlider_Pitch_Tone, ui->label_Pitch_Tone_V, FX_PITCHSHIFT, 1,
         &AllData::pitchText},
        {ui->horizontalSlider_Pitch_FineOne, ui->label_Pitch_FineOne_V, FX_PITCHSHIFT, 2,
         &plainNumber},
        {ui->horizontalSlider_Pitch_Filter, ui->label_Pitch_Filter_V, FX_PITCHSHIFT, 3,
         &AllData::hzText8000},
        {ui->horizontalSlider_Pitch_Resonance, ui->label_Pitch_Resonance_V, FX_PITCHSHIFT, 4,
         &AllData::percentText100},
        {ui->horizontalSlider_Pitch_Dry_Wat_Mix, ui->label_Pitch_Dry_V, FX_PITCHSHIFT, 5,
         &AllData::percentText100},
        {ui->horizontalSlider_Reverb_LevelRev, ui->label_Reverb_LevelRev_V, FX_REVERBDELAY, 1,
         &AllData::percentText100},
        {ui->horizontalSlider_Reverb_PreHP, ui->label_Reverb_PreHP_V, FX_REVERBDELAY, 2,
         &AllData::hzText1200},
        {ui->horizontalSlider_Reverb_PreDelay, ui->label_Reverb_PreDelay_V, FX_REVERBDELAY, 3,
         &AllData::msText127},
        {ui->horizontalSlider_Reverb_TimeRev, ui->label_Reverb_TimeRev_V, FX_REVERBDELAY, 4,
         &AllData::percentText200},
        {ui->horizontalSlider_Reverb_HDamp, ui->label_Reverb_HDamp_V, FX_REVERBDELAY, 5,
         &AllData::percentText100},
        {ui->horizontalSlider_Reverb_Tone, ui->label_Reverb_Tone_V, FX_REVERBDELAY, 6,
         &AllData::fxEqGainText},
        {ui->horizontalSlider_Reverb_ToneFreq, ui->label_Reverb_ToneFreq_V, FX_REVERBDELAY, 7,
         &plainNumber},
        {ui->horizontalSlider_Reverb_LevelDel, ui->label_Reverb_LevelDel_V, FX_REVERBDELAY, 8,
         &AllData::percentText100},
        {ui->horizontalSlider_Reverb_PreLP, ui->label_Reverb_PreLP_V, FX_REVERBDELAY, 9,
         &AllData::hzText1500},
        {ui->horizontalSlider_Reverb_TimeDel, ui->label_Reverb_TimeDel_V, FX_REVERBDELAY, 10,
         &AllData::msText1200},
        {ui->horizontalSlider_Reverb_Feedback, ui->label_Reverb_Feedback_V, FX_REVERBDELAY, 11,
         &AllData::percentText100},
        {ui->horizontalSlider_Mod_Level, ui->label_Mode_Level_V, FX_MODEFX, 1,
         &AllData::percentText100},
        {ui->horizontalSlider_Mod_DelTime, ui->label_Mode_DelTime_V, FX_MODEFX, 2,
         &AllData::msText20},
        {ui->horizontalSlider_Mod_Feedback, ui->label_Mode_Feedback_V, FX_MODEFX, 3,
         &AllData::percentText100},
        {ui->horizontalSlider_Mod_PreHP, ui->label_Mode_PreHP_V, FX_MODEFX, 4,
         &AllData::hzText1200},
        {ui->horizontalSlider_Mod_HDamp, ui->label_Mode_HDamp_V, FX_MODEFX, 5,
         &AllData::percentText100},
        {ui->horizontalSlider_Mod_Rate, ui->label_Mode_Rate_V, FX_MODEFX, 6, &AllData::lfoRateText},
        {ui->horizontalSlider_Mod_Depth, ui->label_Mode_Depth_V, FX_MODEFX, 7,
         &AllData::percentText100},
        {ui->horizontalSlider_Mod_TremShape, ui->label_Mode_TremShape_V, FX_MODEFX, 8,
         &AllData::percentText100},
    };

    // One mapper per section; the id is the byte.
    QSignalMapper *const mappers[] = {wahMapper, distortionMapper, pitchMapper, reverbMapper,
                                      modMapper};
    // The index relies on the five section ids being consecutive and in the order of the array:
    // FX_WAHWAH gives 0, the wah mapper, and FX_MODEFX has to give 4. A section outside that run
    // would read past the array.
    for (const SliderBinding &b : qAsConst(bindings_))
        setSliderMap(b.slider, mappers[b.section - FX_WAHWAH], b.byte);
    connect(wahMapper, &QSignalMapper::mappedInt, this, &EffParam::allWahWahSlot_vol);
    connect(distortionMapper, &QSignalMapper::mappedInt, this, &EffParam::allDistortionSlot_vol);
    connect(pitchMapper, &QSignalMapper::mappedInt, this, &EffParam::allPitchShiftSlot_vol);
    connect(reverbMapper, &QSignalMapper::mappedInt, this, &EffParam::allReverbDelaySlot_vol);
    connect(modMapper, &QSignalMapper::mappedInt, this, &EffParam::allModeFxSlot_vol);

    // The button ids are the very values stored in the record, so a click can be written without
    // translation. idClicked comes from clicks and not from setChecked, so setting a button from
    // the model does not come back as a change.
    wahTypeGroup->setExclusive(true);
    wahTypeGroup->addButton(ui->radioButton_LPF, WAH_LPF);
    wahTypeGroup->addButton(ui->radioButton_BPF, WAH_BPF);
    connect(wahTypeGroup, &QButtonGroup::idClicked, this, &EffParam::CheckBoxSlot_Type);

    curveGroup->setExclusive(true);
    curveGroup->addButton(ui->radioButton_Raw, CURVE_RAW);
    curveGroup->addButton(ui->radioButton_Hyperbolic, CURVE_HYPERBOLIC);
    curveGroup->addButton(ui->radioButton_Tubel1, CURVE_TUBE1);
    curveGroup->addButton(ui->radioButton_Tubel2, CURVE_TUBE2);
    curveGroup->addButton(ui->radioButton_Tubel3, CURVE_TUBE3);
    curveGroup->addButton(ui->radioButton_Parabolic1, CURVE_PARABOLIC1);
    curveGroup->addButton(ui->radioButton_Parabolic2, CURVE_PARABOLIC2);
    connect(curveGroup, &QButtonGroup::idClicked, this, &EffParam::CheckBoxSlot_Mode);

    // Connected here rather than by name: a by-name connection would find the mode page's
    // own tabWidget first.
    connect(ui->toolButton_mode, &QToolButton::clicked, this,
            &EffParam::on_toolButton_mode_clicked);
    // Unlike the radio groups, a combo box also emits this when code sets its index. typeChosen()
    // therefore has to check ready() before it acts.
    connect(ui->comboBox_Reverb, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EffParam::on_comboBox_Reverb_currentIndexChanged);
    connect(ui->comboBox_Mode, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EffParam::on_comboBox_Mode_currentIndexChanged);
    // tabBarClicked is not emitted by setCurrentIndex, so fill() can select a tab without coming
    // back through this slot.
    connect(ui->tabWidget, &QTabWidget::tabBarClicked, this, &EffParam::on_tabWidget_tabBarClicked);

    // The mode page's messages leave as the editor's own.
    connect(ui->page_mode, &ChannelEditor::sigDataChange, this, &ChannelEditor::sigDataChange);
    connect(ui->page_mode, &EffUserMode::sigFxText, this, &EffParam::SetText);
}

EffParam::~EffParam()
{
    // Frees only the struct of pointers. The widgets belong to their Qt parents and go with the
    // base class destructor.
    delete ui;
}

void EffParam::setSliderMap(QSlider *slider, QSignalMapper *mapper, int id)
{
    // The map() overload without arguments looks up the sender, so the slot receives this id even
    // where the signal carries a slider value. sliderChanged() then reads the value from the
    // slider itself.
    mapper->setMapping(slider, id);
    // A wah slider moves on keys, groove clicks and double clicks without sliderMoved, and
    // during a toolkit drag sliderMoved comes before the value: it reports every change of its
    // value instead. Filling from code is kept out by ready().
    if (qobject_cast<DSlider *>(slider))
        connect(slider, &QSlider::valueChanged, mapper, qOverload<>(&QSignalMapper::map));
    else
        connect(slider, &QSlider::sliderMoved, mapper, qOverload<>(&QSignalMapper::map));
}

void EffParam::sendMsg(qint16 type, quint8 chType, quint8 index, qint32 value)
{
    sendDataChange(type, chType, index, value);
}

void EffParam::setChannel(quint16 word, int tab)
{
    // The tab travels with the binding as the editor argument; fill() reads it back with
    // editorArgument().
    bindChannel(word, tab);
}

void EffParam::refresh()
{
    // Binds the same return again with the remembered tab: after a click on tab 3 the reload stays
    // on tab 3 instead of the tab first asked for.
    if (hasChannel())
        setChannel(channelWord(), currentTab);
}

void EffParam::fill()
{
    loadFromModel();
    currentTab = editorArgument();
    qCDebug(lcEffects) << "setChannel" << Qt::hex << channelWord() << Qt::dec << "tab"
                       << currentTab;
    // The mode page is bound before it is brought forward, so its tab, selection and highlight
    // already belong to this return when it appears.
    if (currentTab == -1) {
        ui->page_mode->setChannel(channelWord());
        ui->stackedWidget->setCurrentWidget(ui->page_mode);
    } else {
        ui->tabWidget->setCurrentIndex(currentTab);
        ui->stackedWidget->setCurrentWidget(ui->page_param);
    }
    updateModeButton();
}

// Returns null for a byte without a slider, such as wah byte 4 or distortion byte 6, which the
// radio groups edit. The pointer goes into bindings_, which is not changed after the constructor.
const EffParam::SliderBinding *EffParam::binding(int section, int byte) const
{
    for (const SliderBinding &b : bindings_)
        if (b.section == section && b.byte == byte)
            return &b;
    return nullptr;
}

void EffParam::showValue(const SliderBinding &b)
{
    // The label below is written from this byte and not from the slider, so it follows the model
    // even while a held slider does not.
    const int raw = fxSectionBytes(fx(), b.section)[b.byte];
    // A slider the user holds stays under the pointer and shows the value once let go.
    CS_Slider::showModelValue(b.slider, raw);
    b.label->setText(b.text(raw));
}

void EffParam::loadFromModel()
{
    // A reload, never a user change, whoever calls it: neither the wah sliders nor the type
    // boxes may act on it.
    FillGuard guard(this);
    for (const SliderBinding &b : qAsConst(bindings_))
        showValue(b);
    setRadioType(fx().WahWah[4]);
    setRadioMode(fx().Distortion[6]);
    // A changed index runs typeChosen() at once. Without the guard above, that would put the
    // type's defaults over the values just loaded and send a message.
    ui->comboBox_Reverb->setCurrentIndex(fx().Mode[FxReverbSelector]);
    ui->comboBox_Mode->setCurrentIndex(fx().Mode[FxModSelector]);
    // Called directly because the guard blocks the combo boxes' own path, and an unchanged index
    // emits nothing at all.
    updateTypeControls(FxReverbSelector, fx().Mode[FxReverbSelector]);
    updateTypeControls(FxModSelector, fx().Mode[FxModSelector]);
}

void EffParam::updateTypeControls(int selector, int type)
{
    // A selector without a section yields 0 and leaves the controls alone.
    const int section = fxTypeSection(selector);
    if (!section)
        return;
    const FxTypeRow *row = fxTypeRow(selector, type);
    for (const SliderBinding &b : qAsConst(bindings_)) {
        if (b.section != section)
            continue;
        showValue(b);
        // The enabling text has one character per byte, starting at byte 1: the reverb feedback
        // slider, byte 11, reads enabled[10]. 'E' enables the slider, any other character disables
        // it.
        if (row)
            b.slider->setEnabled(row->enabled[b.byte - 1] == 'E');
    }
}

void EffParam::loadTypeDefaults(int selector, int type)
{
    loadFxTypeDefaults(fx(), selector, type);
}

void EffParam::updateModeButton()
{
    ui->toolButton_mode->setText(fxModeText(fx().Preset));
    qCDebug(lcEffects) << "mode" << fx().Preset << "flat" << flatChannel();
}

// Takes the mode from the signal and does not write the record, because the mode page stores
// Preset there before it emits.
void EffParam::SetText(int mode, int flat)
{
    qCDebug(lcEffects) << "recalled mode" << mode;
    ui->toolButton_mode->setText(fxModeText(mode));
    emit sigFxText(mode, flat);
}

void EffParam::sliderChanged(int section, int id)
{
    // Wah sliders report changes made by code too, so their signals arrive here during a load and
    // have to be dropped.
    if (!ready())
        return;
    const SliderBinding *b = binding(section, id);
    if (!b)
        return;
    // Stored before sending because the message carries only the section number. Moving the
    // distortion filter slider arrives as id 2, writes byte 2 of FX_DISTORTION and sends
    // FX_DISTORTION as the value.
    fxSectionBytes(fx(), section)[id] = quint8(b->slider->value());
    b->label->setText(b->text(b->slider->value()));
    sendMsg(MT_FX_BLOCK, channelType(), channelIndex(), section);
}

// A mapper passes on a single int, the byte, so each section has its own slot to supply the
// section id.
void EffParam::allWahWahSlot_vol(int id)
{
    sliderChanged(FX_WAHWAH, id);
}

void EffParam::allDistortionSlot_vol(int id)
{
    sliderChanged(FX_DISTORTION, id);
}

void EffParam::allPitchShiftSlot_vol(int id)
{
    sliderChanged(FX_PITCHSHIFT, id);
}

void EffParam::allReverbDelaySlot_vol(int id)
{
    sliderChanged(FX_REVERBDELAY, id);
}

void EffParam::allModeFxSlot_vol(int id)
{
    sliderChanged(FX_MODEFX, id);
}

void EffParam::CheckBoxSlot_Type(int id)
{
    // Clicking the button that is already checked emits idClicked again; the comparison keeps that
    // from sending an unchanged section.
    if (!ready() || id == fx().WahWah[4])
        return;
    fx().WahWah[4] = quint8(id);
    sendMsg(MT_FX_BLOCK, channelType(), channelIndex(), FX_WAHWAH);
}

void EffParam::CheckBoxSlot_Mode(int id)
{
    // Byte 6 follows the five slider bytes 1..5 of the distortion section. A repeated click on the
    // current curve ends here.
    if (!ready() || id == fx().Distortion[6])
        return;
    fx().Distortion[6] = quint8(id);
    sendMsg(MT_FX_BLOCK, channelType(), channelIndex(), FX_DISTORTION);
}

void EffParam::setRadioType(int type)
{
    // A value that matches no button id finds no button, and the group keeps the one it had
    // checked.
    if (QAbstractButton *b = wahTypeGroup->button(type))
        b->setChecked(true);
}

void EffParam::setRadioMode(int curve)
{
    if (QAbstractButton *b = curveGroup->button(curve))
        b->setChecked(true);
}

void EffParam::typeChosen(int selector, int index)
{
    if (!ready())
        return;
    // Only the type byte goes to the unit, which loads the same defaults itself.
    fx().Mode[selector] = quint8(index);
    qCDebug(lcEffects) << "AllData::AllChData[CH].FxParam.Mode[" << selector << "]"
                       << fx().Mode[selector];
    // The defaults go into the record first, then the controls are refreshed from it; the other
    // way round the sliders would still show the old type's values.
    loadTypeDefaults(selector, index);
    updateTypeControls(selector, index);
    // The value sent is the selector, not the chosen type, so Mode[selector] has to hold the new
    // type by now.
    sendMsg(MT_FX_MODE, channelType(), channelIndex(), selector);
}

void EffParam::on_comboBox_Reverb_currentIndexChanged(int index)
{
    typeChosen(FxReverbSelector, index);
}

void EffParam::on_comboBox_Mode_currentIndexChanged(int index)
{
    typeChosen(FxModSelector, index);
}

void EffParam::on_toolButton_mode_clicked()
{
    // Without a bound channel there is no record for either page to show, so the click does
    // nothing.
    if (!ready())
        return;
    qCDebug(lcEffects) << "page toggle";
    if (ui->stackedWidget->currentWidget() == ui->page_mode) {
        // Reloaded on the way back, so the section page shows what the record holds now and not
        // what it held when the page was left.
        loadFromModel();
        ui->stackedWidget->setCurrentWidget(ui->page_param);
    } else {
        // Bound again at each switch, so the mode page takes its selection from the return's
        // current Preset and drops a mode that was picked but not recalled.
        ui->page_mode->setChannel(channelWord());
        ui->stackedWidget->setCurrentWidget(ui->page_mode);
    }
}

void EffParam::on_tabWidget_tabBarClicked(int index)
{
    // Only remembered here, since the tab widget changes the page itself; refresh() uses it later.
    currentTab = index;
}
