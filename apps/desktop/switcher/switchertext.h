#pragma once

// The one filter for every text that leaves a switcher driver (errors, warnings, status lines,
// diagnostics): control characters become "<XX>", the password "[password omitted]", the
// configured host and any dotted quad "[address omitted]", and the result is cut to maxLength.

#include <QString>

inline constexpr int kSwitcherTextMaxLength = 512;

QString redactSwitcherText(const QString& text, const QString& password, const QString& host,
                           int maxLength = kSwitcherTextMaxLength);
