/*
 * Edits one channel's compressor by tying each slider and its label to a field of the channel's
 * record through a table of rows. fill() carries values from the record to the sliders, the switch
 * and the curve. Slider moves go the other way, each through moveRow(), which updates the curve
 * where needed and then sends.
 */
#include "SHOW/compview.h"

#include "share/messagetype.h"
#include "ui_compview.h"

#include <cstddef>

CompView::CompView(QWidget *parent)
    : ChannelEditor(titleRule(Editor::Comp), parent), ui(new Ui_CompView)
{
    ui->setupUi(this);
    // The rows must stand in the order of the Row enum, because moveRow() uses its values as
    // indices here.
    rows_ = {{
        {ui->startPassSlider, ui->startlabel, offsetof(ChData, CompAttack),
         &AllData::compAttackText, "ms", MT_COMP},
        {ui->releasePassSlider, ui->releaselabel, offsetof(ChData, CompRelease),
         &AllData::compReleaseText, "ms", MT_COMP},
        {ui->thresholdPassSlider, ui->thresholdlabel, offsetof(ChData, CompThreshold),
         &AllData::offset50Text, "dB", MT_COMP},
        {ui->ratioPassSlider, ui->ratiolabel, offsetof(ChData, CompRatio), &AllData::ratioText,
         "：1", MT_COMP},
    }};
}

CompView::~CompView()
{
    delete ui;
}

void CompView::fill()
{
    for (const ValueRow &r : rows_)
        fillRow(r);
    showSwitch(ui->compSwitchButton, *switchRule(Editor::Comp));
    ui->compwidget->setLiLeVal(record().CompThreshold);
    ui->compwidget->setLiRaVal(record().CompRatio);
}

void CompView::moveRow(Row r, int v)
{
    // A value that takeRow() turns down reaches neither the curve nor sendRow().
    if (!takeRow(rows_[r], v))
        return;
    // Attack and release don't shape the curve. It takes the raw slider value and does the
    // conversion itself: raw 40 is drawn at 40 - 50 = -10 dB.
    if (r == Threshold)
        ui->compwidget->setLiLeVal(v);
    else if (r == Ratio)
        ui->compwidget->setLiRaVal(v);
    sendRow(rows_[r]);
}

void CompView::on_compSwitchButton_clicked()
{
    toggleSwitch(ui->compSwitchButton, *switchRule(Editor::Comp));
}

void CompView::on_startPassSlider_sliderMoved(int v)
{
    moveRow(Attack, v);
}

void CompView::on_releasePassSlider_sliderMoved(int v)
{
    moveRow(Release, v);
}

void CompView::on_thresholdPassSlider_sliderMoved(int v)
{
    moveRow(Threshold, v);
}

void CompView::on_ratioPassSlider_sliderMoved(int v)
{
    moveRow(Ratio, v);
}
