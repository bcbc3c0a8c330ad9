#include "SHOW/digitalitem.h"

#include "share/messagetype.h"
#include "ui_digitalitem.h"

DigitalItem::DigitalItem(QWidget *parent) : ChannelStrip(parent), ui(new Ui::DigitalItem)
{
    ui->setupUi(this);
    Widgets s;
    s.name = ui->label_name;
    s.volumeEdit = ui->lineEdit;
    s.fader = ui->horizontalSlider_Vol;
    s.mute = ui->toolButton_mute;
    s.phase = ui->toolButton_phaser;
    s.eq = ui->toolButton_peq;
    s.comp = ui->toolButton_comp;
    s.toL = ui->toolButton_ToL;
    s.toR = ui->toolButton_ToR;
    s.lowHigh = ui->toolButton_LHM;
    s.pan = ui->horizontalSlider_Pan;
    s.panLabel = ui->label_PAN;
    // The field gives up focus before the level goes out, so the refresh writes it last.
    setupStrip(s, ReturnOrder::ClearFocusThenEmit);
    findSendBars();
    watchPanel(ui->widget_send, &ChannelStrip::sigSendWind);
    handleTypes({MT_MUTE, MT_SEND, MT_EQ_ON, MT_COMP_ON, MT_PHASE, MT_PAN, MT_SEND_PRE_SET,
                 MT_SEND_37, MT_SEND_38, MT_SEND_LR, MT_VOL});
}

DigitalItem::~DigitalItem()
{
    delete ui;
}

void DigitalItem::updateName()
{
    if (channelType() == CH_DIGITAL)
        ui->label_name->setText(channelIndex() == 0 ? tr("声卡") : tr("蓝牙"));
    else
        ChannelStrip::updateName();
}
