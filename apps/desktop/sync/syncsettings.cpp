#include "sync/syncsettings.h"

#include "app/settingsstore.h"
#include "sync/syncnumbers.h"
#include "sync/syncpath.h"

#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace plovis::sync {
namespace {

QString key(const char* name)
{
    return QStringLiteral("sync/") + QLatin1String(name);
}

int clampedInteger(const QSettings& store, const char* name, int fallback, int lowest, int highest)
{
    const std::optional<int> value = syncIntegerFromSetting<int>(store.value(key(name)));
    return value ? std::clamp(*value, lowest, highest) : fallback;
}

} // namespace

QString defaultSyncMediaFolder()
{
    return cleanSyncPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                         + QStringLiteral("/Orvane Sync Media"));
}

SyncSettings readSyncSettings(const QSettings& store)
{
    SyncSettings settings;
    settings.enabled = store.value(key("enabled"), false).toBool();
    settings.role = store.value(key("role")).toString() == QLatin1String("secondary") ? SyncRole::Secondary
                                                                                      : SyncRole::Primary;
    settings.peerHost = store.value(key("peerHost")).toString().trimmed();
    // The port does not clamp: a value out of range is a mistake, not a nearby port.
    const std::optional<int> port = syncIntegerFromSetting<int>(store.value(key("port")));
    settings.port = port && *port >= kMinSyncPort && *port <= kMaxSyncPort ? *port : kDefaultSyncPort;
    const QString root = store.value(key("syncRoot")).toString().trimmed();
    settings.syncRoot = root.isEmpty() ? defaultSyncMediaFolder() : root;
    settings.autoSwitcher = store.value(key("autoSwitcher"), false).toBool();
    settings.primaryInput = clampedInteger(store, "primaryInput", 1, 1, kMaxSwitcherInput);
    settings.secondaryInput = clampedInteger(store, "secondaryInput", 2, 1, kMaxSwitcherInput);
    settings.transferDuringOnAir = store.value(key("transferDuringOnAir"), false).toBool();
    settings.transferRateMBps =
        clampedInteger(store, "transferRateMBps", 20, kMinTransferRateMBps, kMaxTransferRateMBps);
    return settings;
}

void writeSyncSettings(QSettings& store, const SyncSettings& settings)
{
    store.setValue(key("enabled"), settings.enabled);
    store.setValue(key("role"), syncRoleName(settings.role));
    store.setValue(key("peerHost"), settings.peerHost.trimmed());
    store.setValue(key("port"), settings.port);
    // An empty entry stands for whatever the default folder is on the next read.
    store.setValue(key("syncRoot"), settings.syncRoot == defaultSyncMediaFolder() ? QString() : settings.syncRoot);
    store.setValue(key("autoSwitcher"), settings.autoSwitcher);
    store.setValue(key("primaryInput"), settings.primaryInput);
    store.setValue(key("secondaryInput"), settings.secondaryInput);
    store.setValue(key("transferDuringOnAir"), settings.transferDuringOnAir);
    store.setValue(key("transferRateMBps"), settings.transferRateMBps);
}

SyncSettings loadSyncSettings()
{
    const auto store = openSettingsFile();
    return readSyncSettings(*store);
}

bool saveSyncSettings(const SyncSettings& settings)
{
    const auto store = openSettingsFile();
    if (store->fileName().isEmpty() || !store->isWritable())
        return false;
    writeSyncSettings(*store, settings);
    return syncSettingsChecked(*store);
}

SyncTransferLimits syncTransferLimits(const SyncSettings& settings)
{
    SyncTransferLimits limits;
    limits.bytesPerSecond = qint64(settings.transferRateMBps) << 20;
    limits.transferDuringOnAir = settings.transferDuringOnAir;
    return limits;
}

} // namespace plovis::sync
