#pragma once

#include "controls/levelmeter.h"

// Mono level meter of the home view: one segmented bar and a label at the bottom.
class NewVumeter1 : public LevelMeter
{
    Q_OBJECT

public:
    explicit NewVumeter1(QWidget *parent = nullptr);

protected:
    void drawFrame(QPainter &p) override;
};
