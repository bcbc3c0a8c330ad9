#pragma once

#include <QLineEdit>

// Line edit that shows a stored integer: in its edit form on a press, in its display form
// once the field loses focus. What the user types is never read back into the value.
class LpLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    using Formatter = QString (*)(int value);

    explicit LpLineEdit(QWidget *parent = nullptr);

    void setPrefixText(const QString &text);
    void setSuffixText(const QString &text);
    void setEditFormatter(Formatter formatter) { editFormatter = formatter; }
    void setFocusOutFormatter(Formatter formatter) { focusOutFormatter = formatter; }
    void setValue(int v);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showValue(Formatter formatter);

    QString prefixText;
    QString suffixText;
    int value = 0;
    Formatter editFormatter = nullptr;
    Formatter focusOutFormatter = nullptr;
};
