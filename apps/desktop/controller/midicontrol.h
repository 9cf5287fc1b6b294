#pragma once

// The controller's MIDI side: the MIDI input, created after the keyboard shortcuts, with the
// two callbacks that run its bound actions through the shortcut handlers with the source "MIDI"
// and report the current level of the three volumes for its pickup. The action callback does
// nothing once the orderly shutdown has begun. Owned by MainController::Impl; GUI thread only.

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class ControllerOperations;
class ControllerShortcuts;
class EditPanel;
class ProgramPanel;

namespace plovis {
class MidiControlInput;
}

class MidiControl
{
public:
    struct Services
    {
        ControllerOperations* operations = nullptr; // required
        QPointer<ProgramPanel> programPanel;
        QPointer<EditPanel> editPanel;
        std::function<ControllerShortcuts*()> shortcuts; // may give null (after them)
        std::function<bool()> shutdownStarted;
    };

    // Creates the input, which reads "midi/control" at once.
    explicit MidiControl(Services services);
    ~MidiControl();

    plovis::MidiControlInput* input() const { return input_.get(); }
    // After the settings dialog saved the MIDI page, and after a settings import.
    void reloadSettings();
    // While the settings dialog is open no MIDI action runs.
    void setSettingsMode(bool on);
    // At the start of the orderly shutdown and in every teardown; safe to repeat.
    void stop();

    void triggerMidiAction(const QString& actionId);
    int midiVolumeLevel(const QString& actionId) const;

private:
    Services services_;
    std::unique_ptr<plovis::MidiControlInput> input_;
};
