#pragma once

#include "SHOW/channeleditor.h"

#include <array>

class Ui_DynamicBassWindows;

// The dynamic bass of one channel: switch, threshold and ratio, all one message type told
// apart by its value.
class DynamicBassWindows : public ChannelEditor
{
    Q_OBJECT

public:
    explicit DynamicBassWindows(QWidget *parent = nullptr);
    ~DynamicBassWindows() override;

    void setChannel(quint16 word) { bindChannel(word); }
    using ChannelEditor::refresh;
    using ChannelEditor::setTitle;

private slots:
    void on_bassSwitchButton_clicked();
    void on_slider_TH_sliderMoved(int v);
    void on_slider_Rate_sliderMoved(int v);

protected:
    void fill() override;

private:
    void moveRow(int r, int v);

    Ui_DynamicBassWindows *ui;
    std::array<ValueRow, 2> rows_;
};
