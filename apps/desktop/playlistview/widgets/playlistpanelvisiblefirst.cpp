#include "playlistview/widgets/playlistpanelvisiblefirst.h"

#include "media/playlistthumbnailstore.h"
#include "playlistview/playlistitemroles.h"

#include <QEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QTimer>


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
    // A paint too: rows come into view without a scroll when rows above them leave or the view
    // mode changes, and the store asks again for the dropped thumbnails of the clips shown.
    if (watched == viewport
        && (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Paint))
        schedule();
    return false;
}

void PlaylistPanelVisibleFirst::preferShown()
{
    if (!store || list->count() == 0)
        return;
    // Rows lie in reading order (tiles line by line), so their bottoms never decrease: the first
    // row reaching into the view is found by halving, then rows are taken while they begin above
    // its bottom. The corners of the view may fall between rows, so they are not asked.
    const QRect area = list->viewport()->rect();
    const auto rectOf = [this](int row) { return list->visualRect(list->model()->index(row, 0)); };
    int low = 0, high = list->count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (rectOf(middle).bottom() < area.top())
            low = middle + 1;
        else
            high = middle;
    }
    QList<quint64> shown;
    for (int row = low; row < list->count() && shown.size() < kMaxPreferred; ++row) {
        const QRect rect = rectOf(row);
        if (rect.top() > area.bottom())
            break;
        if (rect.intersects(area))
            shown.append(list->item(row)->data(playlist_view::ItemIdRole).toULongLong());
    }
    store->preferThumbnails(shown);
}
