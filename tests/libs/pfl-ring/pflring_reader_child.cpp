// A second process reading the PFL section, as the PFL program does: it opens the section by
// name, stores a heartbeat, takes every queued slot and prints one line per slot
// ("<generation> <frameCount> <timeNs> <first left> <last right>"), then reports Running.
// Exit 4: the section cannot be opened; 5: it cannot be mapped or has another version.

#include "libs/pfl-ring/pflringreader.h"
#include "libs/pfl-ring/pflsectionview.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    using plovis::PflSectionView;
    PflSectionView::OpenError reason = PflSectionView::OpenError::None;
    const auto view = PflSectionView::open(QString::fromLocal8Bit(argv[1]), &reason);
    if (!view)
        return reason == PflSectionView::OpenError::CannotOpen ? 4 : 5;
    plovis::PflSharedBlock& block = view->block();
    plovis::pflStore(block.heartbeatNs, plovis::monotonicNanoseconds());
    plovis::PflSlot slot{};
    while (plovis::takeNextPflSlot(block, slot)) {
        const std::uint32_t frames = slot.frameCount <= plovis::kPflFramesPerSlot ? slot.frameCount : 0;
        const float last = frames > 0 ? slot.samples[2 * frames - 1] : 0.0f;
        std::printf("%u %u %lld %g %g\n", slot.generation, slot.frameCount, static_cast<long long>(slot.timeNs),
                    double(slot.samples[0]), double(last));
    }
    plovis::pflExchange(block.state, static_cast<std::uint32_t>(plovis::PflState::Running));
    return 0;
}
