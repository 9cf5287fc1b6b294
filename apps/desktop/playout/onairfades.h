#pragma once

// OnAirFades: the levels over the ON AIR picture and sound. FTB (a one-second fade to black,
// the button blinking meanwhile, the sound following the picture out of black 300 ms later),
// the clip's Fade In and Fade Out and the TAKE crossfade, each pushed to the engine, the ON AIR
// panel and the playlist's progress bars. Created and owned by ProgramPlayoutController, whose
// ftbChanged and ftbCoverageChanged its own signals are connected to; GUI thread only.

#include "playout/playoutcontext.h"

#include <QObject>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>

struct PlaylistItemSettings;

class OnAirFades : public QObject
{
    Q_OBJECT

public:
    // isRepeatEndAction: the ON AIR clip's next end action is Repeat (asked only when a Fade Out
    // could start).
    OnAirFades(const PlayoutContext& context, std::function<bool()> isRepeatEndAction, QObject* parent = nullptr);

    // FTB: coverage 0 (clear) to 1 (black).
    void toggleFtb();
    void applyFtbCoverage(double coverage);
    // The picture leaves black at once; the sound follows 300 ms later.
    void resetFtb();
    // A TAKE: the sound's pending return from black is applied now.
    void flushFtbAudio();
    bool isFtbActive() const { return ftbActive; }
    bool isFtbFading() const { return ftbAnimation.state() == QAbstractAnimation::Running; }
    double ftbCoverageValue() const { return ftbCoverage; }

    // The ON AIR clip's level (Fade In times Fade Out, 0 to 1).
    double itemLevel() const;
    // A TAKE: the new clip starts at startLevel; crossfadeFromItemId (0 none) is the clip the
    // crossfade takes over from, at outgoingLevel.
    void beginTake(quint64 crossfadeFromItemId, double outgoingLevel, double startLevel);
    void startItemFadeIn(const PlaylistItemSettings& settings);
    // Always ends at the clip's end; none while the next end action is a repeat.
    void startItemFadeOut(qint64 positionMs, qint64 endMs);
    // applyNow false leaves the level to the next TAKE (OFF AIR).
    void resetItemFades(bool applyNow = true);
    // A clip with Fade Out stays faded out after its pass; any other clip is back at full level.
    void resetItemFadesAfterPass(bool fadeOutEnabled);
    // Picture level 0 with the fades stopped: a MULTI row's blanked main clip.
    void blankItemLevel();

    // The TAKE crossfade, clamped to the transition range; only while the engine crossfades.
    void startCrossfadeAnimation(qint64 durationMs);
    void finishCrossfade();
    // OFF AIR: a running crossfade ends at once.
    void cancelCrossfade();

    // Stops the animations and the blink (the engine is stopping).
    void shutdown();

signals:
    void ftbChanged(bool active);
    void ftbCoverageChanged(double coverage);

private:
    friend struct ProgramPlayoutControllerTestAccess;

    void applyItemLevel();
    void publishItemLevels(double level);

    PlayoutContext context;
    std::function<bool()> isRepeatEndAction;
    QTimer ftbBlinkTimer;
    QTimer ftbAudioTimer;
    QVariantAnimation ftbAnimation;
    double ftbCoverage = 0.0;
    bool ftbActive = false;
    bool ftbBlinkOn = false;
    QVariantAnimation itemFadeInAnimation;
    QVariantAnimation itemFadeOutAnimation;
    double itemFadeInLevel = 1.0;
    double itemFadeOutLevel = 1.0;
    bool itemFadeOutStarted = false;
    QVariantAnimation crossfadeAnimation;
    double crossfadeMix = 1.0;
    double crossfadeOutgoingLevel = 0.0;
    quint64 crossfadeOutgoingItemId = 0;
};
