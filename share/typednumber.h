#pragma once

#include <QString>

// What a user types into a level or a delay field. A text counts only when, with blanks and an
// optional unit trimmed off, it is one plain decimal number: an optional sign, digits and at
// most one '.'. Full-width digits, the full-width minus and U+2212 read as their ASCII forms.
// Anything else (a comma, an exponent, a second sign or point, a sign after the digits,
// letters) holds no number: the field refuses it rather than read some other value out of it.
class TypedNumber
{
public:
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
