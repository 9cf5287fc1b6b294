#include "networkvideo/networkvideosettings.h"

#include "app/settingsstore.h"
#include "networkvideo/programndistate.h"

#include <QSettings>

namespace {

const QString kEnabledKey = QStringLiteral("networkVideo/outputEnabled");
const QString kNameKey = QStringLiteral("networkVideo/outputName");
const QString kCompositeKey = QStringLiteral("networkVideo/compositeEnabled");
const QString kFillKey = QStringLiteral("networkVideo/fillEnabled");
const QString kKeyKey = QStringLiteral("networkVideo/keyEnabled");
const QString kAlphaKey = QStringLiteral("networkVideo/alphaEnabled");
const QString kFillFormatKey = QStringLiteral("networkVideo/fillFormat");
const QString kPremultiplied = QStringLiteral("premultiplied");

} // namespace

NetworkVideoSettings readNetworkVideoSettings()
{
    const auto store = openSettingsFile();
    NetworkVideoSettings settings;
    settings.enabled = store->value(kEnabledKey, false).toBool();
    settings.name = store->value(kNameKey, QString()).toString();
    settings.composite = store->value(kCompositeKey, true).toBool();
    settings.fill = store->value(kFillKey, false).toBool();
    settings.key = store->value(kKeyKey, false).toBool();
    settings.alpha = store->value(kAlphaKey, false).toBool();
    settings.fillPremultiplied = store->value(kFillFormatKey, QStringLiteral("straight")).toString() == kPremultiplied;
    return settings;
}

bool writeNetworkVideoSettings(const NetworkVideoSettings& settings)
{
    {
        const auto store = openSettingsFile();
        store->setValue(kEnabledKey, settings.enabled);
        store->setValue(kNameKey, settings.name);
        store->setValue(kCompositeKey, settings.composite);
        store->setValue(kFillKey, settings.fill);
        store->setValue(kKeyKey, settings.key);
        store->setValue(kAlphaKey, settings.alpha);
        store->setValue(kFillFormatKey, settings.fillPremultiplied ? kPremultiplied : QStringLiteral("straight"));
        if (!syncSettingsChecked(*store))
            return false;
    }
    applyNetworkVideoSettings(settings);
    return true;
}
