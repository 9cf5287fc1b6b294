#include "playlist/playlistmodel.h"

#include "playlist/clipids.h"
#include "playlist/mediaavailabilitymonitor.h"

#include <QFileInfo>
#include <QUuid>

namespace {

constexpr int kDefaultProbeTimeoutMs = 10000;

bool defaultFileExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

} // namespace

PlaylistModel::PlaylistModel(QObject* parent)
    : PlaylistModel(parent, &defaultFileExists, kDefaultProbeTimeoutMs)
{
}

PlaylistModel::PlaylistModel(QObject* parent, FileCheck fileExists, int probeTimeoutMs)
    : QObject(parent)
    , m_timeline(std::make_unique<PlaylistTimeline>(this))
    , m_availabilityMonitor(
          std::make_unique<MediaAvailabilityMonitor>(this, std::move(fileExists), probeTimeoutMs))
    , m_documentId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    registerPlaylistMetaTypes();
    PlaylistInfo first;
    first.number = 1;
    m_playlistInfos.insert(1, first);
    m_playlistOrder.append(1);
    m_playlistItemIds.insert(1, {});
}

// Members go in reverse order: the monitor before the timeline, both before the QObject base.
PlaylistModel::~PlaylistModel() = default;

QString PlaylistModel::documentId() const { return m_documentId; }
QList<MacroDefinition> PlaylistModel::macros() const { return m_macros; }
qint64 PlaylistModel::manualCrossfadeDurationMs() const { return m_manualCrossfadeDurationMs; }
bool PlaylistModel::isBulkUndoAvailable() const { return m_bulkUndo.has_value(); }
int PlaylistModel::activePlaylistNumber() const { return m_activePlaylistNumber; }
quint64 PlaylistModel::onAirItemId() const { return m_onAirItemId; }
QString PlaylistModel::onAirError() const { return m_onAirError; }
quint64 PlaylistModel::cueItemId() const { return m_cueItemId; }
PlaylistCueState PlaylistModel::cueState() const { return m_cueState; }
QString PlaylistModel::cueMessage() const { return m_cueMessage; }
quint64 PlaylistModel::dskItemId() const { return m_dskItemId; }
quint64 PlaylistModel::editItemId() const { return m_editItemId; }

std::optional<quint64> PlaylistModel::issueItemIds(quint64 count)
{
    return issueClipIds(m_nextItemId, count);
}

int PlaylistModel::numberForNewPlaylist() const
{
    return newPlaylistNumber(m_playlistOrder, m_bulkUndo);
}

PlaylistInfo PlaylistModel::headerOrDefault(int playlistNumber) const
{
    return m_playlistInfos.value(playlistNumber);
}

QList<quint64> PlaylistModel::playlistItemIdList(int playlistNumber) const
{
    return m_playlistItemIds.value(playlistNumber);
}

QList<PlaylistInfo> PlaylistModel::playlists() const
{
    QList<PlaylistInfo> result;
    result.reserve(m_playlistOrder.size());
    for (int number : m_playlistOrder)
        result.append(headerOrDefault(number));
    return result;
}

QString PlaylistModel::playlistName(int playlistNumber) const
{
    return headerOrDefault(playlistNumber).name;
}

int PlaylistModel::playlistPosition(int playlistNumber) const
{
    const qsizetype index = m_playlistOrder.indexOf(playlistNumber);
    return index < 0 ? playlistNumber : static_cast<int>(index) + 1;
}

int PlaylistModel::playlistNumberAt(int position) const
{
    if (position < 1 || position > m_playlistOrder.size())
        return 0;
    return m_playlistOrder.at(position - 1);
}

bool PlaylistModel::isManualCrossfadeEnabled(int playlistNumber) const
{
    return headerOrDefault(playlistNumber).manualCrossfadeEnabled;
}

bool PlaylistModel::isLibraryPlaylist(int playlistNumber) const
{
    return playlistNumber > 0 && headerOrDefault(playlistNumber).library;
}

bool PlaylistModel::isDedicatedPlaylist(int playlistNumber) const
{
    if (playlistNumber <= 0)
        return false;
    const PlaylistInfo info = headerOrDefault(playlistNumber);
    return info.library || info.auxOutput > 0;
}

int PlaylistModel::libraryPlaylistNumber() const
{
    for (int number : m_playlistOrder) {
        if (headerOrDefault(number).library)
            return number;
    }
    return 0;
}

int PlaylistModel::regularPlaylistCount() const
{
    int count = 0;
    for (int number : m_playlistOrder) {
        const PlaylistInfo info = headerOrDefault(number);
        if (!info.library && info.auxOutput <= 0)
            ++count;
    }
    return count;
}

int PlaylistModel::playlistAuxOutput(int playlistNumber) const
{
    return headerOrDefault(playlistNumber).auxOutput;
}

int PlaylistModel::auxOutputPlaylist(int outputIndex) const
{
    if (outputIndex <= 0)
        return 0;
    for (int number : m_playlistOrder) {
        if (headerOrDefault(number).auxOutput == outputIndex)
            return number;
    }
    return 0;
}

int PlaylistModel::itemCount(int playlistNumber) const
{
    return static_cast<int>(m_playlistItemIds.value(playlistNumber).size());
}

int PlaylistModel::activeItemCount() const
{
    return itemCount(m_activePlaylistNumber);
}

quint64 PlaylistModel::itemIdAt(int playlistNumber, int row) const
{
    const auto it = m_playlistItemIds.constFind(playlistNumber);
    if (it == m_playlistItemIds.cend() || row < 0 || row >= it->size())
        return 0;
    return it->at(row);
}

quint64 PlaylistModel::activeItemIdAt(int row) const
{
    return itemIdAt(m_activePlaylistNumber, row);
}

std::optional<PlaylistItem> PlaylistModel::item(quint64 itemId) const
{
    const auto it = m_items.constFind(itemId);
    if (it == m_items.cend())
        return std::nullopt;
    return *it;
}

int PlaylistModel::rowOfItem(quint64 itemId) const
{
    const auto it = m_items.constFind(itemId);
    if (it == m_items.cend())
        return -1;
    return static_cast<int>(m_playlistItemIds.value(it->playlistNumber).indexOf(itemId));
}

quint64 PlaylistModel::rowItemForOutput(int outputIndex, quint64 rowItemId) const
{
    const int playlistNumber = auxOutputPlaylist(outputIndex);
    if (playlistNumber == 0 || rowItemId == 0)
        return 0;
    for (quint64 id : m_playlistItemIds.value(playlistNumber)) {
        const auto it = m_items.constFind(id);
        if (it != m_items.cend() && it->rowItem == rowItemId)
            return id;
    }
    return 0;
}

bool PlaylistModel::isItemAnalyzing(quint64 itemId) const
{
    return m_analysisStates.contains(itemId);
}

std::optional<ItemAnalysisState> PlaylistModel::itemAnalysisState(quint64 itemId) const
{
    const auto it = m_analysisStates.constFind(itemId);
    if (it == m_analysisStates.cend())
        return std::nullopt;
    return *it;
}

int PlaylistModel::itemRepeatPass(quint64 itemId) const
{
    return m_repeatPasses.value(itemId, 0);
}

bool PlaylistModel::isItemOffline(quint64 itemId) const
{
    return m_availabilityMonitor->isOffline(itemId);
}

bool PlaylistModel::isItemSettingsLocked(quint64 itemId) const
{
    if (itemId == 0)
        return false;
    if (m_settingsLockedItems.contains(itemId))
        return true;
    const auto it = m_items.constFind(itemId);
    return it != m_items.cend() && it->sourceType != PlaylistSourceType::File;
}

bool PlaylistModel::areItemPointsLocked(quint64 itemId) const
{
    if (itemId == 0)
        return false;
    return itemId == m_onAirItemId || isItemSettingsLocked(itemId);
}

bool PlaylistModel::fitsKnownDuration(quint64 itemId, PlaylistItemSettings settings) const
{
    if (!m_items.contains(itemId))
        return false;
    const auto known = m_knownDurations.constFind(itemId);
    if (known == m_knownDurations.cend())
        return true;
    const qint64 durationMs = *known;
    if (settings.inPointMs >= durationMs)
        return false;
    return !settings.outPointMs || *settings.outPointMs <= durationMs;
}

TimelineResult PlaylistModel::buildTimeline(quint64 startItemId,
                                            std::optional<TimelineProgress> progress,
                                            bool singleClip) const
{
    return m_timeline->build(startItemId, progress, singleClip);
}

quint64 PlaylistModel::nextItemForEndMode(quint64 itemId, int mode, quint64 excludedItemId) const
{
    return m_timeline->nextForEndMode(itemId, mode, excludedItemId);
}

quint64 PlaylistModel::nextPlayableItem(quint64 itemId, quint64 excludedItemId) const
{
    return m_timeline->nextPlayable(itemId, excludedItemId);
}

quint64 PlaylistModel::nextItemForOwnEndMode(quint64 itemId, quint64 excludedItemId) const
{
    return m_timeline->nextForOwnEndMode(itemId, excludedItemId);
}

ProjectedEnd PlaylistModel::projectedEnd(quint64 itemId, TimelineProgress progress) const
{
    return m_timeline->projectedEnd(itemId, progress);
}

void PlaylistModel::requestMediaAvailabilityCheck()
{
    m_availabilityMonitor->requestCheck();
}

void PlaylistModel::suspendMediaAvailabilityChecks()
{
    m_availabilityMonitor->suspend();
}

bool PlaylistModel::isMediaAvailabilityIdle() const
{
    return m_availabilityMonitor->isIdle();
}
