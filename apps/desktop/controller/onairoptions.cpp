#include "controller/onairoptions.h"

#include "app/localizedtext.h"
#include "app/settingsstore.h"
#include "app/widgets/userinfocenter.h"
#include "controller/controllerlog.h"
#include "playlistview/widgets/playlistpanel.h"
#include "playout/programplayoutcontroller.h"
#include "playout/widgets/programpanel.h"
#include "settings/transfer/settingstransfer.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>

namespace {

const QString kBackgroundKey = QStringLiteral("player/backgroundColor");

} // namespace

QColor readPlayerBackgroundColor(QSettings& store)
{
    // Only the form this program writes; a colour name or a longer text from an edited file is black.
    static const QRegularExpression form(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    const QString text = store.value(kBackgroundKey, QStringLiteral("#000000")).toString();
    if (!form.match(text).hasMatch())
        return QColor(Qt::black);
    return QColor(text);
}

OnAirSettingsValues readOnAirSettings(QSettings& store)
{
    OnAirSettingsValues values;
    values.allowSameItemRetake = readAllowSameItemRetake(store);
    values.showPlaybackRateControls = readShowPlaybackRateControls(store);
    values.disableFtbButton = readDisableFtbButton(store);
    values.toggleMode = readOnAirToggleMode(store);
    return values;
}

OnAirOptions::OnAirOptions(Services services)
    : services_(std::move(services))
{
}

void OnAirOptions::applyStoredSettings()
{
    {
        const auto store = openSettingsFile();
        applyOnAirSettings(readOnAirSettings(*store));
    }
    applyPlayerBackground();
}

void OnAirOptions::applyOnAirSettings(const OnAirSettingsValues& values)
{
    if (services_.playlistPanel)
        services_.playlistPanel->setOnAirToggleMode(values.toggleMode);
    if (services_.programPanel)
        services_.programPanel->setOffAirButtonVisible(!values.toggleMode);
    if (services_.playout)
        services_.playout->setAllowSameItemRetake(values.allowSameItemRetake && !values.toggleMode);
    if (services_.programPanel) {
        services_.programPanel->setPlaybackRateModuleVisible(values.showPlaybackRateControls);
        services_.programPanel->setFtbPanelVisible(!values.disableFtbButton);
    }
}

void OnAirOptions::applyPlayerBackground()
{
    QColor color;
    {
        const auto store = openSettingsFile();
        color = readPlayerBackgroundColor(*store);
    }
    if (services_.playout)
        services_.playout->playoutBackend().engine().setBackgroundColor(color);
    if (services_.programPanel)
        services_.programPanel->setBackgroundColor(color);
}

bool OnAirOptions::storePlayerBackgroundColor(const QColor& color)
{
    if (!color.isValid())
        return false;
    // name() is "#rrggbb": the colour without its alpha, as the setting holds it. Written through
    // the whole-settings path like every other transferable key, so a failure rolls back.
    bool stored = false;
    {
        const auto store = openSettingsFile();
        QJsonObject snapshot = settingsSnapshot(*store);
        snapshot.insert(kBackgroundKey, color.name(QColor::HexRgb));
        stored = applySettingsSnapshot(*store, snapshot);
    }
    if (!stored) {
        qCWarning(lcController, "SETTINGS player background colour could not be written");
        if (services_.userInfoCenter) {
            services_.userInfoCenter->showError(QStringLiteral("SETTINGS"),
                                                LocalizedText(QT_TRID_NOOP("settings.manage.failed")), QString());
        }
        return false;
    }
    applyPlayerBackground();
    return true;
}

void OnAirOptions::connectPanel()
{
    if (!services_.programPanel)
        return;
    // A copy of its own, so the connection does not depend on this object's lifetime.
    QObject::connect(services_.programPanel, &ProgramPanel::playerBackgroundRequested, services_.programPanel,
                     [options = OnAirOptions(services_)](const QColor& color) mutable {
                         options.storePlayerBackgroundColor(color);
                     });
}
