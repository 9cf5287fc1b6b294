#include "previewguides/previewguidesettings.h"

#include "app/settingsstore.h"
#include "previewguides/previewguidedrawing.h"
#include "settings/settingsreaders.h"

#include <QSettings>
#include <QString>
#include <QVariant>

namespace {

const QString kEditKey = QStringLiteral("previewGuides/edit");
const QString kOnAirKey = QStringLiteral("previewGuides/onAir");
const QString kAdaptiveKey = QStringLiteral("previewGuides/adaptive");
const QString kGuidesKey = QStringLiteral("previewGuides/guides");
const QString kCountersKey = QStringLiteral("previewGuides/onAirCounters");

// An integer mask restricted to known; anything that is not a whole number reads as fallback.
int readMask(const QSettings& store, const QString& key, int fallback, int known)
{
    const QVariant value = store.value(key);
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const qlonglong mask = value.toLongLong(&ok);
    if (!ok)
        return fallback;
    return int(mask & known);
}

} // namespace

PreviewGuideSettings readPreviewGuideSettings(const QSettings& store)
{
    const PreviewGuideSettings defaults;
    PreviewGuideSettings settings;
    settings.edit = readSettingsBool(store, kEditKey, defaults.edit);
    settings.onAir = readSettingsBool(store, kOnAirKey, defaults.onAir);
    settings.adaptive = readSettingsBool(store, kAdaptiveKey, defaults.adaptive);
    settings.guides = readMask(store, kGuidesKey, defaults.guides, kPreviewGuideAllMask);
    settings.onAirCounters = readMask(store, kCountersKey, defaults.onAirCounters, kPreviewCounterAllMask);
    return settings;
}

PreviewGuideSettings readPreviewGuideSettings()
{
    const auto store = openSettingsFile();
    return readPreviewGuideSettings(*store);
}

bool writePreviewGuideSettings(QSettings& store, const PreviewGuideSettings& settings)
{
    store.setValue(kEditKey, settings.edit);
    store.setValue(kOnAirKey, settings.onAir);
    store.setValue(kGuidesKey, settings.guides & kPreviewGuideAllMask);
    store.setValue(kCountersKey, settings.onAirCounters & kPreviewCounterAllMask);
    store.setValue(kAdaptiveKey, settings.adaptive);
    return syncSettingsChecked(store) && !store.fileName().isEmpty() && store.isWritable();
}

bool writePreviewGuideSettings(const PreviewGuideSettings& settings)
{
    const auto store = openSettingsFile();
    return writePreviewGuideSettings(*store, settings);
}
