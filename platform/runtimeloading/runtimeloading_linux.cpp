#include "runtimeloading.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace plovis::platform {

const char* const kNetworkVideoVendorRuntimeFileName = "libndi.so.6";
const char* const kNetworkVideoRuntimeFileName = "orvane-ndi-standin.so";
const char* const kNetworkVideoStandinFolderName = "ndi-runtime";
const char* const kNetworkVideoConfigFolder = "/etc";

std::vector<std::string> networkVideoVendorLibraryFolders()
{
#if defined(__x86_64__)
    constexpr const char* multiarch = "/usr/lib/x86_64-linux-gnu";
#elif defined(__aarch64__)
    constexpr const char* multiarch = "/usr/lib/aarch64-linux-gnu";
#else
    constexpr const char* multiarch = nullptr;
#endif
    std::vector<std::string> folders{"/usr/local/lib"};
    if (multiarch)
        folders.emplace_back(multiarch);
    folders.emplace_back("/usr/lib");
    return folders;
}

std::string moduleFolderOf(const void* address)
{
    Dl_info info {};
    if (::dladdr(address, &info) == 0 || !info.dli_fname || info.dli_fname[0] != '/')
        return {};
    const std::string path(info.dli_fname);
    return path.substr(0, std::max<std::size_t>(path.find_last_of('/'), 1));
}

namespace {

constexpr std::size_t kEnvironmentValueLimit = 32768;

bool writableByOthers(const struct stat& st)
{
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool ownedAndClosed(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    return (st.st_uid == 0 || st.st_uid == ::geteuid()) && !writableByOthers(st);
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

} // namespace

bool runtimeFileTrusted(const std::string& path)
{
    return ownedAndClosed(path) && ownedAndClosed(folderOf(path));
}

RuntimeFileState runtimeFileState(const std::string& path)
{
    struct stat fileStat {};
    if (::stat(path.c_str(), &fileStat) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? RuntimeFileState::Missing : RuntimeFileState::Present;
    // A library someone else may replace would run their code inside every process that loads it.
    if (writableByOthers(fileStat))
        return RuntimeFileState::Unsafe;
    struct stat folderStat {};
    if (::stat(folderOf(path).c_str(), &folderStat) == 0 && writableByOthers(folderStat))
        return RuntimeFileState::Unsafe;
    return RuntimeFileState::Present;
}

void* openRuntimeModule(const std::string& absolutePath)
{
    if (absolutePath.empty() || absolutePath.front() != '/')
        return nullptr;
    return ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* runtimeModuleSymbol(void* module, const char* name)
{
    return module ? ::dlsym(module, name) : nullptr;
}

void closeRuntimeModule(void* module)
{
    if (module)
        ::dlclose(module);
}

std::string readEnvironmentVariable(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        return {};
    const std::size_t length = std::strlen(value);
    if (length == 0 || length > kEnvironmentValueLimit)
        return {};
    return std::string(value, length);
}

} // namespace plovis::platform
