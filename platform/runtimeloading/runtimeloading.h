#pragma once

// Finding and loading a vendor runtime library at run time, for code that must not link Qt
// (the network video add-on). Linux backing: stat, dlopen/dlsym/dlclose, getenv.
// Every function may be called from any thread.

#include <string>
#include <vector>

namespace plovis::platform {

// The vendor's network video runtime as its Linux installer places it: the file name and the
// library folders it is looked for in, in that order.
extern const char* const kNetworkVideoVendorRuntimeFileName;
std::vector<std::string> networkVideoVendorLibraryFolders();
// The stand-in runtime's file name and its folder below the application folder; the build
// places it in "<application folder>/ndi-runtime".
extern const char* const kNetworkVideoRuntimeFileName;
extern const char* const kNetworkVideoStandinFolderName;

// The folder of the loaded file (program or shared library) that holds `address`; empty when
// it cannot be told.
std::string moduleFolderOf(const void* address);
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
