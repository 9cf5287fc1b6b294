/*
 * Keeps the shared state of the program output and guards its entrances. Settings are turned into
 * a numbered generation; pictures and sound are accepted only while a sender thread has made that
 * generation active. Both go into the slots whose kinds are active, and the condition variable
 * then wakes the sender threads. A new picture replaces one not yet taken, while sound queues up
 * to a limit.
 */
#include "networkvideo/programndistate.h"

#include "audio/ndiprogramaudio.h"
#include "networkvideo/networkvideoaddon.h"

#include <chrono>
#include <cstdlib>

namespace {

constexpr std::int32_t kMaxWidth = 8192;
constexpr std::int32_t kMaxHeight = 4320;
constexpr std::int64_t kAudioBytesPerChannel = 38400;  // 200 ms of 48000 Hz float
constexpr std::int64_t kAudioResyncUnits = 1000000;    // 100 ms in 100 ns units
constexpr std::int64_t kSampleRate = 48000;
constexpr std::uint32_t kKeyBit = 4;

std::atomic<bool> suppressedOutput{false};
std::atomic<int> selectedAudioTap{0};

// An empty array passes and stands for a picture that was not supplied.
bool pictureSizeMatches(const QByteArray& bytes, std::int64_t expected)
{
    return bytes.isEmpty() || std::int64_t(bytes.size()) == expected;
}

} // namespace

ProgramNdiState& programNdiState()
{
    static auto* state = new ProgramNdiState;
    return *state;
}

std::int64_t ndiSteadyNowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void resetProgramNdiStatusesLocked(ProgramNdiState& state)
{
    state.status.fill(NdiSenderStatus{});
}

void reconfigureProgramNdiLocked(ProgramNdiState& state)
{
    NetworkVideoSettings effective = state.requested;
    if (suppressedOutput.load())
        effective.enabled = false;
    // Compared after suppression is applied, so settings with the same effect leave the running
    // generation alone.
    if (effective == state.applied)
        return;
    state.applied = effective;
    // This ends the old sender threads: their generation no longer matches at their next currency
    // test.
    state.settingsGeneration.fetch_add(1);
    // Shuts out pictures and sound until a sender of the new generation goes live.
    state.activeGeneration.store(0);
    state.senderSlots.fill(NdiFrameSlot{});
    state.nextAudioTimecode = 0;
    state.activeMask.store(0);
    resetProgramNdiStatusesLocked(state);
    state.anyFrameSent = false;
    state.lastError.clear();
    state.changed.notify_all();
}

void applyNetworkVideoSettings(const NetworkVideoSettings& settings)
{
    if (!isNetworkVideoAddonInstalled())
        return;
    ProgramNdiState& state = programNdiState();
    std::lock_guard lock(state.mutex);
    // Stored in full even while suppressed, so lifting the suppression brings these settings back.
    state.requested = settings;
    reconfigureProgramNdiLocked(state);
}

void setNetworkVideoSuppressed(bool suppressed)
{
    // The exchange comes first, so the flag is stored even without the add-on; an unchanged flag
    // ends here.
    if (suppressedOutput.exchange(suppressed) == suppressed || !isNetworkVideoAddonInstalled())
        return;
    ProgramNdiState& state = programNdiState();
    std::lock_guard lock(state.mutex);
    reconfigureProgramNdiLocked(state);
}

ProgramNdiStatus programNdiStatus()
{
    ProgramNdiState& state = programNdiState();
    std::lock_guard lock(state.mutex);
    return ProgramNdiStatus{state.status, state.lastError, state.anyFrameSent, state.framesSent};
}

std::int64_t activeProgramNdiGeneration()
{
    return programNdiState().activeGeneration.load();
}

std::uint32_t activeProgramNdiSenderMask()
{
    return programNdiState().activeMask.load();
}

void publishProgramNdiFrame(const QByteArray& frame, const QByteArray& layer, std::int32_t width,
                            std::int32_t height, std::int64_t generation, std::int64_t timecode)
{
    ProgramNdiState& state = programNdiState();
    // Zero must be refused by itself, because the active generation is also 0 while nothing is
    // live and would match.
    if (generation == 0 || generation != state.activeGeneration.load() || width < 1 || width > kMaxWidth
        || height < 1 || height > kMaxHeight)
        return;
    // In 64 bits only after the range test: 8192 × 4320 × 4 does not fit 32 bits' sign.
    const std::int64_t bytes = std::int64_t(width) * std::int64_t(height) * 4;
    // 1920 × 1080 needs exactly 8294400 bytes.
    if (!pictureSizeMatches(frame, bytes) || !pictureSizeMatches(layer, bytes))
        return;
    std::unique_lock lock(state.mutex, std::try_to_lock);
    // Tested again, since settings may have changed between the first test and the lock.
    if (!lock.owns_lock() || generation != state.activeGeneration.load())
        return;
    const std::uint32_t mask = state.activeMask.load();
    const std::int64_t now = ndiSteadyNowNs();
    for (std::size_t index = 0; index < state.senderSlots.size(); ++index) {
        // With only kind 2 active the mask is 4, and 6 & 4 selects slot 1 alone.
        if ((kNdiSlotMasks[index] & mask) == 0)
            continue;
        NdiFrameSlot& slot = state.senderSlots[index];
        // Overwrites a picture not yet taken but leaves the queued sound alone. QByteArray shares
        // its data, so filling several slots copies no pixels.
        slot.frame = frame;
        slot.layer = layer;
        slot.timecode = timecode;
        slot.width = width;
        slot.height = height;
        slot.generation = generation;
        slot.capturedAt = now;
    }
    state.changed.notify_all();
}

void setProgramNdiError(const QString& text)
{
    ProgramNdiState& state = programNdiState();
    std::unique_lock lock(state.mutex, std::try_to_lock);
    if (lock.owns_lock())
        state.lastError = text;
}

void recordProgramNdiError(const QString& text)
{
    ProgramNdiState& state = programNdiState();
    std::lock_guard lock(state.mutex);
    state.lastError = text;
}

void setProgramAudioTap(int tap)
{
    selectedAudioTap.store(tap);
}

void pushProgramAudio(GstBuffer* buffer, std::int64_t timecode, int channels, int tap)
{
    ProgramNdiState& state = programNdiState();
    if (tap != selectedAudioTap.load() || channels < 1 || channels > 16 || !buffer)
        return;
    // Read before locking, so sound costs no lock while nothing is live; the value is confirmed
    // under the lock below.
    const std::int64_t generation = state.activeGeneration.load();
    const std::int64_t size = std::int64_t(gst_buffer_get_size(buffer));
    const std::int64_t frameBytes = std::int64_t(channels) * 4;
    const std::int64_t limit = std::int64_t(channels) * kAudioBytesPerChannel;
    // For stereo the limit is 76800 bytes and the size must be a multiple of 8, so no sample frame
    // is cut.
    if (generation == 0 || size == 0 || size > limit || size % frameBytes != 0)
        return;

    std::lock_guard lock(state.mutex);
    if (state.activeGeneration.load() != generation)
        return;
    if (timecode == 0)
        timecode = ndiTimecodeNow();
    std::int64_t chunkTimecode = state.nextAudioTimecode;
    // Normally a chunk starts where the last one ended, which hides small jitter in the incoming
    // timecodes. The incoming one is used at the start, after a discontinuity, or when the two
    // differ by more than 100 ms.
    if (chunkTimecode == 0 || GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT)
        || std::llabs(chunkTimecode - timecode) > kAudioResyncUnits)
        chunkTimecode = timecode;
    const std::int64_t samples = size / frameBytes;
    // 480 samples advance it by 480 * 10000000 / 48000 = 100000 units, which is 10 ms.
    state.nextAudioTimecode = chunkTimecode + samples * 10000000 / kSampleRate;

    QByteArray pcm(qsizetype(size), Qt::Uninitialized);
    // A gap buffer stands for silence, so zeros are written instead of reading its content.
    if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_GAP))
        pcm.fill('\0');
    else
        gst_buffer_extract(buffer, 0, pcm.data(), gsize(size));

    const std::uint32_t mask = state.activeMask.load();
    const std::int64_t now = ndiSteadyNowNs();
    for (std::size_t index = 0; index < state.senderSlots.size(); ++index) {
        // The key sender carries no sound: slot 1 queues only while fill runs.
        if ((kNdiSlotMasks[index] & ~kKeyBit & mask) == 0)
            continue;
        NdiFrameSlot& slot = state.senderSlots[index];
        // Chunks with another channel count are discarded, because the byte limit is worked out
        // for the new count.
        if (!slot.audio.empty() && slot.audio.back().channels != channels) {
            slot.audio.clear();
            slot.audioBytes = 0;
        }
        // Drops the oldest sound first. With stereo chunks of 7680 bytes ten fit, and the eleventh
        // pushes out the first. A single chunk is never over the limit, so an emptied queue has
        // room.
        while (!slot.audio.empty() && slot.audioBytes + size > limit) {
            slot.audioBytes -= slot.audio.front().pcm.size();
            slot.audio.pop_front();
        }
        slot.audio.push_back(NdiAudioChunk{pcm, generation, now, chunkTimecode, channels});
        slot.audioBytes += size;
    }
    state.changed.notify_all();
}
