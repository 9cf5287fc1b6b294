#pragma once

// The EDIT preview player: one file at a time in a playbin named "edit-player", its picture in
// the EDIT panel's video window, its sound metered and handed to the PFL tap (never to an audio
// device of this process). The EDIT session owns one, drives it from the GUI thread and polls
// it every 33 ms; loading, errors and the end of the medium come back through takeStatus and
// the state queries. No call waits for a GStreamer state change: loads are prepared and stops
// to NULL run on workers (video/asyncfilepreparation.h, video/asyncpipelinestop.h). A pipeline
// whose stop was not confirmed at NULL is never reused and never released.

#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace plovis {
class EditPflFeed;
}

// One stereo meter reading, dB clamped to [-60, 6]; -60 when silent or reset.
struct EditMeterLevels
{
    double peakLeftDb = -60.0;
    double peakRightDb = -60.0;
    double rmsLeftDb = -60.0;
    double rmsRightDb = -60.0;
    bool clipped = false;  // a peak of 0 dBFS or more in the last level message
};

// Status codes of takeStatus. An error (3) is not replaced by a later offline report (4).
enum EditPlayerStatus : int {
    EditPlayerStatusNone = 0,
    EditPlayerStatusEndOfStream = 1,
    EditPlayerStatusScanEnd = 2,
    EditPlayerStatusError = 3,
    EditPlayerStatusOffline = 4,
};

class EditPlayer
{
public:
    // GUI thread. videoWindow (not owned, may be null) receives the picture.
    explicit EditPlayer(QWidget* videoWindow);
    ~EditPlayer();
    EditPlayer(const EditPlayer&) = delete;
    EditPlayer& operator=(const EditPlayer&) = delete;

    // Loading (all GUI thread). load starts unloading the current file and preparing path;
    // false when the player is unusable, shut down, path is empty or the last stop never
    // reached NULL.
    bool load(const QString& path);
    bool unload();
    // Advances loading and drains the bus; call periodically.
    void poll();
    bool isReady() const;      // usable, loaded, nothing stopping or preparing
    bool isAvailable() const;  // usable and not shut down
    bool isBusy() const;       // a stop, a preparation or a waiting load
    bool isOffline() const;
    // Moves the pending status and its text out (EditPlayerStatus).
    int takeStatus(QString* text);
    std::shared_ptr<plovis::EditPflFeed> pflFeed() const;
    void shutdown();
    void shutdownAndCheck();
    bool isShutdownComplete() const;

    // Transport. Seeks bump the PFL generation first and clamp to [0, duration].
    bool play();
    bool pause();
    bool stop();  // READY, then PAUSED: back at the start, prerolled
    bool seekKeyUnit(qint64 ms);
    bool seekAccurate(qint64 ms);
    bool startScan(double rate);  // finite rate above 1, from the current position to the end
    bool endScan(bool play, bool toEnd, qint64* positionMs);
    qint64 durationMs();
    // Not playing: the time of the frame on screen (a pause stops the clock between frames).
    qint64 positionMs() const;
    bool isPlaying() const;
    qint64 frameDurationMs() const;
    qint64 stepTargetMs(qint64 positionMs, int frames) const;

    // The picture as shown (1920x1080 RGB32 when the function runs); empty while no file is
    // settled in. The function may run on any thread.
    std::function<QImage()> captureFrame() const;

    // Meters: per-channel peaks in dB (all -60 when the last update is over 300 ms old), the
    // stereo pairs before and after the nominal volume, momentary loudness in LUFS (-70 none).
    std::array<double, 16> channelLevels() const;
    EditMeterLevels inputLevels() const;
    EditMeterLevels outputLevels() const;
    double momentaryLoudness() const;

    // Picture and audio controls.
    void setWindowHandle();
    bool setAspectMode(int mode);  // PlaylistAspectMode: 0 fit, 1 stretch, 2 fill
    bool setChannelTrimGains(const QString& gains);
    bool setDownmixMatrix(const QString& matrix);
    bool setNominalDelayFrames(int frames);
    bool setNominalVolume(double gain);
    int sourceChannelCount() const;

    // Tests: the steady clock (ns) that dates the per-channel levels; null restores the real one.
    static void setSteadyClockForTesting(std::int64_t (*clock)());
    // Tests and benchmarks: the "edit-player" playbin (not a new reference; null when unusable),
    // to wait for its own state changes. Not for driving it.
    struct _GstElement* playbinForTesting() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
