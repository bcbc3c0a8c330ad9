#pragma once

#include <QString>

namespace Ipv4Address {

// A dotted IPv4 address as the user writes one: four fields of one to three digits, each
// 0..255 ("127.000.0.002" included). The target dialog and the connect judge by it alike.
bool isValid(const QString &text);

} // namespace Ipv4Address
