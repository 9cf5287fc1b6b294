#pragma once

// Text that comes from outside the program (package manifests, error notes, file names) made
// safe to show in a plain-text label: every control character other than the line feed, and every
// bidirectional formatting character, is replaced by a visible "<U+XXXX>", so a name can neither
// hide part of itself nor reorder the text around it. Pure; any thread.

#include <QString>

QString escapeOutsideText(const QString& text);

// escapeOutsideText of the text cut to maxLength characters (the last one an ellipsis when cut),
// with a line-break opportunity (U+200B) in every run of more than 64 characters without a space:
// a long name, version or message from outside can neither widen a dialog past the screen nor
// push its buttons off it.
QString elidedOutsideText(const QString& text, qsizetype maxLength);
