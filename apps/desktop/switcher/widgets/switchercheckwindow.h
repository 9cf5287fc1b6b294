#pragma once

// The "Operation Check" window: the operator records a switcher session by hand (the handshake,
// TAKE, FTB, reconnect), notes what was observed and saves the report as a JSON file. One window
// per parent widget; it works on the controller it is given and never owns it.

class QWidget;

namespace plovis {

class SwitcherController;
class UiLanguageManager;

// Shows, raises and activates the parent's check window, making it when the parent has none.
// Nothing without a controller.
void openSwitcherCheckWindow(SwitcherController* controller, UiLanguageManager* languages, QWidget* parent);

} // namespace plovis
