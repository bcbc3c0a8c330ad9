#pragma once

#include "SHOW/channelstrip.h"

namespace Ui {
class OutputItem;
}

// Strip of one aux output A1..A6: level held at the output's maximum level, delay, mute,
// phase; it asks for the output's editors and for the aux copy.
class OutputItem : public ChannelStrip
{
    Q_OBJECT

public:
    explicit OutputItem(QWidget *parent = nullptr);
    ~OutputItem() override;

    void setDelay(int d);

private slots:
    void on_horizontalSlider_Delay_sliderMoved(int v);
    void on_lineEdit_Delay_returnPressed();
    void on_toolButton_copy_clicked();

private:
    Ui::OutputItem *ui;
};
