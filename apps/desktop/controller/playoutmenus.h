#pragma once

// The On Air and Test Pattern menus of the controller window's menu bar.
//
// On Air: eight entries, each a request through ControllerOperations with the source "Menu",
// object name "onAirMenu" + the action catalogue ID (the keyboard shortcuts find them by it and
// show their keys behind a tab) and the text ID in the property "onAirTextId", so a language
// change sets the text again and the key label stays.
//
// Test Pattern: one entry per configured pattern file ("testPatterns/entries", else the
// catalogue of the patterns that come with the program), its file name shown literally (no
// mnemonic) and its path as tool tip; choosing one adds that file as a clip of the active
// playlist. A "builtin:" entry that names no file inside the patterns folder is skipped with a
// warning. Rebuilt by retranslate and whenever the settings dialog stored a new list.
//
// Owned by MainController::Impl; the menus and entries are children of the menu bar. GUI thread.

#include <QObject>
#include <QPointer>

#include <functional>

class ControllerOperations;
class QAction;
class QMenu;
class QMenuBar;

class PlayoutMenus : public QObject
{
public:
    struct Services
    {
        QPointer<QMenuBar> menuBar;
        ControllerOperations* operations = nullptr;
        // Adds one file as a clip of the active playlist without remembering its folder.
        std::function<void(const QString& path)> addMediaFile;
    };

    explicit PlayoutMenus(Services services);
    ~PlayoutMenus() override;

    void buildOnAirMenu();
    // Adds the Test Pattern menu to the bar and fills it.
    void addTestPatternMenu();
    // Removes the Test Pattern menu's entries and reads the list again.
    void buildTestPatternMenu();
    // Titles and On Air texts from the current language, then the Test Pattern menu rebuilt.
    void retranslate();

    QMenu* onAirMenu() const { return onAirMenu_; }
    QMenu* testPatternMenu() const { return testPatternMenu_; }

private:
    QAction* addOnAirMenuAction(const char* id, int action);

    Services services;
    QPointer<QMenu> onAirMenu_;
    QPointer<QMenu> testPatternMenu_;
};
