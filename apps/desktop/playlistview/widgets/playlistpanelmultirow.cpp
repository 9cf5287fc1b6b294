#include "playlistview/widgets/playlistpanelmultirow.h"

#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"
#include "playlistview/playlistformatting.h"
#include "playlistview/playlistitemroles.h"
#include "playlistview/widgets/multirowcell.h"
#include "playlistview/widgets/playlistlistwidget.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTextDocument>
#include <QToolTip>

#include <cmath>
#include <optional>
#include <utility>

using namespace playlist_view;
using Action = ControllerOperations::Action;

namespace {

// The rectangle the hit test and the menu use: the row without its bottom pixel.
MultiRowCellLayout rowLayout(const QListWidget* list, const QListWidgetItem* item)
{
    return multiRowCellLayout(list->visualItemRect(item).adjusted(0, 0, 0, -1));
}

// Qt guesses rich text from the first line only; these texts carry names further down, so they
// are always made literal.
QString literalToolTip(const QString& text)
{
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

QPoint roundedPoint(const QPointF& p)
{
    return QPoint(int(std::round(p.x())), int(std::round(p.y())));
}

} // namespace

PlaylistPanelMultiRow::PlaylistPanelMultiRow(QWidget* menuParent, PlaylistListWidget* list, PlaylistModel* model,
                                             ControllerOperations* operations, Signals out)
    : menuParent(menuParent)
    , list(list)
    , model(model)
    , operations(operations)
    , out(std::move(out))
{
}

MultiRowHit PlaylistPanelMultiRow::hitTest(const QPoint& point) const
{
    MultiRowHit hit;
    QListWidgetItem* item = list->itemAt(point);
    if (!item)
        return hit;
    hit.itemId = item->data(ItemIdRole).toULongLong();
    const MultiRowCellLayout layout = rowLayout(list, item);
    for (int i = 0; i < 3; ++i) {
        if (layout.cellRects[i].contains(point)) {
            hit.column = i;
            hit.kind = MultiRowHitKind::Cell;
            return hit;
        }
    }
    // The chips are not drawn while the clip is analysed.
    if (item->data(AnalyzingRole).toBool())
        return hit;
    if (layout.startChipRect.contains(point))
        hit.kind = MultiRowHitKind::StartChip;
    else if (layout.endChipRect.contains(point))
        hit.kind = MultiRowHitKind::EndChip;
    return hit;
}

// Clip names and the cell provider's labels come from documents and files: shown literally.
QString PlaylistPanelMultiRow::toolTip(const MultiRowHit& hit) const
{
    if (!model)
        return {};
    const std::optional<PlaylistItem> clip = model->item(hit.itemId);
    if (!clip)
        return {};
    switch (hit.kind) {
    case MultiRowHitKind::StartChip: {
        const bool play = clip->settings.startMode == PlaylistStartMode::Play;
        return qtTrId("multi_output.tip.start")
            .arg(qtTrId(play ? "common.play" : "common.pause").toUpper(),
                 qtTrId(play ? "multi_output.tip.start_play" : "multi_output.tip.start_pause"));
    }
    case MultiRowHitKind::EndChip: {
        const int mode = int(clip->settings.endMode);
        const char* detail = "multi_output.tip.end_pause";
        switch (clip->settings.endMode) {
        case PlaylistEndMode::Stop: detail = "multi_output.tip.end_stop"; break;
        case PlaylistEndMode::Repeat: detail = "multi_output.tip.end_repeat"; break;
        case PlaylistEndMode::Next: detail = "multi_output.tip.end_next"; break;
        case PlaylistEndMode::Goto: detail = "multi_output.tip.end_goto"; break;
        default: break;
        }
        return qtTrId("multi_output.tip.end").arg(endModeName(mode).toUpper(), qtTrId(detail));
    }
    case MultiRowHitKind::Cell: {
        if (hit.column == 0)
            return literalToolTip(QStringLiteral("OUT 1 \u00B7 %1\n%2").arg(clip->row).arg(clip->displayName));
        const plovis::MultiRowCell cell = multiRowCellFor(hit.itemId, hit.column);
        if (!cell.assigned)
            return qtTrId("multi_output.tip.empty_cell").arg(hit.column + 1);
        const QString detail = cell.soloLabel.isEmpty() ? qtTrId("multi_output.tip.cell") : cell.soloLabel;
        return literalToolTip(QStringLiteral("OUT %1 \u00B7 %2\n%3").arg(hit.column + 1).arg(clip->row).arg(detail));
    }
    case MultiRowHitKind::None:
        break;
    }
    return {};
}

bool PlaylistPanelMultiRow::handleViewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const MultiRowHit hit = hitTest(help->pos());
        const QString text = hit.kind != MultiRowHitKind::None ? toolTip(hit) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, list->viewport(), QRect());
        return true;
    }
    case QEvent::ContextMenu: {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        if (menuEvent->reason() == QContextMenuEvent::Keyboard)
            return false;
        const MultiRowHit hit = hitTest(menuEvent->pos());
        if (hit.kind == MultiRowHitKind::Cell && hit.column >= 1) {
            out.cellContextMenuRequested(hit.itemId, hit.column, menuEvent->globalPos());
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
        const MultiRowHit hit = hitTest(roundedPoint(mouse->position()));
        if (hit.kind == MultiRowHitKind::Cell || hit.kind == MultiRowHitKind::None) {
            if (doubleClick && hit.kind == MultiRowHitKind::Cell && hit.column >= 1) {
                out.cellEditRequested(hit.itemId, hit.column);
                return true;
            }
            return false;
        }
        const std::optional<PlaylistItem> clip = model ? model->item(hit.itemId) : std::nullopt;
        if (!clip)
            return true;
        if (hit.kind == MultiRowHitKind::StartChip) {
            const PlaylistStartMode next = clip->settings.startMode != PlaylistStartMode::Play
                ? PlaylistStartMode::Play
                : PlaylistStartMode::Pause;
            if (operations)
                operations->executeValue(Action::SetItemStartMode, qulonglong(hit.itemId), next);
        } else if (!doubleClick) {
            showEndModeMenu(list->itemAt(roundedPoint(mouse->position())), hit.itemId);
        }
        return true;
    }
    default:
        return false;
    }
}

void PlaylistPanelMultiRow::showEndModeMenu(QListWidgetItem* item, quint64 itemId)
{
    const std::optional<PlaylistItem> clip = model->item(itemId);
    if (!item || !clip)
        return;
    QMenu menu(menuParent);
    menu.setObjectName(QStringLiteral("playlistMultiRowEndModeMenu"));
    const bool enabled = !model->isItemSettingsLocked(itemId) && !model->isItemAnalyzing(itemId);
    const QPointer<ControllerOperations> requests = operations;
    for (int mode = 0; mode <= 3; ++mode) {
        QAction* action = menu.addAction(endModeName(mode));
        action->setCheckable(true);
        action->setChecked(int(clip->settings.endMode) == mode);
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, menuParent, [requests, itemId, mode] {
            if (requests)
                requests->executeValue(Action::SetItemEndMode, qulonglong(itemId), PlaylistEndMode(mode));
        });
    }
    if (clip->settings.endMode == PlaylistEndMode::Goto) {
        menu.addSeparator();
        QAction* gotoAction = menu.addAction(qtTrId("common.goto"));
        gotoAction->setCheckable(true);
        gotoAction->setChecked(true);
        gotoAction->setEnabled(false);
    }
    const QRect chip = rowLayout(list, item).endChipRect;
    menu.exec(list->viewport()->mapToGlobal(chip.bottomLeft()));
}
