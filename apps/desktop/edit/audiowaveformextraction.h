#pragma once

// The audio envelope behind the EDIT waveform strip: a file's first raw audio stream decoded at
// 8000 Hz mono float, one peak (largest absolute sample, at most 1.0) per 256 samples, that is
// per 32 ms. Each extraction runs on its own detached thread and reports its peaks in chunks;
// only audio is decoded (video and image streams end in fake sinks). GStreamer must already be
// initialised by the program.

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

inline constexpr int kWaveformSampleRate = 8000;
inline constexpr int kWaveformSamplesPerPeak = 256;
inline constexpr double kWaveformMsPerPeak = 32.0;
inline constexpr double kWaveformPeaksPerMs = 0.03125;

using WaveformCancelFlag = std::shared_ptr<std::atomic_bool>;
// (chunk of peaks, finished). Called on the extraction thread only; the last call has finished
// set (it may carry the last peaks) unless the extraction was cancelled.
using WaveformResultCallback = std::function<void(const QList<float>& chunk, bool finished)>;

// Runs one extraction to its end on the calling thread: end of stream, an error of the
// pipeline, the app sink's end of stream, or the cancel flag (checked at the start, after every
// pull of at most 100 ms and before every report). A path that is not a regular file, or a
// missing element, reports (no peaks, finished). A pipeline that does not confirm NULL is kept
// for good: a streaming thread may still be inside it.
void extractWaveform(const QString& path, const WaveformCancelFlag& cancel, const WaveformResultCallback& report);

// Starts extractWaveform on a new detached thread; false when the thread could not be created.
bool startWaveformExtraction(const QString& path, const WaveformCancelFlag& cancel, WaveformResultCallback report);

// Counters for tests and diagnostics, any thread: extractions started by
// startWaveformExtraction, those whose thread has not ended yet, and pipelines kept because
// they missed NULL.
int startedWaveformExtractionCount();
int runningWaveformExtractionCount();
int retainedWaveformPipelineCount();

// Tests: while set, startWaveformExtraction fails as a refused thread creation would.
void setWaveformThreadFaultForTesting(bool fail);
