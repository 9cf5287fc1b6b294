#pragma once

// The macro editor's own texts: each a pair of English and Japanese literals picked by the
// editor's language flag (not by the UI translation files), and the step type and date-time
// texts the step table and the window share. Plain functions, any thread.

#include "playlist/macrorecords.h"

#include <QList>
#include <QString>

class QDateTime;

// The Japanese literal when `japanese` is set, else the English one; both UTF-8.
QString localizedText(bool japanese, const char* japaneseText, const char* englishText);
// "Prepare for ON AIR", "ON AIR", "Wait until", …; empty for a value outside the enumeration.
QString stepTypeDisplayName(bool japanese, MacroStepType type);
// Cue, take and itemSettings: the step types with a target clip.
bool macroStepHasTarget(MacroStepType type);
// The nine step types in the order of the type lists.
const QList<MacroStepType>& allStepTypes();
// Empty for an invalid value; else the default locale's short date-time text, a space and the
// zone abbreviation.
QString dateTimeText(const QDateTime& dateTime);
// The shortest decimal text that reads back as `value` (1.5, 0.25, 3).
QString shortestNumberText(double value);
