#include "playout/onairfades.h"

#include "app/levelclamp.h"
#include "playlist/playlistmodel.h"
#include "playout/onairtiming.h"
#include "playout/playoutbackend.h"
#include "playout/playoutlog.h"
#include "playout/playoutselection.h"

namespace {

bool isRunning(const QAbstractAnimation& animation)
{
    return animation.state() == QAbstractAnimation::Running;
}

} // namespace

OnAirFades::OnAirFades(const PlayoutContext& context_, std::function<bool()> isRepeatEndAction_, QObject* parent)
    : QObject(parent)
    , context(context_)
    , isRepeatEndAction(std::move(isRepeatEndAction_))
{
    // A QVariantAnimation also reports a value when its start or end value is set while it is
    // stopped (interpolated at its old time); only a running animation's values reach the output.
    connect(&ftbAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (isRunning(ftbAnimation))
            applyFtbCoverage(value.toDouble());
    });
    connect(&ftbAnimation, &QVariantAnimation::finished, this, [this] {
        applyFtbCoverage(ftbActive ? 1.0 : 0.0);
        ftbBlinkTimer.stop();
        if (context.panel)
            context.panel->setFtbActive(ftbActive);
    });
    connect(&ftbBlinkTimer, &QTimer::timeout, this, [this] {
        ftbBlinkOn = !ftbBlinkOn;
        if (context.panel)
            context.panel->setFtbActive(ftbBlinkOn);
    });
    connect(&crossfadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (!isRunning(crossfadeAnimation))
            return;
        crossfadeMix = clampUnit(value.toDouble());
        publishItemLevels(clampUnit(itemFadeInLevel * itemFadeOutLevel));
        if (!context.backend.setCrossfadeMix(float(crossfadeMix))) {
            crossfadeAnimation.stop();
            finishCrossfade();
        }
    });
    connect(&crossfadeAnimation, &QVariantAnimation::finished, this, [this] {
        if (context.backend.isCrossfading())
            context.backend.setCrossfadeMix(1.0F);
        finishCrossfade();
    });
    connect(&itemFadeInAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (!isRunning(itemFadeInAnimation))
            return;
        itemFadeInLevel = value.toDouble();
        applyItemLevel();
    });
    connect(&itemFadeOutAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (!isRunning(itemFadeOutAnimation))
            return;
        itemFadeOutLevel = value.toDouble();
        applyItemLevel();
    });

    ftbAnimation.setDuration(1000);
    crossfadeAnimation.setDuration(1000);
    crossfadeAnimation.setEasingCurve(QEasingCurve::Linear);
    itemFadeInAnimation.setEasingCurve(QEasingCurve::Linear);
    itemFadeOutAnimation.setEasingCurve(QEasingCurve::Linear);
    ftbBlinkTimer.setInterval(200);
    ftbAudioTimer.setSingleShot(true);
    ftbAudioTimer.setInterval(300);
    connect(&ftbAudioTimer, &QTimer::timeout, this, [this] { context.backend.setFtbAudioCoverage(ftbCoverage); });
}

// ---- FTB ----

void OnAirFades::toggleFtb()
{
    ftbActive = !ftbActive;
    emit ftbChanged(ftbActive);
    // Always the full second, also when a fade is reversed half way.
    ftbAnimation.stop();
    ftbAnimation.setStartValue(ftbCoverage);
    ftbAnimation.setEndValue(ftbActive ? 1.0 : 0.0);
    ftbBlinkOn = true;
    if (context.panel)
        context.panel->setFtbActive(true);
    ftbBlinkTimer.start();
    ftbAnimation.start();
    qCInfo(lcPlayout, "FTB active=%s", ftbActive ? "true" : "false");
}

void OnAirFades::applyFtbCoverage(double coverage)
{
    ftbAudioTimer.stop();
    ftbCoverage = clampUnit(coverage);
    context.backend.setFtbCoverage(ftbCoverage);
    if (context.panel)
        context.panel->setFtbCoverage(ftbCoverage);
    emit ftbCoverageChanged(ftbCoverage);
}

// The picture leaves black at once; the sound follows 300 ms later.
void OnAirFades::resetFtb()
{
    const bool wasActive = ftbActive;
    const bool covered = ftbCoverage > 0.0;
    ftbAnimation.stop();
    ftbBlinkTimer.stop();
    ftbActive = false;
    ftbBlinkOn = false;
    if (covered) {
        ftbCoverage = 0.0;
        context.backend.setFtbCoverageWithAudio(0.0, false);
        if (context.panel)
            context.panel->setFtbCoverage(0.0);
        emit ftbCoverageChanged(0.0);
        ftbAudioTimer.start();
    } else {
        applyFtbCoverage(0.0);
    }
    if (context.panel)
        context.panel->setFtbActive(false);
    if (wasActive)
        emit ftbChanged(false);
}

// ---- clip levels and fades ----

void OnAirFades::applyItemLevel()
{
    const double level = clampUnit(itemFadeInLevel * itemFadeOutLevel);
    context.backend.setItemVideoLevel(float(level));
    if (context.panel)
        context.panel->applyItemFadeLevel(level);
    publishItemLevels(level);
}

void OnAirFades::publishItemLevels(double level)
{
    if (!context.selection || !context.model)
        return;
    if (crossfadeOutgoingItemId != 0) {
        context.selection->setItemProgress(crossfadeOutgoingItemId, (1.0 - crossfadeMix) * crossfadeOutgoingLevel);
        level *= crossfadeMix;
    }
    if (const quint64 onAir = context.model->onAirItemId(); onAir != 0)
        context.selection->setItemProgress(onAir, level);
}

void OnAirFades::startItemFadeIn(const PlaylistItemSettings& settings)
{
    itemFadeInAnimation.stop();
    itemFadeOutAnimation.stop();
    itemFadeOutLevel = 1.0;
    itemFadeOutStarted = false;
    if (!settings.fadeIn.enabled) {
        itemFadeInLevel = 1.0;
        applyItemLevel();
        return;
    }
    itemFadeInLevel = 0.0;
    applyItemLevel();
    itemFadeInAnimation.setDuration(int(clampTransitionMs(settings.fadeIn.durationMs)));
    itemFadeInAnimation.setStartValue(0.0);
    itemFadeInAnimation.setEndValue(1.0);
    itemFadeInAnimation.start();
}

// Always ends at the clip's end, also when less time is left than the configured fade.
void OnAirFades::startItemFadeOut(qint64 positionMs, qint64 endMs)
{
    if (itemFadeOutStarted || positionMs < 0 || endMs < positionMs || !context.isOnAirPlaying() || !context.model)
        return;
    const DeckClipSnapshot* loaded = context.onAir.clip.loadedClip();
    const std::optional<PlaylistItem> item = loaded ? context.model->item(loaded->id) : std::nullopt;
    if (!item || !item->settings.fadeOut.enabled || isRepeatEndAction())
        return;
    const qint64 left = endMs - positionMs;
    if (clampTransitionMs(item->settings.fadeOut.durationMs) < left)
        return;
    itemFadeOutStarted = true;
    itemFadeOutAnimation.stop();
    itemFadeOutLevel = 1.0;
    applyItemLevel();
    itemFadeOutAnimation.setDuration(int(left < 2 ? 1 : left));
    itemFadeOutAnimation.setStartValue(1.0);
    itemFadeOutAnimation.setEndValue(0.0);
    itemFadeOutAnimation.start();
}

void OnAirFades::resetItemFades(bool applyNow)
{
    itemFadeInAnimation.stop();
    itemFadeOutAnimation.stop();
    itemFadeOutStarted = false;
    itemFadeInLevel = 1.0;
    itemFadeOutLevel = 1.0;
    if (applyNow)
        applyItemLevel();
}

void OnAirFades::blankItemLevel()
{
    itemFadeInAnimation.stop();
    itemFadeOutAnimation.stop();
    context.backend.setItemVideoLevel(0.0F);
    if (context.panel)
        context.panel->applyItemFadeLevel(0.0);
}

// A clip with Fade Out stays faded out after its pass; any other clip is back at full level.
void OnAirFades::resetItemFadesAfterPass(bool fadeOutEnabled)
{
    itemFadeInAnimation.stop();
    itemFadeOutAnimation.stop();
    itemFadeInLevel = 1.0;
    itemFadeOutLevel = fadeOutEnabled ? 0.0 : 1.0;
    itemFadeOutStarted = fadeOutEnabled;
    applyItemLevel();
}

// ---- crossfade ----

void OnAirFades::startCrossfadeAnimation(qint64 durationMs)
{
    if (!context.backend.isCrossfading())
        return;
    crossfadeAnimation.stop();
    crossfadeAnimation.setDuration(int(clampTransitionMs(durationMs)));
    crossfadeAnimation.setStartValue(0.0F);
    crossfadeAnimation.setEndValue(1.0F);
    crossfadeAnimation.start();
}

void OnAirFades::finishCrossfade()
{
    if (context.selection && crossfadeOutgoingItemId != 0)
        context.selection->setItemProgress(crossfadeOutgoingItemId, 0.0);
    crossfadeMix = 1.0;
    crossfadeOutgoingItemId = 0;
    crossfadeOutgoingLevel = 0.0;
    publishItemLevels(clampUnit(itemFadeInLevel * itemFadeOutLevel));
}

void OnAirFades::cancelCrossfade()
{
    if (crossfadeAnimation.state() != QAbstractAnimation::Stopped) {
        crossfadeAnimation.stop();
        finishCrossfade();
    }
}

void OnAirFades::flushFtbAudio()
{
    if (ftbAudioTimer.isActive()) {
        ftbAudioTimer.stop();
        context.backend.setFtbAudioCoverage(ftbCoverage);
    }
}

void OnAirFades::beginTake(quint64 crossfadeFromItemId, double outgoingLevel, double startLevel)
{
    if (crossfadeFromItemId != 0) {
        crossfadeOutgoingItemId = crossfadeFromItemId;
        crossfadeMix = 0.0;
        crossfadeOutgoingLevel = outgoingLevel;
    } else {
        crossfadeOutgoingItemId = 0;
        crossfadeMix = 1.0;
        crossfadeOutgoingLevel = 0.0;
    }
    itemFadeInLevel = startLevel;
    itemFadeOutLevel = 1.0;
    itemFadeOutStarted = false;
    applyItemLevel();
}

void OnAirFades::shutdown()
{
    ftbBlinkTimer.stop();
    ftbAnimation.stop();
    crossfadeAnimation.stop();
    itemFadeInAnimation.stop();
    itemFadeOutAnimation.stop();
}

double OnAirFades::itemLevel() const
{
    return clampUnit(itemFadeInLevel * itemFadeOutLevel);
}
