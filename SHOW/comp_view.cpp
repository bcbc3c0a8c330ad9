#include "SHOW/comp_view.h"

#include <QPainter>

namespace {

const TransferCurveView::Axes kAxes{120, 20, 11, 18, 30, 9};

} // namespace

COMP_VIEW::COMP_VIEW(QWidget *parent) : TransferCurveView(kAxes, parent) {}

void COMP_VIEW::setLiLeVal(int raw)
{
    threshold_ = raw - 50;
    redraw();
}

void COMP_VIEW::setLiRaVal(int raw)
{
    ratio_ = raw;
    redraw();
}

void COMP_VIEW::drawLabels(QPainter &p, int k, double dx, double dy)
{
    if (k <= 5)
        p.drawText(QRectF(x0_ - 35, y0_ + dy - 4, labelWidth_, 20), Qt::AlignRight,
                   QString::number(40 - 20 * k));
    // Nudged so that each input label sits centred under its grid line, the first one right.
    const int nudge = k == 0 ? -22 : k == 4 ? -5 : k == 6 ? -10 : -7;
    p.drawText(QPointF(int(x0_ + dx + nudge), h_ - bottom_ + 15), QString::number(-80 + 20 * k));
}

void COMP_VIEW::curvePoints(QPoint &start, QPoint &knee, QPoint &end) const
{
    // A ratio byte above 100 from the unit or a file is as infinite as 100: never let the
    // output fall with rising input.
    const int r = qBound(0, ratio_, 100);
    const int kx = plotWidth() * (threshold_ + 80) / 120;
    const int ky = plotHeight() * (40 - threshold_) / 120;
    const int ey = ky * r / 100;
    start = QPoint(x0_, h_ - bottom_);
    knee = QPoint(x0_ + kx, y0_ + ky);
    end = QPoint(w_ - right_, y0_ + ey);
}
