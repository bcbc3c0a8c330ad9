#include "controls/levelmeter.h"

#include "controls/keptpicture.h"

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
    if (c == colorBg)
        return;
    colorBg = c;
    restyle();
}

void LevelMeter::setColorValue(const QColor &c)
{
    colorValue = c;
    update();
}

void LevelMeter::setColorHigh(const QColor &c)
{
    if (c == colorHigh)
        return;
    colorHigh = c;
    restyle();
}

void LevelMeter::setColorLow(const QColor &c)
{
    if (c == colorLow)
        return;
    colorLow = c;
    restyle();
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

// A level that stays as it was needs no repaint (silent channels, most of the time).
void LevelMeter::setLeftValue(double v)
{
    const double c = clamped(v);
    if (c == leftValue)
        return;
    leftValue = c;
    update();
}

void LevelMeter::setRightValue(double v)
{
    const double c = clamped(v);
    if (c == rightValue)
        return;
    rightValue = c;
    update();
}

// The segment lines follow the top of the range: a new range draws them again.
void LevelMeter::setMinValue(double v)
{
    const double oldMax = maxValue;
    if (v > maxValue) {
        minValue = maxValue;
        maxValue = v;
    } else {
        minValue = v;
    }
    if (maxValue != oldMax)
        restyle();
    else
        update();
}

void LevelMeter::setMaxValue(double v)
{
    const double oldMax = maxValue;
    if (v < minValue) {
        maxValue = minValue;
        minValue = v;
    } else {
        maxValue = v;
    }
    if (maxValue != oldMax)
        restyle();
    else
        update();
}

void LevelMeter::setText(const QString &label)
{
    if (label == text)
        return;
    text = label;
    // Shown with the next repaint, which the next level update brings.
    under = QPixmap();
}

void LevelMeter::restyle()
{
    under = QPixmap();
    over = QPixmap();
    update();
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

void LevelMeter::renderKept(qreal ratio)
{
    const auto fresh = [&] { return KeptPicture::make(size(), ratio); };
    // A painter's viewport on a picture is the picture's size in device pixels, and the
    // picture's ratio then scales once more: the drawing stretches over the widget's own size.
    const auto begin = [this](QPainter &p, QPixmap &on) {
        p.begin(&on);
        p.setViewport(rect());
        p.setWindow(LogicalWindow);
        p.setRenderHint(QPainter::Antialiasing);
    };
    under = fresh();
    {
        QPainter p;
        begin(p, under);
        drawFrame(p);
    }
    {
        QPainter p;
        begin(p, under);
        drawBarBack(p);
    }
    over = fresh();
    QPainter p;
    begin(p, over);
    drawBarFront(p);
}

void LevelMeter::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    if (!KeptPicture::fits(under, *this) || !KeptPicture::fits(over, *this))
        renderKept(devicePixelRatioF());
    QPainter p(this);
    p.drawPixmap(0, 0, under);
    p.setWindow(LogicalWindow);
    p.setRenderHint(QPainter::Antialiasing);
    drawLevel(p);
    p.setViewTransformEnabled(false);
    p.drawPixmap(0, 0, over);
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

namespace {
// The meters' texts stand in the logical window as at 96 dpi: a larger font DPI would push
// them out of their boxes.
QFont meterFont(const QPainter &p, int pointSize, int weight)
{
    QFont f(QStringLiteral("Microsoft Yahei"), pointSize, weight, false);
    f.setPointSizeF(pointSize * 96.0 / p.device()->logicalDpiY());
    return f;
}
} // namespace

void LevelMeter::drawLabel(QPainter &p, const QRect &r, int pointSize) const
{
    p.setPen(QPen(labelColor, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setFont(meterFont(p, pointSize, 57));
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

namespace {
constexpr int SegmentTop = 15;
} // namespace

void LevelMeter::drawSegmentBars(QPainter &p, const Column *columns, int count) const
{
    p.setBrush(barBrush(500));
    for (int c = 0; c < count; ++c)
        p.drawRect(QRectF(columns[c].x, SegmentTop, columns[c].width, barHeight));
}

void LevelMeter::drawSegmentMasks(QPainter &p, const Column *columns, const double *levels,
                                  int count) const
{
    p.setBrush(QColor(40, 40, 40, 225));
    for (int c = 0; c < count; ++c)
        p.drawRect(
            QRectF(columns[c].x, SegmentTop, columns[c].maskWidth, barHeight - fill(levels[c])));
}

void LevelMeter::drawSegmentLines(QPainter &p, const Column *columns, int count) const
{
    // One line per unit of the scale's top value; never more lines than the bar has units.
    p.setPen(QPen(QColor(20, 20, 20), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const double lines = qMin(maxValue, double(barHeight));
    for (int i = 1; i <= lines; ++i) {
        const int y = int(SegmentTop + barHeight - barHeight / maxValue * i);
        for (int c = 0; c < count; ++c)
            p.drawLine(columns[c].lineFrom, y, columns[c].lineTo, y);
    }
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
    p.setFont(meterFont(p, valueDim, 75));
    p.drawText(box, Qt::AlignCenter, QString("%1").arg(leftValue, 0, 'f', 0));
    emit valueLChanged(leftValue);
    emit valueRChanged(rightValue);
}
