#pragma once

// ProgramPlayoutController: the one object that plays clips ON AIR. It owns the dual-deck engine
// (through PlayoutBackend), performs TAKE and OFF AIR and runs the 100 ms ON AIR poll; its other
// concerns are objects it holds, each given one PlayoutContext and its hooks (README.md).
// Created once by the composition root with the engine (built in the program video window and
// the panel's ON AIR monitor), the ON AIR panel as its view (on whose ControllerOperations it
// binds seek, frame step and rate), the playlist selection, the model and the message centre;
// view, selection and model are guarded and free to die first. GUI thread only.

#include "playout/dskplayout.h"
#include "playout/endmodeplayout.h"
#include "playout/fillercontent.h"
#include "playout/macrorequests.h"
#include "playout/multirowclock.h"
#include "playout/nextstandbyselector.h"
#include "playout/onairaudio.h"
#include "playout/onairfades.h"
#include "playout/onairtransport.h"
#include "playout/playoutbackend.h"
#include "playout/playoutcontext.h"
#include "playout/playoutmessages.h"
#include "playout/programplayoutview.h"
#include "playout/programstallwatchdog.h"
#include "playout/standbydeck.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class DualDeckBackend;
class PlaylistModel;
class PlayoutSelection;

class ProgramPlayoutController : public QObject
{
    Q_OBJECT

public:
    // backend: the real engine or the fake (tests and benchmarks); repaintProgramWindow: repaints
    // the program video window after OFF AIR (empty without one); view: the ON AIR panel.
    ProgramPlayoutController(std::unique_ptr<DualDeckBackend> backend, std::function<void()> repaintProgramWindow,
                             ProgramPlayoutView* view, PlayoutSelection* selection, PlaylistModel* playlistModel,
                             PlayoutMessages messages, QObject* parent);
    ~ProgramPlayoutController() override;

    ProgramPlayoutController(const ProgramPlayoutController&) = delete;
    ProgramPlayoutController& operator=(const ProgramPlayoutController&) = delete;

    // Installed by the composition root; each replaces what was there.
    void setBeforeOnAirHook(std::function<bool(quint64)> hook) { beforeOnAirHook = std::move(hook); }
    void setAllowSameItemRetake(bool allow) { standby.setAllowSameItemRetake(allow); }
    void setAutoSelectNextItemAfterOnAir(bool on) { nextStandby.setEnabled(on); }
    void setRowTimelineProvider(std::function<plovis::RowTimeline(quint64)> provider);

    // Standby and TAKE.
    bool takePreparedStandby(const PlaylistItem& item);
    bool takeOnAir(const PlaylistItem& item, bool crossfade, qint64 crossfadeDurationMs);
    // fromMacro: the macro reservation's own request (any other request replaces the reservation).
    void requestStandby(const std::optional<ClipPlayoutRequest>& request, bool forceRetry, bool fromMacro = false);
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
    bool isOnAirRunning();
    qint64 onAirElapsedMs();
    // -1 when unknown; a valid still clock stands in for the deck.
    qint64 onAirDurationMs();
    qint64 onAirPositionMs();
    // The Out point when the duration is unknown, else the earlier of Out point and duration.
    qint64 effectiveEndMs(qint64 durationMs) const;
    qint64 presentedPositionMs();
    quint64 outputEpoch() const { return context.outputEpoch(); }
    bool isBackendStarted() const { return backend->isStarted(); }
    bool isShutdownConfirmed() { return backend->isShutdownConfirmed(); }
    double currentPlaybackRate() const { return onAir.playbackRate; }
    std::optional<qint64> pendingSeekPosition() const { return transport.pendingSeekPosition(); }
    const std::optional<ClipPlayoutRequest>& preparedStandbyRequest() const { return standby.preparedRequest(); }
    std::optional<quint64> pendingManualTake() const { return standby.pendingManualTake(); }
    // The next manual TAKE of the clip starts its deck where positionNow says the clip should be
    // when the deck plays (StandbyDeck::setPendingTakeStart); an empty function drops it.
    void setPendingTakeStart(quint64 itemId, std::function<qint64()> positionNow, qint64 toleranceMs = -1)
    {
        standby.setPendingTakeStart(itemId, std::move(positionNow), toleranceMs);
    }
    int standbyRetries() const { return standby.retries(); }
    double ftbCoverageValue() const { return fades.ftbCoverageValue(); }
    bool isFtbActive() const { return fades.isFtbActive(); }
    const DeckClipState& programDeckClip() const { return onAir.clip; }
    PlayoutBackend& playoutBackend() { return *backend; }
    ProgramAudioController& programAudioController() { return audio.controller(); }

    // The ON AIR audio device, for the audio output coordinator (straight to the engine; an
    // empty id is the sound server's default device).
    void setProgramAudioDevice(const QString& id) { backend->engine().setProgramAudioDevice(id); }
    QString programAudioDevice() const { return backend->engine().programAudioDevice(); }
    void refreshProgramAudioOutput() { backend->engine().refreshProgramAudioOutput(); }
    bool isProgramAudioOutputOpen() const { return backend->engine().isProgramAudioOutputOpen(); }
    QString programAudioOutputStatusText() const { return backend->engine().programAudioOutputStatusText(); }
    // Channels of the ON AIR clip's sound (0 without a clip ON AIR).
    int onAirInputChannelCount() const { return backend->engine().onAirInputChannelCount(); }

    // The stall watchdog's answers for the sync link's heartbeat.
    bool isProgramStalled();
    bool isRenderFresh() const;
    bool isOnAirPositionTimed();

    // MULTI rows.
    bool seekMultiRow(qint64 rowMs) { return rowClock.seek(rowMs); }
    qint64 multiRowDurationMs() const { return rowClock.durationMs(); }
    qint64 multiRowElapsedMs() const { return rowClock.elapsedMs(); }
    const MultiRowState& multiRowState() const { return rowClock.state(); }

    // Filler Content (the library playlist) TAKE and RETURN.
    bool takeFillerItem(quint64 itemId);
    bool returnFromFiller();
    bool isOnAirFromFillerLibrary() const;
    // The library clip whose TAKE waits for its CUE, 0 when none.
    quint64 pendingLibraryTakeItemId() const { return standby.pendingLibraryTake(); }

    // Macro requests: false with the refusal in *error (when given), true when accepted.
    bool reserveMacroStandby(quint64 requestId, quint64 itemId, QString* error = nullptr);
    bool requestMacroOnAir(quint64 requestId, quint64 itemId, bool requireReady, bool crossfade,
                           quint64 crossfadeDurationMs, QString* error = nullptr);
    bool requestMacroTransport(quint64 requestId, const QString& operation, QString* error = nullptr);
    bool setMacroPlaybackRate(double rate, QString* error = nullptr);
    void clearMacroState() { macroRequests.clear(); }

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
    void toggleDsk();
    void playDsk();
    void pauseDsk();

private:
    // Tests read the DSK layer's levels, fades and clock, which the engine does not report back.
    friend struct ProgramPlayoutControllerTestAccess;

    void bindPanelActions();
    void onPlaylistSelectionChanged();
    void onItemMediaAvailabilityChanged(quint64 itemId, bool offline);
    void onItemSettingsChanged(quint64 itemId);
    void setMetering(bool on) { audio.setMetering(on); }
    bool applyBeforeOnAirHook(quint64 itemId);
    bool takeItemDirect(quint64 itemId);

    std::function<void()> repaintProgramWindow;
    ProgramPlayoutViewPointer programPanel;
    QPointer<PlayoutSelection> playlistSelection;
    QPointer<PlaylistModel> playlistModel;
    PlayoutMessages messages;
    std::unique_ptr<PlayoutBackend> backend;
    // The ON AIR clip state and the context the concern objects are given (both before them).
    OnAirClipState onAir;
    PlayoutContext context;
    // The concern objects, in construction order (the ON AIR sound before the poll timer).
    OnAirAudio audio;
    QTimer pollTimer;
    StandbyDeck standby;
    NextStandbySelector nextStandby;
    ProgramStallWatchdog stallWatchdog;
    OnAirFades fades;
    DskPlayout dsk;
    MultiRowClock rowClock;
    MacroRequests macroRequests;
    EndModePlayout endModes;
    FillerContent filler;
    OnAirTransport transport;
    std::function<bool(quint64)> beforeOnAirHook;
    bool shuttingDown = false;
};
