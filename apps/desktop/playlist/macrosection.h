#pragma once

// The "macros" array of a playlist document: reading with full validation, and writing.
// Plain functions with no state; any thread.

#include "playlist/macrorecords.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// Reads the value found under the root key "macros" (undefined when the key is absent, which
// gives an empty list). Every element and step is checked as it is read, and the whole list then
// passes validateMacros. The macro and step count limits are checked before any record is built.
// Success empties the error text; failure returns nothing and leaves one message.
std::optional<QList<MacroDefinition>> parseMacros(const QJsonValue& value,
                                                  QString* errorText = nullptr);

// The JSON form of a macro list, one object per macro with every step key. Cannot fail.
QJsonArray serializeMacros(const QList<MacroDefinition>& macros);
