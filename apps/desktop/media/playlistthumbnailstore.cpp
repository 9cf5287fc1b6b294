/*
 * Keeps a picture and media facts for each clip of the playlist model, keyed by clip ID. Requests
 * pass through askAgain or followSettings to submitRequest and the thumbnailer, whose answers come
 * back to takeResult and storeThumbnail; facts already in the shared cache skip that round.
 * Signals of the model discard or renew what is kept. Clips showing the same image share one
 * pixmap, counted once against a byte limit. Beyond the limit, clips out of view lose their
 * picture but keep their facts, and the dropped set remembers them until a new picture arrives.
 */
#include "media/playlistthumbnailstore.h"

#include "playlist/playlistmodel.h"

#include <QDebug>

#include <algorithm>

// Without a thumbnailer the store still answers from what it holds, but submits no request and
// takes no facts from the cache.
PlaylistThumbnailStore::PlaylistThumbnailStore(PlaylistModel* model, bool createThumbnailer, QObject* parent)
    : PlaylistThumbnailStore(model, createThumbnailer ? new MediaThumbnailer : nullptr, parent)
{
}

PlaylistThumbnailStore::PlaylistThumbnailStore(PlaylistModel* model, MediaThumbnailer* thumbnailer, QObject* parent)
    : QObject(parent)
    , model(model)
{
    Q_ASSERT(model);
    adoptThumbnailer(thumbnailer);
    connectModel();
}

// Takes ownership through the QObject parent. The member is assigned even when null, because
// setMediaThumbnailer has just deleted the object it pointed to.
void PlaylistThumbnailStore::adoptThumbnailer(MediaThumbnailer* renderer)
{
    thumbnailer = renderer;
    if (!thumbnailer)
        return;
    thumbnailer->setParent(this);
    connect(thumbnailer, &MediaThumbnailer::thumbnailReady, this, &PlaylistThumbnailStore::takeResult);
}

void PlaylistThumbnailStore::setMediaThumbnailer(MediaThumbnailer* renderer)
{
    // Passing the current thumbnailer again must stop here, or the delete below would destroy the
    // object about to be adopted.
    if (renderer == thumbnailer)
        return;
    delete thumbnailer;
    adoptThumbnailer(renderer);
    if (!thumbnailer)
        return;
    // The old renderer's pending requests went with it.
    const PlaylistDocument document = model->toDocument();
    for (const PlaylistItem& item : document.items) {
        if (!hasThumbnail(item.id))
            emit thumbnailChanged(item.id);
    }
}

void PlaylistThumbnailStore::connectModel()
{
    connect(model, &PlaylistModel::itemSettingsChanged, this, &PlaylistThumbnailStore::followSettings);
    connect(model, &PlaylistModel::itemRemoved, this, [this](quint64 itemId, int) { forgetClip(itemId); });
    // The ID stays while its content changes, so everything kept goes first; a listener that
    // reacts to the signal then finds the clip empty.
    connect(model, &PlaylistModel::itemReplaced, this, [this](quint64 itemId) {
        forgetClip(itemId);
        emit thumbnailChanged(itemId);
    });
    connect(model, &PlaylistModel::itemMediaAvailabilityChanged, this, &PlaylistThumbnailStore::followAvailability);
    connect(model, &PlaylistModel::itemChanged, this, &PlaylistThumbnailStore::followFile);
    connect(model, &PlaylistModel::modelReset, this, &PlaylistThumbnailStore::clearAll);
}

bool PlaylistThumbnailStore::hasThumbnail(quint64 itemId) const
{
    return thumbnails.contains(itemId);
}

// Handing out a picture counts as a use, so clips being painted move away from the end where
// keepWithinLimit looks for candidates. hasThumbnail does not count.
QPixmap PlaylistThumbnailStore::thumbnail(quint64 itemId) const
{
    const auto it = thumbnails.constFind(itemId);
    if (it == thumbnails.cend())
        return {};
    touch(itemId);
    return *it;
}

QString PlaylistThumbnailStore::thumbnailError(quint64 itemId) const
{
    return errorTexts.value(itemId);
}

// -1 when no facts are kept for the clip.
int PlaylistThumbnailStore::audioChannelCount(quint64 itemId) const
{
    return audioChannelCounts.value(itemId, -1);
}

QString PlaylistThumbnailStore::codecText(quint64 itemId) const
{
    return codecTexts.value(itemId);
}

QString PlaylistThumbnailStore::frameRateText(quint64 itemId) const
{
    return frameRateTexts.value(itemId);
}

// Empty both for a clip without facts and for one whose facts hold no duration.
std::optional<qint64> PlaylistThumbnailStore::mediaDuration(quint64 itemId) const
{
    const auto it = durations.constFind(itemId);
    return it == durations.cend() ? std::nullopt : std::optional<qint64>(*it);
}

QSize PlaylistThumbnailStore::videoSize(quint64 itemId) const
{
    return videoSizes.value(itemId);
}

// False while a clip still shows its old picture, even if a newer one has been requested.
bool PlaylistThumbnailStore::isThumbnailLoading(quint64 itemId) const
{
    return thumbnailer && !hasThumbnail(itemId) && thumbnailer->isPending(itemId);
}

// Gets a clip its facts, and a picture only if those had to come from decoding. A clip marked
// dropped already has facts, so it is not decoded again until showThumbnail or preferThumbnails
// asks for it.
void PlaylistThumbnailStore::requestThumbnail(quint64 itemId)
{
    if (dropped.contains(itemId))
        return;
    // A big project opened again would otherwise decode every file for facts it had before.
    if (takeStoredFacts(itemId)) {
        // Facts without a picture are the same state as a picture given up for memory, so
        // preferThumbnails asks for the picture once the clip comes into view.
        dropped.insert(itemId);
        return;
    }
    askAgain(itemId);
}

bool PlaylistThumbnailStore::takeStoredFacts(quint64 itemId)
{
    // keepFacts writes a channel count every time, so an entry there means the clip already has
    // facts.
    if (!thumbnailer || hasThumbnail(itemId) || audioChannelCounts.contains(itemId) || model->isItemOffline(itemId)
        || model->isItemAnalyzing(itemId))
        return false;
    const std::optional<PlaylistItem> item = model->item(itemId);
    if (!item)
        return false;
    const std::optional<MediaFacts> facts = mediaFactsCache()->factsFor(item->filePath);
    if (!facts || facts->mediaType != static_cast<qint32>(item->mediaType))
        return false;
    // No request is submitted on this path, so the file is noted here for followFile to notice a
    // later change of path.
    factsFiles.insert(itemId, item->filePath);
    keepFacts(itemId, facts->videoSize, facts->codecText, facts->audioChannels, facts->frameRateText,
              facts->durationMs);
    return true;
}

void PlaylistThumbnailStore::keepFacts(quint64 itemId, const QSize& videoSize, const QString& codecText,
                                       int audioChannels, const QString& frameRateText,
                                       std::optional<qint64> durationMs)
{
    videoSizes.insert(itemId, videoSize);
    codecTexts.insert(itemId, codecText);
    audioChannelCounts.insert(itemId, audioChannels);
    frameRateTexts.insert(itemId, frameRateText);
    // An answer without a duration also removes the earlier one, so the facts kept come from a
    // single answer.
    if (durationMs)
        durations.insert(itemId, *durationMs);
    else
        durations.remove(itemId);
}

// Unlike requestThumbnail, passes over neither dropped clips nor those whose facts are cached.
void PlaylistThumbnailStore::showThumbnail(quint64 itemId)
{
    askAgain(itemId);
}

// True when a request was submitted. The dropped mark stays until storeThumbnail has the picture.
bool PlaylistThumbnailStore::askAgain(quint64 itemId)
{
    if (hasThumbnail(itemId) || model->isItemOffline(itemId) || model->isItemAnalyzing(itemId))
        return false;
    const std::optional<PlaylistItem> item = model->item(itemId);
    if (!thumbnailer || !item)
        return false;
    // No pending flag here: the thumbnailer merges a request equal to the clip's pending one.
    submitRequest(*item);
    return true;
}

void PlaylistThumbnailStore::preferThumbnails(const QList<quint64>& itemIds)
{
    // Replaces the whole view: clips that left it may be dropped from now on, and an empty list
    // protects none.
    inView = QSet<quint64>(itemIds.cbegin(), itemIds.cend());
    // From the bottom up, so the top of the view ends most recently used.
    for (auto it = itemIds.crbegin(); it != itemIds.crend(); ++it) {
        if (thumbnails.contains(*it))
            touch(*it);
        else if (dropped.contains(*it))
            askAgain(*it);
    }
    if (thumbnailer && !itemIds.isEmpty())
        thumbnailer->preferItems(itemIds);
}

void PlaylistThumbnailStore::setKeptThumbnailLimitBytes(qint64 bytes)
{
    // A limit of 0, or a negative one, keeps only the pictures of clips in view.
    keptLimit = std::max<qint64>(0, bytes);
    keepWithinLimit();
}

void PlaylistThumbnailStore::submitRequest(const PlaylistItem& item)
{
    const bool video = item.mediaType == PlaylistMediaType::Video;
    const std::optional<qint64> position = video ? item.settings.thumbnailPositionMs : std::nullopt;
    // followSettings compares against this position to tell whether the picture is out of date.
    requestedPositions.insert(item.id, position);
    factsFiles.insert(item.id, item.filePath);
    // Times a batch of clips that have no facts yet: the clock starts when the waiting set stops
    // being empty, and takeResult logs the total when it empties again. A new picture for a clip
    // with facts does not count.
    if (!audioChannelCounts.contains(item.id)) {
        if (awaitingFirstFacts.isEmpty()) {
            firstFactsClock.start();
            firstFactsAnswered = 0;
        }
        awaitingFirstFacts.insert(item.id);
    }
    const bool albumArt = preferAudioAlbumArt && item.mediaType == PlaylistMediaType::Audio;
    thumbnailer->request(item.id, item.filePath, static_cast<int>(item.mediaType), item.settings.outPointMs, albumArt,
                         position);
}

void PlaylistThumbnailStore::takeResult(quint64 itemId, const MediaThumbnailResult& result)
{
    const std::optional<PlaylistItem> item = model->item(itemId);
    if (!item)
        return;  // the clip left the model meanwhile
    // Facts are kept before the picture, since storeThumbnail returns early on a null image.
    keepFacts(itemId, result.videoSize, result.codecText, result.audioChannels, result.frameRateText,
              result.durationMs);
    if (const std::optional<MediaFacts> facts = mediaFactsOf(result))
        mediaFactsCache()->store(item->filePath, *facts);
    storeThumbnail(itemId, result.image, result.ok ? QString() : result.errorText);
    if (awaitingFirstFacts.remove(itemId)) {
        ++firstFactsAnswered;
        if (awaitingFirstFacts.isEmpty())
            qInfo().noquote() << QStringLiteral("MEDIA_FACTS answered=%1 durations=%2 seconds=%3")
                                     .arg(firstFactsAnswered)
                                     .arg(durations.size())
                                     .arg(double(firstFactsClock.elapsed()) / 1000.0, 0, 'f', 1);
    }
}

void PlaylistThumbnailStore::storeThumbnail(quint64 itemId, const QImage& image, const QString& errorText)
{
    if (itemId == 0 || image.isNull() || !model->item(itemId))
        return;
    // Copies of one QImage share their cache key, so clips answered with the same image end up
    // with one pixmap.
    const qint64 key = image.cacheKey();
    if (imageKeyOfClip.value(itemId, 0) != key || !thumbnails.contains(itemId)) {
        // Releasing comes before the reference into imagesByKey is taken, because it may erase an
        // entry of that container.
        releaseThumbnail(itemId);
        KeptImage& shared = imagesByKey[key];
        if (shared.pixmap.isNull()) {
            shared.pixmap = QPixmap::fromImage(image);
            // A 320 x 180 pixmap of 32 bits counts 320 * 180 * 32 / 8 = 230400 bytes.
            shared.bytes = qint64(shared.pixmap.width()) * shared.pixmap.height() * shared.pixmap.depth() / 8;
            keptBytes += shared.bytes;
        }
        ++shared.users;
        imageKeyOfClip.insert(itemId, key);
        thumbnails.insert(itemId, shared.pixmap);
    }
    dropped.remove(itemId);
    // The clip needs its place in the recency list before keepWithinLimit runs, which finds its
    // candidates there. As the newest it goes last among the clips out of view.
    touch(itemId);
    errorTexts.insert(itemId, errorText);
    emit thumbnailChanged(itemId);
    keepWithinLimit();
}

// Gives up only the picture and its bookkeeping; facts and the dropped mark are left to the
// caller.
void PlaylistThumbnailStore::releaseThumbnail(quint64 itemId)
{
    if (thumbnails.remove(itemId) == 0)
        return;
    if (const auto at = recencyOf.constFind(itemId); at != recencyOf.cend()) {
        // The list node is erased first, while the map entry holding its iterator still exists.
        recency.erase(*at);
        recencyOf.erase(at);
    }
    const qint64 key = imageKeyOfClip.take(itemId);
    const auto image = imagesByKey.find(key);
    // Bytes are freed with the last user only: of two clips sharing 230400 bytes, the first
    // released frees nothing, and keepWithinLimit goes on to the next candidate.
    if (image != imagesByKey.end() && --image->users <= 0) {
        keptBytes -= image->bytes;
        imagesByKey.erase(image);
    }
}

// Call only for a clip that has a thumbnail, since every ID in this list is a candidate for
// dropping. Splicing moves the node without invalidating the iterator kept in recencyOf.
void PlaylistThumbnailStore::touch(quint64 itemId) const
{
    if (const auto at = recencyOf.constFind(itemId); at != recencyOf.cend())
        recency.splice(recency.begin(), recency, *at);
    else
        recencyOf.insert(itemId, recency.insert(recency.begin(), itemId));
}

void PlaylistThumbnailStore::keepWithinLimit()
{
    while (keptBytes > keptLimit) {
        // The least recently used clip out of view; the clips in view (a few hundred at most)
        // are passed over, never dropped.
        auto candidate = recency.end();
        do {
            // Reached when the list is empty or holds only clips in view; the total then stays
            // above the limit.
            if (candidate == recency.begin())
                return;
            --candidate;
        } while (inView.contains(*candidate));
        // Copied, because releaseThumbnail erases the node the candidate points to.
        const quint64 itemId = *candidate;
        releaseThumbnail(itemId);
        // Marked before the signal, so a listener answering with requestThumbnail does not start
        // decoding the picture just dropped.
        dropped.insert(itemId);
        emit thumbnailDropped(itemId);
    }
}

// Removes every trace but the place in inView, so the next requestThumbnail starts afresh and may
// use cached facts.
void PlaylistThumbnailStore::forgetClip(quint64 itemId)
{
    if (thumbnailer)
        thumbnailer->cancel(itemId);
    releaseThumbnail(itemId);
    dropped.remove(itemId);
    requestedPositions.remove(itemId);
    factsFiles.remove(itemId);
    awaitingFirstFacts.remove(itemId);
    errorTexts.remove(itemId);
    videoSizes.remove(itemId);
    durations.remove(itemId);
    codecTexts.remove(itemId);
    audioChannelCounts.remove(itemId);
    frameRateTexts.remove(itemId);
}

void PlaylistThumbnailStore::setAudioThumbnailOption(bool prefer)
{
    if (prefer == preferAudioAlbumArt)
        return;
    preferAudioAlbumArt = prefer;
    const PlaylistDocument document = model->toDocument();
    for (const PlaylistItem& item : document.items) {
        if (item.mediaType != PlaylistMediaType::Audio)
            continue;
        // The album art choice is read when a request is submitted, so pictures made under the old
        // choice have to go.
        forgetClip(item.id);
        emit thumbnailChanged(item.id);
    }
}

void PlaylistThumbnailStore::followSettings(quint64 itemId, const PlaylistItemSettings& settings)
{
    if (!thumbnailer)
        return;
    const std::optional<PlaylistItem> item = model->item(itemId);
    if (!item || item->mediaType != PlaylistMediaType::Video || model->isItemOffline(itemId)
        || model->isItemAnalyzing(itemId))
        return;
    // A clip never requested needs nothing here: its first request reads the position current at
    // that time. Otherwise only a changed position counts, say 5000 noted and 8000 now; a new out
    // point alone submits nothing.
    const auto requested = requestedPositions.constFind(itemId);
    if (requested == requestedPositions.cend() || *requested == settings.thumbnailPositionMs)
        return;
    // The old picture stays until the new one arrives.
    submitRequest(*item);
}

void PlaylistThumbnailStore::followAvailability(quint64 itemId, bool offline)
{
    if (offline) {
        if (thumbnailer) {
            if (const std::optional<PlaylistItem> item = model->item(itemId))
                thumbnailer->invalidatePath(item->filePath);
        }
        // This also clears the dropped mark, which would make requestThumbnail return at once when
        // the file comes back.
        forgetClip(itemId);
    } else {
        requestThumbnail(itemId);
    }
    emit thumbnailChanged(itemId);
}

// Compares the clip's path with the one its facts or last request came from; changes that leave
// the path alone keep everything.
void PlaylistThumbnailStore::followFile(quint64 itemId)
{
    const auto noted = factsFiles.constFind(itemId);
    if (noted == factsFiles.cend())
        return;
    const std::optional<PlaylistItem> item = model->item(itemId);
    if (!item || item->filePath == *noted)
        return;
    // Another file under the same clip: nothing kept describes it.
    forgetClip(itemId);
    emit thumbnailChanged(itemId);
}

void PlaylistThumbnailStore::clearAll()
{
    if (thumbnailer)
        thumbnailer->cancelAll();
    requestedPositions.clear();
    factsFiles.clear();
    awaitingFirstFacts.clear();
    thumbnails.clear();
    imagesByKey.clear();
    imageKeyOfClip.clear();
    // The images were cleared without releaseThumbnail, so the byte total is reset by hand.
    keptBytes = 0;
    // Both go together, since recencyOf holds iterators into this list.
    recency.clear();
    recencyOf.clear();
    inView.clear();
    dropped.clear();
    errorTexts.clear();
    videoSizes.clear();
    durations.clear();
    codecTexts.clear();
    audioChannelCounts.clear();
    frameRateTexts.clear();
}
