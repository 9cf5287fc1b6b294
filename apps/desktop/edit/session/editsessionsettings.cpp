#include "edit/session/editsessionsettings.h"

#include "edit/player/editplayer.h"
#include "edit/widgets/editpanel.h"
#include "playlist/playlistmodel.h"

#include <algorithm>
#include <cmath>

namespace {

QString startModeLabel(PlaylistStartMode mode)
{
    return mode == PlaylistStartMode::Play ? QStringLiteral("Play") : QStringLiteral("Pause");
}

QString endModeLabel(PlaylistEndMode mode)
{
    switch (mode) {
    case PlaylistEndMode::Stop: return QStringLiteral("Stop");
    case PlaylistEndMode::Pause: return QStringLiteral("Pause");
    case PlaylistEndMode::Repeat: return QStringLiteral("Repeat");
    case PlaylistEndMode::Next: return QStringLiteral("Next");
    case PlaylistEndMode::Goto: return QStringLiteral("GOTO");
    }
    return {};
}

QString repeatEndModeLabel(PlaylistRepeatEndMode mode)
{
    switch (mode) {
    case PlaylistRepeatEndMode::Stop: return QStringLiteral("Stop");
    case PlaylistRepeatEndMode::Pause: return QStringLiteral("Pause");
    case PlaylistRepeatEndMode::Next: return QStringLiteral("Next");
    case PlaylistRepeatEndMode::Goto: return QStringLiteral("GOTO");
    }
    return {};
}

QString fadeText(const PlaylistFadeSettings& fade)
{
    return QStringLiteral("%1 (%2 s)")
        .arg(fade.enabled ? QStringLiteral("ON") : QStringLiteral("OFF"))
        .arg(double(fade.durationMs) / 1000.0, 0, 'f', 1);
}

} // namespace

PlaylistItemSettings mergeEditSettings(const PlaylistItemSettings& current, const PlaylistItemSettings& base,
                                       const PlaylistItemSettings& staged)
{
    PlaylistItemSettings result = current;
    const auto take = [](auto& out, const auto& baseValue, const auto& stagedValue) {
        if (!(stagedValue == baseValue))
            out = stagedValue;
    };
    take(result.inPointMs, base.inPointMs, staged.inPointMs);
    take(result.outPointMs, base.outPointMs, staged.outPointMs);
    take(result.startMode, base.startMode, staged.startMode);
    take(result.endMode, base.endMode, staged.endMode);
    for (auto member : {&PlaylistItemSettings::fadeIn, &PlaylistItemSettings::fadeOut,
                        &PlaylistItemSettings::endCrossfade}) {
        take((result.*member).enabled, (base.*member).enabled, (staged.*member).enabled);
        take((result.*member).durationMs, (base.*member).durationMs, (staged.*member).durationMs);
    }
    take(result.gotoTargetItemId, base.gotoTargetItemId, staged.gotoTargetItemId);
    take(result.repeatCount, base.repeatCount, staged.repeatCount);
    take(result.repeatEndMode, base.repeatEndMode, staged.repeatEndMode);
    take(result.nominalVolumeTenthsDb, base.nominalVolumeTenthsDb, staged.nominalVolumeTenthsDb);
    take(result.nominalAudioDelayFrames, base.nominalAudioDelayFrames, staged.nominalAudioDelayFrames);
    take(result.channelTrimTenthsDb, base.channelTrimTenthsDb, staged.channelTrimTenthsDb);
    take(result.audioChannelMask, base.audioChannelMask, staged.audioChannelMask);
    take(result.aspectMode, base.aspectMode, staged.aspectMode);
    take(result.thumbnailPositionMs, base.thumbnailPositionMs, staged.thumbnailPositionMs);
    take(result.showStartMs, base.showStartMs, staged.showStartMs);
    take(result.showEndMs, base.showEndMs, staged.showEndMs);
    take(result.rowTiming, base.rowTiming, staged.rowTiming);
    take(result.rowStartMs, base.rowStartMs, staged.rowStartMs);
    take(result.rowLength, base.rowLength, staged.rowLength);
    return result;
}

double nominalVolumeGain(int tenthsDb)
{
    if (tenthsDb < -959)
        return 0.0;
    return std::pow(10.0, double(tenthsDb) / 200.0);
}

EditSessionSettings::EditSessionSettings(const EditSessionContext& context_, Hooks hooks_)
    : context(context_)
    , hooks(std::move(hooks_))
{
}

// --- Staging and applying --------------------------------------------------------------------

bool EditSessionSettings::stage(const PlaylistItemSettings& settings)
{
    if (!context.model)
        return false;
    const std::optional<PlaylistItem> stored = context.model->item(context.clip.itemId);
    if (!stored)
        return false;
    if (settings == stored->settings) {
        clear();
    } else {
        base = stored->settings;
        staged = settings;
    }
    hooks.updatePanel();
    return true;
}

std::optional<PlaylistItem> EditSessionSettings::effective() const
{
    if (!context.model || context.clip.itemId == 0)
        return std::nullopt;
    std::optional<PlaylistItem> clip = context.model->item(context.clip.itemId);
    if (clip && staged && base)
        clip->settings = mergeEditSettings(clip->settings, *base, *staged);
    return clip;
}

std::optional<PlaylistItemSettings> EditSessionSettings::current() const
{
    if (const std::optional<PlaylistItem> clip = effective())
        return clip->settings;
    return std::nullopt;
}

bool EditSessionSettings::hasPendingChanges() const
{
    if (!context.model || !staged)
        return false;
    const std::optional<PlaylistItem> stored = context.model->item(context.clip.itemId);
    const std::optional<PlaylistItem> merged = effective();
    return stored && merged && !(stored->settings == merged->settings);
}

void EditSessionSettings::clear()
{
    staged.reset();
    base.reset();
}

void EditSessionSettings::apply()
{
    const EditClipState& clip = context.clip;
    PlaylistModel* model = context.model;
    if (clip.shuttingDown || !context.panel || !model || clip.pendingUnloadItemId != 0 || clip.loading)
        return;
    if (context.isEditingOnAirClip()) {
        context.postError("edit.error.on_air_clip");
        hooks.updatePanel();
        return;
    }
    const std::optional<PlaylistItem> stored = model->item(clip.itemId);
    const std::optional<PlaylistItem> merged = effective();
    if (!stored || !merged || !context.player.isReady()) {
        context.postError("edit.error.media_not_loaded");
        return;
    }
    if (merged->settings == stored->settings) {
        clear();
        hooks.resetEditor();
        return;
    }
    const bool pointsChanged = merged->settings.inPointMs != stored->settings.inPointMs
                               || merged->settings.outPointMs != stored->settings.outPointMs;
    if (model->setItemSettings(clip.itemId, merged->settings)) {
        clear();
        hooks.resetEditor();
        return;
    }
    context.postError(pointsChanged && model->areItemPointsLocked(clip.itemId) ? "edit.error.apply_points_locked"
                                                                               : "edit.error.apply_failed");
    hooks.updatePanel();
}

bool EditSessionSettings::autoApply()
{
    if (PlaylistModel* model = context.model) {
        const quint64 itemId = context.clip.itemId;
        const std::optional<PlaylistItem> stored = model->item(itemId);
        const std::optional<PlaylistItem> merged = effective();
        if (stored && merged && !(stored->settings == merged->settings)) {
            const char* failure = nullptr;
            if (!model->setItemSettings(itemId, merged->settings)) {
                failure = "edit.error.apply_failed";
                if (model->areItemPointsLocked(itemId)) {
                    PlaylistItemSettings keptPoints = merged->settings;
                    keptPoints.inPointMs = stored->settings.inPointMs;
                    keptPoints.outPointMs = stored->settings.outPointMs;
                    failure = model->setItemSettings(itemId, keptPoints) ? "edit.error.auto_apply_points"
                                                                         : "edit.error.apply_failed";
                }
            }
            if (failure && context.panel)
                context.postError(failure);
        }
    }
    clear();
    return hooks.resetEditor();
}

// --- Settings slots --------------------------------------------------------------------------

bool EditSessionSettings::stageEdit(const std::function<bool(const PlaylistItemSettings&)>& condition,
                                    const std::function<void(PlaylistItemSettings&)>& change,
                                    const std::function<void(const PlaylistItemSettings&)>& onSuccess,
                                    const QString& failureText, bool refreshOnFailure)
{
    if (!context.panel || !context.model)
        return false;
    const std::optional<PlaylistItem> merged = effective();
    if (!merged || !context.player.isReady() || context.isEditLocked()
        || (condition && !condition(merged->settings))) {
        hooks.updatePanel();
        return false;
    }
    PlaylistItemSettings settings = merged->settings;
    change(settings);
    if (!stage(settings)) {
        if (!failureText.isEmpty())
            context.showError(failureText);
        if (refreshOnFailure)
            hooks.updatePanel();
        return false;
    }
    if (onSuccess)
        onSuccess(settings);
    return true;
}

void EditSessionSettings::setStartMode(PlaylistStartMode mode)
{
    stageEdit(
        {}, [mode](PlaylistItemSettings& s) { s.startMode = mode; },
        [this, mode](const PlaylistItemSettings&) {
            context.showInfo(QStringLiteral("EDIT Start Mode: %1 | %2").arg(startModeLabel(mode), context.clip.fileName));
        },
        QStringLiteral("Could not save the Start Mode."), false);
}

void EditSessionSettings::toggleStartMode()
{
    if (const std::optional<PlaylistItemSettings> settings = current())
        setStartMode(settings->startMode == PlaylistStartMode::Pause ? PlaylistStartMode::Play
                                                                      : PlaylistStartMode::Pause);
}

void EditSessionSettings::setEndMode(PlaylistEndMode mode)
{
    stageEdit(
        {}, [mode](PlaylistItemSettings& s) { s.endMode = mode; },
        [this, mode](const PlaylistItemSettings&) {
            context.showInfo(QStringLiteral("EDIT End Mode: %1 | %2").arg(endModeLabel(mode), context.clip.fileName));
        },
        QStringLiteral("Could not save the End Mode."), false);
}

void EditSessionSettings::setFade(PlaylistFadeSettings PlaylistItemSettings::*member, const QString& label,
                                  const QString& failureText, bool enabled, qlonglong durationMs, bool crossfade)
{
    const auto condition = [crossfade](const PlaylistItemSettings& s) {
        return !crossfade || s.endMode == PlaylistEndMode::Repeat || s.endMode == PlaylistEndMode::Next
               || s.endMode == PlaylistEndMode::Goto;
    };
    stageEdit(
        condition,
        [member, enabled, durationMs](PlaylistItemSettings& s) {
            (s.*member).enabled = enabled;
            (s.*member).durationMs = durationMs;
        },
        [this, member, label](const PlaylistItemSettings& s) {
            context.showInfo(QStringLiteral("EDIT %1: %2 | %3").arg(label, fadeText(s.*member), context.clip.fileName));
        },
        failureText, true);
}

void EditSessionSettings::setFadeIn(bool enabled, qlonglong durationMs)
{
    setFade(&PlaylistItemSettings::fadeIn, QStringLiteral("Fade In"),
            QStringLiteral("Could not save the fade-in settings."), enabled, durationMs, false);
}

void EditSessionSettings::setFadeOut(bool enabled, qlonglong durationMs)
{
    setFade(&PlaylistItemSettings::fadeOut, QStringLiteral("Fade Out"),
            QStringLiteral("Could not save the fade-out settings."), enabled, durationMs, false);
}

void EditSessionSettings::setEndCrossfade(bool enabled, qlonglong durationMs)
{
    setFade(&PlaylistItemSettings::endCrossfade, QStringLiteral("End Crossfade"),
            QStringLiteral("Could not save the end crossfade settings."), enabled, durationMs, true);
}

void EditSessionSettings::toggleFadeOut()
{
    if (const std::optional<PlaylistItemSettings> settings = current())
        setFadeOut(!settings->fadeOut.enabled, settings->fadeOut.durationMs);
}

void EditSessionSettings::setRepeatOptions(int count, PlaylistRepeatEndMode endMode)
{
    stageEdit(
        [](const PlaylistItemSettings& s) { return s.endMode == PlaylistEndMode::Repeat; },
        [count, endMode](PlaylistItemSettings& s) {
            s.repeatCount = count;
            s.repeatEndMode = endMode;
        },
        [this, count, endMode](const PlaylistItemSettings&) {
            const QString times = count == 0 ? QStringLiteral("∞") : QString::number(count);
            context.showInfo(QStringLiteral("EDIT Repeat: %1 | After: %2 | %3")
                                 .arg(times, repeatEndModeLabel(endMode), context.clip.fileName));
        },
        QStringLiteral("Could not save the repeat options."), true);
}

void EditSessionSettings::setGotoTarget(qulonglong itemId)
{
    PlaylistModel* model = context.model;
    const auto condition = [model, itemId](const PlaylistItemSettings& s) {
        const bool gotoEnd = s.endMode == PlaylistEndMode::Goto
                             || (s.endMode == PlaylistEndMode::Repeat && s.repeatEndMode == PlaylistRepeatEndMode::Goto);
        if (!gotoEnd)
            return false;
        return itemId == 0 || (model->item(itemId).has_value() && !model->isItemOffline(itemId));
    };
    stageEdit(
        condition, [itemId](PlaylistItemSettings& s) { s.gotoTargetItemId = itemId; },
        [this, itemId](const PlaylistItemSettings&) {
            QString target = QStringLiteral("None");
            if (const std::optional<PlaylistItem> clip = itemId != 0 ? context.model->item(itemId) : std::nullopt) {
                target = QStringLiteral("P%1-%2 | %3")
                             .arg(clip->playlistNumber)
                             .arg(clip->row, 3, 10, QLatin1Char('0'))
                             .arg(clip->displayName);
            }
            context.showInfo(QStringLiteral("EDIT GOTO: %1 | %2").arg(target, context.clip.fileName));
        },
        QStringLiteral("Could not save the GOTO destination."), true);
}

void EditSessionSettings::setNominalVolume(int volumeTenthsDb)
{
    stageEdit(
        {}, [volumeTenthsDb](PlaylistItemSettings& s) { s.nominalVolumeTenthsDb = volumeTenthsDb; },
        [this, volumeTenthsDb](const PlaylistItemSettings&) {
            context.player.setNominalVolume(nominalVolumeGain(volumeTenthsDb));
            const QString value = volumeTenthsDb == -960
                                      ? QStringLiteral("\u2212\u221E")
                                      : QStringLiteral("%1 dB").arg(double(volumeTenthsDb) / 10.0, 0, 'f', 1);
            context.showInfo(QStringLiteral("EDIT Nominal Volume: %1 | %2").arg(value, context.clip.fileName));
        },
        QStringLiteral("Could not save the nominal volume."), true);
}

void EditSessionSettings::setNominalDelayFrames(int frames)
{
    stageEdit(
        {}, [frames](PlaylistItemSettings& s) { s.nominalAudioDelayFrames = frames; },
        [this, frames](const PlaylistItemSettings&) { context.player.setNominalDelayFrames(frames); }, QString(),
        false);
    hooks.updatePanel();
}

void EditSessionSettings::setAspectMode(PlaylistAspectMode mode)
{
    const int value = int(mode);
    if (value < 0 || value > 2) {
        hooks.updatePanel();
        return;
    }
    stageEdit([](const PlaylistItemSettings&) { return true; },
              [mode](PlaylistItemSettings& s) { s.aspectMode = mode; }, {},
              QStringLiteral("Could not save the aspect ratio."), false);
    hooks.updatePanel();
}

void EditSessionSettings::setRowTiming(PlaylistRowTiming timing)
{
    stageEdit({}, [timing](PlaylistItemSettings& s) { s.rowTiming = timing; }, {}, QString(), false);
    hooks.updatePanel();
}

void EditSessionSettings::setRowStart(qlonglong startMs)
{
    stageEdit({}, [startMs](PlaylistItemSettings& s) { s.rowStartMs = std::max<qlonglong>(startMs, 0); }, {},
              QString(), false);
    hooks.updatePanel();
}

void EditSessionSettings::setRowLength(PlaylistRowLength length)
{
    stageEdit({}, [length](PlaylistItemSettings& s) { s.rowLength = length; }, {}, QString(), false);
    hooks.updatePanel();
}
