#pragma once

// The stored audio routing: how the 16 deck channels become the program's sound. One compact
// JSON value under "audio/routing" in the settings file, normalised (defaulted and clamped)
// on every load. There is no cache: each reader loads when it needs the value. Loading and
// saving open the settings file themselves, so they belong on the GUI thread or a pipeline
// building thread, never on a streaming thread.

#include "gst/audio/kernels/channelroutingtext.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

// One extra audio output ("io-%1" in the ON AIR audio pipeline, %1 = position + 1).
struct AudioRoutingOutput
{
    QString deviceId;           // render device ID, or "plovis:ndi"
    QString deviceName;         // display name, shown while the device is missing
    int channels = 2;           // 1..16
    int delayMs = 0;            // 0..2000
    bool enabled = true;
    AudioChannelMatrix deckMatrix{};  // multichannel deck mix (row) -> output channel (column)
    AudioChannelMatrix mixMatrix{};   // main program mix (row) -> output channel (column)

    bool operator==(const AudioRoutingOutput&) const = default;
};

namespace plovis {

struct AudioRoutingConfig
{
    AudioRoutingConfig();

    bool multichannel = false;
    AudioChannelMatrix mainMatrix;               // deck channel (row) -> main mix channel (column)
    int mainDelayMs = 0;                         // 0..2000
    std::array<int, 16> masterTrimTenthsDb{};    // -600..120 (-600 and below is silence)
    QList<AudioRoutingOutput> outputs;           // at most 4
    int pflChannelOffset = 0;                    // 0..14, even

    bool operator==(const AudioRoutingConfig&) const = default;
};

} // namespace plovis

constexpr int kAudioRoutingMaxOutputs = 4;
constexpr int kAudioRoutingMaxDelayMs = 2000;

// The stored routing, normalised; the defaults when the value is missing or unreadable.
plovis::AudioRoutingConfig loadAudioRouting();

// Writes the record as compact JSON and syncs the file. False when the settings file could
// not be written; the previous value is then kept, so a caller must not report "applied".
bool saveAudioRouting(const plovis::AudioRoutingConfig& config);

// The routing's JSON form and its normalising reader, shared by load and save.
QByteArray audioRoutingToJson(const plovis::AudioRoutingConfig& config);
plovis::AudioRoutingConfig audioRoutingFromJson(const QByteArray& json);

// The channel matrix text ("in:out:gain;...", 1-based) as a matrix; malformed parts skipped.
AudioChannelMatrix parseChannelMatrix(const QString& text);

// A clip's mask (negative: none set) as 16 channel bits: all 16 when multichannel, else 1 and 2.
std::uint16_t effectiveChannelMask(int channelMask, bool multichannel);

// The matrix feeding the stereo main mix: the stored one when multichannel, else the fixed
// fold-down (odd channels left, even channels right, full gain).
AudioChannelMatrix effectiveMainMatrix(const plovis::AudioRoutingConfig& config);

// 0.0 at -600 and below, else 10^(t / 200).
float tenthsDbToGain(int tenthsDb);
AudioChannelGains trimsToGains(const std::array<int, 16>& trimsTenthsDb);
AudioChannelGains maskedChannelGains(const std::array<int, 16>& trimsTenthsDb, int channelMask, bool multichannel);
// Loads the routing on every call (a settings read): pipeline-building threads only.
AudioChannelGains itemChannelGains(const std::array<int, 16>& trimsTenthsDb, int channelMask);

// True when going from `stored` to `changed` needs the ON AIR audio pipeline to be built
// again (the set of active extra outputs, their devices, channel counts or enabled flags).
bool audioRoutingNeedsRestart(const plovis::AudioRoutingConfig& stored, const plovis::AudioRoutingConfig& changed);

// The same rule under the name the audio channels window knows it by.
inline bool routingNeedsRestart(const plovis::AudioRoutingConfig& before, const plovis::AudioRoutingConfig& after)
{
    return audioRoutingNeedsRestart(before, after);
}
