#pragma once

// The keyboard bindings of the catalog actions: a JSON object from catalog id to an array of
// zero, one or two key texts in QKeySequence portable text ("Ctrl+Alt+S"). The settings file
// keeps it under "shortcuts/bindings" as a variant map (not as JSON text); anything that does
// not read as a valid map gives the defaults. Free functions without state; GUI thread.

#include "operations/catalog/controlleractioncatalog.h"

#include <QJsonObject>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

class QSettings;

// The settings key of the bindings.
inline constexpr char shortcutBindingsSettingsKey[] = "shortcuts/bindings";

// Keys no action may take: the fixed settings shortcut and the four volume keys.
const QStringList& reservedShortcutKeyTexts();

// Every catalog id with its default keys in portable text (80 members).
QJsonObject defaultShortcutBindings();

// The stored bindings completed with the defaults; the complete defaults when the stored value
// is missing, not a map or invalid as a whole. Never writes to the store.
QJsonObject readShortcutBindings(QSettings& settings);

// The defaults overlaid with the stored members, with the retired Ctrl+Shift+Delete removed
// from "PlaylistDelete" and newer actions' defaults dropped where the stored object already
// uses the key elsewhere.
QJsonObject mergeShortcutBindings(const QJsonObject& stored);

// Empty when valid; otherwise the first problem: an unknown key, an action id, or
// "<action> / <owner> : <key>" for a key that is reserved or taken twice.
QString validateShortcutBindings(const QJsonObject& candidate);

// The key sequences of one catalog action, in array order (empty when it has none).
QList<QKeySequence> shortcutKeysForAction(const QJsonObject& bindings,
                                          plovis::shortcutSettings::Action action);
