#include "playlistview/widgets/playlistpanelvisiblefirst.h"

#include "media/playlistthumbnailstore.h"
#include "playlistview/playlistitemroles.h"

#include <QEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

// A viewport of clip tiles holds a few hundred at most; the rest keep their order.
constexpr int kMaxPreferred = 256;

} // namespace

PlaylistPanelVisibleFirst::PlaylistPanelVisibleFirst(QListWidget* list, PlaylistThumbnailStore* store)
    : QObject(list)
    , list(list)
    , store(store)
    , viewport(list->viewport())
    , timer(new QTimer(this))
{
    timer->setSingleShot(true);
    timer->setInterval(0);
    connect(timer, &QTimer::timeout, this, &PlaylistPanelVisibleFirst::preferShown);
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, &PlaylistPanelVisibleFirst::schedule);
    viewport->installEventFilter(this);
}

void PlaylistPanelVisibleFirst::schedule()
{
    timer->start();
}

bool PlaylistPanelVisibleFirst::eventFilter(QObject* watched, QEvent* event)
{
    // Only the viewport kept at construction: the list may be half destroyed when it is deleted.
    if (watched == viewport && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        schedule();
    return false;
}

void PlaylistPanelVisibleFirst::preferShown()
{
    if (!store || list->count() == 0)
        return;
    const QRect area = list->viewport()->rect();
    const QModelIndex top = list->indexAt(area.topLeft() + QPoint(1, 1));
    const QModelIndex bottom = list->indexAt(area.bottomRight() - QPoint(1, 1));
    const int first = top.isValid() ? top.row() : 0;
    const int last = std::min({bottom.isValid() ? bottom.row() : list->count() - 1, list->count() - 1,
                               first + kMaxPreferred - 1});
    QList<quint64> shown;
    shown.reserve(last - first + 1);
    for (int row = first; row <= last; ++row)
        shown.append(list->item(row)->data(playlist_view::ItemIdRole).toULongLong());
    store->preferThumbnails(shown);
}
