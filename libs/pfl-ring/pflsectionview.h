#pragma once

// Opening the PFL section by name, as `orvane-pfl-output` does: the object must be this user's,
// exactly 247040 bytes (checked with fstat before mapping) and of layout version 1. Only the
// version is read before the section is handed out; nothing is written.

#include "pflsharedblock.h"

#include <QString>

#include <memory>

namespace plovis {

namespace platform {
class SharedMemory;
}

class PflSectionView {
public:
    enum class OpenError {
        None,
        CannotOpen,   // no such section, not a section name, or not this user's
        CannotMap,    // wrong size, or the mapping failed
        WrongVersion, // mapped, but the version field is not 1
    };

    static std::unique_ptr<PflSectionView> open(const QString& sectionName, OpenError* reason = nullptr,
                                                QString* error = nullptr);
    ~PflSectionView();
    PflSectionView(const PflSectionView&) = delete;
    PflSectionView& operator=(const PflSectionView&) = delete;

    // The mapped section, valid for the view's life. Its contents are untrusted.
    PflSharedBlock& block() const { return *m_block; }
    // False once the section no longer holds the whole block (another process shrank it):
    // touching the block then would raise SIGBUS.
    bool isIntact() const;

private:
    explicit PflSectionView(std::unique_ptr<platform::SharedMemory> memory);

    std::unique_ptr<platform::SharedMemory> m_memory;
    PflSharedBlock* m_block = nullptr;
};

} // namespace plovis
