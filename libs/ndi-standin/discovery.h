#pragma once

// Where stand-in senders announce themselves: one small file per sender in a private per-user
// folder (mode 0700, owned by the user; `ORVANE_NDI_STANDIN_DIR` overrides it for tests), named
// by a hash of the sender's full name and holding its process id, TCP port and full name.
// Entries of processes that no longer exist are dropped when the folder is read.

#include <cstdint>
#include <string>
#include <vector>

namespace plovis::ndi::discovery {

struct Entry
{
    std::string fullName;
    int pid = 0;
    std::uint16_t port = 0;
};

// The announcement folder, created when missing; empty when it is not private to this user.
std::string folder();

// "HOST (name)" with this machine's host name.
std::string fullNameFor(const std::string& name);

// The file of a full name inside `folder` (16 hex digits of a 64-bit FNV-1a hash).
std::string entryPath(const std::string& folder, const std::string& fullName);

// Writes the entry atomically; false when another live process already announces the name.
bool announce(const std::string& folder, const Entry& entry);
void withdraw(const std::string& folder, const std::string& fullName);

// Parses one entry file's text; false for anything malformed.
bool parseEntry(const std::string& text, Entry& entry);

// Live entries, sorted by name; stale files are removed.
std::vector<Entry> liveEntries(const std::string& folder);

// The live entry of one full name, read from its own file.
bool findEntry(const std::string& folder, const std::string& fullName, Entry& entry);

} // namespace plovis::ndi::discovery
