#pragma once

#include <QByteArray>

// Bytes written as hex digits, as the tests spell out payloads and frames: hex("F2BF0400").
inline QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}
