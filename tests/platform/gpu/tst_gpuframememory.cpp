// Frame memory the display reads: shared segments that go with their last user, the address
// lookup the swap chains use, and the private fallback when no segment can be made.

#include "platform/gpu/gpu.h"

#include "support/testmain.h"

#include <QtTest>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using namespace plovis::platform;

namespace {

// Whether the segment still exists, and how many attach it.
bool segmentAttachments(std::int64_t handle, int* attachments)
{
    shmid_ds state{};
    if (shmctl(int(handle), IPC_STAT, &state) != 0)
        return false;
    *attachments = int(state.shm_nattch);
    return true;
}

} // namespace

class TestGpuFrameMemory : public QObject
{
    Q_OBJECT

private slots:
    void aBlockIsASegmentThatGoesWithItsLastUser()
    {
        auto block = GpuFrameMemory::create(1920 * 1080 * 4);
        QVERIFY(block);
        QVERIFY(block->handle() >= 0);
        QCOMPARE(block->size(), std::size_t(1920 * 1080 * 4));
        std::memset(block->data(), 0x5a, block->size());  // writable in whole
        int attachments = 0;
        QVERIFY(segmentAttachments(block->handle(), &attachments));
        QCOMPARE(attachments, 1);
        // A second user (the display) sees the same bytes and keeps the segment past the block.
        void* other = shmat(int(block->handle()), nullptr, SHM_RDONLY);
        QVERIFY(other != reinterpret_cast<void*>(-1));
        QCOMPARE(static_cast<const std::uint8_t*>(other)[block->size() - 1], std::uint8_t(0x5a));
        const std::int64_t handle = block->handle();
        block.reset();
        QVERIFY(segmentAttachments(handle, &attachments));
        QCOMPARE(attachments, 1);
        shmdt(other);
        QVERIFY(!segmentAttachments(handle, &attachments));  // marked for removal from the start
    }

    void findTellsWhereAPictureLies_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("found");
        QTest::newRow("whole block") << qint64(0) << qint64(4096 * 4) << true;
        QTest::newRow("inside") << qint64(4096) << qint64(4096 * 2) << true;
        QTest::newRow("up to the end") << qint64(4096 * 3) << qint64(4096) << true;
        QTest::newRow("one byte past the end") << qint64(4096 * 3) << qint64(4097) << false;
        QTest::newRow("starts at the end") << qint64(4096 * 4) << qint64(1) << false;
        QTest::newRow("before the block") << qint64(-64) << qint64(64) << false;
    }

    void findTellsWhereAPictureLies()
    {
        QFETCH(qint64, offset);
        QFETCH(qint64, bytes);
        QFETCH(bool, found);
        // Two blocks (often neighbours in the address space), so a range cannot run from one
        // into the other.
        auto first = GpuFrameMemory::create(4096 * 4);
        auto second = GpuFrameMemory::create(4096 * 4);
        QVERIFY(first && second);
        const auto memory = GpuFrameMemory::find(first->data() + offset, std::size_t(bytes));
        QCOMPARE(memory.has_value() && memory->base == first->data(), found);
        if (found) {
            QCOMPARE(memory->handle, first->handle());
            QCOMPARE(memory->offset, std::size_t(offset));
        }
    }

    void aFreedBlockIsForgotten()
    {
        auto block = GpuFrameMemory::create(65536);
        QVERIFY(block);
        const std::uint8_t* data = block->data();
        QVERIFY(GpuFrameMemory::find(data, 16));
        block.reset();
        QVERIFY(!GpuFrameMemory::find(data, 16));
        QVERIFY(!GpuFrameMemory::find(nullptr, 16));
        QVERIFY(!GpuFrameMemory::create(0));
    }

    // The registry is shared by every thread that makes, looks up or frees frames (the decks'
    // streaming threads, the compositor, the presenters): each thread finds its own blocks
    // while the others change the registry around them.
    void threadsMakeFindAndFreeBlocksAtOnce()
    {
        constexpr int kThreads = 6;
        constexpr int kRounds = 150;
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&wrong, t] {
                std::vector<std::unique_ptr<GpuFrameMemory>> held;
                for (int round = 0; round < kRounds; ++round) {
                    auto block = GpuFrameMemory::create(std::size_t(4096) * std::size_t(1 + (round + t) % 4));
                    if (!block) {
                        ++wrong;
                        continue;
                    }
                    block->data()[block->size() - 1] = std::uint8_t(t);
                    held.push_back(std::move(block));
                    for (const auto& mine : held) {
                        const auto found = GpuFrameMemory::find(mine->data() + 100, 64);
                        if (!found || found->base != mine->data() || found->handle != mine->handle()
                            || found->offset != 100 || mine->data()[mine->size() - 1] != std::uint8_t(t))
                            ++wrong;
                    }
                    // Frees in another order than made: the oldest, else every fourth round the newest.
                    if (held.size() > 4)
                        held.erase(round % 4 == 0 ? held.end() - 1 : held.begin());
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(wrong.load(), 0);
    }

    void withoutASegmentTheBlockIsPrivate()
    {
        setGpuCreationFault(GpuCreationStep::FrameSegment, true);
        auto block = GpuFrameMemory::create(65536);
        setGpuCreationFault(GpuCreationStep::FrameSegment, false);
        QVERIFY(block);
        QCOMPARE(block->handle(), std::int64_t(-1));
        std::memset(block->data(), 0xff, block->size());
        QVERIFY(!GpuFrameMemory::find(block->data(), 16));  // the display copies from it as before
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestGpuFrameMemory)
#include "tst_gpuframememory.moc"
