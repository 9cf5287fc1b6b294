#pragma once

// The work of one MediaThumbnailer job, on a pool thread: a video frame, an audio waveform or
// embedded album art, a scaled still, or a placeholder badge marked failed, each exactly the
// requested size in RGBA8888 and letterboxed on black. Every wait is bounded and polls the
// request's cancel flag; nothing here touches the thumbnailer's tables.

#include "media/mediathumbnailer.h"

#include <QImage>
#include <QPen>
#include <QPolygonF>
#include <QSize>
#include <QString>

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <atomic>
#include <optional>
#include <vector>

// The cancel flag may be null: then nothing counts as cancelled.
MediaThumbnailResult makeThumbnail(const QString& filePath, int mediaType, std::optional<qint64> outPointMs,
                                   QSize size, bool preferAlbumArt, const std::atomic_bool* cancelled,
                                   std::optional<qint64> positionMs);

MediaThumbnailResult buildVideoThumbnail(const QString& filePath, QSize size, const std::atomic_bool* cancelled,
                                         std::optional<qint64> positionMs);
MediaThumbnailResult buildAudioWaveform(const QString& filePath, std::optional<qint64> knownDurationMs, QSize size,
                                        bool preferAlbumArt, const std::atomic_bool* cancelled);
std::optional<MediaThumbnailResult> buildAlbumArtThumbnail(const QString& filePath, QSize size,
                                                           const std::atomic_bool* cancelled);
MediaThumbnailResult buildStillThumbnail(const QString& filePath, QSize size, const std::atomic_bool* cancelled);
MediaThumbnailResult makeFailedThumbnail(const QString& filePath, int mediaType, QSize size, const QString& errorText);
QImage makePlaceholderBadge(const QString& filePath, int mediaType, QSize size, bool failed);

// Channel count of the first audio stream (0 without audio), -1 when the probe fails; with
// frameRateText, the first non-still video stream's rate text.
int readMediaInfo(const QString& filePath, const std::atomic_bool* cancelled, QString* frameRateText = nullptr);

// "25p", "60i": interlaced rates below 40 are doubled (fields); empty for a zero part.
QString formatFrameRate(int numerator, int denominator, bool interlaced);
QString codecDisplayName(const QString& codecText);
// 48000 up to 333 s, then about 16 million samples in all, 2000 at least.
int waveformSampleRate(std::optional<qint64> knownDurationMs);
// Stores in each column not yet filled the first of the samples that lands in it: sample i lies at
// startNs + i x 10^9 / rate, column width x time / total, truncated and kept within the image.
// Columns never fall as i rises, so the samples between two columns' first ones are not visited.
void fillWaveformColumns(const float* samples, qint64 count, double startNs, int rate, qint64 totalNs,
                         std::vector<float>& values, std::vector<bool>& filled);
// Strokes the polyline through `points` with `pen`, antialiased, onto `canvas`: pixel for pixel
// the one stroke of the whole path. Qt's rasterizer walks the whole outline again for each band
// of rows its small cell pool holds, so a long zigzag (sound at full swing, a point every two
// pixels) cost it some 100 ms; a path whose x rises by at most two pixels a point is stroked
// here in vertical strips, each with only the segments that reach it.
void strokeCurveInStrips(QImage& canvas, const QPolygonF& points, const QPen& pen);
bool isDarkFrame(const QImage& image);
// Where the first video frame is taken (ns): the position limited to 0 .. d - 50 ms, without
// one d / 10 within 0.1 .. 1 s.
qint64 videoThumbnailSeekNs(qint64 durationNs, std::optional<qint64> positionMs);
// Where a dark first frame is tried again (ns): d / 10 within 3 .. 30 s; empty at 3 s or less.
std::optional<qint64> darkFrameRetrySeekNs(qint64 durationNs);
// The picture of an "image" or "preview-image" tag letterboxed into size; null when none fits.
QImage extractCoverArt(const GstTagList* tags, QSize size);
QImage sampleToImage(GstSample* sample, QString* errorText);

// Releases a pipeline only once it has confirmed NULL; one that does not is kept for good,
// because freeing a live backend can crash the process.
void releaseThumbnailPipeline(GstElement* pipeline);
