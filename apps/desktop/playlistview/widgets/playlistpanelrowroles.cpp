#include "playlistview/widgets/playlistpanelrowroles.h"

#include "app/widgets/uimetrics.h"
#include "media/playlistthumbnailstore.h"
#include "playlist/playlistmodel.h"
#include "playlistview/playlistformatting.h"
#include "playlistview/playlistitemroles.h"
#include "playlistview/widgets/rowpainting.h"

#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QListWidgetItem>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>

using namespace playlist_view;

namespace {

const QString kDash = QStringLiteral("\u2014");

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

PlaylistPanelRowRoles::PlaylistPanelRowRoles(PlaylistModel* model, PlaylistThumbnailStore* thumbnails,
                                             std::function<void()> separatorsChanged)
    : model(model)
    , thumbnails(thumbnails)
    , separatorsChanged(std::move(separatorsChanged))
{
}

QPixmap PlaylistPanelRowRoles::placeholderFor(const PlaylistItem& item)
{
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(int(item.mediaType))
                            .arg(uiScaled(120))
                            .arg(mediaTypeDisplayText(int(item.mediaType)), qtTrId("media.generating"));
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        if (cache.size() > 64)
            cache.clear();
        it = cache.insert(key, generatingThumbnailPixmap(item));
    }
    return it.value();
}

void PlaylistPanelRowRoles::writeThumbnail(QListWidgetItem* item, const PlaylistItem& record) const
{
    item->setData(ThumbnailRole, thumbnails->hasThumbnail(record.id) ? thumbnails->thumbnail(record.id)
                                                                     : placeholderFor(record));
    item->setData(ThumbnailErrorRole, thumbnails->thumbnailError(record.id));
}

void PlaylistPanelRowRoles::setSeparator(QListWidgetItem* item, quint64 itemId, bool separatorBelow)
{
    // The row sizing follows before the role changes, so the relayout it causes sees both.
    if (separatorBelow)
        separatorItemIds.insert(itemId);
    else
        separatorItemIds.remove(itemId);
    separatorsChanged();
    item->setData(SeparatorBelowRole, separatorBelow);
}

void PlaylistPanelRowRoles::addSeparatorRow(quint64 itemId)
{
    separatorItemIds.insert(itemId);
    separatorsChanged();
}

void PlaylistPanelRowRoles::writeData(QListWidgetItem* item, quint64 itemId, const PlaylistItem& record)
{
    const PlaylistItemSettings& s = record.settings;
    const std::optional<ItemAnalysisState> analysis = model->itemAnalysisState(itemId);
    const bool analysing = analysis.has_value();
    const bool offline = model->isItemOffline(itemId);
    const int pass = model->itemRepeatPass(itemId);

    const QString name = record.displayName.isEmpty() ? fileNameOf(record.filePath) : record.displayName;
    const QString points = analysing ? kDash : itemPointsText(s);
    const QString modes = analysing ? analysisStateText(*analysis) : itemModesText(s, pass);
    const QString text = QStringLiteral("%1  %2\n%3\n%4").arg(QString::number(record.row)).arg(name, points, modes);
    item->setText(text);
    item->setData(RowNumberRole, record.row);
    item->setData(DisplayNameRole, name);
    item->setData(InPointTextRole, analysing ? kDash : formatTimecode(s.inPointMs));

    const QString suffix = QFileInfo(record.filePath).suffix().toUpper();
    const QString typeBase = suffix.isEmpty() ? kDash : suffix;
    const QString codec = analysing ? QString() : thumbnails->codecText(itemId);
    const QString typeText = codec.isEmpty() ? typeBase : QStringLiteral("%1 (%2)").arg(typeBase, codec);
    item->setData(TypeTextRole, typeText);

    const QSize size = thumbnails->videoSize(itemId);
    const std::optional<qint64> duration = s.outPointMs ? s.outPointMs : thumbnails->mediaDuration(itemId);
    QString outText = kDash;
    QString rate;
    if (!analysing) {
        outText = duration ? formatTimecode(*duration) : kDash;
        rate = thumbnails->frameRateText(itemId);
    }
    item->setData(OutPointTextRole, outText);

    QString resolution = kDash;
    if (!analysing && size.width() > 0 && size.height() > 0) {
        if (rate.isEmpty())
            resolution = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        else
            resolution = QStringLiteral("%1x%2 %3%4")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(rate)
                             .arg(rate.endsWith(QLatin1Char('i')) ? QStringLiteral(" \u26A0") : QString());
    }
    item->setData(ResolutionTextRole, resolution);

    QString audio;
    if (record.sourceType == PlaylistSourceType::File) {
        const int channels = analysing ? -1 : thumbnails->audioChannelCount(itemId);
        if (channels >= 1)
            audio = QStringLiteral("%1 ch").arg(channels);
        else if (channels == 0)
            audio = qtTrId("playlist.item.audio_none");
        else
            audio = kDash;
    }
    item->setData(AudioTextRole, audio);

    QString durationText = kDash;
    if (!analysing && duration) {
        const qint64 in = std::max<qint64>(s.inPointMs, 0);
        const qint64 end = std::max(*duration, in);
        qint64 length = 0;
        if (s.showStartMs || s.showEndMs) {
            const qint64 start = std::clamp(s.showStartMs.value_or(in), in, end);
            const qint64 stop = std::clamp(s.showEndMs.value_or(end), start, end);
            length = stop - start;
        } else {
            // Both are range-checked times of the document; the difference cannot overflow.
            length = std::max<qint64>(*duration - s.inPointMs, 0);
        }
        durationText = formatTimecode(length);
    }
    item->setData(DurationTextRole, durationText);

    QString volume = kDash;
    if (!analysing) {
        if (s.nominalVolumeTenthsDb == -960)
            volume = QStringLiteral("\u2212\u221E dB");
        else
            volume = QStringLiteral("%1%2 dB")
                         .arg(s.nominalVolumeTenthsDb >= 0 ? QStringLiteral("+") : QString())
                         .arg(s.nominalVolumeTenthsDb / 10.0, 0, 'f', 2);
    }
    item->setData(VolumeTextRole, volume);
    item->setData(StartModeTextRole, analysing ? kDash : startModeSummary(s).toUpper());
    item->setData(EndModeTextRole, analysing ? kDash : endModeSummary(s, pass).toUpper());
    item->setData(StartModeRole, int(s.startMode));
    item->setData(EndModeRole, int(s.endMode));
    item->setData(AnalyzingRole, analysing);
    item->setData(ItemColorRole, int(record.color));
    setSeparator(item, itemId, record.separatorBelow);
    item->setData(OfflineRole, offline);
    item->setData(ThumbnailLoadingRole, !offline && !analysing && thumbnails->isThumbnailLoading(itemId));
    item->setData(AnalysisOverlayRole, analysing);
    item->setData(AnalysisPermilleRole, analysing ? -1 : 0);
    item->setData(AnalysisTextRole, analysing ? analysisStateText(*analysis) : QString());

    QString accessible = text + QStringLiteral("\nRES %1  DUR %2  VOL %3  TYPE %4")
                                    .arg(resolution, durationText, volume, typeText);
    if (offline)
        accessible += QStringLiteral("\nMEDIA OFFLINE");
    item->setData(Qt::AccessibleTextRole, accessible);
}

void PlaylistPanelRowRoles::writeState(QListWidgetItem* item, quint64 itemId) const
{
    const bool onAir = itemId == model->onAirItemId();
    const bool dsk = itemId == model->dskItemId();
    const bool edit = itemId == model->editItemId();
    const int flags = (onAir ? ItemOnAirFlag : 0) | (dsk ? ItemDskFlag : 0) | (edit ? ItemEditFlag : 0);
    if (item->data(ItemStateFlagsRole).toInt() != flags)
        item->setData(ItemStateFlagsRole, flags);
    int status = 0;
    if (onAir) {
        status = 4;
    } else if (itemId == model->cueItemId()) {
        switch (model->cueState()) {
        case PlaylistCueState::Ready: status = 2; break;
        case PlaylistCueState::Failed: status = 3; break;
        case PlaylistCueState::Requested:
        case PlaylistCueState::Preparing: status = 1; break;
        default: status = 0; break;
        }
    }
    if (item->data(ItemStatusRole).toInt() != status) {
        item->setData(ItemStatusRole, status);
        item->setIcon(statusIcon(status));
    }
    QFont font = item->font();
    font.setWeight(onAir || dsk || edit || status == 2 ? QFont::Bold : QFont::Normal);
    item->setFont(font);

    const std::optional<PlaylistItem> rec = model->item(itemId);
    const std::optional<ItemAnalysisState> analysis = model->itemAnalysisState(itemId);
    QString description = analysis ? analysisStateText(*analysis) : qtTrId("playlist.item.description");
    if (onAir)
        description = qtTrId("playlist.state.on_air");
    else if (status == 2)
        description = qtTrId("playlist.state.cue_ready");
    else if (status == 1)
        description = qtTrId("playlist.state.cue_pending");
    else if (status == 3)
        description = qtTrId("playlist.state.cue_failed");
    QStringList states;
    if (onAir)
        states << qtTrId("playlist.on_air");
    if (dsk)
        states << QStringLiteral("DSK");
    if (edit)
        states << QStringLiteral("EDIT");
    if (!states.isEmpty())
        description += qtTrId("playlist.item.state_suffix").arg(states.join(QStringLiteral(", ")));
    if (rec) {
        if (!analysis)
            description += QLatin1Char(' ') + itemPointsText(rec->settings) + QLatin1Char(' ')
                           + itemModesText(rec->settings, model->itemRepeatPass(itemId));
        if (rec->color != PlaylistItemColor::Default)
            description += qtTrId("playlist.item.color_suffix").arg(itemColorDisplayText(int(rec->color)));
        if (rec->separatorBelow)
            description += qtTrId("playlist.item.separator_below_suffix");
    }
    item->setData(Qt::AccessibleDescriptionRole, description);
}
