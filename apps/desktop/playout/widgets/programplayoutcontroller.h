#pragma once

// ProgramPlayoutController: the one object that plays clips ON AIR. It owns the dual-deck
// engine (through PlayoutBackend), keeps the standby deck prepared with the playlist
// selection, performs TAKE (a cut or a crossfade) and OFF AIR, the ON AIR transport, the
// 100 ms ON AIR poll, and pushes what it does into the ON AIR panel and the playlist model.
//
// Created once by the composition root with the program video window, the ON AIR panel (whose
// ControllerOperations it binds its seek, frame-step and rate actions on), the playlist
// selection, the model and the message centre. The panels and the model are held by guarded
// pointer and may die first. GUI thread only; the output epoch is the one atomic member.

#include "playlist/deckclipstate.h"
#include "playout/clipplayoutrequest.h"
#include "audio/onair/programaudiocontroller.h"
#include "playout/widgets/playoutbackend.h"
#include "video/dualdeckprogramaudio.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class DualDeckBackend;
class PlaylistModel;
class PlayoutSelection;
class ProgramPanel;
class QWidget;
class UserInfoCenter;

class ProgramPlayoutController : public QObject
{
    Q_OBJECT

public:
    // The real engine, built in the program window and the panel's ON AIR monitor.
    ProgramPlayoutController(QWidget* programVideoWindow, ProgramPanel* programPanel, PlayoutSelection* selection,
                             PlaylistModel* playlistModel, UserInfoCenter* userInfoCenter, bool programOutput4k,
                             QObject* parent);
    // A given engine (the fake in tests and benchmarks).
    ProgramPlayoutController(std::unique_ptr<DualDeckBackend> backend, QWidget* programVideoWindow,
                             ProgramPanel* programPanel, PlayoutSelection* selection, PlaylistModel* playlistModel,
                             UserInfoCenter* userInfoCenter, QObject* parent);
    ~ProgramPlayoutController() override;

    ProgramPlayoutController(const ProgramPlayoutController&) = delete;
    ProgramPlayoutController& operator=(const ProgramPlayoutController&) = delete;

    // Installed by the composition root; each replaces what was there.
    void setBeforeOnAirHook(std::function<bool(quint64)> hook) { beforeOnAirHook = std::move(hook); }
    void setAllowSameItemRetake(bool allow);
    void setAutoSelectNextItemAfterOnAir(bool on) { autoSelectNextItemAfterOnAir = on; }

    // Standby and TAKE.
    bool takePreparedStandby(const PlaylistItem& item);
    bool takeOnAir(const PlaylistItem& item, bool crossfade, qint64 crossfadeDurationMs);
    void requestStandby(const std::optional<ClipPlayoutRequest>& request, bool forceRetry);
    void syncStandbyWithSelection();
    void pollStandby();
    void armNextStandby(quint64 onAirItemId, bool deferred);
    bool isSelectedClipStandbyReady() const;
    void showWarning(const QString& message);
    void setOnAirError(const QString& text);
    void refreshOnAirDisplay();
    void applyOnAirAudioSettings(const PlaylistItemSettings& settings);
    void applyOnAirChannelMatrix();
    void reportPlaybackError(const QString& detail);

    // Deletion guards of the composition root.
    bool canDeleteClip(quint64 itemId);
    bool releaseClipForDeletion(quint64 itemId);

    // Queries.
    bool isOnAirPlaying();
    bool isOnAirRunning() { return isOnAirPlaying(); }
    qint64 onAirElapsedMs();
    quint64 outputEpoch() const { return epoch.load() + backend->epoch(); }
    bool isBackendStarted() const { return backend->isStarted(); }
    bool isShutdownConfirmed() { return backend->isShutdownConfirmed(); }
    double currentPlaybackRate() const { return playbackRate; }
    std::optional<qint64> pendingSeekPosition() const { return pendingSeekMs; }
    const std::optional<ClipPlayoutRequest>& preparedStandbyRequest() const { return preparedStandby; }
    std::optional<quint64> pendingManualTake() const { return pendingManualTakeItemId; }
    int standbyRetries() const { return standbyRetryCount; }
    double ftbCoverageValue() const { return ftbCoverage; }
    bool isFtbActive() const { return ftbActive; }
    const DeckClipState& programDeckClip() const { return programClip; }
    PlayoutBackend& playoutBackend() { return *backend; }
    ProgramAudioController& programAudioController() { return audioController; }

    // Lifecycle.
    void shutdown();
    void stopPlayout() { shutdown(); }

    // One ON AIR poll (the 100 ms timer's slot).
    void pollOnAir();

signals:
    void programAudioOutputError(QString detail);
    void onAirChanged(bool onAir);
    void ftbChanged(bool active);
    void ftbCoverageChanged(double coverage);
    void macroRequestFinished(quint64 requestId, bool success, QString detail);
    void macroIntervention(QString reason);
    void macroReservationFailed(QString detail);
    void libraryStateChanged();

public slots:
    void clearOnAir();
    void playOnAir();
    void pauseOnAir();
    bool stepOnAirFrames(int frameCount);
    void setPlaybackRate(double rate);
    void togglePlayback();
    void toggleFtb();
    void takeSelectedPlaylistItemOnAir();

private:
    void construct();
    void bindPanelActions();
    void onPlaylistSelectionChanged();
    void refreshDskAvailability();
    void onItemMediaAvailabilityChanged(quint64 itemId, bool offline);
    void onItemSettingsChanged(quint64 itemId);
    void prepareStandby();
    void cueStandby();
    void setCue(quint64 itemId, PlaylistCueState state, const QString& message = {});
    void scheduleNextStandby();
    void selectNextAfter(quint64 itemId);
    void releaseMacroReservation(const QString& reason);
    void failMacroRequests(const QString& reason);
    void setPendingLibraryTake(std::optional<quint64> itemId);
    void applyFtbCoverage(double coverage);
    void resetFtbForOffAir();
    void resetItemFades();
    void applyItemLevel();
    void startItemFadeIn(const PlaylistItemSettings& settings);
    void startCrossfadeAnimation(qint64 durationMs);
    void finishCrossfade();
    void setMetering(bool on) { audioController.setMetering(on); }
    void handleProgramEnd();
    void refreshTimeDisplays();

    std::atomic<quint64> epoch{0};
    quint64 nextStandbyGeneration = 0;
    QTimer nextStandbyTimer;
    QElapsedTimer nextStandbyClock;
    quint64 nextStandbyItemId = 0;
    quint64 nextStandbySelectionAtArm = 0;
    qint64 nextStandbyFirstPositionMs = -1;
    std::pair<quint64, quint64> nextStandbyFrameKey{0, 0};
    qint64 nextStandbyFrameKeySinceMs = -1;
    QPointer<QWidget> programVideoWindow;
    QPointer<ProgramPanel> programPanel;
    QPointer<PlayoutSelection> playlistSelection;
    QPointer<PlaylistModel> playlistModel;
    UserInfoCenter* userInfoCenter = nullptr;
    DeckClipState programClip;
    std::unique_ptr<PlayoutBackend> backend;
    DualDeckProgramAudio programAudio;
    ProgramAudioController audioController;
    QTimer pollTimer;
    QTimer ftbBlinkTimer;
    QTimer ftbAudioTimer;
    QElapsedTimer programStillClockTimer;
    QVariantAnimation ftbAnimation;
    QVariantAnimation crossfadeAnimation;
    QVariantAnimation itemFadeInAnimation;
    std::optional<qint64> pendingSeekMs;
    std::optional<qint64> seekEchoMs;
    int seekEchoPolls = 0;
    struct ShownItemAudio
    {
        int nominalVolume = 0;
        int delayFrames = 0;
    };
    std::optional<ShownItemAudio> shownItemAudio;
    std::optional<ClipPlayoutRequest> standbyRequest;
    std::optional<ClipPlayoutRequest> preparedStandby;
    bool standbyPreparing = false;
    int standbyRetryCount = 0;
    // The clip an End Mode Next or GOTO of the ON AIR clip goes to once its standby is ready.
    std::optional<quint64> autoTargetItemId;
    std::optional<quint64> pendingManualTakeItemId;
    std::optional<quint64> pendingLibraryTakeItemId;
    struct StartOverride
    {
        quint64 itemId = 0;
        qint64 startMs = 0;
    };
    std::optional<StartOverride> standbyStartOverride;
    // The ON AIR timed still's clock: start, end (-1 none), position, running.
    struct StillClock
    {
        qint64 startMs = 0;
        qint64 endMs = -1;
        qint64 positionMs = 0;
        bool running = false;
        bool isValid() const { return endMs >= 0; }
    };
    StillClock programStillClock;
    int standbyCueState = 0;
    double ftbCoverage = 0.0;
    double itemFadeInLevel = 1.0;
    double itemFadeOutLevel = 1.0;
    double crossfadeMix = 1.0;
    double crossfadeOutgoingLevel = 0.0;
    quint64 crossfadeOutgoingItemId = 0;
    bool ftbActive = false;
    bool ftbBlinkOn = false;
    bool autoSelectNextItemAfterOnAir = false;
    bool selectingProgrammatically = false;
    bool allowSameItemRetake = false;
    std::function<bool(quint64)> beforeOnAirHook;
    bool shuttingDown = false;
    bool resumePlayAfterRestore = false;
    bool programStillClockEnded = false;
    double playbackRate = 1.0;
};
