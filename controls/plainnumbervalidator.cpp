/*
 * Decides whether typed text is a number the box may store: the text is normalised, checked for
 * its form, then converted and compared with the range.
 */
#include "controls/plainnumbervalidator.h"

#include "share/typednumber.h"

bool PlainNumberValidator::isPlainNumber(const QString &text, int decimals)
{
    // A negative decimals count is treated as 0, so only whole numbers pass.
    return TypedNumber::isPlainDecimal(TypedNumber::normalised(text), qMax(0, decimals));
}

PlainNumberValidator::PlainNumberValidator(double bottom, double top, int decimals, QObject *parent)
    : QValidator(parent), bottom_(bottom), top_(top), decimals_(decimals)
{
}

bool PlainNumberValidator::read(const QString &text, double *value) const
{
    *value = 0;
    if (!isPlainNumber(text, decimals_))
        return false;
    // However many digits: one too large to hold is beyond the range as well.
    const double v = TypedNumber::value(TypedNumber::normalised(text));
    // Both bounds are themselves accepted: with 0 to 10, "10" passes while "11" leaves *value at
    // 0.
    if (v < bottom_ || v > top_)
        return false;
    *value = v;
    return true;
}

QValidator::State PlainNumberValidator::validate(QString &input, int &) const
{
    double v;
    return read(input, &v) ? Acceptable : Intermediate;
}
