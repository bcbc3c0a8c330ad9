#pragma once

#include "SHOW/transfercurveview.h"

// The compressor's transfer curve: input -80..+40 dB left to right, output +40..-80 dB top to
// bottom; 1:1 up to the threshold, then flatter by the ratio.
class COMP_VIEW : public TransferCurveView
{
    Q_OBJECT

public:
    explicit COMP_VIEW(QWidget *parent = nullptr);

    int getLiLeVal() const { return threshold_; }
    int getLiRaVal() const { return ratio_; }

public slots:
    // Raw threshold: dB = raw - 50.
    void setLiLeVal(int raw);
    // Raw ratio as stored: 0 is 1:1, 100 and above is infinite.
    void setLiRaVal(int raw);

protected:
    void drawLabels(QPainter &p, int k, double dx, double dy) override;
    void curvePoints(QPoint &start, QPoint &knee, QPoint &end) const override;

private:
    int threshold_ = -10;
    int ratio_ = 0;
};
