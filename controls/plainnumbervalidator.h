#pragma once

#include <QValidator>

// A typed number for a box that stores it: one plain decimal number (optional sign, digits, at
// most `decimals` places after a '.', or after a ',' where the user's locale writes decimals
// with one; full-width forms as ASCII: TypedNumber::normalised) within [bottom, top], however
// many digits it has. Anything else is Intermediate, never Invalid: every key the user typed
// stays in the box, so a stray ',' or 'e' shows and the edit cannot end (Return does nothing)
// instead of the other digits silently meaning a different number.
class PlainNumberValidator : public QValidator
{
    Q_OBJECT

public:
    PlainNumberValidator(double bottom, double top, int decimals, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

    // The number of an acceptable text; false (and 0) for any other.
    bool read(const QString &text, double *value) const;
    // Optional sign, ASCII digits and at most `decimals` of them after one decimal point; at
    // least one digit. No blanks, group separators or exponents.
    static bool isPlainNumber(const QString &text, int decimals);

    double bottom() const { return bottom_; }
    double top() const { return top_; }
    int decimals() const { return decimals_; }

private:
    double bottom_;
    double top_;
    int decimals_;
};
