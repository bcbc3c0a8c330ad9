#pragma once

#include "SHOW/channelstrip.h"

namespace Ui {
class InputItem;
}

// Strip of one input channel CH1..CH16: gain, feedback suppressor, pan, level, mute, phase,
// 48 V, the main L/R assignment, the processing switches and the send bars; it asks for the
// channel's editors.
class InputItem : public ChannelStrip
{
    Q_OBJECT

public:
    explicit InputItem(QWidget *parent = nullptr);
    ~InputItem() override;

    void setGain(int g);
    void setFeedback(int m);

    // Preamp gain in dB of each of the 64 gain steps; the steps are not evenly spaced.
    static const float GainDbTable[64];
    // "增益:" and the gain of a step; a step outside the table (only from device data) shows
    // no number.
    static QString gainText(int step);

private slots:
    // The strip's own edits; the shared ones are wired by ChannelStrip::setupStrip.
    void on_horizontalSlider_MF_sliderMoved(int v);
    void on_toolButton_48V_clicked();
    void on_horizontalSlider_GAIN_sliderMoved(int v);
    void on_toolButton_Copy_clicked();

private:
    Ui::InputItem *ui;
};
