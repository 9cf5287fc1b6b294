#pragma once

// The Filler Content panel: the clips of the playlist model's library playlist as tiles with
// thumbnails or as a list, with the TAKE / RETURN button. It holds no playout logic: its owner
// pushes the library state in (setLibraryState, also once after construction) and answers the
// seven request signals. The view mode is stored as "mal/viewMode" ("list" or "thumbnails").
// Model changes are gathered into one rebuild per event-loop turn, never run inside a model
// signal. GUI thread only.

#include "media/playlistthumbnailstore.h"

#include <QPointer>
#include <QWidget>

class PlaylistModel;
class QLabel;
class QListWidgetItem;
class QPushButton;
class QToolButton;

namespace plovis {

class LibraryList;

class MediaLibraryPanel : public QWidget
{
    Q_OBJECT

public:
    // Neither the model nor the store is owned; the store may be null (no thumbnails, durations
    // from the Out point only).
    MediaLibraryPanel(PlaylistModel* model, PlaylistThumbnailStore* thumbnailStore, QWidget* parent);
    ~MediaLibraryPanel() override;

    // Whether the ON AIR clip is a library clip, the ON AIR clip of any playlist (0: none) and
    // the library clip whose TAKE is still being cued (0: none).
    void setLibraryState(bool libraryOnAir, quint64 onAirItemId, quint64 pendingTakeItemId);
    void retranslateUi();

signals:
    void takeRequested(quint64 itemId);
    void returnRequested();
    void editRequested(quint64 itemId);
    void filesDropped(QStringList paths);
    void addFilesRequested();
    void playlistItemDropped(quint64 itemId);
    void removeRequested(quint64 itemId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRebuild();
    void rebuildList();
    void updateItem(QListWidgetItem* row);
    void setViewMode(int mode);
    void updateTakeButton();
    void showContextMenu(const QPoint& globalPos);
    quint64 selectedItemId() const;
    void placeEmptyLabel();
    void onTakeClicked();

    PlaylistModel* model = nullptr;
    // Guarded: the store belongs to the playlist panel, which may go first at teardown.
    QPointer<PlaylistThumbnailStore> thumbnailStore;
    QLabel* titleLabel = nullptr;
    QToolButton* thumbnailsButton = nullptr;
    QToolButton* listButton = nullptr;
    QToolButton* addButton = nullptr;
    LibraryList* list = nullptr;
    QLabel* emptyLabel = nullptr;
    QPushButton* takeButton = nullptr;
    int viewMode = 0;  // 0 tiles, 1 list
    bool libraryOnAir = false;
    quint64 onAirItemId = 0;
    quint64 pendingTakeItemId = 0;
    bool refreshPending = false;
};

// "M:SS" below an hour, "H:MM:SS" from an hour; empty for 0 ms or less.
QString formatLibraryDuration(qint64 ms);

} // namespace plovis
