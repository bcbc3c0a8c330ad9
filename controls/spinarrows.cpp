#include "controls/spinarrows.h"

#include <QAbstractSpinBox>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QtMath>

namespace SpinArrows {

namespace {

double luminance(QRgb p)
{
    const auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(p)) + 0.7152 * channel(qGreen(p)) + 0.0722 * channel(qBlue(p));
}

// Pixels in the middle half of button that stand out (2:1) from the button's commonest colour.
int marks(const QImage &img, const QRect &button)
{
    const QRect r = button & img.rect();
    if (r.isEmpty())
        return 0;
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[img.pixel(x, y)];
    QRgb back = counts.constBegin().key();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > counts.value(back))
            back = it.key();
    const double b = luminance(back);
    const QRect middle(r.x() + r.width() / 4, r.y() + r.height() / 4, qMax(1, r.width() / 2),
                       qMax(1, r.height() / 2));
    int n = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x) {
            const double l = luminance(img.pixel(x, y));
            n += (qMax(l, b) + 0.05) / (qMin(l, b) + 0.05) >= 2.0;
        }
    return n;
}

} // namespace

bool styleDrawsBoth(const QAbstractSpinBox &box, const QStyleOptionSpinBox &opt)
{
    QStyleOptionSpinBox probe(opt);
    probe.rect = QRect(QPoint(0, 0), box.size());
    probe.state = (probe.state | QStyle::State_Enabled) &
                  ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_HasFocus);
    probe.activeSubControls = QStyle::SC_None;
    probe.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    QImage img(box.size(), QImage::Format_ARGB32_Premultiplied);
    // Opaque, so that a button the style leaves see-through is no mark.
    img.fill(probe.palette.color(QPalette::Base));
    {
        QPainter p(&img);
        box.style()->drawComplexControl(QStyle::CC_SpinBox, &probe, &p, &box);
    }
    for (QStyle::SubControl sc : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
        const QRect r = box.style()->subControlRect(QStyle::CC_SpinBox, &probe, sc, &box);
        if (marks(img.convertToFormat(QImage::Format_RGB32), r) < 3)
            return false;
    }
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
        const bool can = opt.stepEnabled & (up ? QAbstractSpinBox::StepUpEnabled
                                               : QAbstractSpinBox::StepDownEnabled);
        // As wide as the button allows, twice as wide as high.
        const qreal w = qMin<qreal>(r.width() - 4, 2.0 * (r.height() - 2)),
                    h = w / 2;
        const QPointF c = QRectF(r).center();
        QPainterPath arrow;
        arrow.moveTo(c.x() - w / 2, up ? c.y() + h / 2 : c.y() - h / 2);
        arrow.lineTo(c.x() + w / 2, up ? c.y() + h / 2 : c.y() - h / 2);
        arrow.lineTo(c.x(), up ? c.y() - h / 2 : c.y() + h / 2);
        arrow.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(opt.palette.color(QPalette::Base));
        painter.drawRoundedRect(arrow.boundingRect().adjusted(-1.5, -1.5, 1.5, 1.5), 1.5, 1.5);
        QColor ink = opt.palette.color(QPalette::Text);
        if (!can || !(opt.state & QStyle::State_Enabled))
            ink.setAlphaF(0.35);
        painter.setBrush(ink);
        painter.drawPath(arrow);
    }
    painter.restore();
}

} // namespace SpinArrows
