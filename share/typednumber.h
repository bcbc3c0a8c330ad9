#pragma once

#include <QString>

// What a user types into a level or a delay field. A text counts only when, with blanks and an
// optional unit trimmed off, it is one plain decimal number: an optional sign, digits and at
// most one '.'. Full-width forms (what an input method types in full-width mode: "－６．５") and
// U+2212 read as their ASCII forms, and where the user's locale writes decimals with a comma, a
// ',' (or '，') is the decimal point too. Anything else (a comma elsewhere, an exponent, a second
// sign or point, a sign after the digits, letters) holds no number: the field refuses it rather
// than read some other value out of it. A number stands for its value however many digits it
// has: one too large for a double is still beyond the range at its end, never "no number".
class TypedNumber
{
public:
    // True where the user's locale (the default QLocale, which is the system's unless the
    // program sets another) writes decimals with a comma, as de_DE, fr_FR or ru_RU do: their
    // keypads type ',' for the decimal key. Elsewhere a ',' is no decimal point, since
    // "1,000" may mean a thousand there.
    static bool commaIsDecimalPoint();

    // The text as every field that takes a typed number reads it: full-width forms and U+2212
    // as ASCII, then a ',' as '.' where the comma is the decimal point. One character for each,
    // so a position in the text stays where it was.
    static QString normalised(const QString &text);

    // The number as plain ASCII ("-6" for " －６ dB" with the unit "dB"), or an empty string
    // when the text holds no number. The unit is matched without regard to case.
    static QString plain(const QString &text, const QString &unit);

    // Optional sign, ASCII digits and one '.' at the most, at least one digit; no blanks,
    // group separators or exponents. With decimals 0 or more, at most that many digits after
    // the '.' (0: no '.'); with a negative decimals, any number of them.
    static bool isPlainDecimal(const QString &text, int decimals = -1);

    // The value of a plain decimal (isPlainDecimal): one too large for a double is an infinity
    // of its sign, one too near to 0 a zero of its sign.
    static double value(const QString &plainDecimal);

    // A typed level in dB: "-∞" (also written "- ∞") is off, position 0; a number goes by the
    // fader law, held to -120..+10 dB. False, and pos untouched, when the text holds no number.
    static bool level(const QString &text, int &pos);

    // A typed delay in milliseconds, in samples at 48 kHz, held to 0..4800 (0..100 ms), the
    // field's 16 bits. False, and samples untouched, when the text holds no number.
    static bool delay(const QString &text, int &samples);

    static constexpr int MaxDelaySamples = 4800;
};
