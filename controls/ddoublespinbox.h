#pragma once

#include <QDoubleSpinBox>

#include <optional>

// Q box of the EQ bands: the wheel never changes it, and every arrow step ends an edit, so the
// owner hears each change through editingFinished(). A typed value ends an edit only when it
// is one plain number in range with no more places than the box shows (its decimal point a '.',
// or a ',' where the user's locale writes decimals with one; full-width forms as ASCII): every
// key stays in the box (a stray ',' or 'e' is shown, not dropped), Return on any other text
// does nothing, and leaving the box then shows the value it held, without ending an edit.
class DDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit DDoubleSpinBox(QWidget *parent = nullptr);

    bool isEnterPressed() const { return enterPressed; }

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
    double valueFromText(const QString &text) const override;
    // Nothing is made of refused text (the base class would drop group separators).
    void fixup(QString &) const override {}

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // The buttons' arrows where the style leaves them out (SpinArrows).
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void forgetArrows();

    bool enterPressed = false;
    // Whether the style draws the arrows, for each set of steps the box can take; asked
    // again when the style, the palette or the size changes.
    std::optional<bool> styleDrawsArrows_[4];
};
