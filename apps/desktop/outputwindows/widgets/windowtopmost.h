#pragma once

// Always-on-top of a top-level widget's native window, through platform/windows. GUI thread.

class QScreen;
class QWidget;

namespace plovis {

// True when the widget's native window exists and the window manager keeps it above the others.
bool isWindowTopmost(QWidget* widget);
// False for a null widget, no native window or a refused request.
bool setWindowTopmost(QWidget* widget, bool on);
// The screen of the widget's window handle, else QWidget::screen(); null for a null widget.
QScreen* screenOfWidget(QWidget* widget);

} // namespace plovis
