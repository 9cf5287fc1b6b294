#pragma once

// A short light on a button after a click: the "active" property (styled lit by the skin) for
// 140 ms after the last flash. GUI thread only.

#include <functional>

class QObject;

// How long a flash keeps the button lit after the last call, in ms.
inline constexpr int kButtonFlashMs = 140;

// Lights the button and puts it out kButtonFlashMs later, unless it was flashed again
// meanwhile: a quick second click extends the light to kButtonFlashMs after it. The button
// counts its flashes in the "flashGeneration" property (absent reads as 0). Null does nothing;
// an object that is not a widget only counts.
void flashButton(QObject* button);

// What flashButton uses to wait: run done after delayMs unless context is destroyed first. The
// default is a single-shot QTimer bound to context.
using ButtonFlashTimer = std::function<void(QObject* context, int delayMs, std::function<void()> done)>;
// Replaces the timer (an empty function restores the default). Tests step a fake clock with it.
void setButtonFlashTimer(ButtonFlashTimer timer);
