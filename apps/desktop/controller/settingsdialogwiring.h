#pragma once

// The running controller's side of one settings dialog opening: the time card reaches the
// playlist clock and the ON AIR remaining timer, the synchronize button the network time clock
// (whose progress the card shows), a stored audio device the audio output coordinator, which in
// turn refills the page when it changed the stored devices itself; and every 100 ms the ON AIR
// output's device and apply state reach the audio output page; the Stream Deck page shows the
// running controller, which re-reads its settings when the page saved; a stored test pattern list
// rebuilds the Test Pattern menu at once; saved shortcuts re-bind the keys, and the Save / Reset
// page's export, import and reset reach the settings exchange. Every connection and the timer end
// with the dialog. GUI thread only.

#include <functional>

class AudioOutputCoordinator;
class ControllerSettingsDialog;
class PlaylistPanel;
class ProgramPanel;
class ProgramPlayoutController;
class SettingsExchange;
namespace plovis {
class MidiControlInput;
class StreamDeckController;
}

struct SettingsDialogWiring
{
    static constexpr int kOutputRefreshMs = 100;

    PlaylistPanel* playlistPanel = nullptr;
    ProgramPanel* programPanel = nullptr;
    std::function<ProgramPlayoutController*()> playout;
    std::function<AudioOutputCoordinator*()> audioOutputs;
    // The Stream Deck page reads this controller; a save of the page reloads it.
    std::function<plovis::StreamDeckController*()> streamDeck;
    // Runs when the test pattern page stored a new list.
    std::function<void()> testPatternsChanged;
    // The MIDI page learns from this input; a save of the page reloads it.
    std::function<plovis::MidiControlInput*()> midiInput;
    // Stored shortcut bindings re-bind the controller window's keys.
    std::function<void()> reloadShortcuts;
    // The Save / Reset page: export, import, and a reset re-applied to the running controller.
    SettingsExchange* settingsExchange = nullptr;

    // Connects the dialog (null: nothing) and starts its output refresh.
    void wire(ControllerSettingsDialog* dialog) const;
};
