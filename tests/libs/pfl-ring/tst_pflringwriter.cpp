// The ring writer: slot splits and stamps, refused sizes, overrun counting, index wrap, and
// nothing written while PFL is off or the feed inactive.

#include "libs/pfl-ring/pflringreader.h"
#include "libs/pfl-ring/pflringwriter.h"
#include "pflringtestsupport.h"

#include "support/testmain.h"

#include <QtTest>

using namespace plovis;
using plovis::test::countingFrames;
using plovis::test::makeListeningBlock;
using Status = PflWriteResult::Status;

Q_DECLARE_METATYPE(PflWriteResult::Status)

namespace {

constexpr std::int64_t kT0 = 5000000000LL;

} // namespace

class TestPflRingWriter : public QObject
{
    Q_OBJECT

private slots:
    void thousandFramesFillThreeSlots()
    {
        auto block = makeListeningBlock();
        block->generation = 7;
        const auto audio = countingFrames(1000);
        const PflWriteResult result = writePflAudio(*block, audio.data(), audio.size() * sizeof(float), kT0);
        QCOMPARE(result.status, Status::Written);
        QCOMPARE(result.slotsWritten, 3u);
        QCOMPARE(block->producerIndex, 3u);
        QCOMPARE(block->consumerIndex, 0u);
        const std::uint32_t counts[] = {480, 480, 40};
        const std::int64_t stamps[] = {kT0, kT0 + 10000000, kT0 + 20000000};
        for (int s = 0; s < 3; ++s) {
            const PflSlot& slot = block->ringSlots[s];
            QCOMPARE(slot.generation, 7u);
            QCOMPARE(slot.frameCount, counts[s]);
            QCOMPARE(slot.timeNs, stamps[s]);
            QCOMPARE(slot.samples[0], float(480 * s));
            QCOMPARE(slot.samples[2 * counts[s] - 1], -float(480 * s + counts[s] - 1));
        }
        QCOMPARE(block->overrunCount, 0u);
    }

    void sizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<PflWriteResult::Status>("status");
        QTest::addColumn<uint>("slotCount");
        QTest::addColumn<uint>("overruns");
        QTest::newRow("384008 bytes") << qint64(384008) << Status::BadSize << 0u << 0u;
        QTest::newRow("not whole frames") << qint64(8 * 100 + 4) << Status::BadSize << 0u << 0u;
        QTest::newRow("odd byte") << qint64(8 * 100 + 1) << Status::BadSize << 0u << 0u;
        QTest::newRow("empty") << qint64(0) << Status::BadSize << 0u << 0u;
        QTest::newRow("one frame") << qint64(8) << Status::Written << 1u << 0u;
        // 48000 frames would be 100 slots: 64 fit into the empty ring, then one overrun.
        QTest::newRow("384000 bytes") << qint64(384000) << Status::RingFull << 64u << 1u;
    }

    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(PflWriteResult::Status, status);
        QFETCH(uint, slotCount);
        QFETCH(uint, overruns);
        auto block = makeListeningBlock();
        std::vector<unsigned char> audio(std::size_t(bytes) + 1, 0); // +1: never empty storage
        const PflWriteResult result = writePflAudio(*block, audio.data(), std::size_t(bytes), kT0);
        QCOMPARE(result.status, status);
        QCOMPARE(result.slotsWritten, slotCount);
        QCOMPARE(block->producerIndex, slotCount);
        QCOMPARE(block->overrunCount, overruns);
        if (slotCount == 64)
            QCOMPARE(block->ringSlots[63].timeNs, kT0 + 63 * 10000000LL);
    }

    void fullRingCountsOverrunAndReaderPlaysQueue()
    {
        auto block = makeListeningBlock();
        const auto slotAudio = countingFrames(480);
        for (int i = 0; i < 64; ++i)
            QCOMPARE(writePflAudio(*block, slotAudio.data(), slotAudio.size() * sizeof(float), kT0 + i * 10000000LL).status,
                     Status::Written);
        const auto more = countingFrames(960, 1000.0f);
        const PflWriteResult result = writePflAudio(*block, more.data(), more.size() * sizeof(float), kT0 + 640000000LL);
        QCOMPARE(result.status, Status::RingFull);
        QCOMPARE(result.slotsWritten, 0u);
        QCOMPARE(block->overrunCount, 1u);
        QCOMPARE(block->producerIndex, 64u);

        // The reader takes what is queued, in order; one slot frees room for one slot again.
        PflSlot slot{};
        QVERIFY(takeNextPflSlot(*block, slot));
        QCOMPARE(slot.timeNs, kT0);
        const PflWriteResult again = writePflAudio(*block, more.data(), more.size() * sizeof(float), kT0 + 640000000LL);
        QCOMPARE(again.status, Status::RingFull);
        QCOMPARE(again.slotsWritten, 1u);
        QCOMPARE(block->overrunCount, 2u);
        for (int i = 1; i < 64; ++i) {
            QVERIFY(takeNextPflSlot(*block, slot));
            QCOMPARE(slot.timeNs, kT0 + i * 10000000LL);
        }
        QVERIFY(takeNextPflSlot(*block, slot));
        QCOMPARE(slot.samples[0], 1000.0f);
        QVERIFY(!takeNextPflSlot(*block, slot));
    }

    void indicesWrap()
    {
        auto block = makeListeningBlock();
        block->producerIndex = 4294967290u;
        block->consumerIndex = 4294967290u;
        const auto audio = countingFrames(480 * 10);
        const PflWriteResult result = writePflAudio(*block, audio.data(), audio.size() * sizeof(float), kT0);
        QCOMPARE(result.status, Status::Written);
        QCOMPARE(block->producerIndex, 4u);
        // 4294967290 AND 63 = 58: slots 58..63 then 0..3.
        QCOMPARE(block->ringSlots[58].timeNs, kT0);
        QCOMPARE(block->ringSlots[3].timeNs, kT0 + 90000000LL);
        PflSlot slot{};
        for (int i = 0; i < 10; ++i) {
            QVERIFY(takeNextPflSlot(*block, slot));
            QCOMPARE(slot.timeNs, kT0 + i * 10000000LL);
        }
        QVERIFY(!takeNextPflSlot(*block, slot));
        QCOMPARE(block->consumerIndex, 4u);
    }

    void fullAcrossTheWrap()
    {
        auto block = makeListeningBlock();
        block->consumerIndex = 4294967295u - 10;
        block->producerIndex = block->consumerIndex + 64; // wrapped: 53
        const auto audio = countingFrames(480);
        QCOMPARE(writePflAudio(*block, audio.data(), audio.size() * sizeof(float), kT0).status, Status::RingFull);
        QCOMPARE(block->overrunCount, 1u);
    }

    void nothingWrittenWhileOff_data()
    {
        QTest::addColumn<uint>("listen");
        QTest::addColumn<uint>("feedActive");
        QTest::newRow("listen 1, feed inactive") << 1u << 0u;
        QTest::newRow("listen 0, feed active") << 0u << 1u;
        QTest::newRow("both off") << 0u << 0u;
    }

    void nothingWrittenWhileOff()
    {
        QFETCH(uint, listen);
        QFETCH(uint, feedActive);
        auto block = makeListeningBlock();
        block->listen = listen;
        block->feedActive = feedActive;
        const auto audio = countingFrames(1000);
        const PflWriteResult result = writePflAudio(*block, audio.data(), audio.size() * sizeof(float), kT0);
        QCOMPARE(result.status, Status::NotListening);
        QCOMPARE(block->producerIndex, 0u);
        QCOMPARE(block->ringSlots[0].frameCount, 0u);
        // The reader, with nothing to play, keeps its index on the producer's.
        PflRingReader reader;
        std::vector<float> out(2 * 480);
        reader.render(*block, out.data(), 480, kT0);
        QCOMPARE(block->consumerIndex, block->producerIndex);
    }

    void dueTimeThatWouldOverflowIsRefused()
    {
        auto block = makeListeningBlock();
        const auto audio = countingFrames(1000);
        const PflWriteResult result = writePflAudio(*block, audio.data(), audio.size() * sizeof(float),
                                                    std::numeric_limits<std::int64_t>::max() - 5);
        QCOMPARE(result.status, Status::BadTime);
        QCOMPARE(block->producerIndex, 0u);
    }

    void hostileConsumerIndexKeepsWriterInBounds()
    {
        // Whatever the reader side left in consumerIndex, the writer writes only slot p AND 63.
        auto block = makeListeningBlock();
        block->producerIndex = 1000;
        block->consumerIndex = 2000000; // "ahead" of the producer: p - c wraps to a huge value
        const auto audio = countingFrames(480);
        QCOMPARE(writePflAudio(*block, audio.data(), audio.size() * sizeof(float), kT0).status, Status::RingFull);
        block->consumerIndex = 999; // one queued, room for 63
        QCOMPARE(writePflAudio(*block, audio.data(), audio.size() * sizeof(float), kT0).status, Status::Written);
        QCOMPARE(block->ringSlots[1000 & 63].frameCount, 480u);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestPflRingWriter)
#include "tst_pflringwriter.moc"
