#pragma once

// The playlist panel's clips in view get their thumbnails and media facts first: whenever the
// list scrolls, is resized, is rebuilt or paints, the clips shown (top to bottom, at most 256)
// are handed to the thumbnail store as preferred, once per event-loop turn; the store keeps
// their thumbnails and asks again for those it dropped.
//
// Owned by PlaylistPanel, which creates it after building its list; the list and the store are
// the panel's and outlive it. GUI thread only.

#include <QObject>

class PlaylistThumbnailStore;
class QListWidget;
class QTimer;
class QWidget;

class PlaylistPanelVisibleFirst : public QObject
{
public:
    PlaylistPanelVisibleFirst(QListWidget* list, PlaylistThumbnailStore* store);

    // The shown clips are preferred after the current event (coalesced).
    void schedule();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void preferShown();

    QListWidget* list;
    PlaylistThumbnailStore* store;
    QWidget* viewport;
    QTimer* timer;
};
