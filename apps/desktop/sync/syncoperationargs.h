#pragma once

// The argument list of a mirrored operator action as JSON: one {"t": type name, "v": value}
// object per argument. "t" is the meta-type name, so both machines must register the same
// enumeration names. Free functions without state; any thread.

#include <QJsonArray>
#include <QVariantList>

#include <optional>

namespace plovis::sync {

// Empty when an argument's type is outside bool, int, uint, qlonglong, qulonglong, double,
// QString, QStringList and registered 4-byte enumerations. 64-bit values travel as decimal
// strings so that they survive a JSON number's 53 bits.
std::optional<QJsonArray> encodeOperationArgs(const QVariantList& arguments);

// Empty at the first element that cannot be decoded (not an object, unknown or unsupported
// type, a 64-bit text that is not a decimal number); an empty array is an empty list. A number
// that does not fit its type reads as 0.
std::optional<QVariantList> decodeOperationArgs(const QJsonArray& array);

} // namespace plovis::sync
