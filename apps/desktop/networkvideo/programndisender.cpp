/*
 * Runs one sender thread from start to end: it loads the add-on, creates a sender for each kind in
 * its mask, then moves pictures and sound from its slot in the shared state to the add-on. A
 * failed attempt is reported in the statuses and tried again after a delay. The state mutex is
 * held only to take a slot or write statuses, not during add-on calls. Because new settings can
 * arrive at any moment, the generation is tested again under that mutex before a status is
 * written.
 */
#include "networkvideo/programndisender.h"

#include "networkvideo/ndilayerframe.h"
#include "networkvideo/ndisendername.h"
#include "networkvideo/networkvideoaddon.h"
#include "networkvideo/programndistate.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

namespace {

constexpr auto kRetryDelay = std::chrono::seconds(3);
// Upper bound of one wait, so a set stop flag is noticed within about 50 ms even when nobody
// notifies.
constexpr auto kSendWait = std::chrono::milliseconds(50);
// 200 ms: a picture or sound chunk this old or older is dropped instead of sent late.
constexpr std::int64_t kStaleNs = 200'000'000;

using SenderHandles = std::array<NvSender, 4>;

std::atomic<int> runningSenderThreads{0};

// Bit n of the mask stands for kind n, so mask 6 holds kinds 1 and 2.
bool hasKind(std::uint32_t mask, int kind)
{
    return (mask & (1u << std::uint32_t(kind))) != 0;
}

// Clears every handle, which makes a second call on the same array do nothing.
void destroySenders(NetworkVideoAddon& addon, SenderHandles& senders)
{
    for (NvSender& handle : senders) {
        if (handle && addon.usable())
            addon.api->nvDestroySender(addon.context, handle);
        handle = nullptr;
    }
}

// The senders go first, because destroying them still needs the add-on's function table and
// context.
void endAttempt(NetworkVideoAddon& addon, SenderHandles& senders)
{
    destroySenders(addon, senders);
    releaseNetworkVideoAddon(addon);
}

// Makes the senders of the mask; the error text when one could not be made.
QString createSenders(const SenderWorker& sender, NetworkVideoAddon& addon, SenderHandles& senders)
{
    ProgramNdiState& state = programNdiState();
    for (int kind = 0; kind < 4; ++kind) {
        // Leaving early still returns an empty text, so the caller must test currency again before
        // it takes that as success.
        if (!isProgramSenderCurrent(sender))
            break;
        if (!hasKind(sender.mask, kind))
            continue;
        const QByteArray name = ndiSenderName(sender.settings, NdiSenderKind(kind)).toUtf8();
        senders[std::size_t(kind)] = addon.api->nvCreateSender(addon.context, name.constData());
        // Senders made before the failing one stay in the array; the caller's endAttempt destroys
        // them.
        if (!senders[std::size_t(kind)])
            return QStringLiteral("NDI output could not be started.");
        const char* published = addon.api->nvSenderSourceName(addon.context, senders[std::size_t(kind)]);
        // Locked only after the add-on calls. The generation test keeps a late name out of
        // statuses that a settings change has already reset for its successor.
        std::lock_guard lock(state.mutex);
        if (state.settingsGeneration.load() == sender.generation)
            state.status[std::size_t(kind)].publishedName = published ? QString::fromUtf8(published) : QString();
    }
    return QString();
}

// Counts per sender, not per captured picture: one capture sent as fill and key raises the process
// total by 2.
void countSentPicture(const SenderWorker& sender, int kind)
{
    ProgramNdiState& state = programNdiState();
    std::lock_guard lock(state.mutex);
    if (state.settingsGeneration.load() != sender.generation)
        return;
    NdiSenderStatus& status = state.status[std::size_t(kind)];
    status.sending = true;
    ++status.framesSent;
    state.anyFrameSent = true;
    ++state.framesSent;
}

// False when the sender stopped being current while sending.
bool sendPicture(const SenderWorker& sender, NetworkVideoAddon& addon, const SenderHandles& senders,
                 const NdiFrameSlot& taken)
{
    // All pictures are prepared before the first one goes out, so the currency test below covers
    // the time the conversion took.
    std::array<QByteArray, 4> pictures;
    for (int kind = 0; kind < 4; ++kind) {
        if (senders[std::size_t(kind)])
            pictures[std::size_t(kind)] = ndiLayerFrame(taken, NdiSenderKind(kind), sender.settings.fillPremultiplied);
    }
    if (!isProgramSenderCurrent(sender))
        return false;
    for (int kind = 0; kind < 4; ++kind) {
        const QByteArray& picture = pictures[std::size_t(kind)];
        if (!senders[std::size_t(kind)] || picture.isEmpty())
            continue;
        // The frame only points into the prepared bytes, so the array has to stay alive during the
        // call. The row length is four bytes per pixel: 7680 for a width of 1920.
        const NvVideoFrame frame{reinterpret_cast<const std::uint8_t*>(picture.constData()), taken.width, taken.height,
                                 4 * taken.width, 60, 1, kind == int(NdiSenderKind::Alpha) ? 1 : 0, taken.timecode};
        addon.api->nvSendVideo(addon.context, senders[std::size_t(kind)], &frame);
        countSentPicture(sender, kind);
    }
    return true;
}

void sendAudio(const SenderWorker& sender, NetworkVideoAddon& addon, const SenderHandles& senders,
               const NdiFrameSlot& taken, std::int64_t now)
{
    for (const NdiAudioChunk& chunk : taken.audio) {
        if (!isProgramSenderCurrent(sender))
            return;
        // Each chunk is judged by its own generation and age, because the slot's generation is set
        // by pictures alone and stays 0 when only sound arrived.
        if (chunk.generation != sender.generation || now - chunk.queuedAt >= kStaleNs)
            continue;
        // Samples per channel: 7680 bytes in 2 channels are 7680 / (2 * 4) = 960.
        const NvAudioFrame frame{reinterpret_cast<const float*>(chunk.pcm.constData()), 48000, chunk.channels,
                                 std::int32_t(chunk.pcm.size() / (qsizetype(chunk.channels) * 4)), chunk.timecode};
        // The key kind is left out, even where it shares the slot with fill.
        for (NdiSenderKind kind : {NdiSenderKind::Composite, NdiSenderKind::Fill, NdiSenderKind::Alpha}) {
            if (NvSender handle = senders[std::size_t(kind)])
                addon.api->nvSendAudio(addon.context, handle, &frame);
        }
    }
}

void sendLoop(const SenderWorker& sender, NetworkVideoAddon& addon, const SenderHandles& senders)
{
    ProgramNdiState& state = programNdiState();
    const auto slotIndex = std::size_t(sender.slotIndex);
    while (isProgramSenderCurrent(sender)) {
        NdiFrameSlot taken;
        {
            std::unique_lock lock(state.mutex);
            // One condition variable serves all slots, so the predicate filters out wakes meant
            // for another sender. After a timeout the slot may be empty; its generation 0 and
            // empty queue then make the rest of the pass do nothing.
            state.changed.wait_until(lock, std::chrono::steady_clock::now() + kSendWait, [&] {
                const NdiFrameSlot& slot = state.senderSlots[slotIndex];
                return !isProgramSenderCurrent(sender) || slot.generation != 0 || !slot.audio.empty();
            });
            if (!isProgramSenderCurrent(sender))
                return;
            // Takes the picture and all queued sound at once and leaves an empty slot, so the
            // publishers can go on while this thread sends without the lock.
            taken = std::exchange(state.senderSlots[slotIndex], NdiFrameSlot{});
        }
        const std::int64_t now = ndiSteadyNowNs();
        if (taken.generation == sender.generation && now - taken.capturedAt < kStaleNs
            && !sendPicture(sender, addon, senders, taken))
            return;
        // Sound is sent even when the picture was missing or stale.
        sendAudio(sender, addon, senders, taken, now);
    }
}

} // namespace

// Reads atomics and the sender's own fields, so it works with or without the mutex. Without it the
// answer can be outdated at once.
bool isProgramSenderCurrent(const SenderWorker& sender)
{
    const ProgramNdiState& state = programNdiState();
    return !sender.stop.load() && !state.stop.load() && state.settingsGeneration.load() == sender.generation;
}

// Takes the state mutex itself, so the caller must not hold it.
void reportProgramSenderFailure(const SenderWorker& sender, const QString& text)
{
    ProgramNdiState& state = programNdiState();
    std::lock_guard lock(state.mutex);
    if (state.settingsGeneration.load() != sender.generation)
        return;
    for (int kind = 0; kind < 4; ++kind) {
        if (!hasKind(sender.mask, kind))
            continue;
        NdiSenderStatus& status = state.status[std::size_t(kind)];
        status.error = text;
        status.active = false;
        status.sending = false;
    }
    // fetch_and returns the old mask, hence the second masking. With 7 active and sender mask 6, 1
    // remains and the generation stays; with 6 active, 0 remains and the publishers are shut off.
    if ((state.activeMask.fetch_and(~sender.mask) & ~sender.mask) == 0)
        state.activeGeneration.store(0);
    // Worked out anew from all statuses, since senders of other slots may still be sending.
    state.anyFrameSent = std::any_of(state.status.begin(), state.status.end(),
                                     [](const NdiSenderStatus& status) { return status.sending; });
}

void startNetworkVideoOutput(SenderWorker& sender)
{
    ProgramNdiState& state = programNdiState();
    while (isProgramSenderCurrent(sender)) {
        NetworkVideoAddon addon = loadNetworkVideoAddon();
        QString error = addon.error;
        SenderHandles senders{};
        if (addon.usable())
            error = createSenders(sender, addon, senders);
        else if (error.isEmpty())
            error = QStringLiteral("NDI output could not be started.");
        // Also catches the early exit of createSenders, which looks like success.
        if (!isProgramSenderCurrent(sender)) {
            endAttempt(addon, senders);
            return;
        }
        if (error.isEmpty()) {
            bool live = false;
            {
                // Test and activation share one lock, so a settings change cannot fall between
                // them and have its reset overwritten.
                std::lock_guard lock(state.mutex);
                live = isProgramSenderCurrent(sender);
                for (int kind = 0; live && kind < 4; ++kind) {
                    if (hasKind(sender.mask, kind)) {
                        state.status[std::size_t(kind)].active = true;
                        state.status[std::size_t(kind)].error.clear();
                    }
                }
                if (live) {
                    // Added with or, because the threads of the other slots keep their bits in the
                    // same mask.
                    state.activeMask.fetch_or(sender.mask);
                    // From here on publishers that carry this generation are let through.
                    state.activeGeneration.store(sender.generation);
                }
            }
            if (!live) {
                endAttempt(addon, senders);
                return;
            }
            sendLoop(sender, addon, senders);
            endAttempt(addon, senders);
            continue;
        }
        reportProgramSenderFailure(sender, error);
        {
            std::unique_lock lock(state.mutex);
            // A settings change notifies and ends this wait early; other wakes fail the predicate
            // and the delay goes on.
            state.changed.wait_until(lock, std::chrono::steady_clock::now() + kRetryDelay,
                                     [&] { return !isProgramSenderCurrent(sender); });
        }
        endAttempt(addon, senders);
    }
}

int runningProgramNdiSenderThreads()
{
    return runningSenderThreads.load();
}

// The shared pointer is held by value, so the worker record lives as long as the thread does.
void programNdiSenderThread(std::shared_ptr<SenderWorker> sender)
{
    runningSenderThreads.fetch_add(1);
    // An exception that left a thread's function would terminate the process.
    try {
        startNetworkVideoOutput(*sender);
    } catch (...) {
        reportProgramSenderFailure(*sender, QStringLiteral("NDI output worker failed."));
    }
    // Lowered before finished is set, so whoever sees finished finds this thread no longer
    // counted.
    runningSenderThreads.fetch_sub(1);
    sender->finished.store(true);
    programNdiState().changed.notify_all();
}
