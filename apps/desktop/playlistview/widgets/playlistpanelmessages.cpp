#include "playlistview/widgets/playlistpanelmessages.h"

#include "app/localizedtext.h"
#include "app/widgets/userinfocenter.h"
#include "playlist/playlistmodel.h"

#include <QFileInfo>
#include <QSet>

namespace {

const char* const kPlaylistSource = "PLAYLIST";

} // namespace

PlaylistPanelMessages::PlaylistPanelMessages(UserInfoCenter* infoCenter, PlaylistModel* model)
    : infoCenter(infoCenter)
    , model(model)
{
}

void PlaylistPanelMessages::reportSelectedItemError(quint64 selectedItemId)
{
    if (!infoCenter || !model)
        return;
    const quint64 selected = selectedItemId;
    QString message;
    const char* id = nullptr;
    if (selected != 0 && selected == model->onAirItemId()) {
        message = model->onAirError();
        if (!message.isEmpty())
            id = QT_TRID_NOOP("playlist.error.on_air");
    } else if (model->cueItemId() != 0 && model->cueItemId() == selected) {
        message = model->cueMessage();
        if (model->cueState() == PlaylistCueState::Failed)
            id = QT_TRID_NOOP("playlist.error.cue");
    }
    if (!id) {
        lastErrorKey.clear();
        return;
    }
    LocalizedText text(id);
    // A missing file is said as such in the message line itself, not only in its detail: the
    // line is what stays in the footer.
    if (selected != model->onAirItemId() && model->isItemOffline(selected)) {
        id = QT_TRID_NOOP("playlist.error.cue_offline");
        const std::optional<PlaylistItem> clip = model->item(selected);
        text = LocalizedText(id).arg(clip ? QFileInfo(clip->filePath).fileName() : QString());
    }
    const QString key = QStringLiteral("%1\n%2\n%3").arg(QString::number(selected), QString::fromLatin1(id), message);
    if (key == lastErrorKey)
        return;
    lastErrorKey = key;
    infoCenter->showError(QString::fromLatin1(kPlaylistSource), text, message);
}

void PlaylistPanelMessages::reportActionBlocked(PlaylistItemAction action)
{
    if (!infoCenter)
        return;
    QString name;
    switch (action) {
    case PlaylistItemAction::OnAir: name = qtTrId("playlist.on_air"); break;
    case PlaylistItemAction::Edit: name = qtTrId("info.source.edit"); break;
    case PlaylistItemAction::Dsk: name = QStringLiteral("DSK"); break;
    case PlaylistItemAction::Copy: name = qtTrId("playlist.conversion.copy_item_action"); break;
    case PlaylistItemAction::CopyState: name = qtTrId("playlist.context.copy_state"); break;
    case PlaylistItemAction::PasteState: name = qtTrId("playlist.context.paste_state"); break;
    }
    infoCenter->showWarning(QString::fromLatin1(kPlaylistSource),
                            LocalizedText("playlist.conversion.action_unavailable").arg(name), QString());
}

void PlaylistPanelMessages::warnInterlaced(const PlaylistItem& record, const QString& frameRate)
{
    if (!infoCenter || !frameRate.endsWith(QLatin1Char('i')) || record.filePath.isEmpty())
        return;
    static QSet<QString> warnedInterlacedPaths;
    const QString key = QFileInfo(record.filePath).absoluteFilePath().toLower();
    if (warnedInterlacedPaths.contains(key))
        return;
    warnedInterlacedPaths.insert(key);
    infoCenter->showWarning(QString::fromLatin1(kPlaylistSource),
                            LocalizedText("playlist.interlaced_warning").arg(QFileInfo(record.filePath).fileName()).arg(frameRate),
                            QString());
}
