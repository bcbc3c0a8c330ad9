#include "controls/lplineedit.h"

#include <QDebug>

LpLineEdit::LpLineEdit(QWidget *parent) : QLineEdit(parent) {}

void LpLineEdit::setPrefixText(const QString &text)
{
    qDebug() << "LpLineEdit::setPrefixText";
    prefixText = text;
}

void LpLineEdit::setSuffixText(const QString &text)
{
    qDebug() << "LpLineEdit::setSuffixText";
    suffixText = text;
}

void LpLineEdit::setValue(int v)
{
    value = v;
    showValue(editFormatter);
}

void LpLineEdit::showValue(Formatter formatter)
{
    setText(formatter ? formatter(value) : QString::number(value));
}

void LpLineEdit::mousePressEvent(QMouseEvent *event)
{
    qDebug() << "LpLineEdit::mousePressEvent";
    showValue(editFormatter);
    QLineEdit::mousePressEvent(event);
}

void LpLineEdit::focusOutEvent(QFocusEvent *event)
{
    qDebug() << "LpLineEdit::focusOutEvent";
    showValue(focusOutFormatter);
    QLineEdit::focusOutEvent(event);
}
