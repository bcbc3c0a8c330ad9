#include "controls/levelmeter.h"

#include "controls/keptpicture.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QTimer>
#include <QtMath>

namespace {
const QRect LogicalWindow(0, 0, 100, 540);
constexpr int SegmentTop = 15;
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
    const double was = leftValue;
    leftValue = c;
    showLevel(0, was, c);
}

void LevelMeter::setRightValue(double v)
{
    const double c = clamped(v);
    if (c == rightValue)
        return;
    const double was = rightValue;
    rightValue = c;
    showLevel(1, was, c);
}

void LevelMeter::showLevel(int side, double from, double to)
{
    // Opaque before the level shows, so that its repaint needs nothing painted behind it.
    keepBackgroundDue();
    // A label or look not drawn yet shows with this repaint: all of it. (A new size or screen
    // repaints all of the meter anyway.)
    if (under.isNull() || over.isNull() || drawsInFull_) {
        update();
        return;
    }
    const QRectF area = levelChange(side, from, to);
    if (area.isEmpty())
        return;
    const qreal sx = width() / qreal(LogicalWindow.width());
    const qreal sy = height() / qreal(LogicalWindow.height());
    // Antialiased edges colour the pixel they end in; one pixel more for a scale's rounding.
    const QRect pixels(QPoint(qFloor(area.left() * sx) - 1, qFloor(area.top() * sy) - 1),
                       QPoint(qCeil(area.right() * sx) + 1, qCeil(area.bottom() * sy) + 1));
    update(pixels & rect());
}

// The segment lines follow the top of the range, and the masks kept per level the whole
// range: a new range draws them again. The same range again changes nothing.
void LevelMeter::setMinValue(double v)
{
    const double oldMin = minValue, oldMax = maxValue;
    if (v > maxValue) {
        minValue = maxValue;
        maxValue = v;
    } else {
        minValue = v;
    }
    if (minValue != oldMin || maxValue != oldMax)
        restyle();
}

void LevelMeter::setMaxValue(double v)
{
    const double oldMin = minValue, oldMax = maxValue;
    if (v < minValue) {
        maxValue = minValue;
        minValue = v;
    } else {
        maxValue = v;
    }
    if (minValue != oldMin || maxValue != oldMax)
        restyle();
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

void LevelMeter::drawBarBack(QPainter &p)
{
    drawSegmentBars(p, columns_, columnCount_);
}

void LevelMeter::drawLevel(QPainter &p)
{
    const double levels[] = {leftValue, rightValue};
    drawSegmentMasks(p, columns_, levels, columnCount_);
}

void LevelMeter::drawBarFront(QPainter &p)
{
    if (columnCount_)
        drawSegmentLines(p, columns_, columnCount_);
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

bool LevelMeter::keptFits(qreal ratio) const
{
    if (!KeptPicture::fits(under, size(), ratio) || !KeptPicture::fits(over, size(), ratio))
        return false;
    // Only a background taken from the parent depends on where the meter stands in it.
    return !testAttribute(Qt::WA_OpaquePaintEvent) ||
           (keptGeometry == geometry() && parentWidget() &&
            keptParentSize == parentWidget()->size());
}

// What the parent paints itself behind the meter, over transparent pixels; null where there
// is no parent or it leaves some of them see-through (then what is behind it shows too).
QPixmap LevelMeter::behind(qreal ratio) const
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return QPixmap();
    QPixmap picture = KeptPicture::make(size(), ratio);
    const_cast<QWidget *>(parent)->render(&picture, QPoint(), QRegion(geometry()),
                                          QWidget::RenderFlags());
    const QImage image = picture.toImage();
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return QPixmap();
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return QPixmap();
    }
    return picture;
}

void LevelMeter::renderKept(qreal ratio)
{
    renderPictures(ratio);
    keepBackground(ratio);
}

namespace {
// A painter's viewport on a picture is the picture's size in device pixels, and the picture's
// ratio then scales once more: the drawing stretches over the widget's own size.
void beginKept(QPainter &p, QPixmap &on, const QRect &rect)
{
    p.begin(&on);
    p.setViewport(rect);
    p.setWindow(LogicalWindow);
    p.setRenderHint(QPainter::Antialiasing);
}
} // namespace

QPixmap LevelMeter::bodyPicture(qreal ratio) const
{
    // The page's meters are mostly of one size and look: their bodies, the costliest part of
    // their first paint, are drawn once.
    const QString key = QStringLiteral("LevelMeter/body/%1x%2@%3/%4/%5")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(colorBg.rgba(), 0, 16)
                            .arg(bodyRadius());
    QPixmap body;
    if (QPixmapCache::find(key, &body))
        return body;
    body = KeptPicture::make(size(), ratio);
    {
        QPainter p;
        beginKept(p, body, rect());
        drawBody(p);
    }
    QPixmapCache::insert(key, body);
    return body;
}

void LevelMeter::renderPictures(qreal ratio)
{
    backgroundDue_ = false;
    const auto fresh = [&] { return KeptPicture::make(size(), ratio); };
    const auto begin = [this](QPainter &p, QPixmap &on) { beginKept(p, on, rect()); };
    QPixmap body = bodyPicture(ratio);
    {
        QPainter p;
        begin(p, body);
        drawFrame(p);
    }
    {
        QPainter p;
        begin(p, body);
        drawBarBack(p);
    }
    over = fresh();
    {
        QPainter p;
        begin(p, over);
        drawBarFront(p);
    }
    under = body;
}

void LevelMeter::keepBackground(qreal ratio)
{
    backgroundDue_ = false;
    // The body laid over the background as the window would lay it: the same pixels. An
    // opaque picture is shown by a plain copy.
    const QPixmap background = drawsInFull_ ? QPixmap() : behind(ratio);
    if (!background.isNull()) {
        const QPixmap body = under;
        under = KeptPicture::make(size(), ratio, Qt::black);
        QPainter p(&under);
        p.drawPixmap(0, 0, background);
        p.drawPixmap(0, 0, body);
    }
    keptGeometry = geometry();
    keptParentSize = parentWidget() ? parentWidget()->size() : QSize();
    setAttribute(Qt::WA_OpaquePaintEvent, !background.isNull());
    keepLevelPictures(ratio);
}

// The masks drawn as a repaint draws them, over the kept body and under the segment lines,
// on an opaque picture: what the window shows for those levels.
QPixmap LevelMeter::composed(qreal ratio, const Column *columns, const double *levels, int count)
{
    QPixmap picture = KeptPicture::make(size(), ratio, Qt::black);
    QPainter p(&picture);
    p.drawPixmap(0, 0, under);
    // As a painter on the widget starts.
    p.setPen(QPen(palette().brush(foregroundRole()), 1));
    p.setViewport(rect());
    p.setWindow(LogicalWindow);
    p.setRenderHint(QPainter::Antialiasing);
    paintedTop = -1;
    drawSegmentMasks(p, columns, levels, count);
    p.setViewTransformEnabled(false);
    p.drawPixmap(0, 0, over);
    return picture;
}

void LevelMeter::keepLevelPictures(qreal ratio)
{
    plain_ = dark_ = QPixmap();
    for (QVector<LevelRows> &r : rows_)
        r.clear();
    pairs_.clear();
    if (!columnCount_ || !testAttribute(Qt::WA_OpaquePaintEvent))
        return;
    // The device columns each bar's mask colours, its outline's half unit beyond its edges
    // included. Where two bars stand closer than a pixel, the columns both colour are kept
    // whole for each pair of levels.
    const qreal sx = width() * ratio / LogicalWindow.width();
    const int height = KeptPicture::deviceSize(size(), ratio).height();
    int left[2], right[2];
    for (int c = 0; c < columnCount_; ++c) {
        left[c] = qFloor((columns_[c].x - 0.5) * sx);
        right[c] = qCeil((columns_[c].x + columns_[c].maskWidth + 0.5) * sx);
    }
    shared_ = QRect();
    if (columnCount_ == 2 && left[1] < right[0]) {
        shared_ = QRect(left[1], 0, right[0] - left[1], height);
        right[0] = left[1];
        left[1] = shared_.right() + 1;
    }
    for (int c = 0; c < columnCount_; ++c)
        spans_[c] = QRect(left[c], 0, qMax(0, right[c] - left[c]), height);
    const double bottom[2] = {minValue, minValue};
    plain_ = composed(ratio, columns_, bottom, 0);
    dark_ = composed(ratio, columns_, bottom, columnCount_);
}

// Kept rows show what drawing in full shows only where the meter's pixels lie on whole
// device pixels of the window, as the pictures' do.
bool LevelMeter::showsKeptLevels(qreal ratio) const
{
    if (dark_.isNull())
        return false;
    const QPointF at = QPointF(mapTo(window(), QPoint())) * ratio;
    return at.x() == qRound(at.x()) && at.y() == qRound(at.y());
}

const LevelMeter::LevelRows &LevelMeter::levelRows(int column, double level)
{
    QVector<LevelRows> &kept = rows_[column];
    for (const LevelRows &r : kept)
        if (r.level == level)
            return r;
    // The home view's levels are whole steps; a source of any other levels keeps the latest.
    if (kept.size() >= 64)
        kept.clear();
    const qreal ratio = under.devicePixelRatio();
    const QPixmap whole = composed(ratio, columns_ + column, &level, 1);
    // The rows the mask's bottom edge and its outline colour; above them the mask covers the
    // bar as at the bottom of the range, below them none does.
    const qreal sy = height() * ratio / LogicalWindow.height();
    const double edge = SegmentTop + barHeight - fill(level);
    const int top = qMax(0, qFloor((edge - 0.5) * sy) - 1);
    const int end = qMin(whole.height(), qCeil((edge + 0.5) * sy) + 1);
    const QRect &span = spans_[column];
    QPixmap rows = whole.copy(span.left(), top, span.width(), qMax(0, end - top));
    rows.setDevicePixelRatio(ratio);
    kept.push_back({level, top, rows});
    return kept.last();
}

const QPixmap &LevelMeter::sharedColumns(const double *levels)
{
    for (const LevelPair &k : pairs_)
        if (k.left == levels[0] && k.right == levels[1])
            return k.columns;
    if (pairs_.size() >= 256)
        pairs_.clear();
    const qreal ratio = under.devicePixelRatio();
    QPixmap columns = composed(ratio, columns_, levels, 2).copy(shared_);
    columns.setDevicePixelRatio(ratio);
    pairs_.push_back({levels[0], levels[1], columns});
    return pairs_.last().columns;
}

void LevelMeter::paintKeptLevels(QPainter &p)
{
    const qreal ratio = under.devicePixelRatio();
    p.drawPixmap(0, 0, plain_);
    const double levels[] = {leftValue, rightValue};
    for (int c = 0; c < columnCount_; ++c) {
        const QRect &span = spans_[c];
        if (span.isEmpty())
            continue;
        const LevelRows &r = levelRows(c, levels[c]);
        if (r.top > 0)
            p.drawPixmap(QPointF(span.left() / ratio, 0), dark_,
                         QRectF(span.left(), 0, span.width(), r.top));
        p.drawPixmap(QPointF(span.left() / ratio, r.top / ratio), r.rows);
    }
    if (!shared_.isEmpty())
        p.drawPixmap(QPointF(shared_.left() / ratio, 0), sharedColumns(levels));
}

void LevelMeter::paintLevelsInFull(QPainter &p, const QRegion &region)
{
    p.drawPixmap(0, 0, under);
    p.setWindow(LogicalWindow);
    p.setRenderHint(QPainter::Antialiasing);
    // Three pixels and the outline's half unit above what is repainted: a mask's edge there
    // colours none of the repainted pixels.
    const qreal sy = height() / qreal(LogicalWindow.height());
    paintedTop = drawsInFull_ ? -1 : (region.boundingRect().top() - 3) / sy - 0.5;
    drawLevel(p);
    p.setViewTransformEnabled(false);
    p.drawPixmap(0, 0, over);
}

void LevelMeter::paintEvent(QPaintEvent *e)
{
    if (width() <= 0 || height() <= 0)
        return;
    const qreal ratio = devicePixelRatioF();
    const bool wasOpaque = testAttribute(Qt::WA_OpaquePaintEvent);
    if (!keptFits(ratio) && !wasOpaque && !drawsInFull_) {
        // The parent has painted behind the meter in this paint: the body laid over that
        // shows what a kept background would. Taking that background (a render of the
        // parent) and the rows of each level waits until this paint is shown, so that the
        // window's first paint does not wait for what only level changes use.
        renderPictures(ratio);
        backgroundDue_ = true;
        QTimer::singleShot(0, this, &LevelMeter::keepBackgroundDue);
    } else if (!keptFits(ratio)) {
        renderKept(ratio);
        // Pictures made anew show whole; and a meter no longer opaque needs what is behind it
        // painted first.
        if (e->region() != QRegion(rect()) ||
            (wasOpaque && !testAttribute(Qt::WA_OpaquePaintEvent)))
            update();
    }
    QPainter p(this);
    if (showsKeptLevels(ratio))
        paintKeptLevels(p);
    else
        paintLevelsInFull(p, e->region());
}

void LevelMeter::keepBackgroundDue()
{
    if (!backgroundDue_)
        return;
    backgroundDue_ = false;
    const qreal ratio = under.devicePixelRatio();
    // A new size, ratio or look since draws all again with the next repaint anyway.
    if (!under.isNull() && !over.isNull() && !drawsInFull_ &&
        !testAttribute(Qt::WA_OpaquePaintEvent) && KeptPicture::fits(under, size(), ratio))
        keepBackground(ratio);
}

void LevelMeter::setDrawsInFull(bool on)
{
    if (on == drawsInFull_)
        return;
    drawsInFull_ = on;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    restyle();
}

void LevelMeter::setColumns(const Column *columns, int count)
{
    columns_ = columns;
    columnCount_ = qBound(0, count, 2);
}

// The parent's look, or where the meter stands in it, may have changed what is behind it.
void LevelMeter::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::StyleChange || e->type() == QEvent::PaletteChange ||
        e->type() == QEvent::ParentChange)
        restyle();
}

void LevelMeter::moveEvent(QMoveEvent *e)
{
    QWidget::moveEvent(e);
    // An opaque widget moved is copied to its new place: the background behind it is taken
    // again (keptFits) and shown whole.
    if (testAttribute(Qt::WA_OpaquePaintEvent))
        update();
}

void LevelMeter::drawBody(QPainter &p) const
{
    const int radius = bodyRadius();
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
    // A mask starting above the repainted rows colours them as the whole mask does, with far
    // fewer rows to fill: a level change repaints a few rows.
    const double top = qMax(double(SegmentTop), paintedTop);
    for (int c = 0; c < count; ++c) {
        // A full level leaves an empty mask, whose outline still shows as a line.
        const double bottom = SegmentTop + barHeight - fill(levels[c]);
        if (bottom >= top)
            p.drawRect(QRectF(columns[c].x, top, columns[c].maskWidth, bottom - top));
    }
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

QRectF LevelMeter::levelChange(int side, double from, double to) const
{
    if (side >= columnCount_)
        return QRectF();
    const Column &column = columns_[side];
    const double bottom = SegmentTop + barHeight;
    const double a = bottom - fill(from), b = bottom - fill(to);
    // The mask's outline (the painter's pen, one logical unit wide) reaches half a unit out.
    return QRectF(column.x - 0.5, qMin(a, b) - 0.5, column.maskWidth + 1, qAbs(a - b) + 1);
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
