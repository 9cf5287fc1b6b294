#include "ndiruntime.h"

#include "platform/runtimeloading/runtimeloading.h"

#include <mutex>

namespace plovis::networkvideo {

const char* const kTextMissing =
    "NDI Runtime 6 (x64) was not found in its registered or standard installation directory.";
const char* const kTextNotLoaded =
    "The NDI Runtime DLL could not be loaded. Check the x64 installation and its dependencies.";
const char* const kTextNoInterface = "The installed NDI Runtime does not provide the required v6 interface.";
const char* const kTextInitializationFailed = "NDI Runtime initialization failed. Check runtime and CPU compatibility.";

namespace {

// Recursive: a runtime released while acquiring (a failed attempt) takes it again.
std::recursive_mutex g_acquisitionMutex;

std::recursive_mutex& acquisitionMutex()
{
    return g_acquisitionMutex;
}

std::weak_ptr<NdiRuntime> g_current; // acquisitionMutex

void fail(int* status, std::string* text, int code, const char* message)
{
    if (status)
        *status = code;
    if (text)
        *text = message;
}

} // namespace

NdiRuntime::~NdiRuntime()
{
    if (table)
        table->destroy();
    platform::closeRuntimeModule(module);
}

std::vector<std::string> runtimeCandidatePaths()
{
    std::vector<std::string> folders;
    // Only absolute folders: a relative one would be resolved against whatever the current folder is.
    const std::string registered = platform::readEnvironmentVariable("NDI_RUNTIME_DIR_V6");
    if (!registered.empty() && registered.front() == '/')
        folders.push_back(registered);
    const std::string programFiles = platform::readEnvironmentVariable("ProgramFiles");
    if (!programFiles.empty()) {
        if (programFiles.front() == '/')
            folders.push_back(programFiles + "/NDI/NDI 6 Runtime/v6");
    } else {
        folders.emplace_back(platform::kNetworkVideoRuntimeStandardFolder);
    }
    std::vector<std::string> paths;
    for (std::string& folder : folders) {
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        paths.push_back(folder + "/" + platform::kNetworkVideoRuntimeFileName);
    }
    return paths;
}

std::shared_ptr<NdiRuntime> acquireNdiRuntime(int* status, std::string* text)
{
    if (status)
        *status = 0;
    std::lock_guard lock(acquisitionMutex());
    if (auto live = g_current.lock(); live && live->table)
        return live;

    auto runtime = std::make_shared<NdiRuntime>();
    bool found = false;
    for (const std::string& path : runtimeCandidatePaths()) {
        const platform::RuntimeFileState state = platform::runtimeFileState(path);
        if (state == platform::RuntimeFileState::Missing)
            continue;
        found = true;
        if (state == platform::RuntimeFileState::Unsafe)
            continue;
        runtime->module = platform::openRuntimeModule(path);
        if (runtime->module)
            break;
    }
    if (!runtime->module) {
        fail(status, text, found ? 2 : 1, found ? kTextNotLoaded : kTextMissing);
        return {};
    }
    const auto load = reinterpret_cast<plovis::ndi::LoadFunction>(
        platform::runtimeModuleSymbol(runtime->module, plovis::ndi::kLoadFunctionName));
    const plovis::ndi::V6* table = load ? load() : nullptr;
    if (!table) {
        fail(status, text, 2, kTextNoInterface);
        return {};
    }
    if (!table->initialize || !table->initialize()) {
        fail(status, text, 3, kTextInitializationFailed);
        return {};
    }
    runtime->table = table;
    g_current = runtime;
    return runtime;
}

void releaseNdiRuntime(std::shared_ptr<NdiRuntime>& runtime)
{
    std::lock_guard lock(acquisitionMutex());
    runtime.reset();
}

} // namespace plovis::networkvideo
