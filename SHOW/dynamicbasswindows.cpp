/*
 * Edits one channel's dynamic bass through a switch and two slider rows that share a message type.
 * fill() shows the record's values, and a slider move passes through moveRow(), which sends only
 * what takeRow() accepts.
 */
#include "SHOW/dynamicbasswindows.h"

#include "share/messagetype.h"
#include "ui_dynamicbasswindows.h"

#include <cstddef>

DynamicBassWindows::DynamicBassWindows(QWidget *parent)
    : ChannelEditor(titleRule(Editor::DynamicBass), parent), ui(new Ui_DynamicBassWindows)
{
    ui->setupUi(this);
    // The slots address these rows as 0 and 1, so their order is fixed. The threshold is the first
    // byte of BassParam and the ratio the byte after it, hence the + 1.
    rows_ = {{
        {ui->slider_TH, ui->thresholdlabel, offsetof(ChData, BassParam), &AllData::offset50Text,
         "dB", MT_DYN_BASS},
        {ui->slider_Rate, ui->ratiolabel, offsetof(ChData, BassParam) + 1, &AllData::ratioText,
         "：1", MT_DYN_BASS},
    }};
}

DynamicBassWindows::~DynamicBassWindows()
{
    delete ui;
}

void DynamicBassWindows::fill()
{
    showSwitch(ui->bassSwitchButton, *switchRule(Editor::DynamicBass));
    for (const ValueRow &r : rows_)
        fillRow(r);
}

void DynamicBassWindows::moveRow(int r, int v)
{
    if (!takeRow(rows_[r], v))
        return;
    sendRow(rows_[r]);
}

void DynamicBassWindows::on_bassSwitchButton_clicked()
{
    toggleSwitch(ui->bassSwitchButton, *switchRule(Editor::DynamicBass));
}

void DynamicBassWindows::on_slider_TH_sliderMoved(int v)
{
    moveRow(0, v);
}

void DynamicBassWindows::on_slider_Rate_sliderMoved(int v)
{
    moveRow(1, v);
}
