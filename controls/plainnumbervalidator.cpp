#include "controls/plainnumbervalidator.h"

#include "share/typednumber.h"

#include <QLocale>

bool PlainNumberValidator::isPlainNumber(const QString &text, int decimals)
{
    return TypedNumber::isPlainDecimal(TypedNumber::withDecimalPoint(text), qMax(0, decimals));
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
    bool ok = false;
    const double v = QLocale::c().toDouble(TypedNumber::withDecimalPoint(text), &ok);
    if (!ok || v < bottom_ || v > top_)
        return false;
    *value = v;
    return true;
}

QValidator::State PlainNumberValidator::validate(QString &input, int &) const
{
    double v;
    return read(input, &v) ? Acceptable : Intermediate;
}
