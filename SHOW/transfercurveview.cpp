#include "SHOW/transfercurveview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace {

QPen plainPen(const QColor &c, double width)
{
    return QPen(c, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

int nearestPixel(double v)
{
    return qFloor(v + 0.5);
}

} // namespace

TransferCurveView::TransferCurveView(const Axes &a, QWidget *parent) : QWidget(parent), axes(a) {}

void TransferCurveView::setColor(QColor c)
{
    if (c != color)
        color = c;
}

void TransferCurveView::updateScale()
{
    x0 = left;
    y0 = top;
    labelWidth = 30;
    yScale = double(h - top - bottom) / axes.spanDb;
    xScale = double(w - left - right) / axes.spanDb;
}

void TransferCurveView::drawGrid()
{
    QPixmap layer(w, h);
    if (layer.isNull())
        return;
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setFont(QFont(QStringLiteral("youyuan"), 10, QFont::Normal));
    const int steps = axes.spanDb / axes.stepDb;
    double dx = 0, dy = 0;
    for (int k = 0; k <= steps; ++k) {
        if (labelsShown) {
            p.setPen(plainPen(Qt::white, 0.5));
            drawLabels(p, k, dx, dy);
        }
        p.setPen(plainPen(gridColor, k == 0 || k == steps ? 1 : 0.5));
        p.drawLine(QLineF(x0, y0 + dy, w - right, y0 + dy));
        p.drawLine(QLineF(x0 + dx, y0, x0 + dx, h - bottom));
        dy += axes.stepDb * yScale;
        dx += axes.stepDb * xScale;
    }
    p.end();
    grid = layer;
    shown = grid;
}

void TransferCurveView::drawCurve()
{
    if (w <= 0)
        return;
    QPixmap layer = grid;
    if (layer.isNull())
        return;
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    // Reaches past the plot on the right and at the bottom: only the left and top edges cut.
    p.setClipRect(QRect(QPoint(x0 + 1, y0 + 1), QPoint(x0 + w - right - 1, y0 + h - bottom - 1)));
    p.setPen(plainPen(QColor(0, 255, 0), 2));
    QPoint start, knee, end;
    curvePoints(start, knee, end);
    p.drawLine(start, knee);
    p.drawLine(knee, end);
    p.end();
    shown = layer;
    update();
}

void TransferCurveView::redraw()
{
    updateScale();
    drawGrid();
    drawCurve();
}

void TransferCurveView::mousePressEvent(QMouseEvent *e)
{
    pressX = nearestPixel(e->localPos().x());
    pressY = nearestPixel(e->localPos().y());
    e->accept();
}

void TransferCurveView::mouseReleaseEvent(QMouseEvent *e)
{
    const int x = nearestPixel(e->localPos().x());
    const int y = nearestPixel(e->localPos().y());
    e->accept();
    if (x >= pressX - 9 && x <= pressX + 10 && y >= pressY - 9 && y <= pressY + 10)
        emit clicked();
}

void TransferCurveView::paintEvent(QPaintEvent *)
{
    if (shown.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, shown);
}

void TransferCurveView::resizeEvent(QResizeEvent *e)
{
    w = e->size().width();
    h = e->size().height();
    top = axes.top;
    bottom = axes.bottom;
    left = axes.left;
    right = axes.right;
    labelsShown = true;
    redraw();
}
