#pragma once

#include "SHOW/channelstrip.h"

namespace Ui {
class DigitalItem;
}

// Strip of one digital input (sound card, Bluetooth): a narrower input strip with level,
// mute, phase, pan, the main L/R assignment, the aux and OTG send bars.
class DigitalItem : public ChannelStrip
{
    Q_OBJECT

public:
    explicit DigitalItem(QWidget *parent = nullptr);
    ~DigitalItem() override;

    void updateName() override;

private:
    Ui::DigitalItem *ui;
};
