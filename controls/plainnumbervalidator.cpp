#include "controls/plainnumbervalidator.h"

#include <QLocale>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool PlainNumberValidator::isPlainNumber(const QString &text, int decimals)
{
    int i = 0;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    int digits = 0;
    while (i < text.size() && isAsciiDigit(text.at(i))) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        if (decimals <= 0)
            return false;
        ++i;
        int places = 0;
        while (i < text.size() && isAsciiDigit(text.at(i))) {
            ++i;
            ++places;
        }
        if (places > decimals)
            return false;
        digits += places;
    }
    return i == text.size() && digits > 0;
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
    const double v = QLocale::c().toDouble(text, &ok);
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
