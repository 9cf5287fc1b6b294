#pragma once

// Runtime messages are English literals phrased by the model, the playout or a device driver.
// For a Japanese UI they are translated for display through a fixed table of phrases and phrase
// patterns; anything the table does not know stays English. GUI thread.

#include <QString>

// True when the installed translation says its language is Japanese ("runtime.language").
bool isJapaneseUi();

// The message for display: unchanged unless the UI is Japanese. Each line is translated on its
// own: an exact phrase, else the first matching pattern (its captures translated in turn, three
// levels deep at most), else a short "prefix: rest" whose rest is known.
QString translateRuntimeMessage(const QString& text);
