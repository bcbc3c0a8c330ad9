#pragma once

#include "controls/levelmeter.h"

// Stereo level meter of the home view: two segmented bars side by side and a label whose
// size the owner can set.
class NewVumeter2 : public LevelMeter
{
    Q_OBJECT

public:
    explicit NewVumeter2(QWidget *parent = nullptr);
    using QWidget::setFont;

public slots:
    // Point size of the label.
    void setFont(int pointSize);

protected:
    void drawFrame(QPainter &p) override;

private:
    int fontSize = 38;
};
