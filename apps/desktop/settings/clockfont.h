#pragma once

// The font of the playlist clock as the settings file holds it ("time/fontFamily",
// "time/fontSize"); shared by the playlist panel and the clock's settings page. Read afresh on
// every call; missing or unreadable values give the defaults. Any thread with a QGuiApplication.

#include <QFont>

class QSettings;

inline constexpr int kClockFontSizeDefault = 12;
inline constexpr int kClockFontSizeMin = 8;
inline constexpr int kClockFontSizeMax = 48;

// The system fixed-pitch font, with the stored family when one is set, the stored point size
// clamped to 8..48 (12 when missing or not a number) and weight 600.
QFont clockFontFromSettings();
QFont clockFontFromSettings(const QSettings& settings);
