#include "controls/cs_slider.h"

#include "controls/handhold.h"

#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QVariant>
#include <QWheelEvent>

namespace {
constexpr int AutoRepeatMs = 50;

QString fmt(double x)
{
    return QString::number(x, 'f', 1);
}

// The keys QAbstractSlider steps by.
bool isSliderKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}
} // namespace

CS_Slider::CS_Slider(QWidget *parent)
    : QSlider(parent), longPressTimer(new QTimer(this)),
      hold_(new HandHold([this] { letGo(); }, this))
{
    longPressTimer->setSingleShot(true);
    connect(longPressTimer, &QTimer::timeout, this, &CS_Slider::onTimerLPress);
}

QStyleOptionSlider CS_Slider::styleOption() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return opt;
}

QRect CS_Slider::subRect(const QStyleOptionSlider &opt, QStyle::SubControl sc) const
{
    return style()->subControlRect(QStyle::CC_Slider, &opt, sc, this);
}

int CS_Slider::span(const QStyleOptionSlider &opt) const
{
    const QRect g = subRect(opt, QStyle::SC_SliderGroove);
    const QRect h = subRect(opt, QStyle::SC_SliderHandle);
    return orientation() == Qt::Horizontal ? g.width() - h.width() : g.height() - h.height();
}

int CS_Slider::pixelPosToValue(int pos) const
{
    const QStyleOptionSlider opt = styleOption();
    const QRect g = subRect(opt, QStyle::SC_SliderGroove);
    const int start = orientation() == Qt::Horizontal ? g.x() : g.y();
    return QStyle::sliderValueFromPosition(minimum(), maximum(), pos - start, span(opt),
                                           opt.upsideDown);
}

int CS_Slider::valueToPixelPos(const QStyleOptionSlider &opt, int value) const
{
    return QStyle::sliderPositionFromValue(minimum(), maximum(), value, span(opt), opt.upsideDown);
}

QString CS_Slider::valueText(int v) const
{
    if (maximum() == 250) {
        if (v == 0)
            return QStringLiteral("-") + QChar(0x221E);
        if (v >= 1 && v <= 34)
            return "-" + fmt((60 - v) * 2.0);
        if (v >= 35 && v <= 134)
            return "-" + fmt((160 - v) * 0.4);
        if (v >= 135 && v <= 159)
            return "-" + fmt((135 - v) * 5.0 / 25 + 10);
        if (v >= 160 && v <= 189)
            return "-" + fmt((160 - v) * 5.0 / 30 + 5);
        if (v == 190)
            return QStringLiteral("0dB");
        if (v >= 191 && v <= 214)
            return "+" + fmt((v - 190) * 5.0 / 25);
        if (v >= 215 && v <= 250)
            return "+" + fmt((v - 215) * 5.0 / 35 + 5);
        return QString();
    }
    if (maximum() == 240) {
        if (v < 120)
            return "-" + fmt((120 - v) / 10.0);
        if (v == 120)
            return fmt(0);
        return "+" + fmt((v - 120) / 10.0);
    }
    return QString();
}

int CS_Slider::scaleLineY(const QStyleOptionSlider &opt, int i) const
{
    const int half = subRect(opt, QStyle::SC_SliderHandle).height() / 2;
    return valueToPixelPos(opt, scaleValues.at(i)) + half;
}

CS_Slider::ScaleLayout CS_Slider::scaleLayout() const
{
    ScaleLayout layout;
    if (tickPosition() != QSlider::TicksBothSides || orientation() != Qt::Vertical)
        return layout;
    const QStyleOptionSlider opt = styleOption();
    const int count = int(qMin(scaleValues.size(), scaleTexts.size()));
    QList<int> order;
    for (int i = 0; i < count; ++i)
        if (scaleValues.at(i) == homeValue)
            order.append(i);
    for (int i = 0; i < count; ++i)
        if (scaleValues.at(i) != homeValue)
            order.append(i);
    // Each label stands on its line, its baseline 2 px above it. It is drawn only where its
    // glyphs keep a clear pixel from the groove, from those of the labels placed before and
    // from their lines, and its own line from their glyphs.
    const QFontMetrics fm(font());
    const QFontMetricsF fmf(font());
    auto crosses = [](int row, const QRect &ink) {
        return row >= ink.top() - 1 && row <= ink.bottom() + 1;
    };
    // The groove is drawn over the scale: a label that reaches it would read cut.
    const QRect groove = subRect(opt, QStyle::SC_SliderGroove);
    QVector<QRect> placedInk;
    QVector<int> placedRow;
    int column = 0;
    for (int i = 0; i < count; ++i)
        column = qMax(column, fm.horizontalAdvance(scaleTexts.at(i)));
    QVector<bool> labelled(count, false);
    for (int i : order) {
        const int row = scaleLineY(opt, i);
        const QRect ink = fm.tightBoundingRect(scaleTexts.at(i)).translated(0, row - 2);
        bool clear = !ink.adjusted(-1, -1, 1, 1).intersects(groove);
        for (int k = 0; k < placedInk.size() && clear; ++k)
            clear = !ink.adjusted(-1, -1, 1, 1).intersects(placedInk.at(k)) &&
                    !crosses(placedRow.at(k), ink) && !crosses(row, placedInk.at(k));
        if (!clear)
            continue;
        placedInk.append(ink);
        placedRow.append(row);
        labelled[i] = true;
        layout.shown.append(i);
        const double baseline = row - 2;
        layout.labels.append({scaleTexts.at(i),
                              QRectF(0, baseline - fmf.ascent(),
                                     fmf.horizontalAdvance(scaleTexts.at(i)), fmf.height()),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, font()});
    }
    // Every value keeps its line; one without a label starts right of the labels' column, so
    // that it strikes through none of them.
    for (int i = 0; i < scaleValues.size(); ++i) {
        const double y = scaleLineY(opt, i) + 0.5; // through the pixel centres: one crisp row
        const bool full = i >= count || labelled.at(i);
        layout.lines.append(QLineF(full ? 0 : column + 2, y, width(), y));
    }
    return layout;
}

QList<int> CS_Slider::legibleScaleLabels() const
{
    return scaleLayout().shown;
}

QVector<DrawnLabel> CS_Slider::scaleLabels() const
{
    return scaleLayout().labels;
}

QVector<QLineF> CS_Slider::scaleLines() const
{
    return scaleLayout().lines;
}

QRect CS_Slider::grooveRect() const
{
    return subRect(styleOption(), QStyle::SC_SliderGroove);
}

QRect CS_Slider::handleRect() const
{
    return subRect(styleOption(), QStyle::SC_SliderHandle);
}

int CS_Slider::sideOfHandleCentre(const QPoint &p) const
{
    const QStyleOptionSlider opt = styleOption();
    const QRect h = subRect(opt, QStyle::SC_SliderHandle);
    const int centre =
        orientation() == Qt::Horizontal ? (h.left() + h.right()) / 2 : (h.top() + h.bottom()) / 2;
    const int d = along(p) - centre;
    if (d == 0)
        return 0;
    // Coordinates grow toward the maximum unless the slider is drawn upside down (the
    // default for vertical sliders, whose maximum is at the top).
    const int side = d > 0 ? 1 : -1;
    return opt.upsideDown ? -side : side;
}

bool CS_Slider::beyondHandleTowardMinimum(const QPoint &p) const
{
    const QStyleOptionSlider opt = styleOption();
    const QRect h = subRect(opt, QStyle::SC_SliderHandle);
    const bool horizontal = orientation() == Qt::Horizontal;
    if (opt.upsideDown)
        return along(p) > (horizontal ? h.right() : h.bottom());
    return along(p) < (horizontal ? h.left() : h.top());
}

bool CS_Slider::isHeld() const
{
    return hold_->isHeld();
}

bool CS_Slider::heldByUser(const QAbstractSlider *slider)
{
    const auto *fader = qobject_cast<const CS_Slider *>(slider);
    return slider->isSliderDown() || (fader && fader->isHeld());
}

void CS_Slider::setAndReport(int v)
{
    userChange([&] {
        setValue(v);
        emit sliderMoved(value());
    });
}

void CS_Slider::setModelValue(int v)
{
    if (isHeld() && !reporting_) {
        modelValue_ = v;
        modelPending_ = true;
        return;
    }
    modelPending_ = false;
    setValue(v);
}

void CS_Slider::showPendingModelValue()
{
    if (!modelPending_)
        return;
    modelPending_ = false;
    const QSignalBlocker block(this);
    setValue(modelValue_);
    update();
}

void CS_Slider::showModelValue(QAbstractSlider *slider, int v)
{
    if (auto *fader = qobject_cast<CS_Slider *>(slider)) {
        fader->setModelValue(v);
        return;
    }
    // Another slider: the value waits in a property for its release; a move of the hand
    // drops it, as on a fader.
    static const char *const kPending = "tqPendingModelValue";
    static const char *const kWatched = "tqPendingModelValueWatched";
    if (!slider->property(kWatched).toBool()) {
        slider->setProperty(kWatched, true);
        connect(slider, &QAbstractSlider::sliderReleased, slider, [slider] {
            const QVariant pending = slider->property(kPending);
            slider->setProperty(kPending, QVariant());
            if (pending.isValid()) {
                const QSignalBlocker block(slider);
                slider->setValue(pending.toInt());
            }
        });
        connect(slider, &QAbstractSlider::sliderMoved, slider,
                [slider] { slider->setProperty(kPending, QVariant()); });
    }
    if (slider->isSliderDown()) {
        slider->setProperty(kPending, v);
        return;
    }
    slider->setProperty(kPending, QVariant());
    slider->setValue(v);
}

void CS_Slider::mousePressEvent(QMouseEvent *e)
{
    longPressed = false;
    hold_->take(this);
    pressPos = e->pos();
    stepDir = sideOfHandleCentre(pressPos);
    const QRect h = handleRect();
    pressOffset = along(pressPos) - (orientation() == Qt::Horizontal ? h.left() : h.top());
    emit sliderPressed();
    longPressTimer->start(longPressMs_);
}

void CS_Slider::mouseMoveEvent(QMouseEvent *e)
{
    // Only a press in progress drags: with mouse tracking on, moves also arrive while idle,
    // and after the fader lost the mouse the button may still be down. After a long press the
    // handle stays put until the next press.
    if (!isHeld() || e->buttons() == Qt::NoButton || longPressed || e->pos() == pressPos)
        return;
    longPressTimer->stop();
    const int v = pixelPosToValue(along(e->pos()) - pressOffset);
    if (v != value())
        setAndReport(v);
}

void CS_Slider::mouseReleaseEvent(QMouseEvent *e)
{
    // A click steps from the knob the press aimed at; a value the model gave during the press
    // has moved it since, so the release shows that value and does not step.
    const bool shortClick = isHeld() && !modelPending_ && !longPressed && e->pos() == pressPos &&
                            longPressTimer->isActive();
    if (shortClick) {
        // One unit whatever the single or page step: fine adjustment by clicking.
        setAndReport(qBound(minimum(), value() + stepDir, maximum()));
    }
    hold_->release();
    letGo();
    QSlider::mouseReleaseEvent(e);
}

void CS_Slider::letGo()
{
    longPressTimer->stop();
    showPendingModelValue();
}

void CS_Slider::onTimerLPress()
{
    longPressed = true;
    if (!isEnabled())
        return;
    if (homeValue != -1) {
        if (homeValue < minimum() || homeValue > maximum())
            return;
        // The value whose handle would be centred under the pointer.
        const QRect h = handleRect();
        const int half = (orientation() == Qt::Horizontal ? h.width() : h.height()) / 2;
        const int p = pixelPosToValue(along(pressPos) - half);
        // Below both the handle and the home position: all the way down; anywhere else,
        // on the handle included: home.
        if (beyondHandleTowardMinimum(pressPos) && p < homeValue)
            setAndReport(minimum());
        else
            setAndReport(homeValue);
        return;
    }
    if (stepDir != 0 && sideOfHandleCentre(pressPos) == stepDir) {
        setAndReport(value() + pageStep() * stepDir);
        longPressTimer->start(AutoRepeatMs);
    } else {
        longPressTimer->stop();
    }
}

void CS_Slider::wheelEvent(QWheelEvent *e)
{
    userChange([&] {
        QAbstractSlider::wheelEvent(e);
        emit sliderMoved(sliderPosition());
    });
    e->accept();
}

// Only the keys the slider steps by report a move. Any other key (Shift, or the release of the
// Tab that moved the focus here) would make the owner store the position, which the range may
// have clamped, over a value it only shows, and send it.
void CS_Slider::keyPressEvent(QKeyEvent *e)
{
    if (!isSliderKey(e->key())) {
        QAbstractSlider::keyPressEvent(e);
        return;
    }
    userChange([&] {
        QAbstractSlider::keyPressEvent(e);
        emit sliderMoved(sliderPosition());
    });
}

void CS_Slider::keyReleaseEvent(QKeyEvent *e)
{
    QWidget::keyReleaseEvent(e);
    if (isSliderKey(e->key()))
        userChange([&] { emit sliderMoved(sliderPosition()); });
}

void CS_Slider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QStyleOptionSlider opt = styleOption();
    const QRect h = subRect(opt, QStyle::SC_SliderHandle);

    // The scale lies under groove and handle.
    const ScaleLayout scale = scaleLayout();
    if (!scale.lines.isEmpty()) {
        p.setPen(QColor(255, 255, 255));
        for (const QLineF &line : scale.lines)
            p.drawLine(line);
        // At its baseline, where its box puts it.
        for (int i : scale.shown)
            p.drawText(QPointF(0.0, scaleLineY(opt, i) - 2), scaleTexts.at(i));
    }

    // The style's own tick marks are never drawn: the scale above replaces them.
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    // The base class tracks hover privately; the style sheet's handle:hover rule needs it.
    if (underMouse() && h.contains(mapFromGlobal(QCursor::pos())))
        opt.activeSubControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);

    if (showZeroBar) {
        const QRect g = subRect(opt, QStyle::SC_SliderGroove);
        const int home = valueToPixelPos(opt, homeValue);
        const bool horizontal = orientation() == Qt::Horizontal;
        const int lead = horizontal ? h.left() : h.top();
        const int trail = horizontal ? h.right() : h.bottom();
        if (home != lead) {
            // From the home handle's edge to the current handle's facing edge.
            const int from = home < lead ? home : trail;
            const int to = home < lead ? lead : home + (trail - lead);
            QRect bar;
            if (horizontal) {
                const int top = (g.top() + g.bottom()) / 2 - (g.bottom() - g.top()) / 2;
                bar = QRect(from, top, to - from, g.bottom() - g.top() + 1);
            } else {
                const int left = (g.left() + g.right()) / 2 - (g.right() - g.left() - 4) / 2;
                bar = QRect(left, from, g.right() - g.left() - 3, to - from);
            }
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 255, 0));
            p.drawRect(bar);
        }
    }

    if (showValueText) {
        p.setPen(Qt::white);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, valueText(value()));
    }
}
