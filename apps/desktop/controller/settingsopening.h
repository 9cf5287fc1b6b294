#pragma once

// The settings dialog of the composition root: one dialog per opening, built, lent the audio
// channels window, the multi-output window and its keystone editor, run modally, and taken apart
// again; afterwards the playlist and ON AIR page states go to the running panels and playout, and
// the switcher page's record to the switcher.
// The OpenSettings action and the ON AIR panel's channel mixer and video output requests open it.
// Owned by MainController::Impl; GUI thread only.

#include "controller/settingsdialogwiring.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class ControllerOperations;
class ControllerSettingsDialog;
class MultiOutputIntegration;
class OnAirOptions;
class PlaylistOptions;
class PlaylistPanel;
class ProgramPanel;

namespace plovis {
namespace sync {
class SyncRuntime;
}
class SwitcherController;
struct SwitcherControlSettings;
class UiLanguageManager;
}

class SettingsOpening : public QObject
{
public:
    struct Services
    {
        QWidget* controllerWindow = nullptr;
        plovis::UiLanguageManager* languageManager = nullptr;
        ControllerOperations* operations = nullptr;
        PlaylistPanel* playlistPanel = nullptr;
        ProgramPanel* programPanel = nullptr;
        MultiOutputIntegration* multiOutput = nullptr;
        PlaylistOptions* playlistOptions = nullptr;
        OnAirOptions* onAirOptions = nullptr;
        std::function<bool()> shutdownStarted;
        std::function<bool()> projectAudioOnly;
        // The time card, the audio devices and the ON AIR output state of each opening.
        SettingsDialogWiring dialogWiring;
        // Shown on the switcher page and handed to the check window it opens.
        plovis::SwitcherController* switcher = nullptr;
        // The View menu's video output controls for the video output page, made per opening.
        std::function<QWidget*(QWidget* parent)> videoOutputControls;
        // Holds the MIDI input while the dialog is open: no MIDI action runs meanwhile.
        std::function<void(bool on)> midiSettingsMode;
        // Every switcher record the page stores, and the page's record once more after closing.
        std::function<void(const plovis::SwitcherControlSettings&)> applySwitcherSettings;
        // The close questions, asked before the add-on restart hands over, and the shutdown that
        // follows a hand-over without asking again.
        std::function<bool()> confirmClose;
        std::function<void()> beginShutdown;
    };

    explicit SettingsOpening(Services services, QObject* parent = nullptr);

    // Binds OpenSettings (with its guard) and connects the ON AIR panel's two requests. Once.
    void connectRequests();

    // Opens the dialog on pageId (empty: the first page; "audio_output": its device box focused)
    // with the audio channels window on tab (-1: as it is) and returns when it has closed. Does
    // nothing while a dialog is open or without the controller window.
    void showSettings(const QString& pageId, int tab);

    // Opens the dialog on pageId once the current event has been handled (ignored while one is
    // open or queued).
    void requestPage(const QString& pageId);

    // The open dialog, else null (also while an opening is still queued).
    ControllerSettingsDialog* openDialog() const;
    bool isOpenOrPending() const;

    // Makes the "preview_output" page of each opening (after "keystone"); it dies with the opening.
    void setPreviewOutputPage(std::function<QWidget*(QWidget* parent)> create) { previewOutputPage_ = std::move(create); }
    // The sync page of each opening shows the runtime's status and applies through it.
    void setSyncRuntime(plovis::sync::SyncRuntime* runtime);

private:
    struct HostedWindow
    {
        QPointer<QWidget> window;
        QPointer<QWidget> previousParent;
        Qt::WindowFlags previousFlags;
    };

    // The request's answer goes back first; the dialog's own event loop runs outside the handler.
    void queueShowSettings(const QString& pageId, int tab);
    void lend(ControllerSettingsDialog* dialog, QList<HostedWindow>& lent, QWidget* window, const QString& pageId,
              const char* textId, const QString& afterPageId);
    void applyPageStates(const ControllerSettingsDialog& dialog);

    Services services_;
    QPointer<QWidget> controllerWindow_;
    QPointer<PlaylistPanel> playlistPanel_;
    QPointer<ProgramPanel> programPanel_;
    QPointer<ControllerSettingsDialog> dialog_;
    std::function<QWidget*(QWidget* parent)> previewOutputPage_;
    QPointer<plovis::sync::SyncRuntime> syncRuntime_;
    bool pending_ = false;
    bool running_ = false;
};
