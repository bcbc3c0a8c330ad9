#include "controls/ddoublespinbox.h"
#include "controls/plainnumbervalidator.h"
#include "controls/spinarrows.h"
#include "share/typednumber.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionSpinBox>
#include <QWheelEvent>

DDoubleSpinBox::DDoubleSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    // Shown with a '.' for the decimals whatever the system's language, as the EQ editor's
    // other boxes show them, and no group separators: "1,5" is never read as 15. What the
    // user types is read by the typed-number rule (validate, valueFromText).
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    setLocale(c);
    // The value follows the text only when an edit ends: a half-typed "1,5" must not have
    // made the box hold 1 by the time the refused text is taken back.
    setKeyboardTracking(false);
}

void DDoubleSpinBox::stepBy(int steps)
{
    QAbstractSpinBox::stepBy(steps);
    emit editingFinished();
}

QValidator::State DDoubleSpinBox::validate(QString &input, int &pos) const
{
    // The base class also takes exponents ("1e1"); it still checks the range. It judges a
    // copy, so that the box keeps showing what was typed.
    QString typed = TypedNumber::normalised(input);
    if (!PlainNumberValidator::isPlainNumber(typed, decimals()))
        return QValidator::Intermediate;
    const QValidator::State state = QDoubleSpinBox::validate(typed, pos);
    return state == QValidator::Acceptable ? state : QValidator::Intermediate;
}

double DDoubleSpinBox::valueFromText(const QString &text) const
{
    return QDoubleSpinBox::valueFromText(TypedNumber::normalised(text));
}

void DDoubleSpinBox::wheelEvent(QWheelEvent *event)
{
    // Left to the parent, so that a scrolling editor still scrolls over the box.
    event->ignore();
}

void DDoubleSpinBox::keyPressEvent(QKeyEvent *event)
{
    enterPressed = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The base class would put the old value back and end the edit: the text stays instead.
    if (enterPressed && !hasAcceptableInput()) {
        event->ignore();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void DDoubleSpinBox::focusOutEvent(QFocusEvent *event)
{
    if (hasAcceptableInput()) {
        QDoubleSpinBox::focusOutEvent(event);
        return;
    }
    // The base class shows the held value again; that ends no edit.
    const QSignalBlocker block(this);
    QDoubleSpinBox::focusOutEvent(event);
}

void DDoubleSpinBox::paintEvent(QPaintEvent *event)
{
    QDoubleSpinBox::paintEvent(event);
    if (buttonSymbols() == QAbstractSpinBox::NoButtons)
        return;
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    std::optional<bool> &drawn = styleDrawsArrows_[int(opt.stepEnabled) & 3];
    if (!drawn)
        drawn = SpinArrows::styleDrawsBoth(*this, opt);
    if (*drawn)
        return;
    QPainter painter(this);
    SpinArrows::draw(painter, *this, opt);
}

void DDoubleSpinBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        forgetArrows();
    QDoubleSpinBox::changeEvent(event);
}

void DDoubleSpinBox::resizeEvent(QResizeEvent *event)
{
    forgetArrows();
    QDoubleSpinBox::resizeEvent(event);
}

void DDoubleSpinBox::forgetArrows()
{
    for (std::optional<bool> &drawn : styleDrawsArrows_)
        drawn.reset();
}
