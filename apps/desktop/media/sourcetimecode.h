#pragma once

// Source timecode of media files and the timecode display shared by the EDIT and ON AIR panels.
//
// The reader takes the frame rate, the start timecode and the drop-frame flag from a
// QuickTime/MP4 file's box structure (video track time scale, timecode track description and
// first sample), with a GStreamer discoverer fallback for the rate. Results live in one
// process-wide cache (path exactly as given, never evicted). requestSourceTimecode reads on the
// global thread pool and answers on the GUI thread while the context object exists.
// The formatters and display functions are pure and run on the GUI thread.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class QObject;

namespace plovis {

struct SourceTimecodeInfo
{
    qint32 fpsNum = 0; // 0 or negative: rate unknown
    qint32 fpsDen = 1;
    std::optional<qint64> startFrame; // frame count of the first timecode sample
    bool dropFrame = false;

    bool hasUsableRate() const { return fpsNum > 0 && fpsDen > 0; }
    friend bool operator==(const SourceTimecodeInfo&, const SourceTimecodeInfo&) = default;
};

} // namespace plovis

#include "media/quicktimeboxes.h"

// Time display modes of the EDIT and ON AIR decks.
enum DeckTimeMode : int {
    DeckTimeRemaining = 0,
    DeckTimeElapsed = 1,
    DeckTimeSourceTimecode = 2,
};

struct TimecodeDisplayValue
{
    qint64 valueMs = 0; // never negative
    bool beforeStart = false;
    bool pastEnd = false;
};

plovis::SourceTimecodeInfo initSourceTimecodeInfo();

// Blocking (up to the 5 s discoverer time-out); only once GStreamer is initialised.
void probeDiscovererFrameRate(const QString& path, plovis::SourceTimecodeInfo& info);
// Cache, else reader and fallback, then cache insert. Blocking: never on the GUI thread.
plovis::SourceTimecodeInfo readSourceTimecodeInfo(const QString& path);
// The cache only; never blocks on I/O.
std::optional<plovis::SourceTimecodeInfo> cachedSourceTimecode(const QString& path);
inline std::optional<plovis::SourceTimecodeInfo> cachedSourceTimecodeInfo(const QString& path)
{
    return cachedSourceTimecode(path);
}

using SourceTimecodeCallback = std::function<void(const plovis::SourceTimecodeInfo&)>;
// Nothing for an empty path, a null context or an empty callback. A cached answer calls back
// before returning; otherwise the file is read on the global thread pool and the callback runs
// later on the GUI thread, and never once the context object is gone.
void requestSourceTimecode(const QString& path, QObject* context, SourceTimecodeCallback callback);
// Waits until no lookup runs or waits (its answer is posted by then); false on time-out.
bool waitForSourceTimecodeLookups(int timeoutMs);

// "HH:MM:SS:FF" (";" before the frames for drop-frame 30 and 60 fps); formatCentisecondTime
// without a usable rate. With the start included the text is a time of day, wrapped at 24 hours;
// without it a counted time (ELAPSED, REMAIN) keeps all its hours.
QString formatSmpteTimecode(qint64 ms, const plovis::SourceTimecodeInfo& info, bool includeStart);
// "%1:%2:%3.%4" of hours (not wrapped), minutes, seconds and centiseconds; negatives as 0.
QString formatCentisecondTime(qint64 ms);

// The position frames away from ms at fpsNum/fpsDen: the first millisecond at or after the
// target frame's start, never below 0 (33 ms a frame without a usable rate). Wide arithmetic,
// clamped to 0..INT64_MAX.
qint64 stepPositionByFrames(qint64 ms, int frames, qint32 fpsNum, qint32 fpsDen);

// 0 -> 1 -> 2 -> 0; any other value -> 0.
int nextTimecodeDisplayMode(int mode);
// Displayed time of a position relative to start..end (see DeckTimeMode).
TimecodeDisplayValue timecodeDisplayValue(qint64 position, qint64 start, qint64 end, bool remaining);
