/*
 * Edits the low and high cut of one channel through combo boxes, sliders and the two cut points of
 * a chart. The constructor puts each side's widgets, record field and message codes in one row of
 * cuts_, so the handlers share their code and differ only by side 0 or 1. Filling goes from the
 * record to the widgets. An edit goes the other way: it stores the new value in the record, brings
 * the display into line and then sends the change. The chart converts between Hz and slider
 * position.
 */
#include "SHOW/lhpassview.h"

#include "controls/dlistview.h"
#include "controls/itemdelegate.h"
#include "share/messagetype.h"
#include "ui_lhpassview.h"

#include <QSignalBlocker>

namespace {

// Beyond the sliders' 0..1000: a press held still changes nothing (the fader's home of 190
// would jump a cut to about 74 Hz and send it).
constexpr int kNoHome = 1 << 20;

void setUpPopup(QComboBox *combo)
{
    auto *view = new DListView;
    combo->setView(view);
    // setView has put the view into the combo's popup window, so its parent is now that window.
    // Before setView the parent would be null.
    QWidget *container = view->parentWidget();
    container->setAttribute(Qt::WA_TranslucentBackground);
    container->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    view->setStyleSheet(QStringLiteral("QListView{border:1px solid rgb(0, 160, 230); "
                                       "background-color: rgba(0, 160, "
                                       "230,230);color:rgb(255,255,255)}"));
    // A view does not take ownership of its delegate, so the delegate is made its child and is
    // deleted with it.
    auto *delegate = new ItemDelegate;
    delegate->setParent(view);
    view->setItemDelegate(delegate);
}

} // namespace

LHPassView::LHPassView(QWidget *parent)
    : ChannelEditor(titleRule(Editor::LHPass), parent), ui(new Ui_LHPassView)
{
    ui->setupUi(this);
    // The bare numbers are message values. Dragging the low cut's point sends 4 and changing its
    // type sends 2, while its slider sends the same frequency message with -1.
    cuts_[0] = {ui->label_LCut,      ui->comboBox_L_T,
                ui->slider_L_F,      "低切:",
                &ChData::LowCutType, POINT_LOW_CUT,
                MT_LOW_CUT_FREQ,     4,
                MT_LOW_CUT_TYPE,     2};
    cuts_[1] = {ui->label_HCut,       ui->comboBox_H_T,
                ui->slider_H_F,       "高切:",
                &ChData::HighCutType, POINT_HIGH_CUT,
                MT_HIGH_CUT_FREQ,     5,
                MT_HIGH_CUT_TYPE,     3};
    for (const Cut &c : cuts_) {
        setUpPopup(c.combo);
        c.slider->homeValue = kNoHome;
    }
    connect(ui->chartWidget, &Chartview::valueChange, this, &LHPassView::EQ_ValueChange);
    connect(ui->chartWidget, &Chartview::sizeChange, this, &LHPassView::onEqSizeChange);
}

LHPassView::~LHPassView()
{
    delete ui;
}

qint32 LHPassView::freq(int side) const
{
    return side == 0 ? record().LowCutFreq : record().HighCutFreq;
}

void LHPassView::setFreq(int side, qint32 hz)
{
    if (side == 0)
        record().LowCutFreq = hz;
    else
        record().HighCutFreq = hz;
}

void LHPassView::showFreq(int side)
{
    // The name is a plain char pointer and has to be decoded as UTF-8. With 80 stored, side 0
    // reads "低切:80Hz".
    cuts_[side].label->setText(QString::fromUtf8(cuts_[side].name) + QString::number(freq(side)) +
                               QStringLiteral("Hz"));
}

void LHPassView::fill()
{
    for (int side = 0; side < 2; ++side) {
        showFreq(side);
        // setCurrentIndex would emit currentIndexChanged and lead to typeChanged, as if the user
        // had picked the type. The block ends with each pass of the loop.
        const QSignalBlocker block(cuts_[side].combo);
        cuts_[side].combo->setCurrentIndex(record().*cuts_[side].type);
    }
    Chartview *chart = ui->chartWidget;
    chart->setPaintEnabled(false);
    chart->setLowCutVisible(true);
    chart->setHighCutVisible(true);
    chart->setCutPointsSelectable(true);
    chart->setBandPointsVisible(false);
    chart->setBandCurvesVisible(false);
    chart->setEqOn(true); // this chart never shows "EQ BYPASS"
    chart->setData(Chartview::dataFromRecord(record(), editorArgument()));
    chart->setPaintEnabled(true);
    // The slider positions are asked of the chart, so this must follow setData.
    onEqSizeChange();
}

void LHPassView::onEqSizeChange()
{
    // Before the chart's first layout the positions are -1, which the sliders show as 0.
    showSliderValue(ui->slider_H_F, ui->chartWidget->cutFreqToSlider(1));
    showSliderValue(ui->slider_L_F, ui->chartWidget->cutFreqToSlider(0));
}

void LHPassView::dragged(int side, int hz)
{
    if (!hasChannel())
        return;
    const Cut &c = cuts_[side];
    setFreq(side, hz);
    // The slider's sliderMoved fires only while its handle is held, so following a drag in the
    // chart does not come back as a second edit.
    c.slider->setValue(ui->chartWidget->cutFreqToSlider(side));
    showFreq(side);
    sendDataChange(c.freqMessage, c.dragValue);
}

void LHPassView::sliderMoved(int side, int position)
{
    if (!hasChannel())
        return;
    const Cut &c = cuts_[side];
    // Moving a slider also selects its cut in the chart. The test skips this on the later steps of
    // the same move.
    if (Chartview::getSelectedPoint() != c.point)
        ui->chartWidget->selectPoint(c.point);
    const int hz = ui->chartWidget->cutSliderToFreq(side, position);
    setFreq(side, hz);
    showFreq(side);
    sendDataChange(c.freqMessage, -1);
}

void LHPassView::typeChanged(int side, int index)
{
    // A combo box without a selection reports -1, which the cast below would store as type 255.
    if (filling() || !hasChannel() || index < 0)
        return;
    const Cut &c = cuts_[side];
    record().*c.type = quint8(index);
    if (side == 0)
        ui->chartWidget->setLowCutType(index);
    else
        ui->chartWidget->setHighCutType(index);
    sendDataChange(c.typeMessage, c.typeValue);
}

void LHPassView::EQ_ValueChange(GEQ_Param p)
{
    // Band points are hidden here and cannot be hit; only the two cut points report.
    if (p.band == POINT_LOW_CUT)
        dragged(0, p.freq);
    else if (p.band == POINT_HIGH_CUT)
        dragged(1, p.freq);
}

// setupUi connects the on_ slots by name, so a slot and its widget can only be renamed together.
void LHPassView::on_comboBox_L_T_currentIndexChanged(int index)
{
    typeChanged(0, index);
}

void LHPassView::on_comboBox_H_T_currentIndexChanged(int index)
{
    typeChanged(1, index);
}

void LHPassView::on_slider_L_F_sliderMoved(int position)
{
    sliderMoved(0, position);
}

void LHPassView::on_slider_H_F_sliderMoved(int position)
{
    sliderMoved(1, position);
}
