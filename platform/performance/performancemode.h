#pragma once

// The performance mode ("performance/prioritizePlayout", on by default): one operation that
// raises the process's claim on CPU, timer, GPU scheduling and memory, or gives it back, and
// returns a one-line summary of what succeeded ("CPU high, power throttling off, GPU high,
// memory 2048 MB kept"; a step that failed carries " (failed)"). The summary is also kept as the
// last summary and logged as "PLAYOUT_RESOURCES".
//
// GUI thread only; the timer request and the last summary are process-wide values.

#include "processresources.h"

#include <QString>

#include <cstdint>

class QSettings;

namespace plovis {

inline constexpr char kPrioritizePlayoutKey[] = "performance/prioritizePlayout";

// The key's value; true when it is missing.
bool readPrioritizePlayout(const QSettings& settings);
// Sets the key and syncs the settings.
void writePrioritizePlayout(QSettings& settings, bool prioritize);

// Performs the five steps on resources (the process's own by default) and returns the summary.
QString applyPerformanceMode(bool prioritize,
                             platform::ProcessResources& resources = platform::systemProcessResources());
// A copy of the last summary; empty before the first call.
QString playoutResourcesText();

// The memory kept resident: total / 8, at most 2 GiB, at least 512 MiB.
std::uint64_t residentMemoryToKeep(std::uint64_t totalPhysicalBytes);
// The ceiling with it: the larger of twice that and total / 2.
std::uint64_t residentMemoryMaximum(std::uint64_t totalPhysicalBytes);

} // namespace plovis
