#include "controls/dslider.h"

#include "controls/handhold.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QWheelEvent>

DSlider::DSlider(QWidget *parent) : QSlider(parent), hold_(new HandHold([this] { letGo(); }, this))
{
}

void DSlider::mousePressEvent(QMouseEvent *event)
{
    QSlider::mousePressEvent(event);
    if (isSliderDown() || repeatAction() != SliderNoAction)
        hold_->take(this);
}

void DSlider::mouseReleaseEvent(QMouseEvent *event)
{
    hold_->release();
    QSlider::mouseReleaseEvent(event);
}

void DSlider::letGo()
{
    // What QSlider holds (the handle, a groove's repeating page steps) is private to it: only
    // a release ends it, and one with the handle where it stands moves nothing.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QSlider::mouseReleaseEvent(&release);
}

void DSlider::setLimitValue(int limit)
{
    limitValue = limit;
    if (aboveLimit())
        setValue(limitValue);
    update();
}

void DSlider::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    setSliderPosition(DoubleClickPosition);
}

void DSlider::wheelEvent(QWheelEvent *event)
{
    // The dominant axis decides, as the old single-delta wheel API did.
    const QPoint angle = event->angleDelta();
    const int delta = qAbs(angle.x()) > qAbs(angle.y()) ? angle.x() : angle.y();
    event->accept();
    // A zero delta (end of a touchpad scroll phase, a tilt reset) is no notch.
    if (delta == 0)
        return;
    setValue(value() + (delta > 0 ? 1 : -1));
    emit sliderMoved(sliderPosition());
}

void DSlider::sliderChange(SliderChange change)
{
    QSlider::sliderChange(change);
    // Pulled back after the current change has been reported, so that every listener sees the
    // changes in order; clamping inside setValue would report them out of order.
    if (change == SliderValueChange && aboveLimit()) {
        QTimer::singleShot(0, this, [this] {
            if (aboveLimit())
                setValue(limitValue);
        });
    }
}

void DSlider::drawScale()
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const int right = width() - 1;
    const double step = (height() - 40) * 0.125;
    const double minor = step * 0.25;
    const QPen majorPen(QColor(150, 150, 150), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const QPen minorPen(QColor(100, 100, 100), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);

    QPainter painter(this);
    for (int i = 0; i <= 8; ++i) {
        painter.setPen(majorPen);
        const int y = int(20 + i * step);
        painter.drawLine(1, y, right, y);
        if (i == 8)
            break;
        painter.setPen(minorPen);
        for (int j = 1; j <= 3; ++j) {
            const int ym = int(20 + i * step + j * minor);
            painter.drawLine(1, ym, groove.left() - 10, ym);
            painter.drawLine(groove.right() + 11, ym, right, ym);
        }
    }
}

void DSlider::paintEvent(QPaintEvent *event)
{
    // The scale painter is closed before the slider paints: a widget takes one painter at a time.
    if (tickPosition() == TicksBothSides)
        drawScale();

    if (!aboveLimit()) {
        QSlider::paintEvent(event);
        return;
    }
    // Until the pull-back has run, show the handle at the limit.
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    opt.sliderPosition = limitValue;
    opt.sliderValue = limitValue;
    QPainter painter(this);
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &painter, this);
}
