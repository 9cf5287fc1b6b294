/*
 * Joins the signal-based capture and the libdw symboliser behind the sampler interface, and holds
 * the process-wide factory that can replace them. Capturing keeps no state in the sampler, while
 * preparing, unwinding, describing and listing modules share its one DwarfSymbols.
 */
#include "threadcapture_p.h"

#include <atomic>

namespace plovis::platform {
namespace {

class LinuxThreadStackSampler final : public ThreadStackSampler
{
public:
    ThreadCaptureResult captureThreads(std::uint32_t excludedThreadId, int perThreadTimeoutMs) override
    {
        return captureProcessThreads(excludedThreadId, perThreadTimeoutMs);
    }

    bool prepareSymbols() override { return m_symbols.prepare(); }

    QList<StackFrame> unwindThread(const CapturedThread& thread, int maxFrames) override
    {
        if (!m_symbols.ready())
            return walkFramePointers(thread, maxFrames);
        return m_symbols.unwind(thread, maxFrames);
    }

    QString describeFrame(const StackFrame& frame) override { return m_symbols.describe(frame); }

    QList<LoadedModuleRange> moduleMap() override { return m_symbols.modules(); }

private:
    DwarfSymbols m_symbols;
};

std::atomic<ThreadStackSamplerFactory> g_factory{nullptr};

} // namespace

std::unique_ptr<ThreadStackSampler> createThreadStackSampler()
{
    // Loaded once into a local, so the pointer tested is the one called even if another thread
    // stores a different factory in between.
    if (const ThreadStackSamplerFactory factory = g_factory.load())
        return factory();
    return std::make_unique<LinuxThreadStackSampler>();
}

void setThreadStackSamplerFactory(ThreadStackSamplerFactory factory)
{
    g_factory.store(factory);
}

} // namespace plovis::platform
