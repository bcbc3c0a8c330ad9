#pragma once

#include "SHOW/channeleditor.h"

#include <array>

class Ui_GateView;

// The noise gate of one input: switch, attack, release, threshold and hold, with the
// transfer curve beside the sliders.
class GateView : public ChannelEditor
{
    Q_OBJECT

public:
    explicit GateView(QWidget *parent = nullptr);
    ~GateView() override;

    void setChannel(quint16 word) { bindChannel(word); }
    using ChannelEditor::clearChannel;
    using ChannelEditor::refresh;
    using ChannelEditor::setTitle;

signals:
    // Declared for the views that listen to a gate; nothing emits them.
    void sigNoiseLiLeChange(int value);
    void sigNoiseRefreshData();

private slots:
    void on_gateSwitchButton_clicked();
    void on_startPassSlider_sliderMoved(int v);
    void on_releasePassSlider_sliderMoved(int v);
    void on_thresholdPassSlider_sliderMoved(int v);
    void on_holdPassSlider_sliderMoved(int v);

protected:
    void fill() override;

private:
    enum Row
    {
        Attack,
        Release,
        Threshold,
        Hold
    };
    void moveRow(Row r, int v);

    Ui_GateView *ui;
    std::array<ValueRow, 4> rows_;
};
