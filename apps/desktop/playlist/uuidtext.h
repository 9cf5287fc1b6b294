#pragma once

// The one test of UUID texts used for document, macro and step IDs.

#include <QStringView>

// True for five groups of 8, 4, 4, 4 and 12 hexadecimal digits joined by hyphens, optionally
// inside one pair of braces, other than the nil UUID. IDs are then compared as written: the same
// UUID in braces or in another letter case is a different ID.
bool isValidUuidText(QStringView text);
