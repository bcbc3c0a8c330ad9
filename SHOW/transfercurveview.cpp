/*
 * Keeps two pictures, the bare grid and the grid with the curve, and paints only the second. A
 * resize takes the new size and margins, then redraw() computes the scale, draws the grid and adds
 * the curve, in that order because each step uses the result of the one before. Derived classes
 * supply the labels and the curve's three points. Painting makes both pictures again when they no
 * longer fit the screen's pixel ratio.
 */
#include "SHOW/transfercurveview.h"

#include "controls/desktopscale.h"
#include "controls/keptpicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace {

QPen plainPen(const QColor &c, double width)
{
    return QPen(c, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Halves go up below zero too: 10.5 gives 11 and -3.5 gives -3.
int nearestPixel(double v)
{
    return qFloor(v + 0.5);
}

} // namespace

TransferCurveView::TransferCurveView(const Axes &a, QWidget *parent)
    : QWidget(parent), axes_(a), growth_(DesktopScale::fontGrowth())
{
}

void TransferCurveView::setColor(QColor c)
{
    if (c != color_)
        color_ = c;
}

// The scales are pixels per dB, taken separately for each axis: a plot 360 pixels wide over a span
// of 72 dB gives 5.
void TransferCurveView::updateScale()
{
    x0_ = left_;
    y0_ = top_;
    labelWidth_ = qCeil(grown(30));
    yScale_ = double(h_ - top_ - bottom_) / axes_.spanDb;
    xScale_ = double(w_ - left_ - right_) / axes_.spanDb;
}

void TransferCurveView::drawGrid()
{
    QPixmap layer = KeptPicture::make(QSize(w_, h_), devicePixelRatioF());
    if (layer.isNull())
        return;
    QPainter p(&layer);
    p.setFont(QFont(QStringLiteral("youyuan"), 10, QFont::Normal));
    labels_.clear();
    // A span of 60 with a step of 10 gives 6 steps and 7 lines each way. The span should be a
    // multiple of the step: 65 would put the last line at 60, short of the edge.
    const int steps = axes_.spanDb / axes_.stepDb;
    double dx = 0, dy = 0;
    for (int k = 0; k <= steps; ++k) {
        if (labelsShown_) {
            p.setPen(plainPen(Qt::white, 0.5));
            drawLabels(p, k, dx, dy);
        }
        p.setPen(KeptPicture::crisp(plainPen(gridColor_, k == 0 || k == steps ? 1 : 0.5),
                                    layer.devicePixelRatioF()));
        p.drawLine(QLineF(x0_, y0_ + dy, w_ - right_, y0_ + dy));
        p.drawLine(QLineF(x0_ + dx, y0_, x0_ + dx, h_ - bottom_));
        dy += axes_.stepDb * yScale_;
        dx += axes_.stepDb * xScale_;
    }
    // The painter has to finish first, so that the assignments below share the pixmap instead of
    // copying one still being painted on.
    p.end();
    grid_ = layer;
    shown_ = grid_;
}

void TransferCurveView::drawLabel(QPainter &p, const QRectF &box, int flags, const QString &text)
{
    p.drawText(box, flags, text);
    labels_.append({text, box, flags, p.font()});
}

void TransferCurveView::drawCurve()
{
    if (composeCurve())
        update();
}

bool TransferCurveView::composeCurve()
{
    if (w_ <= 0)
        return false;
    QPixmap layer = grid_;
    if (layer.isNull())
        return false;
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    // Reaches past the plot on the right and at the bottom: only the left and top edges cut.
    p.setClipRect(
        QRect(QPoint(x0_ + 1, y0_ + 1), QPoint(x0_ + w_ - right_ - 1, y0_ + h_ - bottom_ - 1)));
    p.setPen(plainPen(QColor(0, 255, 0), 2));
    QPoint start, knee, end;
    curvePoints(start, knee, end);
    p.drawLine(start, knee);
    p.drawLine(knee, end);
    p.end();
    shown_ = layer;
    return true;
}

bool TransferCurveView::layersFit() const
{
    return KeptPicture::fits(grid_, QSize(w_, h_), devicePixelRatioF());
}

void TransferCurveView::renewLayers()
{
    drawGrid();
    // Not drawCurve(): its update() would ask for another repaint from within paintEvent().
    composeCurve();
}

void TransferCurveView::redraw()
{
    updateScale();
    drawGrid();
    drawCurve();
}

void TransferCurveView::mousePressEvent(QMouseEvent *e)
{
    pressX_ = nearestPixel(e->localPos().x());
    pressY_ = nearestPixel(e->localPos().y());
    hold_.take(this);
    e->accept();
}

void TransferCurveView::mouseReleaseEvent(QMouseEvent *e)
{
    const int x = nearestPixel(e->localPos().x());
    const int y = nearestPixel(e->localPos().y());
    e->accept();
    const bool held = hold_.isHeld();
    hold_.release();
    // The hold is read before release() ends it. The range is uneven by one pixel: a press at x =
    // 100 accepts a release from 91 to 110.
    if (held && x >= pressX_ - 9 && x <= pressX_ + 10 && y >= pressY_ - 9 && y <= pressY_ + 10)
        emit clicked();
}

void TransferCurveView::paintEvent(QPaintEvent *)
{
    if (shown_.isNull())
        return;
    // Layers made at another ratio (another screen's scale) are made again before anything
    // stretched is shown.
    if (!layersFit())
        renewLayers();
    QPainter p(this);
    p.drawPixmap(0, 0, shown_);
}

void TransferCurveView::resizeEvent(QResizeEvent *e)
{
    w_ = e->size().width();
    h_ = e->size().height();
    // Margins are rounded up so that the labels keep their room: 30 at a growth of 1.25 is 37.5
    // and becomes 38.
    top_ = qCeil(grown(axes_.top));
    bottom_ = qCeil(grown(axes_.bottom));
    left_ = qCeil(grown(axes_.left));
    right_ = qCeil(grown(axes_.right));
    labelsShown_ = true;
    redraw();
}
