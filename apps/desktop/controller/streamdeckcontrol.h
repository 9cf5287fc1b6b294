#pragma once

// The controller's Stream Deck side: the HID backend and the Stream Deck controller, created at
// the end of construction and reading their settings at once, and the four callbacks that show
// the ON AIR state on the panels and run their keys and dials as operator actions with the
// source "STREAMDECK". Every callback does nothing once the orderly shutdown has begun. Owned
// by MainController::Impl; GUI thread only.

#include "streamdeck/streamdecktiles.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class ControllerOperations;
class ControllerShortcuts;
class EditPanel;
class PlaylistModel;
class PlaylistPanel;
class ProgramPanel;

namespace plovis {
class StreamDeckController;
namespace streamDeck {
class Backend;
}
} // namespace plovis

class StreamDeckControl
{
public:
    struct Services
    {
        ControllerOperations* operations = nullptr; // required
        PlaylistModel* playlistModel = nullptr;     // required
        QPointer<ProgramPanel> programPanel;
        QPointer<EditPanel> editPanel;
        QPointer<PlaylistPanel> playlistPanel;
        std::function<ControllerShortcuts*()> shortcuts; // may give null (before or after them)
        std::function<bool()> shutdownStarted;
    };

    // Creates the backend (hidraw, or the panel server named by ORVANE_HID_SOCKET) and the
    // controller, and lets it read "streamDeck/control".
    explicit StreamDeckControl(Services services);
    // A backend of the caller's (tests).
    StreamDeckControl(Services services, std::unique_ptr<plovis::streamDeck::Backend> backend);
    ~StreamDeckControl();

    plovis::StreamDeckController* controller() const { return controller_.get(); }
    // After the settings dialog saved the Stream Deck page, and after a settings import.
    void reloadSettings();
    // At the start of the orderly shutdown and in every teardown; safe to repeat.
    void stop();

    plovis::streamDeck::DeckState buildStreamDeckState() const;
    void triggerStreamDeckAction(const QString& actionId);
    void stepStreamDeckVolume(const QString& dialId, int steps);
    void resetStreamDeckVolume(const QString& dialId);

private:
    bool shuttingDown() const { return services_.shutdownStarted && services_.shutdownStarted(); }

    Services services_;
    std::unique_ptr<plovis::StreamDeckController> controller_;
};
