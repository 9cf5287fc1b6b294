#include "edit/session/editsessiontransport.h"

#include "edit/player/editplayer.h"
#include "edit/session/editscanlog.h"
#include "edit/session/editsessionsettings.h"
#include "edit/widgets/editpanel.h"
#include "playlist/playlistmodel.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr double kScanRate = 2.0;
constexpr int kFastForwardEosGraceTicks = 8;
constexpr int kRewindHoldTicks = 10;
constexpr int kKeyUnitHoldTicks = 10;
constexpr int kFrameStepHoldTicks = 60;

qint64 clampToDuration(qint64 positionMs, qint64 durationMs)
{
    return durationMs >= 0 ? std::clamp<qint64>(positionMs, 0, durationMs) : std::max<qint64>(positionMs, 0);
}

} // namespace

EditSessionTransport::EditSessionTransport(const EditSessionContext& context_, const EditSessionSettings& settings_,
                                           Hooks hooks_)
    : context(context_)
    , settings(settings_)
    , hooks(std::move(hooks_))
{
}

void EditSessionTransport::reset()
{
    pendingMs.reset();
    heldMs.reset();
    rewindPositionMs.reset();
    rewindStartedAtMs.reset();
    rewindStartMs = 0;
    heldTicks = 0;
    scanDirectionValue = 0;
    resumeAfterScan = false;
}

void EditSessionTransport::dropSeek()
{
    pendingMs.reset();
    heldMs.reset();
    heldTicks = 0;
}

void EditSessionTransport::reportTransport(const QString& label, bool ok)
{
    if (!context.panel)
        return;
    if (ok)
        context.showInfo(QStringLiteral("EDIT %1 | %2").arg(label, context.clip.fileName));
    else
        context.showError(QStringLiteral("EDIT %1 failed.").arg(label));
}

void EditSessionTransport::play()
{
    if (!finishScan(false))
        return;
    reportTransport(QStringLiteral("Play"), context.player.play());
    if (context.panel)
        context.panel->setPlaying(context.player.isPlaying());
}

void EditSessionTransport::pause()
{
    if (!finishScan(false))
        return;
    reportTransport(QStringLiteral("Pause"), context.player.pause());
    if (context.panel)
        context.panel->setPlaying(context.player.isPlaying());
}

void EditSessionTransport::stopPlayback()
{
    if (!finishScan(false) || !context.panel)
        return;
    if (!context.player.stop()) {
        context.showError(QStringLiteral("Failed to stop EDIT."));
        return;
    }
    dropSeek();
    context.panel->setPosition(0);
    context.panel->setPlaying(false);
    context.showInfo(QStringLiteral("EDIT Stop | %1").arg(context.clip.fileName));
}

void EditSessionTransport::jumpTo(qint64 positionMs, const QString& label)
{
    if (!finishScan(false) || !context.panel || !context.player.isReady())
        return;
    const qint64 target = clampToDuration(positionMs, context.player.durationMs());
    pendingMs = target;
    // A jump shows the frame that goes ON AIR from that point, not the keyframe before it.
    pendingAccurate = true;
    context.panel->setPosition(target);
    context.showInfo(QStringLiteral("EDIT %1 | %2").arg(label, context.clip.fileName));
}

void EditSessionTransport::jumpToStart()
{
    jumpTo(0, QStringLiteral("Go to start"));
}

void EditSessionTransport::jumpToEnd()
{
    if (!finishScan(false) || !context.panel || !context.player.isReady())
        return;
    const qint64 durationMs = context.player.durationMs();
    if (durationMs < 0) {
        context.showError(QStringLiteral("Could not determine the EDIT end position."));
        return;
    }
    jumpTo(durationMs, QStringLiteral("Go to end"));
}

void EditSessionTransport::jumpToIn()
{
    if (!finishScan(false) || !context.panel || !context.model || !context.player.isReady())
        return;
    const std::optional<PlaylistItemSettings> current = settings.current();
    if (!current) {
        context.showError(QStringLiteral("Could not go to the EDIT In point."));
        return;
    }
    jumpTo(current->inPointMs, QStringLiteral("Go to In point"));
}

void EditSessionTransport::jumpToOut()
{
    if (!finishScan(false) || !context.panel || !context.model || !context.player.isReady())
        return;
    const std::optional<PlaylistItemSettings> current = settings.current();
    if (!current) {
        context.showError(QStringLiteral("Could not go to the EDIT Out point."));
        return;
    }
    const qint64 durationMs = context.player.durationMs();
    jumpTo(current->outPointMs.value_or(durationMs >= 0 ? durationMs : 0), QStringLiteral("Go to Out point"));
}

void EditSessionTransport::seek(qint64 positionMs)
{
    if (!finishScan(false))
        return;
    pendingAccurate = false;
    pendingMs = positionMs;
}

void EditSessionTransport::stepFrames(int frameCount)
{
    EditPlayer& player = context.player;
    if (frameCount == 0 || !context.panel || !player.isReady() || !finishScan(false))
        return;
    if (player.isPlaying() && !player.pause()) {
        context.showError(QStringLiteral("Failed to pause EDIT for frame stepping."));
        return;
    }
    // Quick repeated steps add up: each starts from the previous step's target.
    const qint64 base = pendingMs ? *pendingMs : heldMs ? *heldMs : player.positionMs();
    if (base < 0) {
        context.showError(QStringLiteral("Could not determine the EDIT frame position."));
        return;
    }
    const qint64 target = clampToDuration(player.stepTargetMs(base, frameCount), player.durationMs());
    pendingMs = target;
    pendingAccurate = true;
    context.panel->setPosition(target);
    context.panel->setPlaying(false);
    hooks.resetMeters();
}

// --- The tick's part -------------------------------------------------------------------------

void EditSessionTransport::runPendingSeek()
{
    if (!pendingMs)
        return;
    EditPlayer& player = context.player;
    const qint64 target = *std::exchange(pendingMs, std::nullopt);
    const bool accurate = std::exchange(pendingAccurate, false);
    if (accurate ? player.seekAccurate(target) : player.seekKeyUnit(target)) {
        heldMs = target;
        heldTicks = accurate ? kFrameStepHoldTicks : kKeyUnitHoldTicks;
        heldToleranceMs = accurate ? std::max<qint64>(2, player.frameDurationMs() / 3) : 1000;
    } else {
        context.showError(QStringLiteral("EDIT seek failed."));
    }
}

bool EditSessionTransport::runScanStep(qint64 durationMs)
{
    if (scanDirectionValue == -1) {
        rewindStep();
        return true;
    }
    if (scanDirectionValue == 1) {
        fastForwardStep(durationMs);
        return true;
    }
    return false;
}

qint64 EditSessionTransport::shownPositionMs(qint64 positionMs)
{
    if (!heldMs)
        return positionMs;
    if (std::llabs(positionMs - *heldMs) <= heldToleranceMs) {
        heldMs.reset();
    } else if (--heldTicks <= 0) {
        heldMs.reset();
    } else {
        return *heldMs;
    }
    return positionMs;
}

void EditSessionTransport::takeEndOfStream()
{
    const qint64 p = context.player.positionMs();
    const qint64 d = context.player.durationMs();
    if (p >= 0 && d >= 1 && p < d - 1000) {
        appendEditScanLog(QStringLiteral("ignore stale eos pos=%1 duration=%2").arg(p).arg(d));
        eosGraceTicks = 0;
        return;
    }
    if (eosGraceTicks > 0) {
        --eosGraceTicks;
        return;
    }
    stopPlayback();
    countDownEosGrace();
}

void EditSessionTransport::countDownEosGrace()
{
    if (eosGraceTicks > 0)
        --eosGraceTicks;
}

// --- Scans -----------------------------------------------------------------------------------

void EditSessionTransport::startScan(int direction)
{
    EditPlayer& player = context.player;
    EditPanel* panel = context.panel;
    if (!panel || !player.isReady() || direction == 0)
        return;
    if (scanDirectionValue == direction)
        return;
    if (!finishScan(false))
        return;
    const qint64 p = player.positionMs();
    const qint64 d = player.durationMs();
    if (p < 0 || d < 1) {
        context.showError(QStringLiteral("Could not determine the EDIT scan position."));
        return;
    }
    const QString& fileName = context.clip.fileName;
    if ((direction < 0 && p < 1) || (direction > 0 && p >= d)) {
        panel->setPosition(direction < 0 ? 0 : d);
        context.showInfo(QStringLiteral("EDIT %1 | %2")
                             .arg(direction < 0 ? QStringLiteral("Start") : QStringLiteral("End"), fileName));
        return;
    }
    resumeAfterScan = player.isPlaying();
    dropSeek();
    eosGraceTicks = 0;
    const QString rate = QString::number(kScanRate, 'f', 1);
    if (direction < 0) {
        if (!player.isPlaying() || player.pause()) {
            scanDirectionValue = -1;
            rewindStartMs = p;
            rewindPositionMs = p;
            rewindStartedAtMs = context.nowMs();
            appendEditScanLog(QStringLiteral("start direction=-1 pos=%1 rate=%2 playing=%3 mode=timeline")
                                  .arg(p)
                                  .arg(rate)
                                  .arg(resumeAfterScan ? 1 : 0));
            hooks.resetMeters();
            context.showInfo(QStringLiteral("EDIT Rewind (position only) | %1").arg(fileName));
        } else {
            resumeAfterScan = false;
            context.showError(QStringLiteral("Failed to prepare EDIT for rewind."));
            appendEditScanLog(QStringLiteral("start failed direction=-1"));
        }
        return;
    }
    if (player.startScan(kScanRate)) {
        scanDirectionValue = 1;
        appendEditScanLog(QStringLiteral("start direction=1 pos=%1 rate=%2 playing=%3 mode=video")
                              .arg(p)
                              .arg(rate)
                              .arg(resumeAfterScan ? 1 : 0));
        context.showInfo(QStringLiteral("EDIT Fast-forward | %1").arg(fileName));
    } else {
        resumeAfterScan = false;
        context.showError(QStringLiteral("EDIT scan failed."));
        appendEditScanLog(QStringLiteral("start failed direction=1"));
    }
}

void EditSessionTransport::rewindStep()
{
    QString message;
    if (context.player.takeStatus(&message) == EditPlayerStatusError) {
        reset();
        hooks.reportPlayerFailure(message);
        return;
    }
    const qint64 elapsed = rewindStartedAtMs ? context.nowMs() - *rewindStartedAtMs : 0;
    const qint64 position = std::max<qint64>(0, rewindStartMs - qint64(double(elapsed) * kScanRate));
    rewindPositionMs = position;
    context.panel->setPosition(position);
    if (position > 0)
        hooks.resetMeters();
    else
        finishScan(true);
}

void EditSessionTransport::fastForwardStep(qint64 durationMs)
{
    EditPlayer& player = context.player;
    QString message;
    const int status = player.takeStatus(&message);
    if (status == EditPlayerStatusError) {
        const int direction = scanDirectionValue;
        qint64 position = -1;
        const bool recovered = player.endScan(false, false, &position);
        appendEditScanLog(QStringLiteral("error direction=%1 pos=%2 recovery=%3")
                              .arg(direction)
                              .arg(position)
                              .arg(recovered ? 1 : 0));
        dropSeek();
        scanDirectionValue = 0;
        resumeAfterScan = false;
        if (position >= 0)
            context.panel->setPosition(position);
        hooks.reportPlayerFailure(message);
        return;
    }
    if (status == EditPlayerStatusEndOfStream || status == EditPlayerStatusScanEnd) {
        appendEditScanLog(QStringLiteral("boundary direction=%1 pos=%2 duration=%3")
                              .arg(scanDirectionValue)
                              .arg(player.positionMs())
                              .arg(durationMs));
        finishScan(true);
        return;
    }
    const qint64 position = player.positionMs();
    if (!context.panel->isSeekBarDown() && position >= 0)
        context.panel->setPosition(position);
    hooks.resetMeters();
}

bool EditSessionTransport::finishScan(bool boundary)
{
    if (scanDirectionValue == 0)
        return true;
    EditPlayer& player = context.player;
    const int direction = scanDirectionValue;
    const bool resume = resumeAfterScan && !boundary;
    qint64 position = -1;
    bool ok = false;
    if (direction < 0) {
        const qint64 target = boundary ? 0 : rewindPositionMs.value_or(rewindStartMs);
        position = target;
        ok = player.seekKeyUnit(target) && (resume ? player.play() : player.pause());
    } else {
        ok = player.endScan(resume, boundary, &position);
    }
    appendEditScanLog(QStringLiteral("stop direction=%1 pos=%2 resume=%3 boundary=%4 ok=%5")
                          .arg(direction)
                          .arg(position)
                          .arg(resume ? 1 : 0)
                          .arg(boundary ? 1 : 0)
                          .arg(ok ? 1 : 0));
    eosGraceTicks = direction > 0 ? kFastForwardEosGraceTicks : 0;
    reset();
    if (position >= 0 && context.panel)
        context.panel->setPosition(position);
    // The display keeps the rewind's target while its seek completes.
    if (direction < 0 && position >= 0) {
        heldMs = position;
        heldTicks = kRewindHoldTicks;
    }
    if (!ok) {
        if (context.panel)
            context.showError(QStringLiteral("Failed to restore normal EDIT playback."));
        return false;
    }
    if (context.panel) {
        hooks.resetMeters();
        const QString label = boundary         ? QStringLiteral("Scan boundary")
                              : direction < 0 ? QStringLiteral("Rewind stopped")
                                              : QStringLiteral("Fast-forward stopped");
        context.showInfo(QStringLiteral("EDIT %1 | %2").arg(label, context.clip.fileName));
    }
    return true;
}
