#pragma once

// The keys the playlist panel takes from anywhere in the controller window: Up/Down select the
// next or previous clip, Tab/Shift+Tab two clips on (outside modal dialogs, popups and multi-line
// text edits; Up/Down also claim their shortcut override so that no shortcut sees them).
//
// Owned by PlaylistPanel, whose application-wide event filter hands it key presses and shortcut
// overrides only (it tests the event type first: every event of the program passes the filter).
// GUI thread only.

#include <Qt>

#include <functional>

class QKeyEvent;
class QObject;
class QWidget;

class PlaylistPanelKeyFilter
{
public:
    // panel decides where the keys count (its window, while it is visible; arrows while it is
    // enabled); selectRelative requests the step and moves the focus with the reason.
    PlaylistPanelKeyFilter(QWidget* panel, std::function<void(int step, Qt::FocusReason reason)> selectRelative);

    // True when the key was taken (and accepted).
    bool filterKeyPress(QObject* watched, QKeyEvent* key);
    bool filterShortcutOverride(QObject* watched, QKeyEvent* key);

private:
    bool applies(QObject* watched) const;
    bool filterTab(QObject* watched, QKeyEvent* key);
    bool filterArrow(QObject* watched, QKeyEvent* key, bool shortcutOverride);

    QWidget* panel = nullptr;
    std::function<void(int step, Qt::FocusReason reason)> selectRelative;
};
