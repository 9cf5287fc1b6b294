#pragma once

// A stand-in for the ON AIR panel behind the playout controller's view interface: it keeps the
// state the controller pushed and counts the calls a widget would repaint on, and it is also the
// panel the ON AIR audio controller reads and listens to. Tests of the playout rules use it under
// a QCoreApplication, with no widget.

#include "audio/onair/programaudiocontroller.h"
#include "operations/controlleroperations.h"
#include "playout/programplayoutview.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class RecordingPlayoutView : public QObject, public ProgramPlayoutView
{
    Q_OBJECT

public:
    explicit RecordingPlayoutView(ControllerOperations* operations)
        : operations(operations)
    {
    }

    QObject* playoutViewObject() override { return this; }
    ControllerOperations* controllerOperations() const override { return operations; }
    void forwardPlayoutRequests(QObject* receiver, std::function<void(qint64)> seek, std::function<void(int)> frameStep,
                                std::function<void(double)> rate) override
    {
        connect(this, &RecordingPlayoutView::seekRequested, receiver, std::move(seek));
        connect(this, &RecordingPlayoutView::frameStepRequested, receiver, std::move(frameStep));
        connect(this, &RecordingPlayoutView::playbackRateRequested, receiver, std::move(rate));
    }
    std::unique_ptr<ProgramAudioController> createAudioController(ProgramAudioBackend* backend) override
    {
        return std::make_unique<ProgramAudioController>(backend, this);
    }
    void repaintOnAirMonitor() override { ++monitorRepaints; }

    void setPlaybackState(bool media, bool isPlaying) override
    {
        hasMedia = media;
        playing = isPlaying;
    }
    void setFtbActive(bool active) override { ftbActive = active; }
    void setFtbCoverage(double coverage) override { ftbCoverage = coverage; }
    void setDskState(int state, const QString& itemName, const QString& error) override
    {
        dskState = state;
        dskItemName = itemName;
        dskError = error;
    }
    void setDskOn(bool on) override { dskOn = on; }
    void setDskQueued(bool queued) override { dskQueued = queued; }
    void setDskTransport(bool isPlaying, bool enabled) override
    {
        dskTransportPlaying = isPlaying;
        dskTransportEnabled = enabled;
    }
    void setDskSelectable(bool selectable) override { dskSelectable = selectable; }
    void setPlaybackRate(double value) override { rate = value; }
    void setPlaybackRateEnabled(bool enabled) override { rateEnabled = enabled; }
    void setFile(const QString& name, const QString& path) override
    {
        fileName = name;
        filePath = path;
    }
    void clearFile() override
    {
        fileName.clear();
        filePath.clear();
    }
    void setError(const QString& text) override { error = text; }
    void clearError() override { error.clear(); }
    void setPositionMs(qint64 ms) override { positionMs = ms; }
    void setDurationMs(qint64 ms) override { durationMs = ms; }
    void setSeekRangeMarkers(qint64 inMs, std::optional<qint64> outMs) override
    {
        markerInMs = inMs;
        markerOutMs = outMs;
    }
    void clearSeekRangeMarkers() override { markerInMs.reset(); }
    void setRemainingMs(qint64 ms) override { remainingMs = ms; }
    void setTotalDurationMs(qint64) override {}
    void setTotalInfinite() override {}
    void clearTotalDuration() override {}
    void setInOutRange(const ProgramInOutRange&) override {}
    void setEndMode(const PlaylistItemSettings&, int) override { endModeShown = true; }
    void clearEndMode() override { endModeShown = false; }
    qint64 seekBarPositionMs() const override { return positionMs; }
    bool isSeekBarDragging() const override { return false; }
    bool needsTotalDuration() const override { return false; }
    double itemGain() const override { return itemMuted ? 0.0 : itemFaderGain; }
    int itemDelayFrames() const override { return itemDelay; }
    double setItemFaderValue(int value) override
    {
        itemFader = value;
        return 1.0;
    }
    void setItemDelayFrames(int frames) override { itemDelay = frames; }
    void applyItemFadeLevel(double fraction) override { itemFadeLevel = fraction; }

    // What the ON AIR audio controller asks of its panel.
    double masterGain() const { return masterFaderGain; }
    bool isMasterFaderAtMinimum() const { return masterFaderAtMinimum; }
    bool setItemMeterLevels(double peakLeftDb, double, int, double, double)
    {
        itemMeterPeakLeftDb = peakLeftDb;
        return false;
    }
    bool setMasterMeterLevels(double peakLeftDb, double, int, double, double)
    {
        masterMeterPeakLeftDb = peakLeftDb;
        return false;
    }
    void setMeterLoudness(double, double) {}
    void resetMeters()
    {
        ++meterResets;
        itemMeterPeakLeftDb.reset();
        masterMeterPeakLeftDb.reset();
    }
    void setInputSignal(bool active, bool clipped)
    {
        inputSignalActive = active;
        inputSignalClipped = clipped;
    }
    void setMasterMuteState(bool explicitlyMuted, bool effectivelyMuted)
    {
        masterMuteExplicit = explicitlyMuted;
        masterMuteEffective = effectivelyMuted;
    }

    // The audio strip's gestures as the panel signals them: the CLIP and MASTER faders (linear
    // gain; atMinimum as the MASTER fader at its bottom), the mutes and the delays (frames).
    void moveItemFader(double linearGain)
    {
        itemFaderGain = linearGain;
        emit itemVolumeChanged(linearGain);
    }
    void pressItemMute(bool muted)
    {
        itemMuted = muted;
        emit itemMuteChanged(muted);
    }
    void moveMasterFader(double linearGain, bool atMinimum = false)
    {
        masterFaderGain = linearGain;
        masterFaderAtMinimum = atMinimum;
        emit masterVolumeChanged(linearGain);
    }
    void pressMasterMute(bool muted) { emit masterMuteChanged(muted); }
    void changeItemDelay(int frames) { emit itemDelayChanged(frames); }
    void changeMasterDelay(int frames) { emit masterDelayChanged(frames); }

    ControllerOperations* operations = nullptr;
    int monitorRepaints = 0;
    bool hasMedia = false;
    bool playing = false;
    bool ftbActive = false;
    double ftbCoverage = 0.0;
    int dskState = -1;
    bool dskOn = false;
    bool dskSelectable = false;
    double rate = 0.0;
    bool rateEnabled = false;
    QString fileName;
    QString filePath;
    QString error;
    qint64 positionMs = -1;
    qint64 durationMs = -2;
    qint64 remainingMs = -1;
    std::optional<qint64> markerInMs;
    std::optional<qint64> markerOutMs;
    bool endModeShown = false;
    int itemFader = 0;
    int itemDelay = 0;
    double itemFadeLevel = 1.0;

    // The DSK row's texts and transport.
    QString dskItemName;
    QString dskError;
    bool dskQueued = false;
    bool dskTransportPlaying = false;
    bool dskTransportEnabled = false;
    // The audio strip: the faders and mutes the controller reads, and what it pushed (a meter's
    // left peak in dB, none since the last reset).
    double itemFaderGain = 1.0;
    bool itemMuted = false;
    double masterFaderGain = 1.0;
    bool masterFaderAtMinimum = false;
    std::optional<double> itemMeterPeakLeftDb;
    std::optional<double> masterMeterPeakLeftDb;
    int meterResets = 0;
    bool inputSignalActive = false;
    bool inputSignalClipped = false;
    bool masterMuteExplicit = false;
    bool masterMuteEffective = false;

    // The pushed state as the panel reads it: PLAY is lit only with media loaded and playing.
    bool isPlayActive() const { return hasMedia && playing; }

signals:
    void seekRequested(qint64 positionMs);
    void frameStepRequested(int frameCount);
    void playbackRateRequested(double rate);
    void itemDelayChanged(int frames);
    void masterDelayChanged(int frames);
    void masterVolumeChanged(double linearGain);
    void itemVolumeChanged(double linearGain);
    void itemMuteChanged(bool muted);
    void masterMuteChanged(bool muted);
};
