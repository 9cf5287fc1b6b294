#pragma once

// The performance mode ("performance/prioritizePlayout", on by default): one operation that
// raises the process's claim on CPU, timer, GPU scheduling and memory, or gives it back, and
// returns a one-line summary of what succeeded ("CPU high, power throttling off, GPU high,
// memory 2048 MB kept"; a step that failed carries " (failed)", one the system does not have at
// all " (not available here)"). The summary and its steps are also kept as the last ones, the
// summary is logged as "PLAYOUT_RESOURCES"; the settings page shows the steps in its language.
//
// GUI thread only; the timer request and the last summary are process-wide values.

#include "processresources.h"

#include <QList>
#include <QString>

#include <cstdint>

class QSettings;

namespace plovis {

inline constexpr char kPrioritizePlayoutKey[] = "performance/prioritizePlayout";

// One item of the summary.
struct PerformanceStep
{
    enum class Kind { Cpu, PowerThrottling, Gpu, Memory };
    enum class Outcome { Done, Failed, NotAvailable };

    Kind kind = Kind::Cpu;
    bool raised = false;  // the performance mode's side of the step, else the normal one
    Outcome outcome = Outcome::Done;
    std::uint64_t keptMiB = 0;  // Memory raised: the memory kept resident

    friend bool operator==(const PerformanceStep&, const PerformanceStep&) = default;
};

// The key's value; true when it is missing.
bool readPrioritizePlayout(const QSettings& settings);
// Sets the key and syncs the settings.
void writePrioritizePlayout(QSettings& settings, bool prioritize);

// Performs the five steps on resources (the process's own by default) and returns the summary.
QString applyPerformanceMode(bool prioritize,
                             platform::ProcessResources& resources = platform::systemProcessResources());
// A copy of the last summary; empty before the first call.
QString playoutResourcesText();
// The steps of the last summary, in its order; empty before the first call.
QList<PerformanceStep> lastPerformanceSteps();

// The memory kept resident: total / 8, at most 2 GiB, at least 512 MiB.
std::uint64_t residentMemoryToKeep(std::uint64_t totalPhysicalBytes);
// The ceiling with it: the larger of twice that and total / 2.
std::uint64_t residentMemoryMaximum(std::uint64_t totalPhysicalBytes);

} // namespace plovis
