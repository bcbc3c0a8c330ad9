/*
 * Checks the text's length, then splits it at the dots and tests the pieces, stopping at the first
 * failure; blanks are not trimmed.
 */
#include "share/ipv4address.h"

#include <QStringList>

namespace Ipv4Address {

bool isValid(const QString &text)
{
    constexpr int Fields = 4;
    constexpr int MaxLength = 4 * 3 + 3; // "255.255.255.255"
    // A settings line of megabytes is refused without being split.
    if (text.size() > MaxLength)
        return false;
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != Fields)
        return false;
    for (const QString &part : parts) {
        // The split keeps empty pieces, so "1..2.3" gives four parts and fails only here.
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (QChar ch : part) {
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                return false;
        }
        // Only one to three ASCII digits get here, so toInt cannot fail or overflow.
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

} // namespace Ipv4Address
