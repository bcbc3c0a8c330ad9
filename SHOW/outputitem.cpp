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
    ui->horizontalSlider_Delay->setStyleSheet(StripLook::sliderStyle());
    watchDelayEdit(ui->lineEdit_Delay, 0);
    handleTypes({MT_DYN_BASS, MT_MUTE, MT_EQ_ON, MT_COMP_ON, MT_PHASE, MT_SEND_LR, MT_VOL, MT_DELAY,
                 MT_COPY});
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

void OutputItem::showRecord(const ChData &r)
{
    ChannelStrip::showRecord(r);
    setDelay(r.Delay);
}

void OutputItem::showMessage(const MessageCtl &m)
{
    if (m.type == MT_DELAY && record())
        setDelay(record()->Delay);
    else
        ChannelStrip::showMessage(m);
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
