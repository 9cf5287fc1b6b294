/*
 * Opens an existing PFL section and hands it out only when its layout version matches. Failures
 * return null and fill the optional reason, which keeps an unavailable section apart from one that
 * could not be mapped or has another layout. The resulting view owns the mapping that block()
 * refers to.
 */
#include "pflsectionview.h"

#include "platform/sharedmemory/sharedmemory.h"

namespace plovis {

// Needs a non-null mapping. m_memory is declared before m_block and so initialised first; m_block
// depends on that order.
PflSectionView::PflSectionView(std::unique_ptr<platform::SharedMemory> memory)
    : m_memory(std::move(memory)), m_block(static_cast<PflSharedBlock*>(m_memory->data()))
{
}

PflSectionView::~PflSectionView() = default;

std::unique_ptr<PflSectionView> PflSectionView::open(const QString& sectionName, OpenError* reason, QString* error)
{
    const auto setReason = [&](OpenError value) {
        if (reason)
            *reason = value;
    };
    setReason(OpenError::None);
    platform::SharedMemory::OpenError openError = platform::SharedMemory::OpenError::None;
    auto memory = platform::SharedMemory::open(sectionName, kPflSectionBytes, &openError, error);
    if (!memory) {
        // Another user's object is as good as absent: refused before anything is mapped.
        const bool opened = openError != platform::SharedMemory::OpenError::NotFound
            && openError != platform::SharedMemory::OpenError::Refused;
        // Every failure other than NotFound or Refused is reported as CannotMap.
        setReason(opened ? OpenError::CannotMap : OpenError::CannotOpen);
        return nullptr;
    }
    auto* block = static_cast<PflSharedBlock*>(memory->data());
    const std::uint32_t version = pflLoad(block->version);
    if (version != kPflLayoutVersion) {
        setReason(OpenError::WrongVersion);
        if (error)
            *error = QStringLiteral("PFL section %1 has layout version %2").arg(sectionName, QString::number(version));
        return nullptr;
    }
    return std::unique_ptr<PflSectionView>(new PflSectionView(std::move(memory)));
}

bool PflSectionView::isIntact() const
{
    return m_memory && m_memory->isIntact();
}

} // namespace plovis
