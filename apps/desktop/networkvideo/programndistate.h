#pragma once

// The one process-wide state behind the program NDI senders. The GUI thread applies settings,
// the worker starts sender threads per settings generation, the compositor's draw thread
// publishes pictures (try-lock only), the audio streaming threads queue sound. A settings
// change starts a new generation: everything of the old one is dropped and its sender threads
// end on their own, so nothing is ever joined.

#include "networkvideo/ndiframeslot.h"
#include "networkvideo/networkvideosettings.h"
#include "networkvideo/programndistatus.h"

#include <QByteArray>
#include <QString>

#include <gst/gst.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// Created on first use and never destroyed (detached threads may outlive every owner).
struct ProgramNdiState
{
    std::mutex mutex;                   // guards everything here that is not atomic
    std::condition_variable changed;    // every wait is a timed wait on it
    NetworkVideoSettings requested;     // the last settings applied
    NetworkVideoSettings applied;       // what the worker runs (requested, off while suppressed)
    std::array<NdiSenderStatus, 4> status;
    QString lastError;
    bool anyFrameSent = false;
    std::int64_t framesSent = 0;        // in this process, never reset
    std::array<NdiFrameSlot, 3> senderSlots;
    std::int64_t nextAudioTimecode = 0; // 0: unknown
    std::atomic<std::uint32_t> activeMask{0};
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> settingsGeneration{1};
    std::atomic<std::int64_t> activeGeneration{0};
};

ProgramNdiState& programNdiState();

// Slot of each kind and the kinds each slot serves: 0 composite, 1 fill and key, 2 alpha.
constexpr std::array<std::uint32_t, 3> kNdiSlotMasks{1u, 6u, 8u};

// Steady clock in ns (the clock of queuedAt and capturedAt).
std::int64_t ndiSteadyNowNs();

// GUI thread. Both do nothing while the add-on is not installed.
void applyNetworkVideoSettings(const NetworkVideoSettings& settings);
void setNetworkVideoSuppressed(bool suppressed);
ProgramNdiStatus programNdiStatus();

// Any thread; atomics only.
std::int64_t activeProgramNdiGeneration();
std::uint32_t activeProgramNdiSenderMask();

// The compositor's draw thread: never blocks (the picture or the text is dropped when the lock
// is busy).
void publishProgramNdiFrame(const QByteArray& frame, const QByteArray& layer, std::int32_t width,
                            std::int32_t height, std::int64_t generation, std::int64_t timecode);
void setProgramNdiError(const QString& text);

// The audio streaming threads. tap 0: the program stereo mix, 1: the extra output routed to NDI.
void setProgramAudioTap(int tap);
void pushProgramAudio(GstBuffer* buffer, std::int64_t timecode, int channels, int tap);

// The worker and the sender threads.
void recordProgramNdiError(const QString& text);
// Under the state mutex: makes the effective settings applied, starting a new generation when
// they changed.
void reconfigureProgramNdiLocked(ProgramNdiState& state);
// Under the state mutex: all four statuses back to their empty form.
void resetProgramNdiStatusesLocked(ProgramNdiState& state);
