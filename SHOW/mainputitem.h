#pragma once

#include "SHOW/channelstrip.h"

namespace Ui {
class MainputItem;
}

// Strip of the main stereo output: level held at the main maximum level, balance, a delay for
// each side, mute, phase; it asks for the main output's editors.
class MainputItem : public ChannelStrip
{
    Q_OBJECT

public:
    explicit MainputItem(QWidget *parent = nullptr);
    ~MainputItem() override;

    void updateName() override;
    void setBalance(int b);
    void setDelayL(int d);
    void setDelayR(int d);

protected:
    // A level above the limit sets fader and text back at once, before the echo does again.
    void holdAtLimit(int requested, int stored) override;

private slots:
    void on_horizontalSlider_Balance_sliderMoved(int v);
    void on_horizontalSlider_Delay_sliderMoved(int v);
    void on_horizontalSlider_Delay_2_sliderMoved(int v);
    void on_lineEdit_DelayL_returnPressed();
    void on_lineEdit_DelayR_returnPressed();

private:
    Ui::MainputItem *ui;
};
