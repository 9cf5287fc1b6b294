// EDIT transport: play, pause, stop, the jumps, seeking, frame steps and the scans. Slots only
// record a seek target; the next tick executes it. Rewind is simulated: the player stays paused
// while the tick moves the shown position back at twice real time, and one seek ends it.

#include "edit/session/editsessioncontroller.h"

#include "edit/widgets/editpanel.h"
#include "playlist/playlistmodel.h"

#include <algorithm>

namespace {

constexpr double kScanRate = 2.0;
constexpr int kFastForwardEosGraceTicks = 8;
constexpr int kRewindHoldTicks = 10;

qint64 clampToDuration(qint64 positionMs, qint64 durationMs)
{
    return durationMs >= 0 ? std::clamp<qint64>(positionMs, 0, durationMs) : std::max<qint64>(positionMs, 0);
}

} // namespace

void EditSessionController::reportTransport(const QString& label, bool ok)
{
    if (!editPanel_)
        return;
    if (ok)
        showInfo(QStringLiteral("EDIT %1 | %2").arg(label, fileName_));
    else
        showError(QStringLiteral("EDIT %1 failed.").arg(label));
}

void EditSessionController::play()
{
    if (!finishScan(false))
        return;
    reportTransport(QStringLiteral("Play"), player_->play());
    if (editPanel_)
        editPanel_->setPlaying(player_->isPlaying());
}

void EditSessionController::pause()
{
    if (!finishScan(false))
        return;
    reportTransport(QStringLiteral("Pause"), player_->pause());
    if (editPanel_)
        editPanel_->setPlaying(player_->isPlaying());
}

void EditSessionController::stopPlayback()
{
    if (!finishScan(false) || !editPanel_)
        return;
    if (!player_->stop()) {
        showError(QStringLiteral("Failed to stop EDIT."));
        return;
    }
    pendingSeekMs_.reset();
    heldPositionMs_.reset();
    heldPositionTicks_ = 0;
    editPanel_->setPosition(0);
    editPanel_->setPlaying(false);
    showInfo(QStringLiteral("EDIT Stop | %1").arg(fileName_));
}

void EditSessionController::jumpTo(qint64 positionMs, const QString& label)
{
    if (!finishScan(false) || !editPanel_ || !player_->isReady())
        return;
    const qint64 target = clampToDuration(positionMs, player_->durationMs());
    pendingSeekMs_ = target;
    pendingSeekAccurate_ = false;
    editPanel_->setPosition(target);
    showInfo(QStringLiteral("EDIT %1 | %2").arg(label, fileName_));
}

void EditSessionController::jumpToStart()
{
    jumpTo(0, QStringLiteral("Go to start"));
}

void EditSessionController::jumpToEnd()
{
    if (!finishScan(false) || !editPanel_ || !player_->isReady())
        return;
    const qint64 durationMs = player_->durationMs();
    if (durationMs < 0) {
        showError(QStringLiteral("Could not determine the EDIT end position."));
        return;
    }
    jumpTo(durationMs, QStringLiteral("Go to end"));
}

void EditSessionController::jumpToIn()
{
    if (!finishScan(false) || !editPanel_ || !model_ || !player_->isReady())
        return;
    const std::optional<PlaylistItemSettings> settings = currentSettings();
    if (!settings) {
        showError(QStringLiteral("Could not go to the EDIT In point."));
        return;
    }
    jumpTo(settings->inPointMs, QStringLiteral("Go to In point"));
}

void EditSessionController::jumpToOut()
{
    if (!finishScan(false) || !editPanel_ || !model_ || !player_->isReady())
        return;
    const std::optional<PlaylistItemSettings> settings = currentSettings();
    if (!settings) {
        showError(QStringLiteral("Could not go to the EDIT Out point."));
        return;
    }
    const qint64 durationMs = player_->durationMs();
    jumpTo(settings->outPointMs.value_or(durationMs >= 0 ? durationMs : 0), QStringLiteral("Go to Out point"));
}

void EditSessionController::seek(qlonglong positionMs)
{
    if (!finishScan(false))
        return;
    pendingSeekAccurate_ = false;
    pendingSeekMs_ = positionMs;
}

void EditSessionController::stepFrames(int frameCount)
{
    if (frameCount == 0 || !editPanel_ || !player_->isReady() || !finishScan(false))
        return;
    if (player_->isPlaying() && !player_->pause()) {
        showError(QStringLiteral("Failed to pause EDIT for frame stepping."));
        return;
    }
    // Quick repeated steps add up: each starts from the previous step's target.
    const qint64 base = pendingSeekMs_ ? *pendingSeekMs_ : heldPositionMs_ ? *heldPositionMs_ : player_->positionMs();
    if (base < 0) {
        showError(QStringLiteral("Could not determine the EDIT frame position."));
        return;
    }
    const qint64 target = clampToDuration(player_->stepTargetMs(base, frameCount), player_->durationMs());
    pendingSeekMs_ = target;
    pendingSeekAccurate_ = true;
    editPanel_->setPosition(target);
    editPanel_->setPlaying(false);
    resetMeters();
}

// --- Scans -----------------------------------------------------------------------------------

void EditSessionController::startScanBackward()
{
    startScan(-1);
}

void EditSessionController::startScanForward()
{
    startScan(1);
}

void EditSessionController::stopScan()
{
    finishScan(false);
}

void EditSessionController::startScan(int direction)
{
    if (!editPanel_ || !player_->isReady() || direction == 0)
        return;
    if (scanDirection_ == direction)
        return;
    if (!finishScan(false))
        return;
    const qint64 p = player_->positionMs();
    const qint64 d = player_->durationMs();
    if (p < 0 || d < 1) {
        showError(QStringLiteral("Could not determine the EDIT scan position."));
        return;
    }
    if ((direction < 0 && p < 1) || (direction > 0 && p >= d)) {
        editPanel_->setPosition(direction < 0 ? 0 : d);
        showInfo(QStringLiteral("EDIT %1 | %2").arg(direction < 0 ? QStringLiteral("Start") : QStringLiteral("End"),
                                                     fileName_));
        return;
    }
    resumeAfterScan_ = player_->isPlaying();
    pendingSeekMs_.reset();
    heldPositionMs_.reset();
    heldPositionTicks_ = 0;
    eosGraceTicks_ = 0;
    const QString rate = QString::number(kScanRate, 'f', 1);
    if (direction < 0) {
        if (!player_->isPlaying() || player_->pause()) {
            scanDirection_ = -1;
            rewindStartMs_ = p;
            rewindPositionMs_ = p;
            rewindStartedAtMs_ = nowMs();
            appendEditScanLog(QStringLiteral("start direction=-1 pos=%1 rate=%2 playing=%3 mode=timeline")
                                  .arg(p)
                                  .arg(rate)
                                  .arg(resumeAfterScan_ ? 1 : 0));
            resetMeters();
            showInfo(QStringLiteral("EDIT Rewind (position only) | %1").arg(fileName_));
        } else {
            resumeAfterScan_ = false;
            showError(QStringLiteral("Failed to prepare EDIT for rewind."));
            appendEditScanLog(QStringLiteral("start failed direction=-1"));
        }
        return;
    }
    if (player_->startScan(kScanRate)) {
        scanDirection_ = 1;
        appendEditScanLog(QStringLiteral("start direction=1 pos=%1 rate=%2 playing=%3 mode=video")
                              .arg(p)
                              .arg(rate)
                              .arg(resumeAfterScan_ ? 1 : 0));
        showInfo(QStringLiteral("EDIT Fast-forward | %1").arg(fileName_));
    } else {
        resumeAfterScan_ = false;
        showError(QStringLiteral("EDIT scan failed."));
        appendEditScanLog(QStringLiteral("start failed direction=1"));
    }
}

void EditSessionController::rewindStep()
{
    QString message;
    if (player_->takeStatus(&message) == EditPlayerStatusError) {
        clearSeekState();
        reportPlayerFailure(message);
        return;
    }
    const qint64 elapsed = rewindStartedAtMs_ ? nowMs() - *rewindStartedAtMs_ : 0;
    const qint64 position = std::max<qint64>(0, rewindStartMs_ - qint64(double(elapsed) * kScanRate));
    rewindPositionMs_ = position;
    editPanel_->setPosition(position);
    if (position > 0)
        resetMeters();
    else
        finishScan(true);
}

void EditSessionController::fastForwardStep(qint64 durationMs)
{
    QString message;
    const int status = player_->takeStatus(&message);
    if (status == EditPlayerStatusError) {
        const int direction = scanDirection_;
        qint64 position = -1;
        const bool recovered = player_->endScan(false, false, &position);
        appendEditScanLog(QStringLiteral("error direction=%1 pos=%2 recovery=%3")
                              .arg(direction)
                              .arg(position)
                              .arg(recovered ? 1 : 0));
        pendingSeekMs_.reset();
        heldPositionMs_.reset();
        heldPositionTicks_ = 0;
        scanDirection_ = 0;
        resumeAfterScan_ = false;
        if (position >= 0)
            editPanel_->setPosition(position);
        reportPlayerFailure(message);
        return;
    }
    if (status == EditPlayerStatusEndOfStream || status == EditPlayerStatusScanEnd) {
        appendEditScanLog(QStringLiteral("boundary direction=%1 pos=%2 duration=%3")
                              .arg(scanDirection_)
                              .arg(player_->positionMs())
                              .arg(durationMs));
        finishScan(true);
        return;
    }
    const qint64 position = player_->positionMs();
    if (!editPanel_->isSeekBarDown() && position >= 0)
        editPanel_->setPosition(position);
    resetMeters();
}

bool EditSessionController::finishScan(bool boundary)
{
    if (scanDirection_ == 0)
        return true;
    const int direction = scanDirection_;
    const bool resume = resumeAfterScan_ && !boundary;
    qint64 position = -1;
    bool ok = false;
    if (direction < 0) {
        const qint64 target = boundary ? 0 : rewindPositionMs_.value_or(rewindStartMs_);
        position = target;
        ok = player_->seekKeyUnit(target) && (resume ? player_->play() : player_->pause());
    } else {
        ok = player_->endScan(resume, boundary, &position);
    }
    appendEditScanLog(QStringLiteral("stop direction=%1 pos=%2 resume=%3 boundary=%4 ok=%5")
                          .arg(direction)
                          .arg(position)
                          .arg(resume ? 1 : 0)
                          .arg(boundary ? 1 : 0)
                          .arg(ok ? 1 : 0));
    eosGraceTicks_ = direction > 0 ? kFastForwardEosGraceTicks : 0;
    clearSeekState();
    if (position >= 0 && editPanel_)
        editPanel_->setPosition(position);
    // The display keeps the rewind's target while its seek completes.
    if (direction < 0 && position >= 0) {
        heldPositionMs_ = position;
        heldPositionTicks_ = kRewindHoldTicks;
    }
    if (!ok) {
        if (editPanel_)
            showError(QStringLiteral("Failed to restore normal EDIT playback."));
        return false;
    }
    if (editPanel_) {
        resetMeters();
        const QString label = boundary         ? QStringLiteral("Scan boundary")
                              : direction < 0 ? QStringLiteral("Rewind stopped")
                                              : QStringLiteral("Fast-forward stopped");
        showInfo(QStringLiteral("EDIT %1 | %2").arg(label, fileName_));
    }
    return true;
}
