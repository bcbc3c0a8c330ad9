#pragma once

#include "controls/levelmeter.h"

// Plain mono level meter: one rounded bar, no segment lines and no label.
class Vumeter2 : public LevelMeter
{
    Q_OBJECT

public:
    explicit Vumeter2(QWidget *parent = nullptr);

protected:
    int bodyRadius() const override;
    void drawBarBack(QPainter &p) override;
    void drawLevel(QPainter &p) override;
    QRectF levelChange(int side, double from, double to) const override;
};
