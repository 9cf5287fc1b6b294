#pragma once

// Rules every kept macro list satisfies, and the softer test of macro step targets.

#include "playlist/macrorecords.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

inline constexpr qsizetype kMaxMacroCount = 1000;
inline constexpr qsizetype kMaxMacroStepCount = 10000;
inline constexpr qint64 kMaxMacroDelayMs = 604800000;  // seven days

// Stops at the first fault with one message; a failed list is refused as a whole. Step messages
// carry the prefix "Macro <name>, step <1-based position>: ". Success empties the error text.
bool validateMacros(const QList<MacroDefinition>& macros, QString* errorText = nullptr);

// Issues of the enabled "cue", "take" and "itemSettings" steps whose target clips are not in
// `itemIds` of the document `documentId`, in macro and step order. Never fails.
QStringList checkGotoTarget(const QList<MacroDefinition>& macros, const QString& documentId,
                            const QSet<quint64>& itemIds);
