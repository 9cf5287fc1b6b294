#include "mediaimportqueue.h"

#include "media/pooleddiscoverer.h"
#include "media/picturesizelimit.h"
#include "playlist/playlistmodel.h"

#include <QFileInfo>
#include <QUrl>

#include <gst/pbutils/pbutils.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

namespace {

constexpr int kPollIntervalMs = 25;
constexpr GstClockTime kDiscovererTimeoutNs = 5 * GST_SECOND;
constexpr int kStageAnalyzing = 1;

QString failureLine(const PendingMediaImport& import)
{
    const QString reason = import.result.errorText.isEmpty()
                               ? QStringLiteral("The media item could not be registered.")
                               : import.result.errorText;
    return QStringLiteral("%1: %2").arg(QFileInfo(import.filePath).fileName(), reason);
}

} // namespace

MediaImportQueue::MediaImportQueue(PlaylistModel* model_, MediaDurationProbe probe_, QObject* parent)
    : QObject(parent)
    , model(model_)
    , probe(std::move(probe_))
{
    pollTimer.setInterval(kPollIntervalMs);
    connect(&pollTimer, &QTimer::timeout, this, &MediaImportQueue::processQueue);
    if (model_) {
        connect(model_, &PlaylistModel::itemRemoved, this, [this](quint64 itemId, int) { cancelItem(itemId); });
        connect(model_, &PlaylistModel::modelReset, this, &MediaImportQueue::cancelOnReset);
    }
}

MediaImportQueue::~MediaImportQueue()
{
    cancelAll();
}

quint64 MediaImportQueue::enqueue(const QString& path, int playlistNumber, std::optional<qint64> stillDurationMs)
{
    if (shuttingDown || !model)
        return 0;
    if (stillDurationMs && *stillDurationMs <= 0)
        return 0;
    const quint64 itemId = model->addPendingItem(path, playlistNumber);
    if (itemId == 0)
        return 0;
    const std::optional<PlaylistItem> item = model->item(itemId);
    if (!item)
        return 0;

    auto import = std::make_shared<PendingMediaImport>();
    import->itemId = itemId;
    import->filePath = item->filePath;
    import->stillDurationMs = stillDurationMs;
    queue.append(std::move(import));
    pollTimer.start();
    return itemId;
}

void MediaImportQueue::cancelAll()
{
    QList<quint64> removals;
    if (current && !current->cancelled.exchange(true))
        removals.append(current->itemId);
    for (const std::shared_ptr<PendingMediaImport>& import : std::as_const(queue)) {
        if (!import->cancelled.exchange(true))
            removals.append(import->itemId);
    }
    queue.clear();
    failures.clear();
    // The running worker cannot be stopped; the next tick after it finishes drops it.
    if (model) {
        for (quint64 itemId : std::as_const(removals))
            model->removeItem(itemId);
    }
}

bool MediaImportQueue::hasPendingImports() const
{
    if (!model)
        return false;
    const auto pending = [this](const std::shared_ptr<PendingMediaImport>& import) {
        return import && !import->cancelled.load() && model->isItemAnalyzing(import->itemId);
    };
    if (pending(current))
        return true;
    return std::any_of(queue.cbegin(), queue.cend(), pending);
}

void MediaImportQueue::shutdown()
{
    shuttingDown = true;
    cancelAll();
}

bool MediaImportQueue::isIdle() const
{
    return !current || current->finished.load(std::memory_order_acquire);
}

void MediaImportQueue::processQueue()
{
    if (!model) {
        pollTimer.stop();
        return;
    }
    if (current) {
        if (!current->finished.load(std::memory_order_acquire))
            return;
        collectCurrent();
    }
    startNext();
    if (current)
        return;
    pollTimer.stop();
    if (!failures.isEmpty())
        emit importsFailed(std::exchange(failures, {}));
}

void MediaImportQueue::collectCurrent()
{
    const std::shared_ptr<PendingMediaImport> done = std::exchange(current, nullptr);
    // A clip removed or completed elsewhere meanwhile is no failure.
    if (done->cancelled.load() || !model->isItemAnalyzing(done->itemId))
        return;
    const MediaDurationProbeResult& result = done->result;
    if (result.ok && model->completeItemAnalysis(done->itemId, result.mediaType, result.durationMs))
        return;
    model->removeItem(done->itemId);
    failures.append(failureLine(*done));
}

void MediaImportQueue::startNext()
{
    while (!queue.isEmpty()) {
        std::shared_ptr<PendingMediaImport> next = queue.takeFirst();
        if (next->cancelled.load() || !model->isItemAnalyzing(next->itemId))
            continue;
        current = next;
        model->setItemAnalysisState(next->itemId, kStageAnalyzing, 0);
        try {
            std::thread(runMediaImportProbe, next, probe).detach();
        } catch (const std::system_error&) {
            next->result.errorText = QStringLiteral("The media analysis worker could not start.");
            next->finished.store(true, std::memory_order_release);
        }
        return;
    }
}

void MediaImportQueue::cancelItem(quint64 itemId)
{
    if (current && current->itemId == itemId)
        current->cancelled.store(true);
    for (const std::shared_ptr<PendingMediaImport>& import : std::as_const(queue)) {
        if (import->itemId == itemId)
            import->cancelled.store(true);
    }
}

void MediaImportQueue::cancelOnReset()
{
    // The model's content is gone already: nothing to remove.
    if (current)
        current->cancelled.store(true);
    queue.clear();
    failures.clear();
}

void runMediaImportProbe(std::shared_ptr<PendingMediaImport> import, MediaDurationProbe probe)
{
    MediaDurationProbeResult& result = import->result;
    try {
        // Only regular files: a FIFO or socket (or a link to one) would block or mislead the
        // discoverer, and a folder is no clip.
        const QFileInfo file(import->filePath);
        QString oversized;
        if (!file.exists()) {
            result.errorText = QStringLiteral("The media file does not exist.");
        } else if (!file.isFile()) {
            result.errorText = QStringLiteral("The media file is not a regular file.");
        } else if (oversized = plovis::oversizedPictureMessage(import->filePath); !oversized.isEmpty()) {
            // The discoverer would decode the picture whole before anything could refuse it.
            result.errorText = oversized;
        } else if (!import->cancelled.load()) {
            result = probe(import->filePath);
            if (result.ok && import->stillDurationMs) {
                if (result.mediaType == 3) {
                    result.durationMs = import->stillDurationMs;
                } else {
                    result.ok = false;
                    result.errorText = QStringLiteral("The selected PNG/JPEG file is not a playable still image.");
                }
            }
        }
    } catch (...) {
        result.ok = false;
        result.errorText = QStringLiteral("Media analysis failed unexpectedly.");
    }
    import->finished.store(true, std::memory_order_release);
}

QString takeGErrorMessage(GError** error)
{
    if (!error || !*error)
        return {};
    const QString message = QString::fromUtf8((*error)->message);
    g_clear_error(error);
    return message;
}

QString discovererResultText(int resultCode)
{
    switch (resultCode) {
    case GST_DISCOVERER_URI_INVALID:
        return QStringLiteral("The media URI is invalid.");
    case GST_DISCOVERER_ERROR:
        return QStringLiteral("An error occurred while analyzing the media.");
    case GST_DISCOVERER_TIMEOUT:
        return QStringLiteral("Timed out while determining the media duration.");
    case GST_DISCOVERER_BUSY:
        return QStringLiteral("Could not start media analysis.");
    case GST_DISCOVERER_MISSING_PLUGINS:
        return QStringLiteral("A plugin required for media analysis is missing.");
    default:
        return QStringLiteral("Could not determine the media duration.");
    }
}

int classifyDiscoveredMedia(GstDiscovererInfo* info)
{
    if (!info)
        return 0;
    bool movingVideo = false;
    bool image = false;
    GList* videos = gst_discoverer_info_get_video_streams(info);
    for (GList* it = videos; it; it = it->next) {
        if (gst_discoverer_video_info_is_image(GST_DISCOVERER_VIDEO_INFO(it->data)))
            image = true;
        else
            movingVideo = true;
    }
    gst_discoverer_stream_info_list_free(videos);
    GList* audios = gst_discoverer_info_get_audio_streams(info);
    const bool audio = audios != nullptr;
    gst_discoverer_stream_info_list_free(audios);
    if (movingVideo)
        return 1;
    if (audio)
        return 2;
    return image ? 3 : 0;
}

void applyDiscoveredMedia(MediaDurationProbeResult& result, int mediaType, quint64 durationNs)
{
    result.mediaType = mediaType;
    result.stillImage = mediaType == 3;
    const bool timed = mediaType == 1 || mediaType == 2;
    // A GstClockTime / 1e6 always fits a qint64.
    if (timed && durationNs != 0 && durationNs != GST_CLOCK_TIME_NONE && durationNs / GST_MSECOND >= 1) {
        result.durationMs = static_cast<qint64>(durationNs / GST_MSECOND);
        result.ok = true;
        return;
    }
    result.ok = result.stillImage;
    if (!result.stillImage)
        result.errorText = QStringLiteral("Could not determine the media duration.");
}

MediaDurationProbeResult probeMediaDuration(const QString& path)
{
    MediaDurationProbeResult result;
    GError* error = nullptr;
    PooledDiscoverer discoverer;
    if (!discoverer.open(kDiscovererTimeoutNs, &error)) {
        result.errorText = takeGErrorMessage(&error);
        if (result.errorText.isEmpty())
            result.errorText = QStringLiteral("Could not initialize media analysis.");
        return result;
    }
    g_clear_error(&error);

    // "#", "%", spaces and non-ASCII names all survive as percent-encoded UTF-8.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded);
    GstDiscovererInfo* info = discoverer.discoverUri(uri.constData(), &error);
    const QString errorMessage = takeGErrorMessage(&error);
    if (!info) {
        result.errorText = errorMessage.isEmpty() ? QStringLiteral("Could not analyze the media.") : errorMessage;
    } else if (const GstDiscovererResult code = gst_discoverer_info_get_result(info); code != GST_DISCOVERER_OK) {
        result.errorText = errorMessage.isEmpty() ? discovererResultText(code) : errorMessage;
    } else {
        applyDiscoveredMedia(result, classifyDiscoveredMedia(info), gst_discoverer_info_get_duration(info));
    }
    if (info)
        gst_discoverer_info_unref(info);
    return result;
}
