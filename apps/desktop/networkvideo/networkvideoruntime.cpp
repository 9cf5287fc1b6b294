#include "networkvideo/networkvideoruntime.h"

#include "networkvideo/networkvideoaddon.h"
#include "networkvideo/previewndistate.h"
#include "networkvideo/programndisender.h"
#include "networkvideo/programndistate.h"

#include <QDebug>

#include <array>
#include <chrono>
#include <system_error>
#include <thread>

namespace plovis {

struct NetworkVideoRuntime::Impl
{
    struct Worker
    {
        std::atomic<bool> stop{false};
        std::atomic<bool> finished{false};
    };
    std::shared_ptr<Worker> worker = std::make_shared<Worker>();
};

namespace {

using Worker = NetworkVideoRuntime::Impl::Worker;
using SenderHolders = std::array<std::shared_ptr<SenderWorker>, 4>;

// Slot masks by holder index; index 3 never starts a sender.
constexpr std::array<std::uint32_t, 4> kHolderMasks{1u, 6u, 8u, 0u};
constexpr auto kActiveWait = std::chrono::milliseconds(25);
constexpr auto kIdleWait = std::chrono::milliseconds(1000);

void stopHeld(SenderHolders& holders, ProgramNdiState& state)
{
    for (const auto& sender : holders) {
        if (sender)
            sender->stop.store(true);
    }
    state.changed.notify_all();
}

// Starts the sender thread of one holder; false (and the failure recorded) when it cannot start.
bool startSender(const std::shared_ptr<SenderWorker>& sender)
{
    try {
        std::thread(programNdiSenderThread, sender).detach();
        return true;
    } catch (const std::system_error& error) {
        reportProgramSenderFailure(*sender, QStringLiteral("NDI output worker could not start: %1")
                                                .arg(QString::fromLocal8Bit(error.what())));
        sender->finished.store(true);
        return false;
    }
}

void runWorkerLoop(Worker& worker)
{
    ProgramNdiState& state = programNdiState();
    SenderHolders holders;
    std::int64_t lastGeneration = 0;
    for (;;) {
        NetworkVideoSettings applied;
        std::int64_t generation = 0;
        {
            std::lock_guard lock(state.mutex);
            applied = state.applied;
            generation = state.settingsGeneration.load();
        }
        const bool stop = worker.stop.load();
        if (generation != lastGeneration || stop) {
            stopHeld(holders, state);
            lastGeneration = generation;
        }
        bool anyActive = false;
        for (std::size_t index = 0; index < holders.size(); ++index) {
            std::shared_ptr<SenderWorker>& holder = holders[index];
            if (holder && holder->finished.load())
                holder.reset();
            const std::uint32_t wanted = applied.senderMask() & kHolderMasks[index];
            if (!holder && !worker.stop.load() && applied.enabled && wanted != 0) {
                holder = std::make_shared<SenderWorker>();
                holder->generation = generation;
                holder->slotIndex = std::int32_t(index);
                holder->mask = wanted;
                holder->settings = applied;
                // Without threads the output stays off until the next start.
                if (!startSender(holder))
                    worker.stop.store(true);
            }
            anyActive = anyActive || holder;
        }
        if (worker.stop.load() && !anyActive) {
            stopHeld(holders, state);
            return;
        }
        std::unique_lock lock(state.mutex);
        // A generation change or a finished sender notifies; the timeout catches the rest.
        state.changed.wait_for(lock, anyActive ? kActiveWait : kIdleWait);
    }
}

void finishWorker(Worker& worker)
{
    ProgramNdiState& state = programNdiState();
    state.activeGeneration.store(0);
    state.activeMask.store(0);
    {
        std::lock_guard lock(state.mutex);
        state.anyFrameSent = false;
        resetProgramNdiStatusesLocked(state);
    }
    worker.finished.store(true);
}

void runWorker(std::shared_ptr<Worker> worker)
{
    try {
        runWorkerLoop(*worker);
    } catch (...) {
        recordProgramNdiError(QStringLiteral("Network video worker failed."));
    }
    finishWorker(*worker);
}

} // namespace

NetworkVideoRuntime::NetworkVideoRuntime()
    : impl_(std::make_unique<Impl>())
{
    if (!isNetworkVideoAddonInstalled()) {
        qInfo().noquote() << "NETWORK_VIDEO add-on not installed:" << networkVideoAddonPath();
        // What the status views show instead of senders.
        recordProgramNdiError(QStringLiteral("The NDI add-on is not installed."));
        impl_->worker->finished.store(true);
        return;
    }
    programNdiState().stop.store(false);
    applyNetworkVideoSettings(readNetworkVideoSettings());
    try {
        std::thread(runWorker, impl_->worker).detach();
    } catch (const std::system_error& error) {
        recordProgramNdiError(
            QStringLiteral("NDI runtime worker could not start: %1").arg(QString::fromLocal8Bit(error.what())));
        impl_->worker->finished.store(true);
    }
}

NetworkVideoRuntime::~NetworkVideoRuntime()
{
    stopNetworkVideo();
}

void NetworkVideoRuntime::stopNetworkVideo()
{
    impl_->worker->stop.store(true);
    stopPreviewNdi();
    ProgramNdiState& state = programNdiState();
    state.stop.store(true);
    state.activeGeneration.store(0);
    state.activeMask.store(0);
    state.changed.notify_all();
}

bool NetworkVideoRuntime::networkVideoWorkerFinished() const
{
    return impl_->worker->finished.load();
}

} // namespace plovis
