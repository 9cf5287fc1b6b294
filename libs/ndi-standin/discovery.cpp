#include "discovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plovis::ndi::discovery {

namespace {

constexpr const char* kEntrySuffix = ".source";
constexpr std::size_t kMaxEntryBytes = 4096;
constexpr const char* kEntryMagic = "orvane-ndi-standin 1";

bool processAlive(int pid)
{
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

bool readSmallFile(const std::string& path, std::string& text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) <= kMaxEntryBytes;
    if (ok) {
        char buffer[kMaxEntryBytes];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        ok = got >= 0;
        if (ok)
            text.assign(buffer, std::size_t(got));
    }
    ::close(fd);
    return ok;
}

bool privateFolder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & 077) == 0;
}

} // namespace

std::string folder()
{
    std::string path;
    if (const char* overridden = std::getenv("ORVANE_NDI_STANDIN_DIR"); overridden && *overridden) {
        path = overridden;
    } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        path = std::string(runtime) + "/orvane-ndi-standin";
    } else {
        path = "/tmp/orvane-ndi-standin-" + std::to_string(::geteuid());
    }
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return privateFolder(path) ? path : std::string();
}

std::string fullNameFor(const std::string& name)
{
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        std::strcpy(host, "localhost");
    std::string upper(host);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return char(c >= 'a' && c <= 'z' ? c - 32 : c); });
    return upper + " (" + name + ")";
}

std::string entryPath(const std::string& folder, const std::string& fullName)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : fullName) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return folder + "/" + name + kEntrySuffix;
}

bool parseEntry(const std::string& text, Entry& entry)
{
    // Four lines: magic, pid, port, full name.
    std::size_t start = 0;
    std::string parts[4];
    for (int i = 0; i < 4; ++i) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            return false;
        parts[i] = text.substr(start, end - start);
        start = end + 1;
    }
    if (start != text.size() || parts[0] != kEntryMagic || parts[3].empty() || parts[3].size() > 1024)
        return false;
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(parts[1].c_str(), &end, 10);
    if (errno != 0 || end == parts[1].c_str() || *end != '\0' || pid < 1 || pid > 0x3fffffff)
        return false;
    const long port = std::strtol(parts[2].c_str(), &end, 10);
    if (errno != 0 || end == parts[2].c_str() || *end != '\0' || port < 1 || port > 65535)
        return false;
    entry.pid = int(pid);
    entry.port = std::uint16_t(port);
    entry.fullName = parts[3];
    return true;
}

bool announce(const std::string& folder, const Entry& entry)
{
    const std::string path = entryPath(folder, entry.fullName);
    Entry existing;
    if (findEntry(folder, entry.fullName, existing) && existing.pid != entry.pid)
        return false;
    const std::string text = std::string(kEntryMagic) + "\n" + std::to_string(entry.pid) + "\n"
        + std::to_string(entry.port) + "\n" + entry.fullName + "\n";
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

void withdraw(const std::string& folder, const std::string& fullName)
{
    const std::string path = entryPath(folder, fullName);
    std::string text;
    Entry entry;
    if (readSmallFile(path, text) && parseEntry(text, entry) && entry.pid == ::getpid())
        ::unlink(path.c_str());
}

bool findEntry(const std::string& folder, const std::string& fullName, Entry& entry)
{
    const std::string path = entryPath(folder, fullName);
    std::string text;
    if (!readSmallFile(path, text) || !parseEntry(text, entry) || entry.fullName != fullName)
        return false;
    if (!processAlive(entry.pid)) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

std::vector<Entry> liveEntries(const std::string& folder)
{
    std::vector<Entry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return entries;
    const std::size_t suffixLength = std::strlen(kEntrySuffix);
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name.size() <= suffixLength || name.compare(name.size() - suffixLength, suffixLength, kEntrySuffix) != 0)
            continue;
        const std::string path = folder + "/" + name;
        std::string text;
        Entry entry;
        if (!readSmallFile(path, text) || !parseEntry(text, entry) || path != entryPath(folder, entry.fullName))
            continue;
        if (!processAlive(entry.pid)) {
            ::unlink(path.c_str());
            continue;
        }
        entries.push_back(entry);
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.fullName < b.fullName; });
    return entries;
}

} // namespace plovis::ndi::discovery
