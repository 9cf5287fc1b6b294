#pragma once

// The non-visual half of the EDIT area: the one clip in EDIT, its preview player and PFL output,
// and the settings the operator has staged but not applied. Staged settings reach the playlist
// model only through Apply or when the clip goes ON AIR while in EDIT; applying always clears
// EDIT. The session drives the EDIT panel through its public setters (the panel only displays)
// and polls the player every 33 ms while a clip is in EDIT or its unload is pending; the player
// posts nothing. ON AIR never depends on this class: a player that cannot be created makes EDIT
// unusable and says so.
//
// Transport, scans and frame steps are in editsessiontransport.cpp, the panel refresh and the
// tick in editsessiontick.cpp. GUI thread only.

#include "controller/editunloader.h"
#include "edit/player/editplayer.h"
#include "playlist/playlisttypes.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EditPanel;
class PlaylistModel;
class PlaylistPanel;

namespace plovis {
class EditPflOutput;
struct AudioRoutingConfig;
}

// The merge of a staged edit: every field whose staged value differs from the base takes the
// staged value, every other field follows current (changes made elsewhere meanwhile).
PlaylistItemSettings mergeEditSettings(const PlaylistItemSettings& current, const PlaylistItemSettings& base,
                                       const PlaylistItemSettings& staged);

// Linear amplitude of a nominal volume; 0 (silence) below -95.9 dB.
double nominalVolumeGain(int tenthsDb);

// The scan log "orvane-edit-scan.log" in the per-user log folder (the application log's, or
// "logs" below the local application data folder before the log runs). One line per call:
// ISO local time with milliseconds, a space, the text. When the file passes 1 MiB it moves to
// "orvane-edit-scan.log.1" (replacing the older one). A line that cannot be written is lost.
QString editScanLogPath();
void appendEditScanLog(const QString& text);

class EditSessionController : public QObject, public EditUnloader
{
    Q_OBJECT

public:
    struct Options
    {
        // The PFL output program; empty: orvane-pfl-output beside the program.
        QString pflProgram;
        // Monotonic milliseconds for the rewind and the meter holds; empty: a steady clock.
        std::function<qint64()> clock;
    };

    EditSessionController(EditPanel* editPanel, PlaylistPanel* playlistPanel, PlaylistModel* model,
                          QObject* parent = nullptr, Options options = {});
    ~EditSessionController() override;

    // Loading and unloading.
    void loadItem(quint64 itemId, const QString& filePath);
    bool unloadItem(quint64 itemId) override;
    bool requestUnload(quint64 itemId, std::function<void()> continuation) override;
    bool isItemInEdit(quint64 itemId) const override { return itemId != 0 && itemId == editItemId_; }
    bool isBusy() const override { return pendingUnloadItemId_ != 0; }

    // Staging and applying.
    bool stageSettings(const PlaylistItemSettings& settings);
    std::optional<PlaylistItem> effectiveSettings() const;
    std::optional<PlaylistItemSettings> currentSettings() const;
    bool hasPendingChanges() const;
    bool isEditingOnAirClip() const;
    bool isEditLocked() const;
    bool autoApplySettings();
    // Before the clip goes ON AIR: its staged settings are applied and EDIT cleared. False when
    // the clip is not in EDIT (or an unload is pending, or the session is shutting down).
    bool applyBeforeOnAir(quint64 itemId);

    // Panel refresh (editsessiontick.cpp).
    void updatePanel();
    void refreshPanel(bool duringLoad);

    // Hands the panel's native video window to the player's sink.
    void attachVideoWindow();
    // Called by the audio output coordinator; both do nothing while shutting down.
    void setPflEnabled(bool enabled);
    void setPflDeviceId(const QString& deviceId);

    // Channel trims go to the model at once (not staged); -60.0 to +12.0 dB.
    bool setChannelTrim(int channel, int tenthsDb);
    // The effective clip's 16 trims; empty without a ready clip.
    QList<int> channelTrims() const;
    bool channelTrimsEditable() const;
    std::array<double, 16> channelPeaksDb() const;
    int sourceChannels() const;
    // A routing change: the EDIT mix follows it; only a new PFL channel pair restarts PFL.
    void applyAudioRouting(const plovis::AudioRoutingConfig& config);

    void shutdown();
    void finalShutdown();
    bool isShutDown() const;

    // Queries for the controller and tests.
    EditPlayer& player() { return *player_; }
    plovis::EditPflOutput* pflOutput() const { return pflOutput_; }
    bool isLoading() const { return loading_; }
    bool isTickRunning() const { return tickTimer_.isActive(); }
    int scanDirection() const { return scanDirection_; }
    std::optional<qint64> heldPositionMs() const { return heldPositionMs_; }
    std::optional<qint64> pendingSeekMs() const { return pendingSeekMs_; }

public slots:
    quint64 editItemId() const { return editItemId_; }
    void loadItemById(quint64 itemId);
    void loadSelectedItem();
    bool resetEditor();
    void applySettings();

    // Transport (editsessiontransport.cpp).
    void play();
    void pause();
    void stopPlayback();
    void jumpToStart();
    void jumpToIn();
    void jumpToOut();
    void jumpToEnd();
    void seek(qlonglong positionMs);
    void stepFrames(int frameCount);
    void startScanBackward();
    void startScanForward();
    void stopScan();

    // The 33 ms tick (editsessiontick.cpp).
    void handlePlayerEvent();

    // Clip settings edits, staged until Apply (editsessionsettings.cpp).
    void setInPoint();
    void setOutPoint();
    void setInPointTime(qlonglong positionMs);
    void setOutPointTime(qlonglong positionMs);
    void setShowTimePoint(bool start, std::optional<qint64> positionMs, bool reset);
    void setStartMode(PlaylistStartMode mode);
    void toggleStartMode();
    void setEndMode(PlaylistEndMode mode);
    void setGotoTarget(qulonglong itemId);
    void setRepeatOptions(int count, PlaylistRepeatEndMode endMode);
    void setFadeIn(bool enabled, qlonglong durationMs);
    void setFadeOut(bool enabled, qlonglong durationMs);
    void setEndCrossfade(bool enabled, qlonglong durationMs);
    void toggleFadeOut();
    void setNominalVolume(int volumeTenthsDb);
    void setNominalDelayFrames(int frames);
    void setAspectMode(PlaylistAspectMode mode);
    void setRowTiming(PlaylistRowTiming timing);
    void setRowStart(qlonglong startMs);
    void setRowLength(PlaylistRowLength length);
    void setThumbnailCurrent();
    void setThumbnailPosition(qlonglong positionMs);
    void setThumbnailAuto();
    void setAudioChannelEnabled(int channel, bool enabled);

signals:
    void pflRequested(bool enabled);
    void pflOutputError(const QString& message);

private:
    using Continuation = std::function<void()>;

    void showError(const QString& text);
    void showInfo(const QString& text);
    void postError(const char* textId);
    void refreshPflButton(bool listening);
    void clearSeekState();

    // Panel refresh and tick parts.
    void refreshAudioChannels();
    void refreshThumbnailState();
    void updateInputSignal(const EditMeterLevels& levels);
    void resetMeters();
    void reportPlayerFailure(const QString& message);
    void connectModel();

    // Settings edit parts.
    bool stageEdit(const std::function<bool(const PlaylistItemSettings&)>& condition,
                   const std::function<void(PlaylistItemSettings&)>& change,
                   const std::function<void(const PlaylistItemSettings&)>& onSuccess, const QString& failureText,
                   bool refreshOnFailure);
    void setFade(PlaylistFadeSettings PlaylistItemSettings::*member, const QString& label, const QString& failureText,
                 bool enabled, qlonglong durationMs, bool crossfade);
    void setPoint(bool isIn, std::optional<qint64> positionMs);
    void saveThumbnailFrame(std::optional<qint64> positionMs);

    // Transport parts.
    void jumpTo(qint64 positionMs, const QString& label);
    void reportTransport(const QString& label, bool ok);
    void startScan(int direction);
    bool finishScan(bool boundary);
    void rewindStep();
    void fastForwardStep(qint64 durationMs);
    qint64 nowMs() const;

    QPointer<EditPanel> editPanel_;
    QPointer<PlaylistPanel> playlistPanel_;
    QPointer<PlaylistModel> model_;
    std::unique_ptr<EditPlayer> player_;
    int shownSourceChannels_ = -1;
    plovis::EditPflOutput* pflOutput_ = nullptr;
    quint32 pflChannelOffset_ = 0;
    QTimer tickTimer_;
    std::optional<qint64> pendingSeekMs_;
    bool pendingSeekAccurate_ = false;
    std::optional<qint64> heldPositionMs_;
    std::optional<qint64> rewindPositionMs_;
    std::optional<qint64> rewindStartedAtMs_;  // clock time the rewind began
    std::optional<qint64> meterClockStartMs_;  // time base of the indicator holds
    qint64 signalHoldUntil_ = 0;
    qint64 clipHoldUntil_ = 0;
    qint64 rewindStartMs_ = 0;
    int heldPositionTicks_ = 0;
    qint64 heldPositionToleranceMs_ = 1000;
    int eosGraceTicks_ = 0;
    quint64 editItemId_ = 0;
    std::optional<PlaylistItemSettings> stagedSettings_;
    std::optional<PlaylistItemSettings> baseSettings_;
    QString fileName_;
    int scanDirection_ = 0;
    bool resumeAfterScan_ = false;
    bool shuttingDown_ = false;
    bool loading_ = false;
    bool offlineReported_ = false;
    quint64 pendingUnloadItemId_ = 0;
    std::vector<Continuation> unloadContinuations_;
    std::function<qint64()> clock_;
};
