#pragma once

#include <QString>

// What a user types into a level or a delay field. A text counts only when, with blanks and an
// optional unit trimmed off, it is one plain decimal number: an optional sign, digits and at
// most one '.'. Full-width digits, the full-width minus and U+2212 read as their ASCII forms,
// and where the user's locale writes decimals with a comma, a ',' is the decimal point too.
// Anything else (a comma elsewhere, an exponent, a second sign or point, a sign after the
// digits, letters) holds no number: the field refuses it rather than read some other value
// out of it.
class TypedNumber
{
public:
    // True where the user's locale (the default QLocale, which is the system's unless the
    // program sets another) writes decimals with a comma, as de_DE, fr_FR or ru_RU do: their
    // keypads type ',' for the decimal key. Elsewhere a ',' is no decimal point, since
    // "1,000" may mean a thousand there.
    static bool commaIsDecimalPoint();

    // The text with a typed ',' as '.' where the comma is the decimal point, as it is
    // elsewhere. Every field that takes a typed number reads its text through this.
    static QString withDecimalPoint(const QString &text);

    // The number as plain ASCII ("-6" for " －６ dB" with the unit "dB"), or an empty string
    // when the text holds no number. The unit is matched without regard to case.
    static QString plain(const QString &text, const QString &unit);

    // Optional sign, ASCII digits and one '.' at the most, at least one digit; no blanks,
    // group separators or exponents. With decimals 0 or more, at most that many digits after
    // the '.' (0: no '.'); with a negative decimals, any number of them.
    static bool isPlainDecimal(const QString &text, int decimals = -1);

    // A typed level in dB: "-∞" (also written "- ∞") is off, position 0; a number goes by the
    // fader law. False, and pos untouched, when the text holds no number.
    static bool level(const QString &text, int &pos);

    // A typed delay in milliseconds, in samples at 48 kHz, held to 0..4800 (0..100 ms), the
    // field's 16 bits. False, and samples untouched, when the text holds no number.
    static bool delay(const QString &text, int &samples);

    static constexpr int MaxDelaySamples = 4800;
};
