#pragma once

// EditSessionAudio: the sound of the clip in EDIT. It creates the PFL output on the player's
// feed (a QObject child of the controller, so it outlives the player) and follows the routing
// (the EDIT downmix, and a new PFL channel pair restarts PFL), applies the clip's channel trims
// (stored in the model at once, not staged) and AUDIO CH mask (staged), shows the AUDIO CH
// module, the PFL button and the input lamp with its holds (250 ms signal, 500 ms clip, on the
// session clock). Created and owned by EditSessionController, whose PFL, trim, channel and
// routing calls hand on to it, and which connects the PFL output's signals; GUI thread only.

#include "edit/session/editsessioncontext.h"

#include <QList>

#include <array>
#include <functional>
#include <optional>

class EditSessionSettings;
struct EditMeterLevels;

namespace plovis {
class EditPflOutput;
struct AudioRoutingConfig;
}

class EditSessionAudio
{
public:
    // outputParent owns the PFL output; pflProgram: empty for orvane-pfl-output beside the
    // program; updatePanel: the controller's panel refresh after a trim.
    EditSessionAudio(const EditSessionContext& context, EditSessionSettings& settings,
                     std::function<void()> updatePanel, QObject* outputParent, const QString& pflProgram);

    EditSessionAudio(const EditSessionAudio&) = delete;
    EditSessionAudio& operator=(const EditSessionAudio&) = delete;

    plovis::EditPflOutput* pflOutput() const { return output; }
    // The PFL button: listening, and whether PFL may be switched on (a device that can listen,
    // or none chosen yet).
    void refreshPflButton(bool listening);
    // Both do nothing while the session shuts down.
    void setPflEnabled(bool enabled);
    void setPflDeviceId(const QString& deviceId);
    void applyAudioRouting(const plovis::AudioRoutingConfig& config);

    // Channel trims: -60.0 to +12.0 dB (clamped), to the model at once; false when refused.
    bool setChannelTrim(int channel, int tenthsDb);
    QList<int> channelTrims() const;
    bool channelTrimsEditable() const;
    std::array<double, 16> channelPeaksDb() const;
    int sourceChannels() const;
    // AUDIO CH 1..16 (channel 0..15); a mono source switches channel 2 with channel 1.
    void setAudioChannelEnabled(int channel, bool enabled);
    // The AUDIO CH module from the effective settings and the player's source channels.
    void refreshAudioChannels();
    // The player's source channel count differs from the one the module shows.
    bool sourceChannelsChanged() const;

    // The input lamp from one meter reading; resetMeters clears its holds and the panel's meters.
    void updateInputSignal(const EditMeterLevels& levels);
    void resetMeters();

private:
    const EditSessionContext& context;
    EditSessionSettings& settings;
    std::function<void()> updatePanel;
    plovis::EditPflOutput* output = nullptr;
    quint32 pflChannelOffset = 0;
    int shownSourceChannels = -1;
    std::optional<qint64> meterClockStartMs;  // time base of the indicator holds
    qint64 signalHoldUntil = 0;
    qint64 clipHoldUntil = 0;
};
