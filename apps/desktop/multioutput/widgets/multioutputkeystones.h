#pragma once

// The keystones of the multi-output window: where each keystone is kept (per screen, the
// program NDI output, each deck's NDI picture), how an edited keystone reaches every output that
// shows the target, the program output's screen, and the keystone window with its screen table.
// Owned by the window, which it is given at construction and reads (configuration, hooks, decks,
// NDI names); GUI thread only.

#include "multioutput/keystonecorners.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QGridLayout;
class QGroupBox;
class QLabel;

namespace plovis {

class MultiOutputWindow;

class MultiOutputKeystones
{
public:
    explicit MultiOutputKeystones(MultiOutputWindow& window);
    MultiOutputKeystones(const MultiOutputKeystones&) = delete;
    MultiOutputKeystones& operator=(const MultiOutputKeystones&) = delete;

    // Builds the keystone window (a sibling top-level under the window's parent) once.
    void buildWindow();
    // The keystone window; null before buildWindow() or once its host deleted it.
    QWidget* window() const { return keystoneWin; }
    // Deletes the keystone window: its rows act on the multi-output window, so it goes with it.
    void deleteWindow();
    void hideWindow();
    // The keystone window's texts, then its table rebuilt.
    void retranslate();

    // The screen of the program output; empty while unknown.
    const QString& mainScreenName() const { return mainScreen; }
    KeystoneCorners keystoneForScreen(const QString& screenName) const;
    // Reads the program output's screen through the hooks; on a change moves the old program
    // keystone to it (once), applies the program keystones and refreshes texts and table.
    void refreshMainScreen();
    void applyProgramKeystones();
    // target: a screen name, or empty for an NDI picture chosen by index.
    void applyKeystoneToTarget(const QString& target, int index, const KeystoneCorners& corners);
    void setKeystoneTestPattern(const QString& target, int index, bool on);
    QString screenUsers(const QString& screenName) const;
    void refreshScreenTable();
    // Runs the keystone editor on the target (nested event loop); OK saves, Cancel restores.
    void editKeystoneTarget(const QString& target, int index);

private:
    friend struct MultiOutputWindowTestAccess;

    void addTableRow(int row, const QString& title, const QString& usage, const KeystoneCorners& corners,
                     const QString& buttonName, std::function<void()> open);
    void clearTable();

    MultiOutputWindow& owner;
    QString mainScreen;
    QPointer<QWidget> keystoneWin;
    QGroupBox* screensGroup = nullptr;
    QLabel* screensHintLabel = nullptr;
    QGridLayout* screensGrid = nullptr;
    QList<QWidget*> tableWidgets;  // every widget of the current table rows
};

} // namespace plovis
