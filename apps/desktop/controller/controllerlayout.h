#pragma once

// The controller window's structure: a vertical stack of the menu bar ("applicationMenuBar"),
// the row of the three panels and the footer ("controllerWoodTrim") with the message bar. Sizes
// are logical pixels through uiScaled. Built once by MainController::Impl; everything made here
// is a child of the controller window and dies with it. GUI thread only.

class QMenuBar;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;
class UserInfoCenter;

namespace plovis::sync {
class SyncFooterPresenter;
}

// The root layout (margins and spacing 0) and the menu bar, both on the window. Before any menu.
QVBoxLayout* createRootLayout(QWidget* window);
QMenuBar* createMenuBar(QWidget* window);

// Installs the menu bar in the root layout, then adds the panels row: the EDIT column (holding
// editPanel when there is one), the playlist panel and the ON AIR panel. Null panels are skipped.
void addPanelsRow(QVBoxLayout* root, QMenuBar* menuBar, QWidget* editPanel, QWidget* playlistPanel,
                  QWidget* programPanel);

// The footer bar: the message area "footerMessageArea" holding the message centre's bar in its
// one-line form, in a row of its own shown while it shows a text, over the status row
// "footerStatusRow". Returns the footer.
QWidget* addFooter(QVBoxLayout* root, QWidget* window, UserInfoCenter* userInfoCenter);
// The footer's status row (word clock, sync lamps, load indicators, gear); a footer without
// that row is taken as the row itself.
QHBoxLayout* footerRowLayout(QWidget* footer);

// The sync lamps right after the word-clock label, and the sync banner, then the sync messages at
// the start of the message area. After addFooterStatusItems; nothing without a presenter.
void addSyncFooterItems(QWidget* footer, plovis::sync::SyncFooterPresenter* presenter);
