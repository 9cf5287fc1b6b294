#include "edit/session/editsessionpoints.h"

#include "edit/edittime.h"
#include "edit/player/editplayer.h"
#include "edit/session/editsessionsettings.h"
#include "edit/session/editsessiontransport.h"
#include "edit/widgets/editpanel.h"
#include "playlist/playlistmodel.h"

#include <algorithm>

EditSessionPoints::EditSessionPoints(const EditSessionContext& context_, EditSessionSettings& settings_,
                                     const EditSessionTransport& transport_, std::function<void()> updatePanel_)
    : context(context_)
    , settings(settings_)
    , transport(transport_)
    , updatePanel(std::move(updatePanel_))
{
}

// --- In and Out points -----------------------------------------------------------------------

void EditSessionPoints::setPoint(bool isIn, std::optional<qint64> positionMs)
{
    PlaylistModel* model = context.model;
    if (!context.panel || !model)
        return;
    EditPlayer& player = context.player;
    const std::optional<PlaylistItem> effective = settings.effective();
    if (!effective) {
        context.postError("edit.error.media_not_loaded");
        updatePanel();
        return;
    }
    if (model->areItemPointsLocked(context.clip.itemId)) {
        context.postError(context.isEditingOnAirClip() ? "edit.error.points_locked"
                                                       : "edit.error.points_settings_locked");
        updatePanel();
        return;
    }
    if (!player.isReady()) {
        context.postError("edit.error.media_not_loaded");
        return;
    }
    const qint64 p = positionMs ? *positionMs : player.positionMs();
    const qint64 d = player.durationMs();
    if (p < 0) {
        context.showError(QStringLiteral("Could not determine the current EDIT position."));
        return;
    }
    const auto refuse = [this](const QString& text) {
        context.showError(text);
        updatePanel();
    };
    if (positionMs && d >= 0 && p > d)
        return refuse(QStringLiteral("Set the In/Out point within the media duration."));
    PlaylistItemSettings staged = effective->settings;
    qint64 stored = p;
    if (isIn) {
        if ((d >= 0 && p >= d) || (staged.outPointMs && p >= *staged.outPointMs))
            return refuse(QStringLiteral("Set the In point before the Out point and the end of the media."));
        staged.inPointMs = p;
    } else {
        if (p <= staged.inPointMs)
            return refuse(QStringLiteral("Set the Out point after the In point."));
        if (d >= 0 && d < p)
            stored = d;
        staged.outPointMs = stored;
    }
    if (!settings.stage(staged))
        return refuse(QStringLiteral("Could not save the In/Out point."));
    context.showInfo(QStringLiteral("EDIT %1 %2 | %3")
                         .arg(isIn ? QStringLiteral("In") : QStringLiteral("Out"), formatEditTime(stored),
                              context.clip.fileName));
}

// --- ShowTime points -------------------------------------------------------------------------

void EditSessionPoints::setShowTimePoint(bool start, std::optional<qint64> positionMs, bool reset)
{
    if (!context.panel || !context.model)
        return;
    EditPlayer& player = context.player;
    const std::optional<PlaylistItem> effective = settings.effective();
    if (!effective || !player.isReady() || context.isEditLocked() || effective->sourceType != PlaylistSourceType::File
        || effective->mediaType == PlaylistMediaType::StillImage) {
        updatePanel();
        return;
    }
    PlaylistItemSettings staged = effective->settings;
    const qint64 in = std::max<qint64>(staged.inPointMs, 0);
    const qint64 out = staged.outPointMs ? *staged.outPointMs : std::max<qint64>(player.durationMs(), 0);
    const qint64 top = std::max(in, out);
    const qint64 startBound = std::clamp(staged.showStartMs.value_or(in), in, top);
    const qint64 endBound = std::clamp(staged.showEndMs.value_or(top), startBound, top);

    std::optional<qint64> value;
    if (!reset) {
        const std::optional<qint64> held = transport.heldPositionMs();
        const qint64 a = positionMs ? *positionMs : held ? *held : player.positionMs();
        const bool valid = a >= 0
                           && (start ? (staged.inPointMs <= a && a < endBound) : (startBound < a && a <= out));
        if (!valid) {
            context.postError(start ? "edit.show_time.error.start" : "edit.show_time.error.end");
            updatePanel();
            return;
        }
        if (a != (start ? staged.inPointMs : out))
            value = a;
    }
    (start ? staged.showStartMs : staged.showEndMs) = value;
    if (staged == effective->settings) {
        updatePanel();
        return;
    }
    if (!settings.stage(staged)) {
        context.showError(QStringLiteral("Could not save the ShowTime point."));
        updatePanel();
        return;
    }
    context.showInfo(QStringLiteral("EDIT ShowTime %1 %2 | %3")
                         .arg(start ? QStringLiteral("Start") : QStringLiteral("End"),
                              value ? formatEditTime(*value) : QStringLiteral("= IN/OUT"), context.clip.fileName));
}

// --- Thumbnail -------------------------------------------------------------------------------

void EditSessionPoints::setThumbnailCurrent()
{
    const std::optional<qint64> held = transport.heldPositionMs();
    saveThumbnailFrame(held ? *held : context.player.positionMs());
}

void EditSessionPoints::setThumbnailPosition(qint64 positionMs)
{
    saveThumbnailFrame(positionMs);
}

void EditSessionPoints::setThumbnailAuto()
{
    saveThumbnailFrame(std::nullopt);
}

void EditSessionPoints::saveThumbnailFrame(std::optional<qint64> positionMs)
{
    if (!context.model)
        return;
    EditPlayer& player = context.player;
    const std::optional<PlaylistItem> effective = settings.effective();
    if (effective && effective->sourceType == PlaylistSourceType::File
        && effective->mediaType == PlaylistMediaType::Video && player.isReady() && !context.isEditLocked()) {
        if (positionMs) {
            const qint64 duration = player.durationMs();
            if (duration >= 1)
                positionMs = std::clamp<qint64>(*positionMs, 0, duration);
            else if (*positionMs < 1)
                positionMs = 0;
        }
        PlaylistItemSettings staged = effective->settings;
        staged.thumbnailPositionMs = positionMs;
        if (!(staged == effective->settings) && !settings.stage(staged) && context.panel)
            context.showError(QStringLiteral("Could not save the thumbnail frame."));
    }
    refreshThumbnailState();
}

void EditSessionPoints::refreshThumbnailState()
{
    EditPanel* panel = context.panel;
    if (!panel)
        return;
    const std::optional<PlaylistItem> effective = settings.effective();
    if (effective && context.player.isReady() && effective->sourceType == PlaylistSourceType::File
        && effective->mediaType == PlaylistMediaType::Video) {
        panel->setThumbnailState(effective->settings.thumbnailPositionMs, !context.isEditLocked());
    } else {
        panel->setThumbnailState(std::nullopt, false);
    }
}
