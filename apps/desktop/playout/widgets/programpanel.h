#pragma once

// The ON AIR panel of the controller window: a fixed-width column with the program monitor (a
// quad view of OUT 1 to OUT 3 in MULTI mode), the ON AIR file, the seek bar, the REMAIN TIMER,
// END MODE, playback speed, aux timer tiles, the media library slot, the audio strip and the
// OFF AIR / PLAY / PAUSE / FTB buttons. It plays and decides nothing: operator input leaves as
// its signals or ControllerOperations requests, and the controllers push the ON AIR state back
// through the setters below. Created by the main controller with the controller window as
// parent and the shared ControllerOperations (its own child when none is given). Its parts are
// child widgets and helper objects with their own headers (the folder's README); the panel lays
// them out and forwards its calls to them. GUI thread only.

#include "media/sourcetimecode.h"
#include "operations/controlleroperations.h"
#include "operations/widgets/programshortcutview.h"
#include "playlist/playlisttypes.h"
#include "playout/programplayoutview.h"
#include "playout/programtimedisplay.h"
#include "playout/widgets/programauxtimertile.h"
#include "playout/widgets/programpanelaudio.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ProgramActionRow;
class ProgramEndModeModule;
class ProgramFileLabel;
class ProgramHeaderRow;
class ProgramMonitorArea;
class ProgramPlaybackRateModule;
class ProgramTimeModule;
class QEvent;
class QVBoxLayout;
class RangeMarkerSlider;

// The audio strip's calls (faders, gains, delays, mutes, limiter, meters) come from ProgramPanelAudio;
// the playout controller sees the panel as its ProgramPlayoutView, the keyboard shortcuts as their
// ProgramShortcutView.
class ProgramPanel : public QWidget, public ProgramPanelAudio, public ProgramPlayoutView, public ProgramShortcutView
{
    Q_OBJECT

public:
    // The End Mode text of a clip as the playlist shows it, with the current repeat pass.
    using EndModeDescriber = std::function<QString(const PlaylistItemSettings& settings, int passCount)>;

    ProgramPanel(QWidget* parent, ControllerOperations* operations);
    ~ProgramPanel() override;

    // The operations the panel's controls request through (its own when none was given).
    ControllerOperations* controllerOperations() const override;

    // --- ProgramPlayoutView: what the playout controller needs besides the setters below ------
    QObject* playoutViewObject() override { return this; }
    void forwardPlayoutRequests(QObject* receiver, std::function<void(qint64)> seek, std::function<void(int)> frameStep,
                                std::function<void(double)> rate) override;
    std::unique_ptr<ProgramAudioController> createAudioController(ProgramAudioBackend* backend) override;
    void repaintOnAirMonitor() override;
    // The CLIP column, handed on to ProgramPanelAudio.
    double itemGain() const override;
    int itemDelayFrames() const override;
    double setItemFaderValue(int value) override;
    void setItemDelayFrames(int frames) override;
    void applyItemFadeLevel(double fraction) override;

    // --- Transport, FTB, DSK and speed -------------------------------------------------------
    // Keeps the key text of the play/pause toggle and puts it into the PLAY and PAUSE tooltips.
    void setTransportShortcutText(const QString& keys) override;
    QString transportShortcutText() const;
    // A clip is loaded ON AIR (false until the first state report).
    bool hasMedia() const override;
    // The playout's state report: media loaded and whether it plays.
    void setPlaybackState(bool hasMedia, bool playing) override;
    // False without media; otherwise whether PLAY is lit.
    bool isPlayActive() const;
    void setOffAirButtonVisible(bool visible);
    void setFtbActive(bool active) override;
    bool isFtbActive() const;
    void setFtbPanelVisible(bool visible);
    bool isFtbPanelVisible() const;
    // DSK layer state: 1 preparing, 3 failed, anything else shown as idle.
    void setDskState(int state, const QString& itemName, const QString& error) override;
    void setDskOn(bool on) override;
    void setDskQueued(bool queued) override;
    void setDskTransport(bool playing, bool enabled) override;
    void setDskSelectable(bool selectable) override;
    // Ignores rates that are not finite and above 0; checks the matching speed button.
    void setPlaybackRate(double rate) override;
    double playbackRate() const;
    void setPlaybackRateEnabled(bool enabled) override;
    void setPlaybackRateModuleVisible(bool visible);

    // --- Time display, seek bar and counters --------------------------------------------------
    // At TAKE: the ON AIR file; asks for its source timecode.
    void setFile(const QString& name, const QString& path) override;
    void clearFile() override;
    void setError(const QString& text) override;
    void clearError() override;
    void setPositionMs(qint64 ms) override;
    void setDurationMs(qint64 ms) override;
    void setSeekRangeMarkers(qint64 inMs, std::optional<qint64> outMs) override;
    void clearSeekRangeMarkers() override;
    // Time to the clip's end at speed 1.0.
    void setRemainingMs(qint64 ms) override;
    void setTotalDurationMs(qint64 ms) override;
    void setTotalInfinite() override;
    void clearTotalDuration() override;
    void setInOutRange(const ProgramInOutRange& range) override;
    // The Total toggle from "time/remainingTotal".
    void loadRemainingTotalMode();
    // The time mode from the "onAir" deck time mode setting (after settings change or import).
    void loadTimeMode();
    void setEndMode(const PlaylistItemSettings& settings, int passCount) override;
    void clearEndMode() override;
    // Installed by the main controller: the playlist's End Mode text.
    void setEndModeDescriber(EndModeDescriber describer);
    void setPreviewCounterMode(int mode);
    int previewCounterMode() const;

    qint64 seekBarPositionMs() const override;
    // What a hardware panel shows of the ON AIR clip: the file label's name, and the time left
    // (the play window's end minus the position when there is one, else the playout's last
    // remaining time; -1 without a clip).
    QString onAirFileName() const;
    qint64 onAirRemainingMs() const;
    bool isSeekBarDragging() const override;
    bool isRemainingTotalMode() const;
    bool needsTotalDuration() const override;
    QList<PreviewCounterRow> previewCounters() const;
    // 0 remaining, 1 elapsed, 2 source timecode.
    int timeMode() const;
    const plovis::SourceTimecodeInfo& sourceTimecodeInfo() const;

    // --- Monitor area ------------------------------------------------------------------------
    // The widget the program video engine presents into.
    QWidget* onAirMonitorContainer() const;
    // Places monitor, tiles and legend for the current output mode.
    void layoutMonitorArea();
    // The MULTI layout (quad monitor, aux timers, no CLIP column, speed or library) on or off.
    void setMultiOutputMode(bool multi);
    bool isMultiOutputMode() const { return multiOutputMode_; }
    // False for an audio-only project: SINGLE becomes a disabled "AUDIO" and MULTI is never shown.
    void setVideoOutputAvailable(bool available);
    // The audio routing's mode on the channel mixer button: "16CH" when multichannel, else "2CH".
    void setChannelMixerMode(bool multichannel);
    bool isVideoOutputAvailable() const;
    // MULTI output is configured and may be chosen.
    void setMultiOutputAvailable(bool available);
    bool isMultiOutputAvailable() const;
    // Visibility, text and check marks of the SINGLE / MULTI buttons for the mode shown.
    void updateVideoOutputButtons(bool multi);
    // index 0 = OUT 2, 1 = OUT 3; an unchanged record redraws nothing.
    void setAuxMonitorInfo(int index, const AuxTimerInfo& info);
    AuxTimerInfo auxMonitorInfo(int index) const;
    // Puts the media library panel into its slot (once); hidden in MULTI mode.
    void setMediaLibraryPanel(QWidget* panel);
    QWidget* mediaLibraryPanel() const { return mediaLibraryPanel_; }
    // index 0 = OUT 2, 1 = OUT 3; ignored outside MULTI mode.
    void setAuxMonitorFrame(int index, const QImage& frame, bool playing);
    // Darkens the aux tiles while fade to black runs (the program monitor is already faded).
    void setFtbCoverage(double coverage) override;
    // OUT 1 runs: a clip is ON AIR, loaded and playing; the MULTI refresh reports it.
    void setOnAirPlaying(bool playing) { onAirPlaying_ = playing; }
    bool isOnAirPlaying() const { return onAirPlaying_; }

    // --- Background colour -------------------------------------------------------------------
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const;
    static QIcon makeColorSwatchIcon(const QColor& color);

signals:
    void previewCountersChanged();
    void videoOutputModeRequested(bool multi);
    void auxFrameStepRequested(int deck, int frames);
    void playerBackgroundRequested(QColor color);
    void offAirRequested();
    void playRequested();
    void pauseRequested();
    void ftbRequested();
    void dskToggleRequested();
    void dskPlayRequested();
    void dskPauseRequested();
    void seekRequested(qint64 positionMs);
    void frameStepRequested(int frameCount);
    void channelMixerRequested();
    void videoOutputRequested();
    void itemVolumeChanged(double linearGain);
    void masterVolumeChanged(double linearGain);
    void masterClipLimitChanged(bool enabled, double ceilingDb);
    void itemDelayChanged(int frames);
    void masterDelayChanged(int frames);
    void masterMuteChanged(bool muted);
    void itemMuteChanged(bool muted);
    void playbackRateRequested(double rate);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void connectControls();
    void connectAudioStrip();
    void applyTabOrder();
    void retranslateUi();
    void installOperationBindings();
    void updateAuxTimers();

    QPointer<ControllerOperations> operations;
    bool multiOutputMode_ = false;
    QPointer<QWidget> mediaLibraryPanel_;
    bool onAirPlaying_ = false;

    std::unique_ptr<ProgramMonitorArea> monitorArea;
    std::unique_ptr<ProgramHeaderRow> headerRow;
    ProgramFileLabel* fileLabel = nullptr;
    std::unique_ptr<ProgramActionRow> actionRow;
    RangeMarkerSlider* seekBar = nullptr;
    ProgramTimeModule* timeModule = nullptr;
    ProgramEndModeModule* endModeModule = nullptr;
    ProgramPlaybackRateModule* playbackRateModule = nullptr;
    ProgramAuxTimerTile* auxTimers[2] = {};
    QVBoxLayout* mediaLibrarySlot = nullptr;
};
