#pragma once

// Window helpers start-up uses for the two top-level windows, the once-per-run 4K decision and
// the two output settings the output windows share. GUI thread only.

#include <QRect>

class QScreen;
class QSettings;
class QWidget;

// The first screen that is not the primary one; else the primary screen; none without screens.
QScreen* programOutputScreen();

// Puts the window (native window created) on the screen with the geometry; nothing without a screen.
void placeWindowOnScreen(QWidget* window, QScreen* screen, const QRect& rectangle);

// Full screen without a screen; otherwise covers the screen's whole geometry and raises the window.
void showProgramWindow(QWidget* window, QScreen* screen);

// Sizes the controller window, centres it on the primary screen's available area, shows it maximised.
void showControllerWindow(QWidget* window);

// The run's 4K decision: the stored application property once made; else the option, else the
// setting "video/programOutput4k". False without an application object.
bool startupProgramOutput4k(bool optionSet);

bool readProgramOutput4k(QSettings& store);
bool readExternalOutputDisabled(QSettings& store);
