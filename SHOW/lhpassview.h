#pragma once

#include "SHOW/channeleditor.h"
#include "SHOW/chartview.h"

class CS_Slider;
class QComboBox;
class QLabel;
class Ui_LHPassView;

// The low cut (high-pass) and high cut (low-pass) of one channel: a type and a frequency each,
// set with a combo box and a slider or by dragging the cut's point in the chart, which shows
// the two cuts summed with the channel's EQ.
class LHPassView : public ChannelEditor
{
    Q_OBJECT

public:
    explicit LHPassView(QWidget *parent = nullptr);
    ~LHPassView() override;

    // bandCount: the EQ bands the summed curve includes (5 or 15).
    void setChannel(quint16 word, int bandCount) { bindChannel(word, bandCount); }
    using ChannelEditor::refresh;
    using ChannelEditor::setTitle;

private slots:
    void EQ_ValueChange(GEQ_Param p);
    void on_comboBox_L_T_currentIndexChanged(int index);
    void on_comboBox_H_T_currentIndexChanged(int index);
    void on_slider_L_F_sliderMoved(int position);
    void on_slider_H_F_sliderMoved(int position);
    void onEqSizeChange();

protected:
    void fill() override;

private:
    // One cut: side 0 the low cut, 1 the high cut.
    struct Cut
    {
        QLabel *label;
        QComboBox *combo;
        CS_Slider *slider;
        const char *name; // "低切:" / "高切:"
        quint8 ChData::*type;
        int point;          // the chart point, POINT_LOW_CUT / POINT_HIGH_CUT
        qint16 freqMessage; // MT_LOW_CUT_FREQ / MT_HIGH_CUT_FREQ
        qint32 dragValue;   // MessageCtl::value of a drag in the chart
        qint16 typeMessage;
        qint32 typeValue;
    };
    // The record's cut frequency of a side. The record is packed: its 32-bit fields are read
    // and written by name, never through a member pointer.
    qint32 freq(int side) const;
    void setFreq(int side, qint32 hz);
    void showFreq(int side);
    void dragged(int side, int hz);
    void sliderMoved(int side, int position);
    void typeChanged(int side, int index);

    Ui_LHPassView *ui;
    Cut cuts_[2];
};
