// The ring reader: slots heard 80 ms after their stamp, interpolation across slot boundaries,
// generation changes and re-anchoring with cross-fades, the bounded rate correction, PFL off,
// and a hostile section (any index, count, stamp or sample) never read out of bounds.

#include "libs/pfl-ring/pflringreader.h"
#include "libs/pfl-ring/pflringwriter.h"
#include "pflringtestsupport.h"

#include "support/testmain.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

using namespace plovis;
using plovis::test::constantFrames;
using plovis::test::countingFrames;
using plovis::test::makeListeningBlock;

namespace {

// An arbitrary start on the nanosecond clock, 5 s. It is far enough from zero that taking off the
// 80 ms latency, or giving a stamp some ms early, stays positive.
constexpr std::int64_t kT = 5000000000LL;
constexpr std::int64_t kLatencyNs = 80000000LL;
// One full slot: 480 frames, so a frame lasts 10000000 / 480 = 20833.33 ns. Consecutive slots are
// stamped this far apart.
constexpr std::int64_t kSlotNs = 10000000LL;
constexpr float kRamp = PflRingReader::kRampStep;

// The writer takes a size in bytes, not frames, and stamps slots with the block's generation at
// the time of the call, so tests change the generation before they write.
void write(PflSharedBlock& block, const std::vector<float>& audio, std::int64_t dueNs)
{
    QCOMPARE(writePflAudio(block, audio.data(), audio.size() * sizeof(float), dueNs).status,
             PflWriteResult::Status::Written);
}

// The 1234 fill lies far outside any legal output, so a frame the reader leaves unwritten fails
// the checks instead of passing as silence. The reader keeps its position and last sound between
// calls, so consecutive buffers need the same reader and adjoining start times.
std::vector<float> render(PflRingReader& reader, PflSharedBlock& block, std::size_t frames, std::int64_t startNs)
{
    std::vector<float> out(2 * frames, 1234.0f);
    reader.render(block, out.data(), frames, startNs);
    return out;
}

// The fade-in gain of an output frame. Frame 0 already has one step, not zero, which is why tests
// that render a single frame compare against the source value times kRamp.
float gainAt(std::size_t frame)
{
    return std::min(float(frame + 1) * kRamp, 1.0f);
}

} // namespace

// Time here is only the numbers passed to render, so nothing waits and results don't depend on the
// machine's speed. Each test makes its own block and reader, because indices, generation and fades
// would carry over.
class TestPflRingReader : public QObject
{
    Q_OBJECT

private slots:
    void takeFromEmptyRing()
    {
        auto block = makeListeningBlock();
        PflSlot slot{};
        QVERIFY(!takeNextPflSlot(*block, slot));
        QCOMPARE(block->consumerIndex, 0u);
    }

    void slotHeard80MsAfterItsStamp()
    {
        auto block = makeListeningBlock();
        // The scale keeps the largest sample at 0.479, below the reader's limit of 1, so each
        // value still names its source frame. The right channel is the negated left, which shows
        // up swapped channels.
        write(*block, countingFrames(480, 0.0f, 0.001f), kT);
        PflRingReader reader;
        const auto out = render(reader, *block, 480, kT + kLatencyNs);
        QCOMPARE(reader.generation(), 1u);
        // Output frame m plays source time kT + m frames (within the ns truncation).
        for (std::size_t m = 0; m < 480; ++m) {
            const float expected = float(m) * 0.001f * gainAt(m);
            QVERIFY2(std::fabs(out[2 * m] - expected) < 1e-5f, qPrintable(QString::number(m)));
            QVERIFY(std::fabs(out[2 * m + 1] + expected) < 1e-5f);
        }
    }

    void lateStartSkipsIntoTheSlot()
    {
        auto block = makeListeningBlock();
        write(*block, countingFrames(960, 0.0f, 0.001f), kT);
        PflRingReader reader;
        // 5 ms late: the first frame heard is source frame 240.
        const auto out = render(reader, *block, 1, kT + kLatencyNs + 5000000);
        // The fade-in starts at the first frame heard, even in the middle of a slot: 0.240 times
        // one ramp step.
        QVERIFY(std::fabs(out[0] - 0.240f * kRamp) < 1e-6f);
    }

    void notYetDueIsSilenceAndStaysQueued()
    {
        auto block = makeListeningBlock();
        // Rendering at kT + 80 ms asks for source time kT, 50 ms before this stamp. The reader has
        // to take the slot to see its stamp, then hold it without playing or dropping it.
        write(*block, constantFrames(480, 0.5f), kT + 50000000);
        PflRingReader reader;
        const auto out = render(reader, *block, 480, kT + kLatencyNs);
        QVERIFY(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
        QCOMPARE(block->consumerIndex, 1u); // taken once, held as the current slot
        std::vector<float> later;
        // The buffers follow on without a gap, as a device would ask for them. The fifth starts at
        // kT + 130 ms, which is source time kT + 50 ms, exactly the slot's stamp; by its last
        // frame the fade-in is over.
        for (int k = 1; k <= 5; ++k)
            later = render(reader, *block, 480, kT + kLatencyNs + k * kSlotNs);
        QCOMPARE(later[2 * 479], 0.5f); // its 10 ms come 50 ms later
    }

    void interpolatesAcrossSlotBoundary_data()
    {
        QTest::addColumn<qint64>("secondSlotGapNs");
        QTest::addColumn<float>("expected");
        // Source position 479.52: between frame 479 of the first slot and frame 0 of the next.
        QTest::newRow("consecutive") << qint64(0) << 0.47952f;
        // These rows pin the limit from both sides: below 0.5 ms the slots count as joined and are
        // interpolated, from 0.5 ms on, early or late, they don't.
        QTest::newRow("gap 0.499 ms") << qint64(499000) << 0.47952f;
        QTest::newRow("gap 0.5 ms repeats the last frame") << qint64(500000) << 0.479f;
        QTest::newRow("overlap 0.5 ms repeats the last frame") << qint64(-500000) << 0.479f;
    }

    void interpolatesAcrossSlotBoundary()
    {
        QFETCH(qint64, secondSlotGapNs);
        QFETCH(float, expected);
        auto block = makeListeningBlock();
        write(*block, countingFrames(480, 0.0f, 0.001f), kT);
        write(*block, countingFrames(480, 480.0f, 0.001f), kT + kSlotNs + secondSlotGapNs);
        PflRingReader reader;
        // 9.99 ms into the slot is 9.99 * 48 = frame 479.52, so joined slots give 0.479 + 0.52 *
        // 0.001 = 0.47952. The tolerance of 0.00001 is well below the 0.00052 between the two
        // outcomes.
        const auto out = render(reader, *block, 1, kT + kLatencyNs + 9990000);
        QVERIFY2(std::fabs(out[0] / kRamp - expected) < 1e-5f, qPrintable(QString::number(out[0] / kRamp)));
    }

    void generationBumpDropsQueuedOldSlots()
    {
        auto block = makeListeningBlock();
        for (int i = 0; i < 20; ++i)
            write(*block, constantFrames(480, 0.9f), kT + i * kSlotNs);
        PflRingReader reader;
        const auto first = render(reader, *block, 480, kT + kLatencyNs);
        QCOMPARE(first[2 * 479], 0.9f);

        // This must come before the second batch is written. The old slots still lie ahead of the
        // new ones in the ring, and only their generation number tells the reader to skip them.
        pflIncrement(block->generation); // a seek in the EDIT player
        for (int i = 1; i < 21; ++i)
            write(*block, constantFrames(480, 0.25f), kT + i * kSlotNs);
        const auto second = render(reader, *block, 960, kT + kLatencyNs + kSlotNs);
        QCOMPARE(reader.generation(), 2u);
        // Both ramps run over the same frames and are summed. Where the gain is one half, that is
        // 0.45 + 0.125 = 0.575. Constant audio makes the expected value independent of the exact
        // read position.
        for (std::size_t m = 0; m < 960; ++m) {
            const float tail = 0.9f * std::max(1.0f - float(m + 1) * kRamp, 0.0f);
            const float expected = tail + 0.25f * gainAt(m);
            QVERIFY2(std::fabs(second[2 * m] - expected) < 1e-5f, qPrintable(QString::number(m)));
        }
        QCOMPARE(second[2 * 959], 0.25f); // the old sound is gone after 5 ms and never returns
    }

    void reanchorsAfterAJumpOver100Ms_data()
    {
        QTest::addColumn<qint64>("extraNs");
        QTest::addColumn<bool>("reanchored");
        QTest::newRow("on time") << qint64(0) << false;
        QTest::newRow("10 ms late: pulled") << qint64(10000000) << false;
        QTest::newRow("99 ms late: pulled") << qint64(99000000) << false;
        QTest::newRow("101 ms late: jump") << qint64(101000000) << true;
        QTest::newRow("150 ms early: jump") << qint64(-150000000) << true;
    }

    void reanchorsAfterAJumpOver100Ms()
    {
        QFETCH(qint64, extraNs);
        QFETCH(bool, reanchored);
        auto block = makeListeningBlock();
        PflRingReader reader;
        // The ring is empty on purpose: the read position has to advance by the buffer's 10 ms
        // even when there is nothing to play.
        render(reader, *block, 480, kT + kLatencyNs);
        const double leftAt = reader.readPositionNs();
        QVERIFY(std::fabs(leftAt - double(kT + kSlotNs)) < 1.0);
        // The next device buffer starts where the last one ended, plus the device's drift.
        const std::int64_t nextStart = kT + kLatencyNs + kSlotNs + extraNs;
        render(reader, *block, 480, nextStart);
        // The source time the new buffer should start at. It differs from leftAt by extraNs, and
        // that difference decides between a gentle pull and a jump.
        const double target = double(nextStart - kLatencyNs);
        const double afterStep = reader.lastStepNs() * 480;
        // A jump puts the position on the target and plays at the nominal step. A pull carries on
        // from leftAt, and only the step changes, so the sound has no break.
        if (reanchored) {
            QCOMPARE(reader.lastStepNs(), PflRingReader::kNominalStepNs);
            QVERIFY(std::fabs(reader.readPositionNs() - (target + afterStep)) < 1.0);
        } else {
            QVERIFY(std::fabs(reader.readPositionNs() - (leftAt + afterStep)) < 1.0);
        }
    }

    void rateCorrectionIsBounded_data()
    {
        QTest::addColumn<qint64>("errorNs");
        QTest::addColumn<double>("factor");
        QTest::newRow("none") << qint64(0) << 1.0;
        QTest::newRow("10 ms late") << qint64(10000000) << 1.0005;
        QTest::newRow("10 ms early") << qint64(-10000000) << 0.9995;
        // The correction is 0.0005 for each 10 ms of error, so 40 ms just reaches the bound of
        // 0.002. The next row would give 0.0045 without the bound, yet stays under the 100 ms that
        // cause a jump.
        QTest::newRow("40 ms late: bound") << qint64(40000000) << 1.002;
        QTest::newRow("90 ms early: bound") << qint64(-90000000) << 0.998;
    }

    void rateCorrectionIsBounded()
    {
        QFETCH(qint64, errorNs);
        QFETCH(double, factor);
        auto block = makeListeningBlock();
        PflRingReader reader;
        render(reader, *block, 480, kT + kLatencyNs);
        render(reader, *block, 480, kT + kLatencyNs + kSlotNs + errorNs);
        // A late buffer means the reader lags, so it takes longer steps to catch up: 10 ms late
        // gives 20833.33 * 1.0005 = 20843.75 ns a frame.
        QVERIFY(std::fabs(reader.lastStepNs() - 20833.333333333332 * factor) < 1e-6);
    }

    void listenOffFadesOutAndEmptiesRing()
    {
        auto block = makeListeningBlock();
        for (int i = 0; i < 10; ++i)
            write(*block, constantFrames(480, 0.5f), kT + i * kSlotNs);
        PflRingReader reader;
        const auto playing = render(reader, *block, 480, kT + kLatencyNs);
        QCOMPARE(playing[2 * 479], 0.5f);
        pflStore(block->listen, 0u);
        const auto off = render(reader, *block, 480, kT + kLatencyNs + kSlotNs);
        // The queue is emptied at once, though the sound is still fading. The fade therefore comes
        // from the last sample the reader holds, not from the ring.
        QCOMPARE(block->consumerIndex, block->producerIndex);
        for (std::size_t m = 0; m < 480; ++m)
            QVERIFY(std::fabs(off[2 * m] - 0.5f * std::max(1.0f - float(m + 1) * kRamp, 0.0f)) < 1e-5f);
        QCOMPARE(off[2 * 240], 0.0f); // silent within 240 frames
    }

    void underrunFadesLastSample()
    {
        auto block = makeListeningBlock();
        write(*block, constantFrames(480, -0.5f), kT);
        PflRingReader reader;
        render(reader, *block, 480, kT + kLatencyNs);
        const auto out = render(reader, *block, 480, kT + kLatencyNs + kSlotNs);
        // The slot's last frame may still be heard once; from then on the last sample fades.
        QVERIFY(out[0] <= -0.49f);
        // The fade of a negative sample may only rise towards zero, so a click, a restart of the
        // old sound or an overshoot fails here.
        for (std::size_t m = 1; m < 480; ++m)
            QVERIFY(out[2 * m] >= out[2 * (m - 1)] && out[2 * m] <= 0.0f);
        // One frame later than in the listen-off test, since the fade may start one frame into the
        // buffer.
        QCOMPARE(out[2 * 241], 0.0f);
    }

    void nonFiniteAndLoudSamplesAreTamed()
    {
        auto block = makeListeningBlock();
        std::vector<float> audio = constantFrames(480, 7.0f);
        audio[2 * 300] = std::numeric_limits<float>::quiet_NaN();
        audio[2 * 300 + 1] = -std::numeric_limits<float>::infinity();
        write(*block, audio, kT);
        PflRingReader reader;
        const auto out = render(reader, *block, 480, kT + kLatencyNs);
        for (float sample : out)
            QVERIFY(std::isfinite(sample) && std::fabs(sample) <= 1.0f);
        // Frame 250 is past the fade-in, so this shows 7.0 limited to exactly 1.0 and not a ramp
        // value.
        QCOMPARE(out[2 * 250], 1.0f);
        // Source frame 301 itself holds 7.0. Its mix takes in the NaN of frame 300, however small
        // the weight, and the non-finite result becomes 0.
        QCOMPARE(out[2 * 301], 0.0f); // interpolated towards the NaN frame
    }

    void malformedSlotsAreDropped_data()
    {
        QTest::addColumn<uint>("frameCount");
        QTest::addColumn<uint>("generationOffset");
        QTest::newRow("frame count 0") << 0u << 0u;
        QTest::newRow("frame count 481") << 481u << 0u;
        QTest::newRow("frame count 2^32-1") << 0xffffffffu << 0u;
        QTest::newRow("old generation") << 480u << 1u;
    }

    void malformedSlotsAreDropped()
    {
        QFETCH(uint, frameCount);
        QFETCH(uint, generationOffset);
        auto block = makeListeningBlock();
        block->generation = 5;
        // Both slots carry the same stamp, so a bad one that was accepted would be due at once and
        // leave 0.9 at the end. It is spoiled only after the write, in slot 0, where the first
        // write of a new block lands.
        write(*block, constantFrames(480, 0.9f), kT);
        block->ringSlots[0].frameCount = frameCount;
        block->ringSlots[0].generation -= generationOffset;
        write(*block, constantFrames(480, 0.25f), kT);
        PflRingReader reader;
        const auto out = render(reader, *block, 480, kT + kLatencyNs);
        QCOMPARE(out[2 * 479], 0.25f);
        // The bad slot is consumed as well; left in the ring it would block the good one behind
        // it.
        QCOMPARE(block->consumerIndex, 2u);
    }

    void producerFarAheadEmptiesRing()
    {
        auto block = makeListeningBlock();
        block->consumerIndex = 10;
        // A distance of 65 is more than the ring can hold, so no slot in it can be believed. The
        // reader moves its own index to the producer's, 75, and gives up everything queued.
        block->producerIndex = 10 + 65;
        PflSlot slot{};
        QVERIFY(!takeNextPflSlot(*block, slot));
        QCOMPARE(block->consumerIndex, 75u);
        // In 32-bit unsigned arithmetic 10 - 75 is 4294967231, so the same check for too large a
        // distance also covers a producer that went backwards.
        block->producerIndex = 10; // "behind" the consumer: p - c wraps, also emptied
        QVERIFY(!takeNextPflSlot(*block, slot));
        QCOMPARE(block->consumerIndex, 10u);
    }

    // Random and extreme values in every field between renders: every output sample stays
    // finite and within the two summed ramps; the sanitizer build watches every access.
    void hostileSectionNeverReadOutOfBounds()
    {
        auto block = makeListeningBlock();
        // A fixed seed makes a failing round repeatable, and its number is printed. One reader
        // serves all rounds, so positions and fades left by one bad round go into the next.
        QRandomGenerator random(20261226);
        PflRingReader reader;
        const std::int64_t extremes[] = {std::numeric_limits<std::int64_t>::min(), -1, 0, 1,
                                         std::numeric_limits<std::int64_t>::max(), kT};
        const std::uint32_t counts[] = {0, 1, 479, 480, 481, 0x7fffffffu, 0xffffffffu};
        std::vector<float> out(2 * 2048);
        for (int round = 0; round < 400; ++round) {
            auto* bytes = reinterpret_cast<quint32*>(block.get());
            random.fillRange(bytes, sizeof(PflSharedBlock) / sizeof(quint32));
            // Set after the random fill, because a zero here would only exercise the fade-out
            // path.
            block->listen = 1;
            block->feedActive = round % 7 != 0;
            if (round % 2 == 0) {
                // Slots that pass the generation check, with hostile counts and stamps.
                for (PflSlot& slot : block->ringSlots) {
                    slot.generation = block->generation;
                    slot.frameCount = counts[random.bounded(int(std::size(counts)))];
                    slot.timeNs = round % 4 == 0 ? extremes[random.bounded(int(std::size(extremes)))]
                                                 : kT + qint64(random.bounded(200000000));
                }
                // Indices in a shape the reader takes slots from (odd rounds keep random ones).
                block->producerIndex = block->consumerIndex + random.bounded(65);
                block->ringSlots[3].samples[0] = std::numeric_limits<float>::infinity();
                // Index 959 is the last float of a slot, the right channel of frame 479, where
                // interpolation reaches over to the next slot.
                block->ringSlots[4].samples[959] = std::numeric_limits<float>::quiet_NaN();
            }
            const std::int64_t startNs = round % 5 == 0 ? extremes[random.bounded(int(std::size(extremes)))]
                                                        : kT + qint64(random.bounded(300000000));
            const std::size_t frames = 1 + random.bounded(2048);
            reader.render(*block, out.data(), frames, startNs);
            // The limit is 2 and not 1 because a fading old sound and a new one, each within 1,
            // can overlap. Only the frames asked for are checked, as the rest of the buffer holds
            // older rounds.
            for (std::size_t i = 0; i < 2 * frames; ++i)
                QVERIFY2(std::isfinite(out[i]) && std::fabs(out[i]) <= 2.0f, qPrintable(QString::number(round)));
        }
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestPflRingReader)
#include "tst_pflringreader.moc"
