#pragma once

#include "SHOW/channeleditor.h"

#include <array>

class Ui_CompView;

// The compressor of one channel: switch, attack, release, threshold and ratio, with the
// transfer curve beside the sliders.
class CompView : public ChannelEditor
{
    Q_OBJECT

public:
    explicit CompView(QWidget *parent = nullptr);
    ~CompView() override;

    void setChannel(quint16 word) { bindChannel(word); }
    using ChannelEditor::refresh;
    using ChannelEditor::setTitle;

private slots:
    void on_compSwitchButton_clicked();
    void on_startPassSlider_sliderMoved(int v);
    void on_releasePassSlider_sliderMoved(int v);
    void on_thresholdPassSlider_sliderMoved(int v);
    void on_ratioPassSlider_sliderMoved(int v);

protected:
    void fill() override;

private:
    enum Row
    {
        Attack,
        Release,
        Threshold,
        Ratio
    };
    void moveRow(Row r, int v);

    Ui_CompView *ui;
    std::array<ValueRow, 4> rows_;
};
