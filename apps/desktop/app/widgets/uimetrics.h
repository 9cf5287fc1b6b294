#pragma once

// Design pixels to real pixels. Widgets are laid out for a controller that fills a 1920 x 1080
// screen at 100 % display scale; the process-wide UI scale and the accessibility text-size
// level turn those design values into real ones. Everything here runs on the GUI thread; the
// two values are plain process-wide variables.

#include <QSize>
#include <QSizeF>
#include <QString>

class QScreen;

// The current UI scale (1.0 until set). Always finite and greater than 0.
double uiScale();
// Stores the scale when it is finite and greater than 0, otherwise 1.0.
void setUiScale(double scale);

// The accessibility text-size level, 0..2 (0 until set).
int textSizeLevel();
// Stores the level clamped to 0..2.
void setTextSizeLevel(int level);
// "accessibility/textSize" of the settings file as a level: a number clamped to 0..2 (NaN and
// anything that is no number give 0).
int storedTextSizeLevel();
// 1 + 0.2 x the text-size level.
double textScaleFactor();

// A design length in real pixels, rounded half away from zero; a positive length never
// collapses to 0 (at least 1), a negative one stays at most -1, 0 stays 0.
int uiScaled(int px);
QSize uiScaledSize(int width, int height);
// A design font pixel size in real pixels including the text scale factor; at least 1.
int uiScaledFontPixels(int px);

// The UI scale for a screen, both sizes in device-independent pixels: the whole screen and its
// work area. 1.0 for an empty (or non-finite) size. Without scaleWithResolution never above 1.0.
double computeUiScale(QSizeF screenSize, QSizeF availableSize, bool scaleWithResolution);
// computeUiScale of the screen under "appearance/controllerScaleWithResolution"; 1.0 for null.
double controllerScaleFromScreen(QScreen* screen);

// Every px and pt number of the style sheet multiplied by factor (px rounded, pt with four
// decimals). A factor of 1.0, or one that is not finite and positive, returns the input unchanged.
QString scaleStyleSheetPixels(const QString& styleSheet, double factor);
// Font sizes inside braced rules multiplied by the text scale factor (rules of
// "audioDelayControl" and "programRemainingTime" exempt), then every px and pt number by the UI scale.
QString scaleStyleSheetFonts(const QString& styleSheet);

namespace plovis::uimetrics {
// Nearest integer with halves away from zero, clamped to the int range (NaN gives the lower bound).
int nearestInt(double value);
} // namespace plovis::uimetrics
