#pragma once

// The playback half of orvane-pfl-output: plays the PFL ring of a mapped section on one render
// device of the sound server (libpulse, one stream, the program's only thread) until the parent
// process ends or a stop request has been drained.

#include "libs/pfl-ring/pflsharedblock.h"

#include <QString>

#include <cstdint>
#include <functional>

// Result codes written to the section's failure field (0 or positive: success). Negative
// values, in the HRESULT form the controller logs as unsigned hexadecimal.
inline constexpr std::int32_t kPflResultOk = 0;
inline constexpr std::int32_t kPflResultTimeout = std::int32_t(0x800705B4u);   // no buffer delivered for 2 s
inline constexpr std::int32_t kPflResultFailed = std::int32_t(0x80004005u);    // unexpected wait result
// The section was shrunk under the reader: it is never touched again, nothing is written to it.
inline constexpr std::int32_t kPflResultSectionLost = std::int32_t(0x80070018u);
// A sound server failure: this base OR the libpulse error number (PA_ERR_*).
inline constexpr std::uint32_t kPflResultSoundServerBase = 0x80FA0000u;

std::int32_t pflSoundServerFailure(int pulseError);

struct PflRenderOptions
{
    QString device;          // a sink name, or "@system-default"
    int parentDescriptor = -1; // a pidfd of the parent; readable once it has ended
    int channelOffset = 0;   // 0..14, first output channel of the stereo pair
    // Asked before every access to the block; false ends the loop with kPflResultSectionLost.
    std::function<bool()> sectionIntact;
};

// Connects to the sound server (PULSE_SERVER or the user's default), opens a 48 kHz float stream
// on the device with a 40 ms buffer and plays the ring into it: state 2 and a heartbeat after
// every delivered buffer. Returns kPflResultOk when the parent ended or a stop request was
// drained, else a negative result code. The caller writes the final state.
std::int32_t renderSharedPflStream(plovis::PflSharedBlock& block, const PflRenderOptions& options);

// The channel pair a stream of deviceChannels channels plays on for a requested offset: 0 on a
// device of two channels or fewer, else min(offset, deviceChannels - 2).
int effectivePflChannelOffset(int requestedOffset, int deviceChannels);
