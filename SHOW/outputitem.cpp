#include "SHOW/outputitem.h"

#include "controls/cs_slider.h"
#include "share/messagetype.h"
#include "ui_outputitem.h"

OutputItem::OutputItem(QWidget *parent) : ChannelStrip(parent), ui(new Ui::OutputItem)
{
    ui->setupUi(this);
    // The main assignment and dynamic bass are not offered on the aux outputs' strips.
    ui->frame_LR->hide();
    ui->toolButton_bass->hide();
    setupStrip(ReturnOrder::EmitThenClearFocus);
    watchDelayEdit(ui->lineEdit_Delay, 0);
    addSharedFields();
    addField(MT_DELAY, [this](const ChData &r, const MessageCtl *) { setDelay(r.Delay); });
    // Another aux output copied onto this one.
    rebindOn(MT_COPY);
}

OutputItem::~OutputItem()
{
    delete ui;
}

void OutputItem::setDelay(int d)
{
    ui->lineEdit_Delay->setText(delayRestText(d));
    ui->horizontalSlider_Delay->setModelValue(d);
}

void OutputItem::on_horizontalSlider_Delay_sliderMoved(int v)
{
    moveDelay(0, v);
}

void OutputItem::on_lineEdit_Delay_returnPressed()
{
    returnDelay(ui->lineEdit_Delay, ui->horizontalSlider_Delay, 0);
}

void OutputItem::on_toolButton_copy_clicked()
{
    request(&ChannelStrip::sigCopyOutWind);
}
