#pragma once

#include "SHOW/transfercurveview.h"

// The gate's transfer curve: input -135..0 dB left to right, output 0..-135 dB top to bottom;
// 1:1 down to the threshold, where it drops to the bottom edge.
class GATE_VIEW : public TransferCurveView
{
    Q_OBJECT

public:
    explicit GATE_VIEW(QWidget *parent = nullptr);

    int getLiLeVal() const { return threshold_; }
    int getLiRaVal() const { return ratio_; }

public slots:
    // Raw threshold: dB = 3 * raw - 135.
    void setLiLeVal(int raw);
    // Where the drop meets the bottom edge, in percent of the knee's distance from the left.
    void setLiRaVal(int value);
    void setBorderColor(QColor c);

protected:
    void drawLabels(QPainter &p, int k, double dx, double dy) override;
    void curvePoints(QPoint &start, QPoint &knee, QPoint &end) const override;

private:
    int threshold_ = -1;
    int ratio_ = 100;
};
