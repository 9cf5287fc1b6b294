#pragma once

// The playlist panel of the controller window: the regular playlists as tabs, the clips of the
// active playlist as list rows or tiles, the ON AIR button with the crossfade and NEXT STANDBY
// controls, the clock row with its hour gauge, the panel's "Playlist" menu and the message bar.
//
// It keeps no clip data: every clip is read from the PlaylistModel and every change arrives as a
// model signal. Gestures leave the panel as its signals or as ControllerOperations requests.
// Created by the main controller with its model, the controller window as parent, its message
// centre and the shared ControllerOperations (a private one when none is given). Owns its
// widgets, item operations, thumbnail store, context menu and network clock. The keyboard
// shortcuts hand it the key texts of "LoadEdit" and "TakeOnAir" for its button tooltips.
// Installs itself as event filter of the application (Up/Down/Tab select clips). GUI thread only.

#include "operations/widgets/playlistshortcutview.h"
#include "playlist/playlistbulkoperation.h"
#include "playlist/playlisttypes.h"
#include "playlistview/playlistitemaction.h"
#include "playlistview/widgets/playlistpanelmultirow.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ControllerOperations;
class PlaylistClipItem;
class PlaylistContextMenu;
class PlaylistItemOperations;
class PlaylistListWidget;
class MultiRowHeader;
class PlaylistModel;
class PlaylistPanelActionStates;
class PlaylistPanelClock;
class PlaylistPanelKeyFilter;
class PlaylistPanelMessages;
class PlaylistPanelRowRoles;
class PlaylistPanelSelectionOperations;
class PlaylistPanelTabs;
class PlaylistTabBar;
class PlaylistThumbnailStore;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QEvent;
class QLabel;
class QLineEdit;
class QListWidgetItem;
class QMenu;
class QPushButton;
class PlaylistPanelVisibleFirst;
class QTimer;
class QToolButton;
class UserInfoBar;
class UserInfoCenter;

namespace plovis {
class NetworkTimeClock;
}

class PlaylistPanel : public QWidget, public PlaylistShortcutView
{
    Q_OBJECT

public:
    // model and infoCenter stay owned by the caller and may be null.
    PlaylistPanel(PlaylistModel* model, QWidget* parent, bool createThumbnailer, UserInfoCenter* infoCenter,
                  bool createClock, ControllerOperations* operations);
    ~PlaylistPanel() override;

    // False, with a warning, while the clip's media is still being analysed.
    bool ensureItemReady(quint64 itemId, PlaylistItemAction action);
    qint64 crossfadeDurationMs() const;
    bool isCrossfadeEnabled() const;
    void focusList();
    plovis::NetworkTimeClock* networkTimeClock() const { return clock; }
    void repaintItems();
    // Selects the next playable clip after the given one (switching playlists when it lies in
    // another); true when it is selected (or the switch succeeded).
    bool selectItem(quint64 itemId);
    quint64 selectedItemId() const;
    std::optional<PlaylistItem> selectedItemInfo() const;
    std::optional<PlaylistItem> itemInfo(quint64 itemId) const;
    void setAutoNextChecked(bool checked);
    void setBulkUndoAvailable(bool available);
    void setAddToLibraryHandler(std::function<void(QMenu*, quint64)> handler);
    void setMultiRowMenuHandler(std::function<void(QMenu*, quint64)> handler);
    // The list shows every row with its OUT 2 / OUT 3 cells and mode chips under a column
    // header whose captions come from captionProvider. Tiles come back when the mode goes off.
    void setMultiRowMode(bool enabled, std::function<QString(int column)> captionProvider);
    bool isMultiRowMode() const { return multiRowMode; }
    void setEditActivationMode(int mode) { editActivationMode = mode; }
    void setOnAirToggleMode(bool enabled);
    void setPreferAudioAlbumArt(bool prefer);
    // Progress 0..1 of the ON AIR clip's row; NaN and infinities store 0.
    void setItemProgress(quint64 itemId, double progress);
    // Keeps both key texts (applied again on retranslation) and sets the EDIT and ON AIR
    // button tooltips from them.
    void setShortcutTooltips(const QString& editKeys, const QString& onAirKeys) override;
    // The "Playlist" menu ("playlistMenu"), whose entries the keyboard shortcuts label.
    QMenu* shortcutMenu() const override { return playlistMenu; }
    // Hands the message bar to the caller (once); null afterwards or without a centre.
    UserInfoBar* takeUserInfoBar();
    void applyClockSettings();
    void followOnAirItem();

    PlaylistThumbnailStore* thumbnails() const { return thumbnailStore; }
    PlaylistItemOperations* itemActions() const { return itemOperations; }
    PlaylistContextMenu* itemContextMenu() const { return contextMenu; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void autoNextToggled(bool enabled);
    void addRequested();
    void moveUpRequested(quint64 itemId);
    void moveDownRequested(quint64 itemId);
    void moveRequested(quint64 itemId, int targetRow);
    void itemDropRequested(quint64 itemId, int targetPlaylistNumber, int targetInsertionRow, bool copy);
    void filesDropped(QStringList paths);
    void removeRequested(quint64 itemId);
    void bulkOperationRequested(PlaylistBulkOperation operation);
    void onAirRequested();
    void offAirRequested();
    void selectionChanged();
    void editRequested();
    void editItemRequested(quint64 itemId);
    void cellEditRequested(quint64 rowItemId, int column);
    void cellContextMenuRequested(quint64 rowItemId, int column, QPoint globalPosition);

protected:
    void changeEvent(QEvent* event) override;

private:
    friend class PlaylistPanelTestAccess;

    // Widget tree and controls.
    void buildUi();
    void buildMenu();
    void setTabOrders();
    void handleSelectionChanged();
    void handleItemClicked(QListWidgetItem* item);
    void applySelectToEdit(bool requireNotPending);
    void runDeferredEdit(quint64 itemId);
    void handleOnAirClicked();
    void handleCrossfadeToggled(bool checked);
    void handleTabChanged(int index);
    void handleTabMoved(int from, int to);
    bool shouldFollowOnAirItem() const;
    void selectRelativeFromKey(int step, Qt::FocusReason reason);
    void scrollSelectedIntoView();

    // Selection and wiring.
    bool selectFromOperation(quint64 itemId);
    int rowOfItem(quint64 itemId) const;
    void connectInputs();
    void connectModel();
    void removeListItem(quint64 itemId, int previousRow);
    void moveListItem(quint64 itemId, int previousRow, int currentRow);
    void applyPlaylistName(int playlistNumber, const QString& name);
    void followPlaylistOrder();

    // List items.
    void addListItem(quint64 itemId);
    // The roles of a row added by addListItem, from the model as it is now.
    void fillListItem(PlaylistClipItem* item);
    // The row's roles are not written yet (they will be from the model as it is then).
    static bool isFillPending(const QListWidgetItem* item);
    bool fillAgainLater(QListWidgetItem* item, quint64 itemId);

    // Texts and displays.
    void retranslateUi();
    void updateItemCount();
    void setTileView(bool tile);
    void reloadItems();
    void refreshItemThumbnail(quint64 itemId);
    void syncPlaylistNameEdit();
    void reportSelectedItemError();
    void refreshItemData(quint64 itemId);
    void refreshItemState(quint64 itemId);
    void refreshItemRows(int firstRow, int lastRow);
    void updateUniformRowSizes();

    QPointer<ControllerOperations> operations;
    bool selectingFromOperation = false;
    quint64 pendingEditItemId = 0;
    PlaylistModel* model = nullptr;
    QLineEdit* nameEdit = nullptr;
    PlaylistTabBar* tabBar = nullptr;
    QToolButton* listViewButton = nullptr;
    QToolButton* tileViewButton = nullptr;
    PlaylistListWidget* list = nullptr;
    QLabel* itemCountLabel = nullptr;
    QPushButton* moveUpButton = nullptr;
    QPushButton* moveDownButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QMenu* playlistMenu = nullptr;
    QComboBox* bulkCombo = nullptr;
    QPushButton* bulkApplyButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* addButton = nullptr;
    QCheckBox* crossfadeCheckBox = nullptr;
    QCheckBox* autoNextCheckBox = nullptr;
    QWidget* crossfadeDurationControl = nullptr;
    QDoubleSpinBox* crossfadeDurationSpinBox = nullptr;
    QToolButton* crossfadeIncreaseButton = nullptr;
    QToolButton* crossfadeDecreaseButton = nullptr;
    QPushButton* onAirButton = nullptr;
    QHash<quint64, QListWidgetItem*> listItemsById;
    QHash<int, quint64> rememberedSelection;
    PlaylistThumbnailStore* thumbnailStore = nullptr;
    PlaylistItemOperations* itemOperations = nullptr;
    PlaylistContextMenu* contextMenu = nullptr;
    UserInfoCenter* infoCenter = nullptr;
    UserInfoBar* userInfoBar = nullptr;
    plovis::NetworkTimeClock* clock = nullptr;
    std::unique_ptr<PlaylistPanelClock> clockRow;
    std::unique_ptr<PlaylistPanelRowRoles> rowRoles;
    std::unique_ptr<PlaylistPanelTabs> tabs;
    std::unique_ptr<PlaylistPanelKeyFilter> keyFilter;
    std::unique_ptr<PlaylistPanelMessages> messages;
    std::unique_ptr<PlaylistPanelActionStates> actionStates;
    std::unique_ptr<PlaylistPanelSelectionOperations> selectionOperations;
    QTimer* repaintTimer = nullptr;
    PlaylistPanelVisibleFirst* visibleFirst = nullptr;  // a child of the list
    QString editShortcutText;
    bool multiRowMode = false;
    bool tileViewBeforeMultiRow = false;
    MultiRowHeader* multiRowHeader = nullptr;
    std::unique_ptr<PlaylistPanelMultiRow> multiRowInput;
    std::function<QString(int column)> multiRowHeaderCaption;
    int editActivationMode = 0;
};
