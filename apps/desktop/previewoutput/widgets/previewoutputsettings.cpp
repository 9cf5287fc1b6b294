/*
 * Loads and stores the preview output choices as a list of screen maps plus separate NDI values.
 * The overloads without an argument open the settings file for one call and pass it to those that
 * take a store, so the format is defined in one place.
 */
#include "previewoutput/widgets/previewoutputsettings.h"

#include "app/settingsstore.h"

#include <QSettings>
#include <QVariantMap>

namespace {
const QString kScreensKey = QStringLiteral("previewOutput/screens");
const QString kNdiEnabledKey = QStringLiteral("previewOutput/ndiEnabled");
const QString kNdiNameKey = QStringLiteral("previewOutput/ndiName");
const QString kNdiGuidesKey = QStringLiteral("previewOutput/ndiGuides");
} // namespace

PreviewOutputSettings PreviewOutputSettings::load(QSettings& settings)
{
    PreviewOutputSettings loaded;
    const QVariantList list = settings.value(kScreensKey).toList();
    for (const QVariant& element : list) {
        // An element that is not a map converts to an empty one, so it has no screen name and is
        // dropped by the check below.
        const QVariantMap map = element.toMap();
        const QString screen = map.value(QStringLiteral("screen")).toString();
        if (screen.isEmpty())
            continue;
        loaded.screens.append({screen, map.value(QStringLiteral("guides"), false).toBool()});
    }
    loaded.ndiEnabled = settings.value(kNdiEnabledKey, false).toBool();
    loaded.ndiName = settings.value(kNdiNameKey).toString();
    loaded.ndiGuides = settings.value(kNdiGuidesKey, false).toBool();
    return loaded;
}

PreviewOutputSettings PreviewOutputSettings::load()
{
    const std::unique_ptr<QSettings> settings = openSettingsFile();
    return load(*settings);
}

void PreviewOutputSettings::save(QSettings& settings) const
{
    QVariantList list;
    list.reserve(screens.size());
    for (const PreviewOutputScreen& entry : screens) {
        QVariantMap map;
        map.insert(QStringLiteral("screen"), entry.screen);
        map.insert(QStringLiteral("guides"), entry.guides);
        list.append(map);
    }
    // The whole list is replaced, so a caller that wants to keep screens not connected now must
    // include them in screens.
    settings.setValue(kScreensKey, list);
    settings.setValue(kNdiGuidesKey, ndiGuides);
    settings.sync();
}

void PreviewOutputSettings::save() const
{
    const std::unique_ptr<QSettings> settings = openSettingsFile();
    save(*settings);
}
