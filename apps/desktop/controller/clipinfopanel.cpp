#include "controller/clipinfopanel.h"

#include "media/playlistthumbnailstore.h"
#include "multioutput/combinedtiming.h"
#include "playlist/playlistmodel.h"
#include "playlistview/playlistformatting.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

using playlist_view::formatTimecode;
using playlist_view::mediaTypeDisplayText;

// The Out point when set, else what the store knows of the media's length.
std::optional<qint64> clipEndMs(const PlaylistItem& item, const PlaylistThumbnailStore* store)
{
    if (item.settings.outPointMs)
        return item.settings.outPointMs;
    if (store)
        return store->mediaDuration(item.id);
    return std::nullopt;
}

QString volumeLineText(int tenthsDb)
{
    return QStringLiteral("%1%2 dB")
        .arg(tenthsDb >= 0 ? QStringLiteral("+") : QString())
        .arg(static_cast<double>(tenthsDb) / 10.0, 0, 'f', 2);
}

} // namespace

QStringList formatClipInfoPanel(const PlaylistModel* model, const PlaylistThumbnailStore* store, quint64 itemId)
{
    if (!model)
        return {};
    const std::optional<PlaylistItem> item = model->item(itemId);
    if (!item)
        return {};
    const std::optional<qint64> end = clipEndMs(*item, store);
    const qint64 inMs = item->settings.inPointMs;
    const QString none = QStringLiteral("--");
    QStringList lines;
    lines.append(QStringLiteral("IN  %1    OUT  %2").arg(formatTimecode(inMs), end ? formatTimecode(*end) : none));
    const QString length = end ? formatTimecode(std::max<qint64>(*end - inMs, 0)) : none;
    lines.append(QStringLiteral("DUR  %1    VOL  %2").arg(length, volumeLineText(item->settings.nominalVolumeTenthsDb)));
    if (store) {
        const QSize size = store->videoSize(itemId);
        const QString resolution =
            size.isValid()
                ? QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height()).arg(store->codecText(itemId)).trimmed()
                : none;
        const QString rate = store->frameRateText(itemId);
        lines.append(QStringLiteral("RES  %1    TYPE  %2%3")
                         .arg(resolution, mediaTypeDisplayText(static_cast<int>(item->mediaType)),
                              rate.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(rate)));
        const int channels = store->audioChannelCount(itemId);
        const QString audio = channels >= 1   ? QStringLiteral("%1 ch").arg(channels)
                              : channels == 0 ? qtTrId("playlist.item.audio_none")
                                              : none;
        lines.append(QStringLiteral("AUDIO  %1").arg(audio));
    }
    lines.append(QStringLiteral("FILE  %1").arg(QDir::toNativeSeparators(item->filePath)));
    return lines;
}

qint64 clipPlayLengthMs(const PlaylistModel* model, const PlaylistThumbnailStore* store, quint64 itemId)
{
    const std::optional<PlaylistItem> item = model ? model->item(itemId) : std::nullopt;
    if (!item)
        return -1;
    const std::optional<qint64> duration = store ? store->mediaDuration(itemId) : std::nullopt;
    return plovis::playableLengthMs(*item, duration.value_or(-1));
}

QString formatShortDuration(qint64 ms)
{
    const qint64 totalSeconds = std::max<qint64>(ms, 0) / 1000;
    const qint64 hours = totalSeconds / 3600;
    const qint64 minutes = (totalSeconds / 60) % 60;
    const qint64 seconds = totalSeconds % 60;
    const QString tail =
        QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QStringLiteral("%1:%2").arg(hours).arg(tail) : tail;
}

QString clipDisplayName(const PlaylistModel* model, quint64 itemId)
{
    const std::optional<PlaylistItem> item = model ? model->item(itemId) : std::nullopt;
    if (!item)
        return {};
    return item->displayName.isEmpty() ? QFileInfo(item->filePath).fileName() : item->displayName;
}
