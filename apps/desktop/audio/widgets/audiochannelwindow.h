#pragma once

// The operator's window for up to 16 audio channels of a clip. Tab 0, "16CH Mixer": two sections
// of 16 trim sliders with a level bar each, EDIT (the trims of the clip in EDIT, through the
// hooks) and ON AIR master (the routing's master trims, stored on every change). Tab 1, "Output
// Routing": the stored audio routing, edited on the page and stored only by Apply.
//
// The window reaches the EDIT clip, the ON AIR deck, the engines that consume the routing and
// the program device setting only through its hooks; every hook may be empty and then falls
// back to a fixed answer. GUI thread only; the meters are polled every 50 ms while shown.

#include "audio/audioroutingconfig.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QSlider;

namespace plovis {

class AudioChannelWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kChannels = 16;
    using Trims = std::array<int, kChannels>;
    using Peaks = std::array<double, kChannels>;

    struct Hooks
    {
        std::function<std::optional<Trims>()> editChannelTrims;         // absent: no clip in EDIT
        std::function<bool()> editTrimsEditable;                        // empty: false
        std::function<bool(int channel, int tenthsDb)> setEditChannelTrim;
        std::function<Peaks()> editChannelPeaks;                        // empty: all 0.0
        std::function<int()> editMediaChannels;                         // empty: 0
        std::function<Peaks()> onAirChannelPeaks;                       // empty: all 0.0
        std::function<int()> onAirMediaChannels;                        // empty: 0
        std::function<void(const AudioRoutingConfig&)> applyRouting;
        std::function<QString()> currentProgramDeviceId;                // empty: system default
        std::function<bool()> videoOutputAllowed;                       // empty: true
    };

    // deviceListProgram: the program that lists the audio devices; empty means
    // orvane-pfl-output beside this program.
    explicit AudioChannelWindow(Hooks hooks, QWidget* parent = nullptr, const QString& deviceListProgram = QString());
    ~AudioChannelWindow() override;

    // Sets every translated text of both tabs.
    void retranslate();
    // Refills every output row's device list, keeping each selection.
    void refreshOutputDevices();
    // 0: mixer, 1: routing.
    void setCurrentTab(int index);

    // What the 50 ms timer runs while the window is shown: meters, info labels, and every tenth
    // time the EDIT trims.
    void runMeterTick();
    // The EDIT trims and their enabled state from the hooks.
    void refreshEditTrims();

    // The routing as the page shows it now, and the window's copy of the stored routing.
    AudioRoutingConfig routingFromUi() const;
    AudioRoutingConfig routingCopy() const;

    // A slider value as a trim: -600 (OFF) at -595 and below, else the nearest multiple of 5.
    static int snapTrim(int sliderValue);
    // "OFF" at -600 and below, else the dB value with one decimal and "+" above 0.
    static QString formatTrim(int tenthsDb);

protected:
    void showEvent(class QShowEvent* event) override;
    void hideEvent(class QHideEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace plovis
