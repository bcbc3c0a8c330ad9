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
    p.setFont(leftLabelFont(grid, x0_ - grown(5)));
    const double wide = grown(kWideLabel);
    // Output levels down the left; -135 only once, as the corner's input label.
    if (k == 0)
        drawLabel(p, QRectF(x0_ - grown(40), y0_ + dy - grown(6), grown(33), grown(20)),
                  Qt::AlignRight, QStringLiteral("0"));
    else if (k < 9)
        drawLabel(
            p, QRectF(x0_ - grown(35) - wide, y0_ + dy - grown(10), labelWidth_ + wide, grown(20)),
            Qt::AlignRight, QString::number(-15 * k));
    // Input levels along the bottom, every second column from -120.
    if (k == 0)
        drawLabel(
            p,
            QRectF(x0_ - grown(35) - wide, h_ - bottom_ - grown(2), labelWidth_ + wide, grown(20)),
            Qt::AlignRight, QStringLiteral("-135"));
    p.setFont(grid);
    if (k > 0 && (k == 9 || k % 2 == 1))
        drawLabel(p, QRectF(x0_ + dx - grown(15), h_ - bottom_ + grown(1), grown(30), grown(20)),
                  Qt::AlignHCenter, QString::number(-135 + 15 * k));
}

void GATE_VIEW::curvePoints(QPoint &start, QPoint &knee, QPoint &end) const
{
    const int g = plotWidth() * (threshold_ + 135) / 135;
    const int f = plotHeight() * -threshold_ / 135;
    start = QPoint(w_ - right_, y0_);
    knee = QPoint(x0_ + g, y0_ + f);
    end = QPoint(x0_ + g * ratio_ / 100, h_ - bottom_);
}
