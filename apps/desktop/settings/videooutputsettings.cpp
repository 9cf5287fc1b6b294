/*
 * Reads and writes "video/" settings in a QSettings that the caller passes in. The save functions
 * share one helper, which syncs, remembers the old value, writes, and puts the old value back if
 * the store reports an error. Listeners run only after the helper has succeeded. Two of the keys
 * have a listener registry that lives for the whole process, so savers and subscribers need no
 * common object.
 */
#include "settings/videooutputsettings.h"

#include "app/settingsstore.h"

#include <QSettings>
#include <QVariant>

#include <optional>

namespace plovis {

namespace {

const QString kExternalOutputDisabledKey = QStringLiteral("video/externalOutputDisabled");
const QString kProgramOutput4kKey = QStringLiteral("video/programOutput4k");
const QString kProgramFullscreenScalingKey = QStringLiteral("video/programFullscreenScaling");

// Returns the value read before the write, or nothing when the write was not kept.
std::optional<QVariant> writeWithRollback(QSettings& settings, const QString& key, const QVariant& fallback,
                                          const QVariant& value)
{
    // Syncing first loads what other writers have stored and brings out an existing error, so
    // previous is up to date and nothing is written to a store that already fails.
    settings.sync();
    if (settings.status() != QSettings::NoError || !settings.isWritable())
        return std::nullopt;
    const QVariant previous = settings.value(key, fallback);
    settings.setValue(key, value);
    if (syncSettingsChecked(settings))
        return previous;
    // After a cut-short write the last complete file is back: it holds the previous value.
    if (settings.status() == QSettings::NoError)
        return std::nullopt;
    // Without this the rejected value would stay in the QSettings object and a later sync could
    // still write it. If the key was never stored, previous is the fallback, so the fallback is
    // written.
    settings.setValue(key, previous);
    settings.sync();
    return std::nullopt;
}

} // namespace

ProgramFullscreenScaling readProgramFullscreenScaling(QSettings& settings)
{
    const QString value = settings.value(kProgramFullscreenScalingKey, QStringLiteral("stretch")).toString();
    return value == QLatin1String("fit") ? ProgramFullscreenScaling::Fit : ProgramFullscreenScaling::Stretch;
}

QString programFullscreenScalingName(ProgramFullscreenScaling mode)
{
    return mode == ProgramFullscreenScaling::Fit ? QStringLiteral("fit") : QStringLiteral("stretch");
}

SettingListeners<bool>& externalOutputDisabledListeners()
{
    static SettingListeners<bool> registry;
    return registry;
}

int subscribeExternalOutputDisabled(std::function<void(bool)> listener)
{
    return externalOutputDisabledListeners().subscribe(std::move(listener));
}

void unsubscribeExternalOutputDisabled(int id)
{
    externalOutputDisabledListeners().unsubscribe(id);
}

SettingListeners<ProgramFullscreenScaling>& programFullscreenScalingListeners()
{
    static SettingListeners<ProgramFullscreenScaling> registry;
    return registry;
}

bool saveExternalOutputDisabled(QSettings& settings, bool disabled)
{
    const auto previous = writeWithRollback(settings, kExternalOutputDisabledKey, false, disabled);
    if (!previous)
        return false;
    // An absent key counts as false: on a fresh store, saving false writes the key but calls no
    // listener, while saving true calls them.
    if (previous->toBool() != disabled)
        externalOutputDisabledListeners().notify(disabled);
    return true;
}

bool saveProgramOutput4k(QSettings& settings, bool enabled)
{
    return writeWithRollback(settings, kProgramOutput4kKey, false, enabled).has_value();
}

bool saveProgramFullscreenScaling(QSettings& settings, ProgramFullscreenScaling mode)
{
    if (!writeWithRollback(settings, kProgramFullscreenScalingKey, QStringLiteral("stretch"),
                           programFullscreenScalingName(mode)))
        return false;
    programFullscreenScalingListeners().notify(mode);
    return true;
}

} // namespace plovis
