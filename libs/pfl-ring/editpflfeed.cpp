/*
 * Creates the shared section for PFL audio and gives the player its control operations and a way
 * into writePflAudio. A failed creation leaves m_block null, and the three operations test that
 * pointer before touching the section. Turning the feed on or off goes through the generation
 * counter, which PflRingReader compares at each render to discard older slots.
 */
#include "editpflfeed.h"

#include "platform/sharedmemory/sharedmemory.h"

#include <QDebug>
#include <QUuid>

namespace plovis {

QString makePflSectionName()
{
    return QLatin1StringView(kPflSectionNamePrefix) + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

EditPflFeed::EditPflFeed()
    : EditPflFeed(makePflSectionName())
{
    // A controller that was killed (out of memory, a crash) could not remove its section, whose
    // memory would otherwise stay taken until the machine restarts.
    if (const int removed = platform::SharedMemory::removeAbandoned(QLatin1StringView(kPflSectionNamePrefix)))
        qInfo().noquote() << QStringLiteral("Removed %1 PFL section(s) left by ended programs").arg(removed);
}

EditPflFeed::EditPflFeed(const QString& sectionName)
    : m_sectionName(sectionName)
{
    QString error;
    m_memory = platform::SharedMemory::create(m_sectionName, kPflSectionBytes, &error);
    if (!m_memory) {
        qWarning().noquote() << QStringLiteral("The EDIT PFL feed is closed: %1").arg(error);
        return;
    }
    m_block = static_cast<PflSharedBlock*>(m_memory->data());
    initialisePflSharedBlock(*m_block);
}

// Defined here because destroying the unique_ptr needs the complete SharedMemory type, which the
// header only declares.
EditPflFeed::~EditPflFeed() = default;

void EditPflFeed::bumpGeneration()
{
    if (m_block)
        pflIncrement(m_block->generation);
}

void EditPflFeed::setFeedActive(bool active)
{
    if (!m_block)
        return;
    // The exchange returns the previous value, so setting 1 when it is already 1 bumps nothing and
    // causes no needless audible restart.
    const std::uint32_t previous = pflExchange(m_block->feedActive, std::uint32_t(active ? 1 : 0));
    if (previous != std::uint32_t(active ? 1 : 0))
        bumpGeneration();
}

PflWriteResult EditPflFeed::writeAudio(const void* data, std::size_t byteCount, std::int64_t firstFrameDueNs)
{
    if (!m_block)
        return PflWriteResult{};
    return writePflAudio(*m_block, data, byteCount, firstFrameDueNs);
}

} // namespace plovis
