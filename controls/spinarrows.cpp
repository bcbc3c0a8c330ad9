/*
 * Finds out whether a style paints arrows on a spin box's buttons, and paints replacements. The
 * test renders the box into an off-screen image and counts contrasting pixels in each button; the
 * painting uses the button rectangles the style reports. No state is kept between calls, and the
 * caller decides whether the test's answer leads to drawing.
 */
#include "controls/spinarrows.h"

#include <QAbstractSpinBox>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QtMath>

namespace SpinArrows {

namespace {

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted. The
// weights add up to 1, so black gives 0 and white 1.
double luminance(QRgb p)
{
    const auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(p)) + 0.7152 * channel(qGreen(p)) + 0.0722 * channel(qBlue(p));
}

bool standsOut(QRgb p, QRgb back)
{
    const double l = luminance(p), b = luminance(back);
    // Larger over smaller makes the order of the two colours irrelevant, and 0.05 keeps the
    // divisor above zero. Luminances 0.20 and 0.05 give 0.25 / 0.10 = 2.5, which stands out.
    return (qMax(l, b) + 0.05) / (qMin(l, b) + 0.05) >= 2.0;
}

} // namespace

int arrowPixels(const QImage &picture, const QRect &button)
{
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    const qreal ratio = picture.devicePixelRatio();
    // The button is in logical coordinates but pixels are read in device ones, hence the scaling;
    // the intersection keeps every read inside the image.
    const QRect r =
        QRectF(button.topLeft() * ratio, button.size() * ratio).toAlignedRect() & img.rect();
    if (r.isEmpty())
        return 0;
    const auto at = [&](int x, int y) {
        // Clamping makes a neighbour beyond the button read as its edge pixel, so nothing outside
        // the button counts as contrast.
        return img.pixel(qBound(r.left(), x, r.right()), qBound(r.top(), y, r.bottom()));
    };
    int n = 0;
    // For a button 16 pixels high starting at 0, rows 4 to 11 are scanned.
    for (int y = r.top() + r.height() / 4; y <= r.bottom() - r.height() / 4; ++y)
        for (int x = r.left() + r.width() / 4; x <= r.right() - r.width() / 4; ++x) {
            const QRgb p = img.pixel(x, y);
            bool across = false, along = false;
            for (int d : {-2, -1, 1, 2}) {
                across = across || standsOut(p, at(x + d, y));
                along = along || standsOut(p, at(x, y + d));
            }
            // A long straight horizontal or vertical line contrasts in one direction only, so it
            // adds nothing here.
            n += across && along;
        }
    return n;
}

bool styleDrawsBoth(const QAbstractSpinBox &box, const QStyleOptionSpinBox &opt)
{
    QStyleOptionSpinBox probe(opt);
    probe.rect = QRect(QPoint(0, 0), box.size());
    // The probe is enabled, not hovered, pressed or focused, so the box's momentary state does not
    // sway the answer.
    probe.state = (probe.state | QStyle::State_Enabled) &
                  ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_HasFocus);
    probe.activeSubControls = QStyle::SC_None;
    QImage img(box.size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, which could pass for an arrow.
    img.fill(probe.palette.color(QPalette::Base));
    {
        // The inner scope ends the painter before the image is read.
        QPainter p(&img);
        box.style()->drawComplexControl(QStyle::CC_SpinBox, &probe, &p, &box);
    }
    for (QStyle::SubControl sc : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown})
        if (arrowPixels(img, box.style()->subControlRect(QStyle::CC_SpinBox, &probe, sc, &box)) < 4)
            return false;
    return true;
}

void draw(QPainter &painter, const QAbstractSpinBox &box, const QStyleOptionSpinBox &opt)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (QStyle::SubControl sc : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
        const QRect r = box.style()->subControlRect(QStyle::CC_SpinBox, &opt, sc, &box);
        if (r.width() < 5 || r.height() < 4)
            continue;
        const bool up = sc == QStyle::SC_SpinBoxUp;
        const bool can = opt.stepEnabled &
                         (up ? QAbstractSpinBox::StepUpEnabled : QAbstractSpinBox::StepDownEnabled);
        // As wide as the button allows, twice as wide as high.
        const qreal w = qMin<qreal>(r.width() - 4, 2.0 * (r.height() - 2)), h = w / 2;
        // A 16 by 10 button gives w = min(12, 16) = 12 and h = 6.
        const QPointF c = QRectF(r).center();
        QPainterPath arrow;
        // y grows downwards, so the up arrow has its base at the larger y.
        arrow.moveTo(c.x() - w / 2, up ? c.y() + h / 2 : c.y() - h / 2);
        arrow.lineTo(c.x() + w / 2, up ? c.y() + h / 2 : c.y() - h / 2);
        arrow.lineTo(c.x(), up ? c.y() - h / 2 : c.y() + h / 2);
        arrow.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(opt.palette.color(QPalette::Base));
        // The patch goes down before the arrow and reaches 1.5 beyond it, covering what the style
        // painted there.
        painter.drawRoundedRect(arrow.boundingRect().adjusted(-1.5, -1.5, 1.5, 1.5), 1.5, 1.5);
        QColor ink = opt.palette.color(QPalette::Text);
        if (!can || !(opt.state & QStyle::State_Enabled))
            ink.setAlphaF(0.5);
        painter.setBrush(ink);
        painter.drawPath(arrow);
    }
    painter.restore();
}

} // namespace SpinArrows
