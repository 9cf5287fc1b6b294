/*
 * Keeps the window's private half in one struct. The mixer holds two sets of ChannelTrimRow, EDIT
 * and ON AIR, with one row per channel, and its build and move methods take an edit flag to tell
 * which set they serve. The routing configuration sits beside them, and the routing page includes
 * this header too, for setBold().
 */
#pragma once

// The state of AudioChannelWindow: the mixer tab, and the routing page it holds.

#include "audiochannelwindow.h"
#include "audioroutingpage.h"
#include "channelmeterbar.h"

class AudioOutputDeviceMonitor;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

namespace plovis {

struct ChannelTrimRow
{
    QLabel* numberLabel = nullptr;
    QSlider* slider = nullptr;
    QLabel* valueLabel = nullptr;
    ChannelMeterBar* meter = nullptr;
};

// Section and row titles: the widget font at weight 700.
void setBold(QLabel* label);

struct AudioChannelWindow::Impl
{
    AudioChannelWindow* window = nullptr;
    Hooks hooks;
    AudioRoutingConfig routing;
    QTabWidget* tabs = nullptr;
    QTimer* meterTimer = nullptr;
    AudioOutputDeviceMonitor* deviceMonitor = nullptr;
    QLabel* editTitle = nullptr;
    QLabel* editInfo = nullptr;
    QLabel* onAirTitle = nullptr;
    QLabel* onAirInfo = nullptr;
    QPushButton* editReset = nullptr;
    QPushButton* onAirReset = nullptr;
    std::array<ChannelTrimRow, kChannels> editRows;
    std::array<ChannelTrimRow, kChannels> onAirRows;
    bool updatingUi = false;
    quint64 tickCount = 0;
    bool trimSaveFailed = false;

    // Needs the complete AudioRoutingPage type, hence the include above: Impl's implicit
    // destructor deletes the page.
    std::unique_ptr<AudioRoutingPage> routingPage;

    // Mixer (audiochannelwindow.cpp).
    QWidget* buildMixerPage();
    QWidget* buildSection(bool edit);
    void setTrimRow(ChannelTrimRow& row, int tenthsDb);
    void trimMoved(bool edit, int channel, int value);
    void storeAndApplyRouting();
    void retranslateMixer();

};

} // namespace plovis
