#pragma once

// The process-wide network video runtime: found in the candidate folders, loaded, initialised
// and shared by every context and status query. Acquisition and the last release run under one
// recursive mutex, so a load never races an unload.

#include "libs/ndi-standin/ndiv6.h"

#include <memory>
#include <string>
#include <vector>

namespace plovis::networkvideo {

struct NdiRuntime
{
    void* module = nullptr;                 // null until loaded
    const plovis::ndi::V6* table = nullptr; // null until initialize succeeded
    ~NdiRuntime();
};

// A shared reference, empty on failure. `status` (0..3) and `text` (only on failure) when given.
std::shared_ptr<NdiRuntime> acquireNdiRuntime(int* status, std::string* text);

// Drops one reference under the acquisition mutex; the last one destroys the runtime.
void releaseNdiRuntime(std::shared_ptr<NdiRuntime>& runtime);

// The candidate runtime files in the order they are tried.
std::vector<std::string> runtimeCandidatePaths();

extern const char* const kTextMissing;
extern const char* const kTextNotLoaded;
extern const char* const kTextNoInterface;
extern const char* const kTextInitializationFailed;

} // namespace plovis::networkvideo
