#pragma once

// The playlist panel's clock: the row with the current time ("playlistClockRow": title and
// time, NTP or local tooltip) and the hour gauge under it, ticked every 250 ms. The zone comes
// from "time/timeZone", the time font from the clock font settings; with a network clock the
// time is its synchronised time, else the local clock in that zone.
//
// Owned by PlaylistPanel, which creates it while it builds its widget tree: the row and the gauge
// are children of the panel, added to its layout where the panel builds them. The network clock
// belongs to the panel and may be null. GUI thread only.

#include <QTimeZone>

class HourGaugeWidget;
class QLabel;
class QTimer;
class QVBoxLayout;
class QWidget;

namespace plovis {
class NetworkTimeClock;
}

// The zone of "time/timeZone" (default "Asia/Tokyo"); the system zone for an id that names none.
QTimeZone clockTimeZoneFromSettings();

class PlaylistPanelClock
{
public:
    // Adds the clock row and then the hour gauge to layout, as children of panel.
    PlaylistPanelClock(QWidget* panel, QVBoxLayout* layout, plovis::NetworkTimeClock* clock);
    PlaylistPanelClock(const PlaylistPanelClock&) = delete;
    PlaylistPanelClock& operator=(const PlaylistPanelClock&) = delete;

    // Zone and font from the settings as stored now, the row's height from the font; then a tick.
    void applySettings();
    // Creates the 250 ms tick timer (a child of the panel) and starts it.
    void startTicking();
    // One tick: time text, gauge, accessible name and tooltip, each set only when it changed.
    void update();
    // The title in the current language, then a tick.
    void retranslate();

    QTimer* tickTimer() const { return timer; }

private:
    QWidget* panel = nullptr;
    plovis::NetworkTimeClock* clock = nullptr;
    QWidget* row = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* timeLabel = nullptr;
    HourGaugeWidget* hourGauge = nullptr;
    QTimer* timer = nullptr;
};
