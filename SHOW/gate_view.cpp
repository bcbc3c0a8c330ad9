#include "SHOW/gate_view.h"

#include <QPainter>

namespace {

const TransferCurveView::Axes kAxes{135, 15, 11, 18, 33, 9};

} // namespace

GATE_VIEW::GATE_VIEW(QWidget *parent) : TransferCurveView(kAxes, parent) {}

void GATE_VIEW::setLiLeVal(int raw)
{
    threshold = 3 * raw - 135;
    redraw();
}

void GATE_VIEW::setLiRaVal(int value)
{
    ratio = value;
    redraw();
}

void GATE_VIEW::setBorderColor(QColor c)
{
    if (c == gridColor)
        return;
    gridColor = c;
    redraw();
}

void GATE_VIEW::drawLabels(QPainter &p, int k, double dx, double dy)
{
    // Output levels down the left; -135 only once, as the corner's input label.
    if (k == 0)
        p.drawText(QRectF(x0 - 40, y0 + dy - 6, 33, 20), Qt::AlignRight, QStringLiteral("0"));
    else if (k < 9)
        p.drawText(QRectF(x0 - 35, y0 + dy - 10, labelWidth, 20), Qt::AlignRight,
                   QString::number(-15 * k));
    // Input levels along the bottom, every second column from -120.
    if (k == 0)
        p.drawText(QRectF(x0 - 35, h - bottom - 2, labelWidth, 20), Qt::AlignRight,
                   QStringLiteral("-135"));
    else if (k == 9 || k % 2 == 1)
        p.drawText(QRectF(x0 + dx - 15, h - bottom + 1, 30, 20), Qt::AlignHCenter,
                   QString::number(-135 + 15 * k));
}

void GATE_VIEW::curvePoints(QPoint &start, QPoint &knee, QPoint &end) const
{
    const int g = plotWidth() * (threshold + 135) / 135;
    const int f = plotHeight() * -threshold / 135;
    start = QPoint(w - right, y0);
    knee = QPoint(x0 + g, y0 + f);
    end = QPoint(x0 + g * ratio / 100, h - bottom);
}
