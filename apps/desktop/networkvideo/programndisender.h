#pragma once

// One program sender thread: serves one sender slot for one settings generation, retries a
// failure every 3 s and ends on its own once its generation is no longer current.

#include "networkvideo/networkvideosettings.h"

#include <atomic>
#include <cstdint>
#include <memory>

// Shared between the worker and the sender thread it started.
struct SenderWorker
{
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::int64_t generation = 0;
    std::int32_t slotIndex = 0;
    std::uint32_t mask = 0;  // the slot's kinds that the settings ask for
    NetworkVideoSettings settings;
};

// The sender is current: neither it nor the state is stopped and its generation is the state's.
bool isProgramSenderCurrent(const SenderWorker& sender);
// Marks the sender's kinds failed with the text (only while its generation is current).
void reportProgramSenderFailure(const SenderWorker& sender, const QString& text);

// Sender threads started and not yet ended (diagnostics and tests).
int runningProgramNdiSenderThreads();

// The thread body: the sender loop, then finished (also after an exception).
void programNdiSenderThread(std::shared_ptr<SenderWorker> sender);
// The sender loop: load, create the senders, send until no longer current.
void startNetworkVideoOutput(SenderWorker& sender);
