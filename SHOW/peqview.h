#pragma once

#include "SHOW/channeleditor.h"
#include "SHOW/chartview.h"

class CS_Slider;
class DDoubleSpinBox;
class PlainNumberValidator;
class QComboBox;
class QLineEdit;
class QSignalMapper;
struct PeqForms;

// Parametric EQ of one channel: 15 bands (5 on the digital inputs and effect returns) as rows
// of widgets and as points and curves in the chart, the EQ switch, and a reset to the default
// bands. Every change is written into the channel's record and announced once.
class PeqView : public ChannelEditor
{
    Q_OBJECT

public:
    static constexpr int MaxBands = 15;

    explicit PeqView(QWidget *parent = nullptr);
    ~PeqView() override;

    // Binds the channel and fills rows, switch and chart; sends nothing. A word naming no
    // record changes nothing.
    void setChannel(quint16 word, int bandCount);
    using ChannelEditor::refresh;
    void setTitle();
    int bandCount() const { return editorArgument(); }

    void setBandVisible(int band, bool visible);
    void setComboVisible(int band, bool visible);

public slots:
    void EQ_ValueChange(GEQ_Param param);
    void onEqSwitchClicked();
    void onResetClicked();
    void onSliderValue_Gain(int band);
    void onEditValue_Freq(int band);
    void onEditValue_Gain(int band);
    void onComboBoxChange(int band);
    void onDoubleSpinBoxValueChange(int band);

protected:
    void fill() override;
    // A gain or frequency box left with text it cannot take shows the stored value again.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row
    {
        CS_Slider *slider;
        QComboBox *type;
        QLineEdit *gain;
        QLineEdit *freq;
        DDoubleSpinBox *q;
        QWidget *column;
    };

    // A row slot may act: a channel is bound and the band is one of its rows.
    bool editable(int band) const;
    // The chart's setters act on the selected point: select the band first.
    void selectBand(int band);
    void showGain(int band);
    void showFreq(int band);
    void setResetText();

    PeqForms *ui;
    Row rows_[MaxBands];
    QSignalMapper *sliderMapper;
    QSignalMapper *freqMapper;
    QSignalMapper *gainMapper;
    QSignalMapper *typeMapper;
    QSignalMapper *qMapper;
    // Only a plain number within the parameter's range ends an edit: a typed value is never
    // clamped into range or read around a stray character.
    PlainNumberValidator *gainValidator_;
    PlainNumberValidator *freqValidator_;
};
