#pragma once

// The playlist panel's input in the multi-row output mode: what a point of the list lies on (an
// OUT cell, the START or END chip), the literal tooltips of cells and chips, and the list
// viewport's events while the mode is on. A press on the START chip toggles Play/Pause, a press
// on the END chip opens "playlistMultiRowEndModeMenu", a double click or right click on OUT 2 /
// OUT 3 leaves through the panel's cellEditRequested / cellContextMenuRequested; OUT 1 and the
// menu key go to the list.
//
// Owned by PlaylistPanel, which lends it its list, model and operations (any may be gone or null)
// and passes it the viewport's events only while the mode is on. GUI thread only.

#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>

class ControllerOperations;
class PlaylistListWidget;
class PlaylistModel;
class QEvent;
class QListWidgetItem;
class QWidget;

enum class MultiRowHitKind { None = 0, Cell = 1, StartChip = 2, EndChip = 3 };

// What a point of the multi-row list lies on.
struct MultiRowHit {
    quint64 itemId = 0;
    int column = -1;  // 0 OUT 1, 1 OUT 2, 2 OUT 3
    MultiRowHitKind kind = MultiRowHitKind::None;
};

class PlaylistPanelMultiRow
{
public:
    struct Signals {
        std::function<void(quint64 rowItemId, int column)> cellEditRequested;
        std::function<void(quint64 rowItemId, int column, QPoint globalPosition)> cellContextMenuRequested;
    };

    // menuParent (the panel) is the parent and context of the end-mode menu.
    PlaylistPanelMultiRow(QWidget* menuParent, PlaylistListWidget* list, PlaylistModel* model,
                          ControllerOperations* operations, Signals out);

    MultiRowHit hitTest(const QPoint& point) const;
    // Empty for no hit or a clip that is gone.
    QString toolTip(const MultiRowHit& hit) const;
    // True when the event was taken.
    bool handleViewportEvent(QEvent* event);

private:
    void showEndModeMenu(QListWidgetItem* item, quint64 itemId);

    QWidget* menuParent = nullptr;
    PlaylistListWidget* list = nullptr;
    PlaylistModel* model = nullptr;
    QPointer<ControllerOperations> operations;
    Signals out;
};
