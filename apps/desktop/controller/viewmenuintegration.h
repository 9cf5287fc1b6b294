#pragma once

// The View menu in the composition root: creates plovis::ViewMenuController right after the
// On Air menu, binds NextOutputDisplay, refuses a display change while a clip is ON AIR (with
// the warning), fills the extra-output hooks from the multi-output window (each answering
// false, empty or null while that window does not exist), and passes on the audio-only state,
// language changes and the video output controls for the settings dialog.
// Owned by MainController::Impl; the controller is a child of the given parent. GUI thread.

#include <QPointer>

#include <functional>

class ControllerOperations;
class PlaylistModel;
class QMenuBar;
class QWidget;
class UserInfoCenter;

namespace plovis {
class MultiOutputWindow;
class ViewMenuController;
} // namespace plovis

class ViewMenuIntegration
{
public:
    struct Services
    {
        QPointer<QMenuBar> menuBar;
        QPointer<QWidget> programWindow;
        QPointer<QWidget> controllerWindow;
        ControllerOperations* operations = nullptr;
        PlaylistModel* playlistModel = nullptr;
        UserInfoCenter* userInfoCenter = nullptr;
        // The multi-output window once it exists, else null.
        std::function<plovis::MultiOutputWindow*()> multiOutputWindow;
    };

    ViewMenuIntegration(Services services, QObject* parent);

    plovis::ViewMenuController* controller() const;
    void setProjectAudioOnly(bool audioOnly);
    void retranslate();
    // After a settings import.
    void reloadOutputDisplaySetting();
    // The video output controls for the settings dialog's video output page; null without controller.
    QWidget* createVideoOutputControls(QWidget* parent) const;

private:
    void installHooks();

    Services services_;
    QPointer<plovis::ViewMenuController> controller_;
};
