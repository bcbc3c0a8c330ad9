/*
 * Ties four sliders and a switch to one channel's gate settings through a table of rows. Filling
 * goes from the record to the widgets and the curve; a slider move goes through the same row the
 * other way, and is sent on only if the row accepts it.
 */
#include "SHOW/gateview.h"

#include "share/messagetype.h"
#include "ui_gateview.h"

#include <cstddef>

namespace {

QString msText(int raw)
{
    return QString::number(raw);
}

} // namespace

GateView::GateView(QWidget *parent)
    : ChannelEditor(titleRule(Editor::Gate), parent), ui(new Ui_GateView)
{
    ui->setupUi(this);
    // Listed in the order of the Row enum, which moveRow uses as the index. The widget pointers
    // exist only after setupUi.
    rows_ = {{
        {ui->startPassSlider, ui->startlabel, offsetof(ChData, GateAttack), &msText, "ms", MT_GATE},
        {ui->releasePassSlider, ui->releaselabel, offsetof(ChData, GateRelease), &msText, "ms",
         MT_GATE},
        {ui->thresholdPassSlider, ui->thresholdlabel, offsetof(ChData, GateThreshold),
         &AllData::gateThresholdText, "dB", MT_GATE},
        {ui->holdPassSlider, ui->holdlabel, offsetof(ChData, GateHold), &msText, "ms", MT_GATE},
    }};
}

GateView::~GateView()
{
    delete ui;
}

void GateView::fill()
{
    for (const ValueRow &r : rows_)
        fillRow(r);
    showSwitch(ui->gateSwitchButton, *switchRule(Editor::Gate));
    ui->gatewidget->setLiLeVal(record().GateThreshold);
}

void GateView::moveRow(Row r, int v)
{
    // A refused value neither moves the curve nor is sent.
    if (!takeRow(rows_[r], v))
        return;
    // Only the threshold is drawn on the curve; fill sets it there too.
    if (r == Threshold)
        ui->gatewidget->setLiLeVal(v);
    sendRow(rows_[r]);
}

void GateView::on_gateSwitchButton_clicked()
{
    toggleSwitch(ui->gateSwitchButton, *switchRule(Editor::Gate));
}

void GateView::on_startPassSlider_sliderMoved(int v)
{
    moveRow(Attack, v);
}

void GateView::on_releasePassSlider_sliderMoved(int v)
{
    moveRow(Release, v);
}

void GateView::on_thresholdPassSlider_sliderMoved(int v)
{
    moveRow(Threshold, v);
}

void GateView::on_holdPassSlider_sliderMoved(int v)
{
    moveRow(Hold, v);
}
