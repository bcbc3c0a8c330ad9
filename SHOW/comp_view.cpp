#include "SHOW/comp_view.h"

#include <QFontMetricsF>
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
        drawLabel(p, QRectF(x0_ - grown(35), y0_ + dy - grown(4), labelWidth_, grown(20)),
                  Qt::AlignRight, QString::number(40 - 20 * k));
    // Nudged so that each input label sits centred under its grid line, the first one right;
    // its baseline 15 px below the plot, free to run past its box.
    const int nudge = k == 0 ? -22 : k == 4 ? -5 : k == 6 ? -10 : -7;
    const QFontMetricsF fm(p.font(), p.device());
    const QString text = QString::number(-80 + 20 * k);
    drawLabel(p,
              QRectF(int(x0_ + dx + grown(nudge)), h_ - bottom_ + grown(15) - fm.ascent(),
                     fm.horizontalAdvance(text), fm.height()),
              Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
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
