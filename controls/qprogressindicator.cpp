#include "controls/qprogressindicator.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

QProgressIndicator::QProgressIndicator(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

void QProgressIndicator::setText(const QString &text)
{
    m_text = text;
    update();
}

void QProgressIndicator::startFrameTimer()
{
    // startTimer() answers 0 when it cannot start one (a negative delay); stay stopped then.
    const int id = startTimer(delay, Qt::CoarseTimer);
    timerId = id ? id : -1;
}

void QProgressIndicator::startAnimation()
{
    angle = 0;
    if (timerId != -1)
        return;
    startFrameTimer();
    // A frame repaints the ring alone: all of the indicator shows now, where it showed nothing.
    if (!displayedWhenStopped)
        update();
}

void QProgressIndicator::stopAnimation()
{
    if (timerId != -1)
        killTimer(timerId);
    timerId = -1;
    update();
}

void QProgressIndicator::setAnimationDelay(int d)
{
    if (timerId == -1) {
        delay = d;
        return;
    }
    killTimer(timerId);
    delay = d;
    startFrameTimer();
}

void QProgressIndicator::setDisplayedWhenStopped(bool state)
{
    displayedWhenStopped = state;
    update();
}

void QProgressIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QProgressIndicator::Ring QProgressIndicator::ring() const
{
    Ring r;
    const int s = qMin(width(), height()) / 5;
    const double half = (s - 1) * 0.5;
    r.centre = QPoint((width() - 1) / 2, (height() - 1) / 2);
    r.outer = int(half);
    const int inner = int(half * 0.38);
    r.capsuleHeight = r.outer - inner;
    r.capsuleWidth = int(r.capsuleHeight * (s > 32 ? 0.23 : 0.35));
    r.capsuleRadius = r.capsuleWidth / 2;
    return r;
}

QRect QProgressIndicator::ringRect() const
{
    const Ring r = ring();
    // A capsule reaches from the centre at most its length and half its width; antialiasing
    // colours the pixel beyond.
    const int reach = r.outer + r.capsuleWidth + 2;
    return QRect(r.centre - QPoint(reach, reach), QSize(2 * reach + 1, 2 * reach + 1)) & rect();
}

// Only the ring turns: the text and the see-through background stay, and so does whatever
// the window shows behind them.
void QProgressIndicator::timerEvent(QTimerEvent *)
{
    angle = (angle + 30) % 360;
    update(ringRect());
}

void QProgressIndicator::paintEvent(QPaintEvent *)
{
    if (!displayedWhenStopped && !isAnimated())
        return;

    const int w = width();
    const int h = height();

    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
    p.setRenderHint(QPainter::Antialiasing);

    const Ring r = ring();
    const int outer = r.outer;
    const int capsuleHeight = r.capsuleHeight;
    const int capsuleWidth = r.capsuleWidth;
    const int capsuleRadius = r.capsuleRadius;

    const QColor base = opt.palette.color(QPalette::Text);
    for (int i = 0; i < 12; ++i) {
        QColor c = base;
        c.setAlphaF(1.0 - i / 12.0);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.save();
        p.translate(r.centre);
        p.rotate(angle - 30 * i);
        p.drawRoundedRect(int(-capsuleWidth * 0.5), -outer, capsuleWidth, capsuleHeight,
                          capsuleRadius, capsuleRadius);
        p.restore();
    }

    style()->drawItemText(&p, QRect(0, 0, w, h), Qt::AlignLeft | Qt::AlignTop, opt.palette, true,
                          m_text, QPalette::Text);
}
