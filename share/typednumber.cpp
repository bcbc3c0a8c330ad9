#include "share/typednumber.h"

#include "share/alldata.h"

#include <QLocale>

namespace {

// Full-width digits and the two other minus signs, as ASCII; every other character as it is.
QChar ascii(QChar c)
{
    const ushort u = c.unicode();
    if (u >= 0xFF10 && u <= 0xFF19)
        return QLatin1Char(char('0' + (u - 0xFF10)));
    if (u == 0xFF0D || u == 0x2212)
        return QLatin1Char('-');
    return c;
}

QString normalised(const QString &text)
{
    QString t;
    t.reserve(text.size());
    for (QChar c : text)
        t.append(ascii(c));
    return TypedNumber::withDecimalPoint(t).trimmed();
}

} // namespace

bool TypedNumber::commaIsDecimalPoint()
{
    // Asked each time, so that a default locale the program sets later counts.
    return QLocale().decimalPoint() == QLatin1Char(',');
}

QString TypedNumber::withDecimalPoint(const QString &text)
{
    if (!commaIsDecimalPoint())
        return text;
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t;
}

bool TypedNumber::isPlainDecimal(const QString &t, int decimals)
{
    auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    int digits = 0;
    for (; i < t.size() && isDigit(t[i]); ++i)
        ++digits;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        if (decimals == 0)
            return false;
        int places = 0;
        for (++i; i < t.size() && isDigit(t[i]); ++i)
            ++places;
        if (decimals > 0 && places > decimals)
            return false;
        digits += places;
    }
    return i == t.size() && digits > 0;
}

QString TypedNumber::plain(const QString &text, const QString &unit)
{
    QString t = normalised(text);
    if (!unit.isEmpty() && t.endsWith(unit, Qt::CaseInsensitive))
        t = t.left(t.size() - unit.size()).trimmed();
    return isPlainDecimal(t) ? t : QString();
}

bool TypedNumber::level(const QString &text, int &pos)
{
    const QString t = normalised(text);
    if (t == QStringLiteral("-∞") || t == QStringLiteral("- ∞")) {
        pos = 0;
        return true;
    }
    const QString number = plain(t, QStringLiteral("dB"));
    if (number.isEmpty())
        return false;
    pos = AllData::dbTextToFader(number);
    return true;
}

bool TypedNumber::delay(const QString &text, int &samples)
{
    const QString number = plain(text, QStringLiteral("ms"));
    if (number.isEmpty())
        return false;
    // Milliseconds at 48 kHz: 48 samples each, cut toward zero as the field always did.
    const float s = number.toFloat() * 4800.0f / 100.0f;
    samples = s <= 0.0f ? 0 : s >= float(MaxDelaySamples) ? MaxDelaySamples : int(s);
    return true;
}
