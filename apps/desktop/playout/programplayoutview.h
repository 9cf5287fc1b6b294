#pragma once

// ProgramPlayoutView: the ON AIR panel as the playout controller and its concern objects see it,
// the state setters they push and the few readings they take (the seek bar, the CLIP fader).
// ProgramPanel (playout/widgets/) implements it; the controller holds it through
// ProgramPlayoutViewPointer, which answers null once the view's object is destroyed, so the view
// may die first. GUI thread only.

#include "playlist/playlisttypes.h"
#include "playout/programtimedisplay.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ControllerOperations;
class ProgramAudioBackend;
class ProgramAudioController;

class ProgramPlayoutView
{
public:
    // The object whose destruction ends the view (the panel itself).
    virtual QObject* playoutViewObject() = 0;
    // The operations the view's controls request through; the controller binds seek, frame
    // step and rate on them.
    virtual ControllerOperations* controllerOperations() const = 0;
    // Forwards the view's seek, frame step and rate requests to the given calls, for as long as
    // receiver lives.
    virtual void forwardPlayoutRequests(QObject* receiver, std::function<void(qint64 positionMs)> seek,
                                        std::function<void(int frameCount)> frameStep,
                                        std::function<void(double rate)> rate) = 0;
    // The ON AIR audio controller over the view's audio strip (faders, meters, mutes, delays) and
    // the engine's program sound; the caller owns it.
    virtual std::unique_ptr<ProgramAudioController> createAudioController(ProgramAudioBackend* backend) = 0;
    // Repaints the ON AIR monitor (after OFF AIR leaves it empty).
    virtual void repaintOnAirMonitor() = 0;

    // Transport, FTB and DSK.
    virtual void setPlaybackState(bool hasMedia, bool playing) = 0;
    virtual void setFtbActive(bool active) = 0;
    // 0..1, how far fade to black covers the picture.
    virtual void setFtbCoverage(double coverage) = 0;
    // DSK layer state: 1 preparing, 3 failed, anything else shown as idle.
    virtual void setDskState(int state, const QString& itemName, const QString& error) = 0;
    virtual void setDskOn(bool on) = 0;
    virtual void setDskQueued(bool queued) = 0;
    virtual void setDskTransport(bool playing, bool enabled) = 0;
    virtual void setDskSelectable(bool selectable) = 0;
    virtual void setPlaybackRate(double rate) = 0;
    virtual void setPlaybackRateEnabled(bool enabled) = 0;

    // The ON AIR file, times and seek bar (milliseconds).
    virtual void setFile(const QString& name, const QString& path) = 0;
    virtual void clearFile() = 0;
    virtual void setError(const QString& text) = 0;
    virtual void clearError() = 0;
    virtual void setPositionMs(qint64 ms) = 0;
    virtual void setDurationMs(qint64 ms) = 0;
    virtual void setSeekRangeMarkers(qint64 inMs, std::optional<qint64> outMs) = 0;
    virtual void clearSeekRangeMarkers() = 0;
    virtual void setRemainingMs(qint64 ms) = 0;
    virtual void setTotalDurationMs(qint64 ms) = 0;
    virtual void setTotalInfinite() = 0;
    virtual void clearTotalDuration() = 0;
    virtual void setInOutRange(const ProgramInOutRange& range) = 0;
    virtual void setEndMode(const PlaylistItemSettings& settings, int passCount) = 0;
    virtual void clearEndMode() = 0;
    virtual qint64 seekBarPositionMs() const = 0;
    virtual bool isSeekBarDragging() const = 0;
    // The Total display is on and wants the play window's end.
    virtual bool needsTotalDuration() const = 0;

    // The CLIP column of the audio strip: the fader in tenths of a dB, its linear gain (0.0 while
    // CLIP MUTE is on) and the delay in frames.
    virtual double itemGain() const = 0;
    virtual int itemDelayFrames() const = 0;
    // Sets the CLIP fader as the clip's own level; answers its linear gain.
    virtual double setItemFaderValue(int value) = 0;
    virtual void setItemDelayFrames(int frames) = 0;
    // A fraction of the clip's own level, unless the operator moved the CLIP fader since.
    virtual void applyItemFadeLevel(double fraction) = 0;

protected:
    ProgramPlayoutView() = default;
    ~ProgramPlayoutView() = default;
    ProgramPlayoutView(const ProgramPlayoutView&) = delete;
    ProgramPlayoutView& operator=(const ProgramPlayoutView&) = delete;
};

// A guarded ProgramPlayoutView: null once the view's object is destroyed (as a QPointer is).
class ProgramPlayoutViewPointer
{
public:
    ProgramPlayoutViewPointer() = default;
    ProgramPlayoutViewPointer(ProgramPlayoutView* view)
        : guard(view ? view->playoutViewObject() : nullptr)
        , view(view)
    {
    }

    ProgramPlayoutView* data() const { return guard ? view : nullptr; }
    ProgramPlayoutView* operator->() const { return data(); }
    explicit operator bool() const { return !guard.isNull(); }

private:
    QPointer<QObject> guard;
    ProgramPlayoutView* view = nullptr;
};
