#include "backgroundioqueue.h"

#include <QPointer>

#include <exception>
#include <system_error>
#include <thread>
#include <utility>

namespace {

constexpr int kPumpIntervalMs = 20;

// Owned by the worker thread and destroyed there, so the work's captures die off the GUI thread.
struct WorkerBundle
{
    std::shared_ptr<BackgroundIoQueue::Result> result;
    std::function<void()> work;
};

void runWorker(std::unique_ptr<WorkerBundle> bundle)
{
    try {
        bundle->work();
    } catch (const std::exception& error) {
        bundle->result->error = QString::fromUtf8(error.what());
    } catch (...) {
        bundle->result->error = QStringLiteral("Background file operation failed.");
    }
    bundle->result->finished.store(true, std::memory_order_release);
}

} // namespace

BackgroundIoQueue::BackgroundIoQueue(QObject* parent)
    : QObject(parent)
{
    m_pumpTimer.setInterval(kPumpIntervalMs);
    connect(&m_pumpTimer, &QTimer::timeout, this, &BackgroundIoQueue::pump);
}

BackgroundIoQueue::~BackgroundIoQueue()
{
    m_pumpTimer.stop();
    m_pending.clear();
    m_currentCompletion = nullptr;
    m_currentResult.reset();
}

bool BackgroundIoQueue::enqueue(std::function<void()> work, std::function<void(const QString&)> completion)
{
    if (m_shuttingDown || !work)
        return false;
    m_pending.push_back(Job{std::move(work), std::move(completion)});
    // Restarting a running timer would push the next tick out on every enqueue, and a caller
    // that enqueues faster than 20 ms would keep the queue from ever running.
    if (!m_pumpTimer.isActive())
        m_pumpTimer.start();
    return true;
}

void BackgroundIoQueue::stopAccepting()
{
    m_shuttingDown = true;
}

bool BackgroundIoQueue::isIdle() const
{
    return m_pending.empty() && !m_currentResult;
}

void BackgroundIoQueue::pump()
{
    if (m_currentResult) {
        if (!m_currentResult->finished.load(std::memory_order_acquire))
            return;
        // Empty the fields before calling out: the completion may enqueue.
        const std::shared_ptr<Result> result = std::exchange(m_currentResult, nullptr);
        std::function<void(const QString&)> completion = std::exchange(m_currentCompletion, nullptr);
        if (completion) {
            // The completion may destroy the queue (through its owner): nothing of it is touched then.
            const QPointer<BackgroundIoQueue> alive(this);
            completion(result->error);
            if (!alive)
                return;
        }
    }
    if (m_pending.empty()) {
        m_pumpTimer.stop();
        return;
    }
    startFront();
}

void BackgroundIoQueue::startFront()
{
    Job job = std::move(m_pending.front());
    m_pending.pop_front();
    auto result = std::make_shared<Result>();
    m_currentResult = result;
    m_currentCompletion = std::move(job.completion);
    auto bundle = std::make_unique<WorkerBundle>(WorkerBundle{result, std::move(job.work)});
    try {
        std::thread(runWorker, std::move(bundle)).detach();
    } catch (const std::system_error&) {
        result->error = QStringLiteral("Could not start the file operation worker.");
        result->finished.store(true, std::memory_order_release);
    }
}
