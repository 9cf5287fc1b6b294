#include "networkvideo/previewndistate.h"

#include "networkvideo/ndisendername.h"
#include "networkvideo/networkvideoaddon.h"
#include "networkvideo/programndistate.h"

#include <QDebug>

#include <chrono>
#include <system_error>
#include <thread>

namespace {

constexpr std::int32_t kMaxWidth = 8192;
constexpr std::int32_t kMaxHeight = 4320;
constexpr std::int64_t kStaleNs = 200'000'000;
constexpr auto kRetryDelay = std::chrono::seconds(3);
constexpr auto kSendWait = std::chrono::milliseconds(50);

std::atomic<int> runningThreads{0};

bool isCurrent(const PreviewNdiState& state, std::int64_t generation)
{
    return !state.stop.load() && state.settingsGeneration.load() == generation;
}

void clearPictureLocked(PreviewNdiState& state)
{
    state.frame.clear();
    state.timecode = 0;
    state.width = state.height = 0;
    state.generation = 0;
    state.capturedAt = 0;
}

void previewNdiSenderThread(std::int64_t generation, QString name)
{
    runningThreads.fetch_add(1);
    try {
        runPreviewNdiSender(generation, name);
    } catch (...) {
        PreviewNdiState& state = previewNdiState();
        std::lock_guard lock(state.mutex);
        state.status.lastError = QStringLiteral("NDI output worker failed.");
    }
    runningThreads.fetch_sub(1);
}

// Sends pictures of this generation until it moves on or shutdown begins.
void sendLoop(PreviewNdiState& state, std::int64_t generation, NetworkVideoAddon& addon, NvSender sender)
{
    bool firstSent = false;
    while (isCurrent(state, generation)) {
        QByteArray frame;
        std::int64_t pictureGeneration = 0, capturedAt = 0, timecode = 0;
        std::int32_t width = 0, height = 0;
        {
            std::unique_lock lock(state.mutex);
            state.changed.wait_until(lock, std::chrono::steady_clock::now() + kSendWait,
                                     [&] { return !isCurrent(state, generation) || state.generation != 0; });
            if (!isCurrent(state, generation))
                return;
            frame = std::exchange(state.frame, QByteArray());
            pictureGeneration = state.generation;
            capturedAt = state.capturedAt;
            timecode = state.timecode;
            width = state.width;
            height = state.height;
            clearPictureLocked(state);
        }
        // The size again: the add-on reads width × height × 4 bytes.
        if (pictureGeneration != generation || frame.isEmpty() || ndiSteadyNowNs() - capturedAt >= kStaleNs
            || std::int64_t(frame.size()) != std::int64_t(width) * std::int64_t(height) * 4)
            continue;
        const NvVideoFrame video{reinterpret_cast<const std::uint8_t*>(frame.constData()), width, height, 4 * width,
                                 60, 1, 0, timecode};
        addon.api->nvSendVideo(addon.context, sender, &video);
        bool logFirst = false;
        {
            std::lock_guard lock(state.mutex);
            if (state.settingsGeneration.load() == generation) {
                state.status.active = true;
                ++state.status.framesSent;
                logFirst = !firstSent;
                firstSent = true;
            }
        }
        if (logFirst)
            qInfo().noquote() << "PREVIEW_NDI first frame" << width << "x" << height;
    }
}

} // namespace

PreviewNdiState& previewNdiState()
{
    static auto* state = new PreviewNdiState;
    return *state;
}

void setPreviewNdiOutput(bool enabled, const QString& name)
{
    PreviewNdiState& state = previewNdiState();
    std::int64_t generation = 0;
    {
        std::lock_guard lock(state.mutex);
        if (enabled == state.enabled && (!enabled || name == state.name))
            return;
        state.enabled = enabled;
        state.name = name;
        generation = state.settingsGeneration.fetch_add(1) + 1;
        state.activeGeneration.store(0);
        clearPictureLocked(state);
        state.status = PreviewNdiStatus{};
        state.changed.notify_all();
    }
    if (!enabled || state.stop.load())
        return;
    if (!isNetworkVideoAddonInstalled()) {
        std::lock_guard lock(state.mutex);
        state.status.lastError = QStringLiteral("The NDI add-on is not installed.");
        return;
    }
    try {
        std::thread(previewNdiSenderThread, generation, name).detach();
    } catch (const std::system_error& error) {
        std::lock_guard lock(state.mutex);
        state.status.lastError = QStringLiteral("NDI output worker could not start: %1")
                                     .arg(QString::fromLocal8Bit(error.what()));
    }
}

PreviewNdiStatus previewNdiStatus()
{
    PreviewNdiState& state = previewNdiState();
    std::lock_guard lock(state.mutex);
    return state.status;
}

std::int64_t activePreviewNdiGeneration()
{
    return previewNdiState().activeGeneration.load();
}

void publishPreviewNdiFrame(const QByteArray& frame, std::int32_t width, std::int32_t height,
                            std::int64_t generation, std::int64_t timecode)
{
    if (generation == 0 || width < 1 || width > kMaxWidth || height < 1 || height > kMaxHeight)
        return;
    // In 64 bits only after the range test.
    if (std::int64_t(frame.size()) != std::int64_t(width) * std::int64_t(height) * 4)
        return;
    PreviewNdiState& state = previewNdiState();
    std::unique_lock lock(state.mutex, std::try_to_lock);
    if (!lock.owns_lock() || generation != state.activeGeneration.load())
        return;
    state.frame = frame;
    state.timecode = timecode;
    state.width = width;
    state.height = height;
    state.generation = generation;
    state.capturedAt = ndiSteadyNowNs();
    state.changed.notify_all();
}

void setPreviewNdiError(const QString& text)
{
    PreviewNdiState& state = previewNdiState();
    std::unique_lock lock(state.mutex, std::try_to_lock);
    if (lock.owns_lock())
        state.status.lastError = text;
}

void stopPreviewNdi()
{
    PreviewNdiState& state = previewNdiState();
    state.stop.store(true);
    state.activeGeneration.store(0);
    std::lock_guard lock(state.mutex);
    state.changed.notify_all();
}

void runPreviewNdiSender(std::int64_t generation, const QString& name)
{
    PreviewNdiState& state = previewNdiState();
    while (isCurrent(state, generation)) {
        NetworkVideoAddon addon = loadNetworkVideoAddon();
        QString error = addon.error;
        NvSender sender = nullptr;
        if (addon.usable()) {
            NetworkVideoSettings settings;
            settings.name = name;
            const QByteArray senderName = ndiSenderName(settings, NdiSenderKind::Composite).toUtf8();
            sender = addon.api->nvCreateSender(addon.context, senderName.constData());
            if (!sender)
                error = QStringLiteral("NDI output could not be started.");
        } else if (error.isEmpty()) {
            error = QStringLiteral("NDI output could not be started.");
        }
        if (error.isEmpty() && sender) {
            const char* published = addon.api->nvSenderSourceName(addon.context, sender);
            QString publishedName = published ? QString::fromUtf8(published) : QString();
            bool live = false;
            {
                std::lock_guard lock(state.mutex);
                if (state.settingsGeneration.load() == generation) {
                    state.status.publishedName = publishedName;
                    state.status.lastError.clear();
                    state.activeGeneration.store(generation);
                    live = true;
                }
            }
            if (live) {
                qInfo().noquote() << "PREVIEW_NDI started:" << publishedName;
                sendLoop(state, generation, addon, sender);
            }
            addon.api->nvDestroySender(addon.context, sender);
            qInfo().noquote() << "PREVIEW_NDI stopped";
            releaseNetworkVideoAddon(addon);
            continue;
        }
        {
            std::lock_guard lock(state.mutex);
            if (state.settingsGeneration.load() == generation) {
                state.status.lastError = error;
                state.status.active = false;
            }
        }
        qWarning().noquote() << "PREVIEW_NDI could not start:" << error;
        {
            std::unique_lock lock(state.mutex);
            state.changed.wait_until(lock, std::chrono::steady_clock::now() + kRetryDelay,
                                     [&] { return !isCurrent(state, generation); });
        }
        if (sender && addon.usable())
            addon.api->nvDestroySender(addon.context, sender);
        releaseNetworkVideoAddon(addon);
    }
}

int runningPreviewNdiSenderThreads()
{
    return runningThreads.load();
}
