#pragma once

// The PFL section as `orvane` owns it: created exclusively under a new random name, mapped and
// initialised, handed to the PFL program by name, and removed when the last owner lets go. A new
// feed also removes the sections that killed controllers left behind and nobody holds.
//
// Owners: the EDIT player creates one per player and shares it (std::shared_ptr) with
// `EditPflOutput`. The control operations are atomic and may be called from any thread;
// `writeAudio` is for the EDIT player's streaming thread, the ring's only writer. A creation
// failure (a full /dev/shm) is logged with its reason; the feed is then closed and every
// operation does nothing.

#include "pflringwriter.h"
#include "pflsharedblock.h"

#include <QString>

#include <memory>

namespace plovis {

namespace platform {
class SharedMemory;
}

// "Local\PLOVIS-EDIT-PFL-" followed by a new random UUID (lower case, no braces).
QString makePflSectionName();

class EditPflFeed {
public:
    EditPflFeed();
    // Creates the section under a chosen name; a name already in use leaves the feed closed.
    explicit EditPflFeed(const QString& sectionName);
    ~EditPflFeed();
    EditPflFeed(const EditPflFeed&) = delete;
    EditPflFeed& operator=(const EditPflFeed&) = delete;

    bool isOpen() const { return m_block != nullptr; }
    // The mapped section, or null when closed. The PFL program may write to it at any time.
    PflSharedBlock* block() const { return m_block; }
    QString sectionName() const { return m_sectionName; }

    // Marks a discontinuity: the reader drops every slot written before.
    void bumpGeneration();
    // Whether the EDIT player feeds the ring; a change bumps the generation.
    void setFeedActive(bool active);
    // The writer protocol for one audio buffer (see writePflAudio); nothing when closed.
    PflWriteResult writeAudio(const void* data, std::size_t byteCount, std::int64_t firstFrameDueNs);

private:
    QString m_sectionName;
    std::unique_ptr<platform::SharedMemory> m_memory;
    PflSharedBlock* m_block = nullptr;
};

} // namespace plovis
