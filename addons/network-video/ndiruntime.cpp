#include "ndiruntime.h"

#include "platform/runtimeloading/runtimeloading.h"

#include <initializer_list>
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
    std::vector<std::string> paths;
    const auto addFolder = [&paths](std::string folder, std::initializer_list<const char*> names) {
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        for (const char* name : names)
            paths.push_back(folder + "/" + name);
    };
    // Only absolute folders: a relative one would be resolved against whatever the current folder is.
    const std::string registered = platform::readEnvironmentVariable("NDI_RUNTIME_DIR_V6");
    if (!registered.empty() && registered.front() == '/')
        addFolder(registered, {platform::kNetworkVideoVendorRuntimeFileName, platform::kNetworkVideoRuntimeFileName});
    const std::string programFiles = platform::readEnvironmentVariable("ProgramFiles");
    if (!programFiles.empty()) {
        // The installation root named explicitly replaces the standard places.
        if (programFiles.front() == '/')
            addFolder(programFiles + "/NDI/NDI 6 Runtime/v6",
                      {platform::kNetworkVideoVendorRuntimeFileName, platform::kNetworkVideoRuntimeFileName});
        return paths;
    }
    for (const std::string& folder : platform::networkVideoVendorLibraryFolders())
        addFolder(folder, {platform::kNetworkVideoVendorRuntimeFileName});
    // The stand-in the program ships: below the application folder, which holds this add-on's
    // folder, wherever the program was installed.
    static const int anchor = 0;
    const std::string addonFolder = platform::moduleFolderOf(&anchor);
    const std::size_t slash = addonFolder.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        addFolder(addonFolder.substr(0, slash) + "/" + platform::kNetworkVideoStandinFolderName,
                  {platform::kNetworkVideoRuntimeFileName});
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
