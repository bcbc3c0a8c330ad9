/*
 * Replaces the field's text with the stored integer, formatted, on each set, mouse press and focus
 * loss, so typed text is dropped then.
 */
#include "controls/lplineedit.h"
#include "controls/controlslog.h"

#include <QDebug>

LpLineEdit::LpLineEdit(QWidget *parent) : QLineEdit(parent) {}

void LpLineEdit::setPrefixText(const QString &text)
{
    qCDebug(lcControls) << "LpLineEdit::setPrefixText";
    prefixText = text;
}

void LpLineEdit::setSuffixText(const QString &text)
{
    qCDebug(lcControls) << "LpLineEdit::setSuffixText";
    suffixText = text;
}

void LpLineEdit::setValue(int v)
{
    value = v;
    // The edit form shows even without focus, until the next focus loss.
    showValue(editFormatter);
}

void LpLineEdit::showValue(Formatter formatter)
{
    // With no formatter set, 5 shows as "5".
    setText(formatter ? formatter(value) : QString::number(value));
}

void LpLineEdit::mousePressEvent(QMouseEvent *event)
{
    qCDebug(lcControls) << "LpLineEdit::mousePressEvent";
    // Before the base handler, so that the click places the cursor in the new text.
    showValue(editFormatter);
    QLineEdit::mousePressEvent(event);
}

void LpLineEdit::focusOutEvent(QFocusEvent *event)
{
    qCDebug(lcControls) << "LpLineEdit::focusOutEvent";
    showValue(focusOutFormatter);
    QLineEdit::focusOutEvent(event);
}
