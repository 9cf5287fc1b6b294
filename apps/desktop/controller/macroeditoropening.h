#pragma once

// On Air > "Macro Editor…" (object name "macroEditorAction", last in the On Air menu): the one
// macro editor window of the program, created on first use with the controller window as its
// parent, the language manager and the playlist panel's network clock, then shown and raised.
// Its Save saves the project as File > Save Project does; its "Add files to this playlist" runs
// the Add File dialog for that playlist. The controller's teardown stops the runner first and
// then deletes the editor (deleteEditor). Owned by MainController::Impl. GUI thread only.

#include <QObject>
#include <QPointer>

#include <functional>

class MacroEditorWindow;
class MacroRunner;
class PlaylistModel;
class QAction;
class QMenu;
class QWidget;

namespace plovis {
class NetworkTimeClock;
class UiLanguageManager;
} // namespace plovis

class MacroEditorOpening : public QObject
{
public:
    struct Services
    {
        QPointer<QWidget> controllerWindow;
        QPointer<QMenu> onAirMenu;
        PlaylistModel* model = nullptr;   // required
        MacroRunner* runner = nullptr;    // required
        plovis::UiLanguageManager* languageManager = nullptr;
        std::function<plovis::NetworkTimeClock*()> networkClock;
        std::function<void()> saveProject;
        std::function<void(int playlistNumber)> addFiles;
    };

    explicit MacroEditorOpening(Services services, QObject* parent = nullptr);
    ~MacroEditorOpening() override;

    // Adds the entry to the end of the On Air menu; its text follows the menu's retranslation.
    void addMenuEntry();
    // Creates the editor on first use, then shows and raises it.
    void openEditor();
    MacroEditorWindow* editor() const;
    // Deletes the editor if it still exists; call after the runner has stopped.
    void deleteEditor();

private:
    Services services;
    QPointer<QAction> entry;
    QPointer<MacroEditorWindow> editor_;
};
