/*
 * Keeps one integer per deck in the settings file; both functions build the same key and open the
 * file anew, so no value is cached between calls.
 */
#include "edit/decktimemode.h"

#include "app/levelclamp.h"
#include "app/settingsstore.h"

#include <QSettings>

namespace {

QString keyOf(const char* deck)
{
    return QStringLiteral("time/deckMode/") + QString::fromLatin1(deck);
}

} // namespace

int loadDeckTimeMode(const char* deck, int defaultMode)
{
    const std::unique_ptr<QSettings> store = openSettingsFile();
    const QVariant stored = store->value(keyOf(deck));
    if (!stored.isValid())
        return defaultMode;
    bool ok = false;
    const qlonglong mode = stored.toLongLong(&ok);
    // Clamped as a 64-bit number before narrowing to int, so a huge stored value cannot wrap into
    // the valid range.
    return int(clampOrLow<qlonglong>(ok ? mode : 0, 0, 2));
}

void saveDeckTimeMode(const char* deck, int mode)
{
    const std::unique_ptr<QSettings> store = openSettingsFile();
    store->setValue(keyOf(deck), mode);
}
