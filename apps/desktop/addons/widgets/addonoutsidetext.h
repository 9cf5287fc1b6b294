#pragma once

// Text that comes from outside the program (package manifests, error notes, file names) made
// safe to show in a plain-text label: every control character other than the line feed, and every
// bidirectional formatting character, is replaced by a visible "<U+XXXX>", so a name can neither
// hide part of itself nor reorder the text around it. Pure; any thread.

#include <QString>

QString escapeOutsideText(const QString& text);
