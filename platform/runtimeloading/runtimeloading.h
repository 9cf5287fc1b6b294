#pragma once

// Finding and loading a vendor runtime library at run time, for code that must not link Qt
// (the network video add-on). Linux backing: stat, dlopen/dlsym/dlclose, getenv.
// Every function may be called from any thread.

#include <string>

namespace plovis::platform {

// The network video runtime's file name and its standard folder on this platform. The build
// installs the stand-in runtime under this name in the standard folder.
extern const char* const kNetworkVideoRuntimeFileName;
extern const char* const kNetworkVideoRuntimeStandardFolder;
// The folder that holds the NDI configuration file "NDI/ndi-config.v1.json".
extern const char* const kNetworkVideoConfigFolder;

enum class RuntimeFileState {
    Missing, // the path or one of its folders does not exist
    Present, // it exists, or its presence is unknown because of another error
    Unsafe,  // it exists but the file or its folder is writable by group or others
};

// What is known about the runtime file at `path` before loading it.
RuntimeFileState runtimeFileState(const std::string& path);

// Whether a library may be loaded into the program: the file and its folder exist, belong to
// root or to this process's user, and are not writable by group or others.
bool runtimeFileTrusted(const std::string& path);

// Loads the library at an absolute path with every symbol resolved now and kept local; null on
// failure (a relative path is refused, never searched).
void* openRuntimeModule(const std::string& absolutePath);
void* runtimeModuleSymbol(void* module, const char* name);
void closeRuntimeModule(void* module);

// The value of an environment variable; empty when unset, empty, or longer than 32768 characters.
std::string readEnvironmentVariable(const char* name);

} // namespace plovis::platform
