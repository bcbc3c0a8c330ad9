#include "SHOW/digitalitem.h"

#include "share/messagetype.h"
#include "ui_digitalitem.h"

DigitalItem::DigitalItem(QWidget *parent) : ChannelStrip(parent), ui(new Ui::DigitalItem)
{
    ui->setupUi(this);
    // The field gives up focus before the level goes out, so the refresh writes it last.
    setupStrip(ReturnOrder::ClearFocusThenEmit);
    watchPanel(ui->widget_send, &ChannelStrip::sigSendWind);
    addSharedFields();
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
