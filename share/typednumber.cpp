#include "share/typednumber.h"

#include "share/alldata.h"

#include <QLocale>

#include <limits>

namespace {

// The full-width forms of ASCII '!'..'~' and the ideographic blank as ASCII, U+2212 as '-';
// every other character as it is.
QChar ascii(QChar c)
{
    const ushort u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E)
        return QChar(ushort(u - 0xFF01 + '!'));
    if (u == 0x3000)
        return QLatin1Char(' ');
    if (u == 0x2212)
        return QLatin1Char('-');
    return c;
}

QString trimmedNumber(const QString &text)
{
    return TypedNumber::normalised(text).trimmed();
}

} // namespace

bool TypedNumber::commaIsDecimalPoint()
{
    // Asked each time, so that a default locale the program sets later counts.
    return QLocale().decimalPoint() == QLatin1Char(',');
}

QString TypedNumber::normalised(const QString &text)
{
    const bool comma = commaIsDecimalPoint();
    QString t;
    t.reserve(text.size());
    for (const QChar c : text) {
        const QChar a = ascii(c);
        t.append(comma && a == QLatin1Char(',') ? QLatin1Char('.') : a);
    }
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
    QString t = trimmedNumber(text);
    if (!unit.isEmpty() && t.endsWith(unit, Qt::CaseInsensitive))
        t = t.left(t.size() - unit.size()).trimmed();
    return isPlainDecimal(t) ? t : QString();
}

double TypedNumber::value(const QString &t)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (ok)
        return v;
    // A plain decimal fails only by its size: with a digit other than 0 before the point it is
    // too large, else too near to 0.
    bool large = false;
    for (const QChar c : t) {
        if (c == QLatin1Char('.'))
            break;
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) {
            large = true;
            break;
        }
    }
    const double size = large ? std::numeric_limits<double>::infinity() : 0.0;
    return t.startsWith(QLatin1Char('-')) ? -size : size;
}

bool TypedNumber::level(const QString &text, int &pos)
{
    const QString t = trimmedNumber(text);
    if (t == QStringLiteral("-∞") || t == QStringLiteral("- ∞")) {
        pos = 0;
        return true;
    }
    const QString number = plain(t, QStringLiteral("dB"));
    if (number.isEmpty())
        return false;
    pos = AllData::dbToFader(value(number));
    return true;
}

bool TypedNumber::delay(const QString &text, int &samples)
{
    const QString number = plain(text, QStringLiteral("ms"));
    if (number.isEmpty())
        return false;
    // Milliseconds at 48 kHz: 48 samples each, cut toward zero as the field always did, in
    // single precision; held first to a span that single precision holds.
    const float ms = float(qBound(-1e6, value(number), 1e6));
    const float s = ms * 4800.0f / 100.0f;
    samples = s <= 0.0f ? 0 : s >= float(MaxDelaySamples) ? MaxDelaySamples : int(s);
    return true;
}
