#pragma once

// DskPlayout: the DSK layer over the program picture. A playlist clip is prepared on the DSK
// CUE deck and shown at once or queued until ready, faded in and out with its fade settings,
// played and paused by the operator, carried through its End Mode (its own AUTO plan, the same
// rules as PROGRAM's in playout/endmodeplan.h) and turned off or failed cleanly. Created and
// owned by ProgramPlayoutController, polled from its ON AIR poll; GUI thread only.

#include "playout/clipplayoutrequest.h"
#include "playout/endmodeplan.h"
#include "playout/playoutcontext.h"
#include "playout/stillimageclock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVariantAnimation>

#include <functional>
#include <optional>

class DskPlayout : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        std::function<void(const QString&)> showWarning;
        std::function<bool()> isShuttingDown;
    };

    DskPlayout(const PlayoutContext& context, Hooks hooks, QObject* parent = nullptr);

    // The operator's DSK, PLAY and PAUSE of the DSK row.
    void toggle();
    void play();
    void pause();
    // Every ON AIR poll: the still clock before the engine is serviced, then the layer.
    void advanceStillClock();
    void poll();
    // The DSK button's enabled rule for the playlist selection.
    void refreshAvailability();
    // Stops the fades and the transition (the engine is stopping).
    void shutdown();

    // The clip on the DSK, 0 none (never a Next/GOTO target of PROGRAM).
    quint64 loadedClipId() const;
    // Deletion guards: the clip is shown or about to be; releaseClip frees a prepared one
    // (false, with the warning shown, when the DSK could not let it go).
    bool isClipInUse(quint64 itemId);
    bool releaseClip(quint64 itemId);

private:
    // The controller's tests read the layer's levels, fades and clock, which the engine does not
    // report back, and prepare without a queued show.
    friend struct ProgramPlayoutControllerTestAccess;

    bool prepareSelected();
    bool prepare(const PlaylistItem& item, bool showWhenReady);
    bool show();
    void turnOffWithFade();
    void stopActivity();
    void turnOff();
    void fail(const QString& detail);
    void handleCompletion();
    bool planEndMode(qint64 positionMs, qint64 endMs);
    std::optional<PlaylistItem> preparedAutoTarget() const;
    bool runAutoTransition();
    void resetAuto(bool releaseDskCue);
    void applyOpacity();
    void startFadeIn(const PlaylistItemSettings& settings);
    void startFadeOut(qint64 positionMs, qint64 endMs);
    void resetFades();
    void startTransitionAnimation(qint64 durationMs);
    void pauseAnimations(bool pause);
    void setShowQueued(bool queued);
    void refreshPlayState();
    QString errorDetail(const QString& fallback);
    static ClipPlayoutRequest buildDskRequest(const PlaylistItem& item);

    PlayoutContext context;
    Hooks hooks;
    DeckClipState dskClip;
    std::optional<ClipPlayoutRequest> dskRequest;
    AutoTransitionState dskAuto;
    StillImageClock dskStillClock;
    QElapsedTimer dskStillClockTimer;
    bool dskStillClockEnded = false;
    bool dskShowQueued = false;
    bool dskTurningOff = false;
    bool dskPaused = false;
    bool dskEnded = false;
    int dskState = 0;  // as last shown: 0 none, 1 preparing, 2 ready, 3 shown, 4 failed
    QString dskStatusText;
    double dskFadeInLevel = 1.0;
    double dskFadeOutLevel = 1.0;
    bool dskFadeOutStarted = false;
    QVariantAnimation dskFadeInAnimation;
    QVariantAnimation dskFadeOutAnimation;
    QVariantAnimation dskTransitionAnimation;
};
