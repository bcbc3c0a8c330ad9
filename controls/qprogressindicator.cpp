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
    if (timerId == -1)
        startFrameTimer();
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

void QProgressIndicator::timerEvent(QTimerEvent *)
{
    angle = (angle + 30) % 360;
    update();
}

void QProgressIndicator::paintEvent(QPaintEvent *)
{
    if (!displayedWhenStopped && !isAnimated())
        return;

    const int w = width();
    const int h = height();
    const int s = qMin(w, h) / 5;

    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
    p.setRenderHint(QPainter::Antialiasing);

    const double half = (s - 1) * 0.5;
    const int outer = int(half);
    const int inner = int(half * 0.38);
    const int capsuleHeight = outer - inner;
    const int capsuleWidth = int(capsuleHeight * (s > 32 ? 0.23 : 0.35));
    const int capsuleRadius = capsuleWidth / 2;

    const QColor base = opt.palette.color(QPalette::Text);
    for (int i = 0; i < 12; ++i) {
        QColor c = base;
        c.setAlphaF(1.0 - i / 12.0);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.save();
        p.translate((w - 1) / 2, (h - 1) / 2);
        p.rotate(angle - 30 * i);
        p.drawRoundedRect(int(-capsuleWidth * 0.5), -outer, capsuleWidth, capsuleHeight,
                          capsuleRadius, capsuleRadius);
        p.restore();
    }

    style()->drawItemText(&p, QRect(0, 0, w, h), Qt::AlignLeft | Qt::AlignTop, opt.palette, true,
                          m_text, QPalette::Text);
}
