#pragma once

#include "share/messagectl.h"

#include <QWidget>

class CS_Slider;
class QLineEdit;
class QSignalMapper;

namespace Ui {
class MaxVolView;
}

// The highest fader position each aux output and the main output may take (AllData::MaxVol
// of flat channels 20..26), one fader and one dB text per output. Every change is written to
// the model at once and announced twice: to the home view, which pulls the channel's fader
// down to the limit, and as the one message that reaches the unit.
class MaxVolView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int FirstChannel = 20;
    static constexpr int LastChannel = 26;

    explicit MaxVolView(QWidget *parent = nullptr);
    ~MaxVolView() override;

    // The row widgets of flat channel 20..26; nullptr for any other number.
    QLineEdit *editOf(int flat) const;
    CS_Slider *sliderOf(int flat) const;

    // Faders and texts from the model; sends nothing.
    void refresh();

signals:
    void sigDataChange(MessageCtl message);
    void sigMaxVolChange(int flat);

private slots:
    void onSliderValueChange(int flat);
    void onEditReturnPressed(int flat);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setTitles();
    void emitChange(int type, int kind, int index, int value);
    // The limit as text: the bare number while editing, with "dB" otherwise.
    void showLimit(int flat, bool withUnit);
    // Announces the stored limit of flat channel f: home view first, then the unit.
    void announce(int flat);
    int rowOf(const QObject *edit) const;

    Ui::MaxVolView *ui;
    QSignalMapper *sliderMapper;
    QSignalMapper *editMapper;
    quint8 chType = 0;
    quint8 chIndex = 0;
    // Off while the view sets its own faders, whose valueChanged must then send nothing.
    bool acceptChanges = true;

    static constexpr int RowCount = LastChannel - FirstChannel + 1;
    QLineEdit *edits_[RowCount] = {};
    CS_Slider *sliders_[RowCount] = {};
};
