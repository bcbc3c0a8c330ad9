#include "SHOW/gate_view.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

const TransferCurveView::Axes kAxes{135, 15, 11, 18, 33, 9};
// Four characters ("-105") need more than the label column's 30 px: the rectangles of the
// output labels and the corner label grow to the left, their right edge where it was.
constexpr double kWideLabel = 12;

// The grid's font, made smaller where the widest left label would run past the widget's
// left edge (a face wider than the one the layout was made for).
QFont leftLabelFont(const QFont &font, double room)
{
    QFont f = font;
    while (f.pointSizeF() > 6 && QFontMetricsF(f).horizontalAdvance(QStringLiteral("-135")) > room)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    return f;
}

} // namespace

GATE_VIEW::GATE_VIEW(QWidget *parent) : TransferCurveView(kAxes, parent) {}

void GATE_VIEW::setLiLeVal(int raw)
{
    threshold_ = 3 * raw - 135;
    redraw();
}

void GATE_VIEW::setLiRaVal(int value)
{
    ratio_ = value;
    redraw();
}

void GATE_VIEW::setBorderColor(QColor c)
{
    if (c == gridColor_)
        return;
    gridColor_ = c;
    redraw();
}

void GATE_VIEW::drawLabels(QPainter &p, int k, double dx, double dy)
{
    const QFont grid = p.font();
    p.setFont(leftLabelFont(grid, x0_ - 5));
    // Output levels down the left; -135 only once, as the corner's input label.
    if (k == 0)
        p.drawText(QRectF(x0_ - 40, y0_ + dy - 6, 33, 20), Qt::AlignRight, QStringLiteral("0"));
    else if (k < 9)
        p.drawText(QRectF(x0_ - 35 - kWideLabel, y0_ + dy - 10, labelWidth_ + kWideLabel, 20),
                   Qt::AlignRight, QString::number(-15 * k));
    // Input levels along the bottom, every second column from -120.
    if (k == 0)
        p.drawText(QRectF(x0_ - 35 - kWideLabel, h_ - bottom_ - 2, labelWidth_ + kWideLabel, 20),
                   Qt::AlignRight, QStringLiteral("-135"));
    p.setFont(grid);
    if (k > 0 && (k == 9 || k % 2 == 1))
        p.drawText(QRectF(x0_ + dx - 15, h_ - bottom_ + 1, 30, 20), Qt::AlignHCenter,
                   QString::number(-135 + 15 * k));
}

void GATE_VIEW::curvePoints(QPoint &start, QPoint &knee, QPoint &end) const
{
    const int g = plotWidth() * (threshold_ + 135) / 135;
    const int f = plotHeight() * -threshold_ / 135;
    start = QPoint(w_ - right_, y0_);
    knee = QPoint(x0_ + g, y0_ + f);
    end = QPoint(x0_ + g * ratio_ / 100, h_ - bottom_);
}
