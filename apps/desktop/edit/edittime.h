#pragma once

// The edit time text "HH:MM:SS.cc" of every time the operator types in the EDIT panel (In,
// Out, ShowTime points, thumbnail position, MULTI row start). Pure functions, any thread.

#include "media/sourcetimecode.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// Truncated (never rounded) to hundredths; negatives show as 00:00:00.00; hours are not wrapped
// and take as many digits as they need (at least two).
inline QString formatEditTime(qint64 ms)
{
    return formatCentisecondTime(ms);
}

// Surrounding white space is ignored; 1 to 6 hour digits, minutes and seconds 00..59 and exactly
// two hundredths digits, ASCII only. Anything else gives no value.
std::optional<qint64> parseEditTime(const QString& text);
