#pragma once

// The non-visual half of the EDIT area: the one clip in EDIT, its preview player and PFL output,
// and the settings the operator has staged but not applied. Staged settings reach the playlist
// model only through Apply or when the clip goes ON AIR while in EDIT; applying always clears
// EDIT. The session drives the EDIT panel through its public setters (the panel only displays)
// and polls the player every 33 ms while a clip is in EDIT or its unload is pending; the player
// posts nothing. ON AIR never depends on this class: a player that cannot be created makes EDIT
// unusable and says so.
//
// The controller loads and unloads, refreshes the panel and composes the session's concern
// objects (README.md): EditSessionSettings (staging, Apply, the clip settings slots),
// EditSessionPoints (In/Out, ShowTime, thumbnail), EditSessionAudio (PFL, routing, trims,
// channels, input lamp), EditSessionTransport (transport, seeks, scans) and EditSessionTick
// (the 33 ms tick). Its public calls and slots hand on to them. GUI thread only.

#include "edit/editunloader.h"
#include "edit/player/editplayer.h"
#include "edit/session/editscanlog.h"
#include "edit/session/editsessioncontext.h"
#include "edit/session/editsessionplaylist.h"
#include "edit/session/editsessionsettings.h"
#include "playlist/playlisttypes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EditPanel;
class EditSessionAudio;
class EditSessionPoints;
class EditSessionTick;
class EditSessionTransport;
class PlaylistModel;

namespace plovis {
class EditPflOutput;
struct AudioRoutingConfig;
}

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

    // playlist: the selection and the analysis check of the EDIT loads (EditSessionPlaylist).
    EditSessionController(EditPanel* editPanel, EditSessionPlaylist playlist, PlaylistModel* model,
                          QObject* parent = nullptr, Options options = {});
    ~EditSessionController() override;

    // Loading and unloading.
    void loadItem(quint64 itemId, const QString& filePath);
    bool unloadItem(quint64 itemId) override;
    bool requestUnload(quint64 itemId, std::function<void()> continuation) override;
    bool isItemInEdit(quint64 itemId) const override { return itemId != 0 && itemId == clip_.itemId; }
    bool isBusy() const override { return clip_.pendingUnloadItemId != 0; }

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

    // Panel refresh.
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
    plovis::EditPflOutput* pflOutput() const;
    bool isLoading() const { return clip_.loading; }
    bool isTickRunning() const;
    int scanDirection() const;
    std::optional<qint64> heldPositionMs() const;
    std::optional<qint64> pendingSeekMs() const;

public slots:
    quint64 editItemId() const { return clip_.itemId; }
    void loadItemById(quint64 itemId);
    void loadSelectedItem();
    bool resetEditor();
    void applySettings();

    // Transport (EditSessionTransport).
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

    // The 33 ms tick (EditSessionTick).
    void handlePlayerEvent();

    // Clip settings edits, staged until Apply (EditSessionSettings, EditSessionPoints and
    // EditSessionAudio for the audio channels).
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

    void connectModel();
    void schedulePanelUpdate();
    void resetMeters();
    void reportPlayerFailure(const QString& message);
    void finishPendingUnload();

    QPointer<EditPanel> editPanel_;
    EditSessionPlaylist playlist_;
    QPointer<PlaylistModel> model_;
    std::unique_ptr<EditPlayer> player_;
    EditClipState clip_;
    // The concerns, created in this order after the player and destroyed in reverse.
    std::unique_ptr<EditSessionContext> context_;
    std::unique_ptr<EditSessionSettings> settings_;
    std::unique_ptr<EditSessionAudio> audio_;
    std::unique_ptr<EditSessionTransport> transport_;
    std::unique_ptr<EditSessionPoints> points_;
    std::unique_ptr<EditSessionTick> tick_;
    std::vector<Continuation> unloadContinuations_;
    bool panelUpdateScheduled_ = false;
};
