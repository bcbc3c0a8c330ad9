#include "controls/levelmeter.h"

#include <QLinearGradient>
#include <QPainter>

namespace {
const QRect LogicalWindow(0, 0, 100, 540);
} // namespace

LevelMeter::LevelMeter(QWidget *parent, const QColor &bg, const QString &label, int barHeight)
    : QWidget(parent), colorBg(bg), text(label), barHeight(barHeight)
{
}

void LevelMeter::setColorBg(const QColor &c)
{
    colorBg = c;
    update();
}

void LevelMeter::setColorValue(const QColor &c)
{
    colorValue = c;
    update();
}

void LevelMeter::setColorHigh(const QColor &c)
{
    colorHigh = c;
    update();
}

void LevelMeter::setColorLow(const QColor &c)
{
    colorLow = c;
    update();
}

void LevelMeter::setValueDim(int pointSize)
{
    valueDim = pointSize;
    update();
}

double LevelMeter::clamped(double v) const
{
    if (v > maxValue)
        return maxValue;
    if (v < minValue)
        return minValue;
    return v;
}

void LevelMeter::setLeftValue(double v)
{
    leftValue = clamped(v);
    update();
}

void LevelMeter::setRightValue(double v)
{
    rightValue = clamped(v);
    update();
}

void LevelMeter::setMinValue(double v)
{
    if (v > maxValue) {
        minValue = maxValue;
        maxValue = v;
    } else {
        minValue = v;
    }
    update();
}

void LevelMeter::setMaxValue(double v)
{
    if (v < minValue) {
        maxValue = minValue;
        minValue = v;
    } else {
        maxValue = v;
    }
    update();
}

void LevelMeter::setText(const QString &label)
{
    text = label;
}

double LevelMeter::fill(double level) const
{
    const double range = maxValue - minValue;
    // An empty range has no scale to fill.
    if (range <= 0)
        return 0;
    // A range changed after the level was set may leave it outside; show it at the ends.
    return (qBound(minValue, level, maxValue) - minValue) * barHeight / range;
}

void LevelMeter::beginPaint(QPainter &p)
{
    p.begin(this);
    p.setWindow(LogicalWindow);
    p.setRenderHint(QPainter::Antialiasing);
}

void LevelMeter::paintEvent(QPaintEvent *)
{
    {
        QPainter p;
        beginPaint(p);
        drawFrame(p);
    }
    QPainter p;
    beginPaint(p);
    drawBar(p);
}

void LevelMeter::drawBody(QPainter &p, int radius) const
{
    p.setPen(QPen(colorBg, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A lighter strip along the right edge gives the body some depth.
    QLinearGradient side(85, 250, 95, 250);
    side.setColorAt(0, colorBg.darker(60));
    side.setColorAt(1, colorBg);
    p.setBrush(side);
    p.drawRoundedRect(QRect(10, 5, 80, 530), radius, radius, Qt::RelativeSize);
}

void LevelMeter::drawLabel(QPainter &p, const QRect &r, int pointSize) const
{
    p.setPen(QPen(labelColor, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setFont(QFont(QStringLiteral("Microsoft Yahei"), pointSize, 57, false));
    p.drawText(r, Qt::AlignCenter, text);
}

QBrush LevelMeter::barBrush(int height) const
{
    QLinearGradient g(50, 0, 50, height);
    g.setColorAt(0, colorHigh);
    g.setColorAt(0.3, colorMid);
    g.setColorAt(0.5, colorLow);
    g.setColorAt(1, colorLow);
    return QBrush(g);
}

void LevelMeter::drawSegmentedBars(QPainter &p, const Column *columns, const double *levels,
                                   int count)
{
    constexpr int top = 15;
    const QPen initialPen = p.pen();
    p.setBrush(barBrush(500));
    for (int c = 0; c < count; ++c)
        p.drawRect(QRectF(columns[c].x, top, columns[c].width, barHeight));

    p.setBrush(QColor(40, 40, 40, 225));
    for (int c = 0; c < count; ++c)
        p.drawRect(QRectF(columns[c].x, top, columns[c].maskWidth, barHeight - fill(levels[c])));

    // One line per unit of the scale's top value; never more lines than the bar has units.
    p.setPen(QPen(QColor(20, 20, 20), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const double lines = qMin(maxValue, double(barHeight));
    for (int i = 1; i <= lines; ++i) {
        const int y = int(top + barHeight - barHeight / maxValue * i);
        for (int c = 0; c < count; ++c)
            p.drawLine(columns[c].lineFrom, y, columns[c].lineTo, y);
    }
    p.setPen(initialPen);
}

void LevelMeter::drawValueBox()
{
    QPainter p;
    beginPaint(p);
    const QRect box(20, 15, 60, 25);
    p.fillRect(box, QColor(60, 60, 60));
    p.setPen(Qt::gray);
    p.drawLine(20, 40, 80, 40);
    p.setPen(QPen(labelColor, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setFont(QFont(QStringLiteral("Microsoft Yahei"), valueDim, 75));
    p.drawText(box, Qt::AlignCenter, QString("%1").arg(leftValue, 0, 'f', 0));
    emit valueLChanged(leftValue);
    emit valueRChanged(rightValue);
}
