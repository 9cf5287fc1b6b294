// The program presenter: the keyed ring (producer and consumer), the newest-wins mailbox,
// presents to an occluded, busy or failing swap chain, missed refreshes, the keystone pass,
// the start-up hand-shake and its time-out. Swap chains are memory ones.

#include "support/glibprintcapture.h"
#include "support/testmain.h"

#include "video/programpresenter.h"

#include "platform/swapchain/memoryswapchainsystem.h"
#include "platform/swapchain/swapchain.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

using namespace plovis::platform;

namespace {

// Every texture, ring slot and swap chain in these tests has this size, apart from the frame made
// one pixel too wide on purpose. A whole picture is 64 * 36 * 4 = 9216 bytes, small enough to
// compare pixel by pixel.
constexpr int kWidth = 64;
constexpr int kHeight = 36;
// Stands in for a window handle: the tests hand it to the presenter and find the presenter's swap
// chain again with chainFor(kWindow).
constexpr quintptr kWindow = 0x42;

DisplayTarget display()
{
    DisplayTarget target;
    target.monitor = 1;
    target.found = true;
    // The same adapter that init() creates the producer device on, so the ring textures and the
    // display agree on where they live.
    target.adapterLuid = kCpuCompositorLuid;
    target.refreshNumerator = 60;
    target.refreshDenominator = 1;
    target.gdiDeviceName = QStringLiteral("TEST-1");
    return target;
}

// Fills through row(y) line by line, so it does not assume that the rows of a texture lie directly
// behind one another.
std::shared_ptr<GpuTexture> frameOf(const std::shared_ptr<GpuDevice>& device, std::uint32_t pixel)
{
    auto frame = device->createTexture(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(frame->row(y));
        std::fill(row, row + kWidth, pixel);
    }
    return frame;
}

// Reads from a tightly packed picture of four bytes a pixel: (3, 3) lies at byte (3 * 64 + 3) * 4
// = 780. There is no bounds check, so the caller must know the picture is there; the display
// thread further down checks for an empty one first. The memcpy avoids reading a byte buffer
// through a pointer of another type.
std::uint32_t pixelOf(const std::vector<std::uint8_t>& image, int x, int y)
{
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, image.data() + (std::size_t(y) * kWidth + x) * 4, 4);
    return pixel;
}

} // namespace

// Tests the program presenter against memory swap chains, each test with a fresh swap chain system
// and producer device. Most tests step the presenter by hand on the test thread: publish a frame
// into the ring, take the newest with consumeLatest(), show it with present(), then read the
// picture back from the chain. The later ones let the presenter's own thread do the last two steps
// and watch its counters. Reference counts of lent frames tell who still holds them.
class ProgramPresenterTest : public QObject
{
    Q_OBJECT

private:
    // Owned here by raw pointer, while setSwapChainSystem() is given the same pointer; cleanup()
    // has to undo both.
    MemorySwapChainSystem* windows_ = nullptr;
    // Replaced by init() for each test; it makes the frames and is the device the ring is created
    // with.
    std::shared_ptr<GpuDevice> producer_;

    // A presenter with its ring and (on this thread) its device and swap chain.
    std::unique_ptr<ProgramPresenter> steppedPresenter()
    {
        auto presenter = std::make_unique<ProgramPresenter>(kWidth, kHeight, kWindow);
        // The ring comes first, and the short circuit skips the device when the ring could not be
        // made. Failure is returned as null and checked by each caller, because QVERIFY leaves
        // with a plain return and so cannot be used in a function with a result.
        if (!presenter->createSharedTextures(producer_, display()) || !presenter->createDevice())
            return nullptr;
        return presenter;
    }

private slots:
    // Qt Test runs this before every test function and every data row, so scripted present
    // results, lost windows and counters do not carry over.
    void init()
    {
        windows_ = new MemorySwapChainSystem;
        setSwapChainSystem(windows_);
        producer_ = GpuDevice::create(kCpuCompositorLuid, nullptr, 1);
    }

    void cleanup()
    {
        // Uninstalled before it is deleted, so that the installed pointer does not dangle between
        // tests.
        setSwapChainSystem(nullptr);
        delete windows_;
        windows_ = nullptr;
    }

    void firstPublishIsSequenceOneAndAnEmptyRingGivesNothing()
    {
        auto presenter = steppedPresenter();
        QVERIFY(presenter);
        // An empty ring is an ordinary miss: false, and the consumed count stays at 0.
        QVERIFY(!presenter->consumeLatest());
        QCOMPARE(presenter->consumedCount(), 0u);
        auto frame = frameOf(producer_, 0xff0000ffu);
        // One timestamp for each deck, with -1 for a deck that has none.
        QCOMPARE(presenter->publish(frame.get(), {1000, -1}), int(ProgramPresenter::Published));
        QVERIFY(presenter->consumeLatest());
        QCOMPARE(presenter->lastConsumedSequence(), 1u);
        QCOMPARE(presenter->latestTimestamps()[0], 1000);
    }

    void newestFrameWinsAndTheOlderIsFreedUnseen()
    {
        auto presenter = steppedPresenter();
        QVERIFY(presenter);
        auto older = frameOf(producer_, 0xff111111u);
        auto newer = frameOf(producer_, 0xff222222u);
        presenter->publish(older.get(), {1, -1});
        presenter->publish(newer.get(), {2, -1});
        QVERIFY(presenter->consumeLatest());
        // Sequence 2, not 1: the older frame was numbered when it was published and then passed
        // over, so consumed sequences may have gaps.
        QCOMPARE(presenter->lastConsumedSequence(), 2u);
        QVERIFY(presenter->present());
        QCOMPARE(pixelOf(windows_->chainFor(kWindow)->lastImage(), 3, 3), 0xff222222u);
        // Nothing newer: a mailbox miss, and every slot is free again.
        QVERIFY(!presenter->consumeLatest());
        for (int i = 0; i < ProgramPresenter::kRingSlots; ++i) {
            // A free slot is one that can be acquired under key 0. Were the passed-over slot still
            // waiting for the consumer, or the taken one still held, this acquire would fail. The
            // release with key 0 leaves the slot free again.
            QCOMPARE(presenter->ringSlotForTesting(i)->keyedMutex.acquire(0, 0), GpuKeyedAcquire::Acquired);
            presenter->ringSlotForTesting(i)->keyedMutex.release(0);
        }
    }

    void publishOverwritesTheOldestUnreadSlotAndReportsAFullRing()
    {
        auto presenter = steppedPresenter();
        QVERIFY(presenter);
        auto frame = frameOf(producer_, 0xff333333u);
        // Nothing consumes here, so the first kRingSlots publishes fill the ring and the last
        // three each have to take over an unread slot. All of them still report Published, and the
        // sequence checked below counts the overwritten ones too.
        for (int i = 0; i < ProgramPresenter::kRingSlots + 3; ++i)
            QCOMPARE(presenter->publish(frame.get(), {i, -1}), int(ProgramPresenter::Published));
        QVERIFY(presenter->consumeLatest());
        QCOMPARE(presenter->lastConsumedSequence(), std::uint64_t(ProgramPresenter::kRingSlots + 3));
        // Every slot held by the presenter side: no free slot, nothing fatal.
        for (int i = 0; i < ProgramPresenter::kRingSlots; ++i)
            QCOMPARE(presenter->ringSlotForTesting(i)->keyedMutex.acquire(0, 0), GpuKeyedAcquire::Acquired);
        // With every slot held there is not even an unread one to take over. The result is
        // NoFreeSlot and not PublishFatal: the frame is dropped and a later publish may succeed.
        QCOMPARE(presenter->publish(frame.get(), {0, -1}), int(ProgramPresenter::NoFreeSlot));
        QVERIFY(!presenter->isFatal());
        for (int i = 0; i < ProgramPresenter::kRingSlots; ++i)
            presenter->ringSlotForTesting(i)->keyedMutex.release(0);
    }

    // A lent frame is shown as it is (no copy into the slot, so a later change of it shows) and
    // given back once presented or passed over; a copy published into a slot that held a lent
    // frame gives that one back too, and the keystone pass shows a lent frame as well.
    void aLentFrameIsShownAndGivenBackOnceTakenOrPassedOver()
    {
        auto presenter = steppedPresenter();
        QVERIFY(presenter);
        auto older = frameOf(producer_, 0xff111111u);
        auto newer = frameOf(producer_, 0xff222222u);
        QCOMPARE(presenter->publishFrame(older, {1, -1}), int(ProgramPresenter::Published));
        QCOMPARE(presenter->publishFrame(newer, {2, -1}), int(ProgramPresenter::Published));
        // One reference is the test's, the other the ring's.
        QCOMPARE(older.use_count(), 2);
        // Only row 3 is changed, after publishing: row 2 must show the old colour and row 3 the
        // new one. A copy made at publish time would show the old colour in both.
        std::fill_n(reinterpret_cast<std::uint32_t*>(newer->row(3)), kWidth, 0xff444444u);
        QVERIFY(presenter->consumeLatest());
        QCOMPARE(presenter->latestTimestamps()[0], 2);
        // Both counts are read before present(): consumeLatest() alone has to let go of the frame
        // it passed over and of the one it took.
        QCOMPARE(older.use_count(), 1);
        QCOMPARE(newer.use_count(), 1);
        QVERIFY(presenter->present());
        QCOMPARE(pixelOf(windows_->chainFor(kWindow)->lastImage(), 3, 2), 0xff222222u);
        QCOMPARE(pixelOf(windows_->chainFor(kWindow)->lastImage(), 3, 3), 0xff444444u);

        // All slots are free at this point, so the same frame ends up lent once per slot:
        // kRingSlots references plus the test's own.
        for (int i = 0; i < ProgramPresenter::kRingSlots; ++i)
            QCOMPARE(presenter->publishFrame(older, {3, -1}), int(ProgramPresenter::Published));
        QCOMPARE(older.use_count(), 1 + ProgramPresenter::kRingSlots);
        auto copied = frameOf(producer_, 0xff555555u);
        QCOMPARE(presenter->publish(copied.get(), {4, -1}), int(ProgramPresenter::Published));
        // The copy took over the oldest unread slot and dropped the lent frame there, so one
        // reference less: 1 + kRingSlots - 1.
        QCOMPARE(older.use_count(), ProgramPresenter::kRingSlots);
        QVERIFY(presenter->consumeLatest());
        // Taking the copy, which is the newest, passes over all the remaining lent frames and
        // gives them back together.
        QCOMPARE(older.use_count(), 1);
        QVERIFY(presenter->present());
        QCOMPARE(pixelOf(windows_->chainFor(kWindow)->lastImage(), 3, 3), 0xff555555u);

        presenter->setKeystone(kIdentityHomography, true);
        QCOMPARE(presenter->publishFrame(newer, {5, -1}), int(ProgramPresenter::Published));
        QVERIFY(presenter->consumeLatest());
        QCOMPARE(newer.use_count(), 1);
        QVERIFY(presenter->present());
        // Row 3 of this frame still has the colour written into it above, so the keystone pass
        // must have read the lent frame itself.
        QCOMPARE(pixelOf(windows_->chainFor(kWindow)->lastImage(), 3, 3), 0xff444444u);
    }

    // A lent frame in memory the display reads goes to the window from where it lies and stays
    // held by the swap chain until the display has read it; a frame in other memory, the keystone
    // pass and a chain with every buffer in flight take the copy.
    void aLentFrameInFrameMemoryIsPresentedWithoutACopy()
    {
        auto presenter = steppedPresenter();
        QVERIFY(presenter);
        // The chain can be looked up before the first present, because steppedPresenter() has
        // already created it.
        MemorySwapChain* chain = windows_->chainFor(kWindow);
        chain->setDirectPresentAllowed(true);
        std::shared_ptr<GpuFrameMemory> block = GpuFrameMemory::create(std::size_t(kWidth) * kHeight * 4);
        QVERIFY(block && block->handle() >= 0);
        std::fill_n(reinterpret_cast<std::uint32_t*>(block->data()), kWidth * kHeight, 0xff123456u);
        // The texture only points into the block, with a stride of 64 * 4 = 256 bytes, so the
        // block has to outlive every use of the frame.
        std::shared_ptr<GpuTexture> frame(GpuTexture::wrap(producer_, block->data(), kWidth, kHeight, kWidth * 4,
                                                           GpuFormat::Bgra8));
        QCOMPARE(presenter->publishFrame(frame, {1, -1}), int(ProgramPresenter::Published));
        QVERIFY(presenter->consumeLatest());
        QVERIFY(presenter->present());
        QCOMPARE(presenter->directPresentCount(), 1u);
        QCOMPARE(presenter->presentCount(), 1u);
        QCOMPARE(chain->directPresentedCount(), 1u);
        QCOMPARE(pixelOf(chain->lastImage(), 5, 5), 0xff123456u);
        QCOMPARE(frame.use_count(), 2);  // the chain's, until the display has read it
        // Plays the part of the display that has finished reading: the chain drops its references
        // to directly presented frames.
        chain->completeDirectFrames();
        QCOMPARE(frame.use_count(), 1);

        // Other memory: copied into the back buffer.
        auto plain = frameOf(producer_, 0xff654321u);
        QCOMPARE(presenter->publishFrame(plain, {2, -1}), int(ProgramPresenter::Published));
        QVERIFY(presenter->consumeLatest());
        QVERIFY(presenter->present());
        QCOMPARE(presenter->directPresentCount(), 1u);
        QCOMPARE(plain.use_count(), 1);
        QCOMPARE(pixelOf(chain->lastImage(), 5, 5), 0xff654321u);

        // Every buffer in flight: the next frame is copied, and shown all the same.
        for (int i = 0; i < ProgramPresenter::kSwapChainBuffers; ++i) {
            // The same frame is lent again each time and completeDirectFrames() is not called in
            // between, so each round ties up one more buffer.
            QCOMPARE(presenter->publishFrame(frame, {10 + i, -1}), int(ProgramPresenter::Published));
            QVERIFY(presenter->consumeLatest());
            QVERIFY(presenter->present());
        }
        QCOMPARE(chain->heldDirectFrames(), ProgramPresenter::kSwapChainBuffers);
        QCOMPARE(presenter->publishFrame(frame, {20, -1}), int(ProgramPresenter::Published));
        QVERIFY(presenter->consumeLatest());
        QVERIFY(presenter->present());
        // Direct: the first frame and one per buffer. All presents: those, the plain frame and the
        // copied frame just now, hence 3 + kSwapChainBuffers.
        QCOMPARE(presenter->directPresentCount(), std::uint64_t(1 + ProgramPresenter::kSwapChainBuffers));
        QCOMPARE(presenter->presentCount(), std::uint64_t(3 + ProgramPresenter::kSwapChainBuffers));
        // Empties the chain first, so that a held count of 0 after the keystone present shows that
        // this present added none.
        chain->completeDirectFrames();

        // The keystone pass draws from the frame: never direct.
        presenter->setKeystone(kIdentityHomography, true);
        QCOMPARE(presenter->publishFrame(frame, {30, -1}), int(ProgramPresenter::Published));
        QVERIFY(presenter->consumeLatest());
        QVERIFY(presenter->present());
        QCOMPARE(chain->heldDirectFrames(), 0);
        QCOMPARE(frame.use_count(), 1);
        QCOMPARE(pixelOf(chain->lastImage(), 5, 5), 0xff123456u);
    }

    void publishRefusesAFrameOfAnotherSize()
    {
        // The capture has to exist before the call that prints, here and in the other tests that
        // check messages.
        plovis::test::GlibPrintCapture printed;
        auto presenter = steppedPresenter();
        QVERIFY(presenter);
        auto wrong = producer_->createTexture(kWidth + 1, kHeight);
        QCOMPARE(presenter->publish(wrong.get(), {-1, -1}), int(ProgramPresenter::PublishFatal));
        QVERIFY(printed.contains(QStringLiteral("Program presenter texture mismatch format=87 size=65x36 samples=1")));
        QVERIFY(presenter->isFatal());
        auto right = frameOf(producer_, 0);
        // A frame of the right size is refused as well: once fatal, the presenter stays fatal.
        QCOMPARE(presenter->publish(right.get(), {-1, -1}), int(ProgramPresenter::PublishFatal));  // never again
    }

    void occludedAndBusyPresentsAreCountedNotFailures()
    {
        // Scripted before the presenter is made, since the results apply to the chain that
        // steppedPresenter() creates. The two results are used up by the two rounds of the loop,
        // and the third present goes through normally.
        windows_->setInitialPresentResults({SwapChainPresentResult::Occluded, SwapChainPresentResult::StillDrawing});
        auto presenter = steppedPresenter();
        QVERIFY(presenter);
        auto frame = frameOf(producer_, 0xff444444u);
        for (int i = 0; i < 2; ++i) {
            presenter->publish(frame.get(), {i, -1});
            QVERIFY(presenter->consumeLatest());
            // present() reports true although nothing reached the window; only presentCount()
            // tells the difference. A false here would mean a real failure, as in the next test.
            QVERIFY(presenter->present());
            QCOMPARE(presenter->presentCount(), 0u);
        }
        presenter->publish(frame.get(), {5, -1});
        QVERIFY(presenter->consumeLatest());
        QVERIFY(presenter->present());
        QCOMPARE(presenter->presentCount(), 1u);
        QCOMPARE(presenter->freshPresentCount(), 1u);
        QVERIFY(!presenter->isFatal());
    }

    void aFailedPresentIsFatal()
    {
        plovis::test::GlibPrintCapture printed;
        windows_->setInitialPresentResults({SwapChainPresentResult::Failed});
        auto presenter = steppedPresenter();
        QVERIFY(presenter);
        auto frame = frameOf(producer_, 0);
        presenter->publish(frame.get(), {-1, -1});
        QVERIFY(presenter->consumeLatest());
        // Unlike an occluded or busy chain, this ends the presenter: present() returns false, and
        // from then on the producer's publish is refused too.
        QVERIFY(!presenter->present());
        QVERIFY(presenter->isFatal());
        QVERIFY(printed.contains(QStringLiteral("Product Fullscreen Present(0) failed: HRESULT=0x")));
        QCOMPARE(presenter->publish(frame.get(), {-1, -1}), int(ProgramPresenter::PublishFatal));
    }

    void freshPresentsCountNewDeckTimestampsOnly()
    {
        auto presenter = steppedPresenter();
        QVERIFY(presenter);
        auto frame = frameOf(producer_, 0);
        // Traced: (-1, -1) has no deck time and does not count, (10, -1) is new, its repeat is
        // not, and (10, 20) is new through the second deck alone. That makes 2 fresh out of 4
        // presents.
        const ProgramPresenter::DeckTimestamps stamps[] = {{-1, -1}, {10, -1}, {10, -1}, {10, 20}};
        for (const auto& stamp : stamps) {
            presenter->publish(frame.get(), stamp);
            QVERIFY(presenter->consumeLatest());
            QVERIFY(presenter->present());
        }
        QCOMPARE(presenter->presentCount(), 4u);
        QCOMPARE(presenter->freshPresentCount(), 2u);  // (10,-1) and (10,20); none for (-1,-1)
    }

    // The rows match a 60 Hz refresh of about 16.67 ms, with the gap rounded to whole refreshes
    // and the expected one taken off: 26 ms is 1.56, so 2 - 1 = 1 missed; 50 ms is 3, so 2 missed;
    // 999 ms is 59.94, so 60 - 1 = 59. At 20 ms the gap still rounds to one refresh and nothing is
    // missed.
    void missedIntervals_data()
    {
        QTest::addColumn<double>("gapMs");
        QTest::addColumn<quint64>("missed");
        QTest::newRow("one refresh") << 16.7 << quint64(0);
        QTest::newRow("20 ms") << 20.0 << quint64(0);
        QTest::newRow("just over 25 ms") << 26.0 << quint64(1);
        QTest::newRow("50 ms") << 50.0 << quint64(2);
        QTest::newRow("999 ms") << 999.0 << quint64(59);
        // Far longer than a run of late refreshes: such a gap counts as none, not as 89.
        QTest::newRow("1500 ms") << 1500.0 << quint64(0);
        // Converting NaN to an integer is undefined in C++, so it has to be caught before any such
        // conversion.
        QTest::newRow("NaN") << qQNaN() << quint64(0);
    }

    void missedIntervals()
    {
        QFETCH(double, gapMs);
        QFETCH(quint64, missed);
        // The cast gives both sides the same type, which QCOMPARE requires.
        QCOMPARE(quint64(ProgramPresenter::missedIntervalsForGap(gapMs)), missed);
    }

    void keystoneWithIdentityShowsTheFrameAndThePatternDrawsTheCrosshatch()
    {
        auto presenter = steppedPresenter();
        QVERIFY(presenter);
        auto frame = frameOf(producer_, 0xff506070u);
        presenter->setKeystone(kIdentityHomography, true);
        presenter->publish(frame.get(), {-1, -1});
        QVERIFY(presenter->consumeLatest());
        QVERIFY(presenter->present());
        const auto plain = windows_->chainFor(kWindow)->lastImage();
        QCOMPARE(pixelOf(plain, 10, 10), 0xff506070u);
        presenter->setTestPattern(true);
        // No new frame is published: present() draws the frame it already has again, this time
        // with the pattern.
        QVERIFY(presenter->present());
        const auto pattern = windows_->chainFor(kWindow)->lastImage();
        // Compares whole pictures, so the test does not depend on where the lines of the pattern
        // fall.
        QVERIFY(pattern != plain);
        // Two presents went through the keystone pass, but it was prepared once and then reused.
        QCOMPARE(presenter->keystonePrepareAttempts(), 1);
    }

    void aKeystoneThatCannotBePreparedFallsBackToACopyOnce()
    {
        auto presenter = steppedPresenter();
        QVERIFY(presenter);
        presenter->setKeystoneFaultForTesting(true);
        // The pattern alone is enough to ask for the keystone pass; no homography is set here.
        presenter->setTestPattern(true);
        auto frame = frameOf(producer_, 0xff010203u);
        presenter->publish(frame.get(), {-1, -1});
        QVERIFY(presenter->consumeLatest());
        QVERIFY(presenter->present());
        // The second present shows that the failure is remembered: the attempt count below stays
        // at 1, and the plain frame is shown instead of the pattern, without the presenter giving
        // up.
        QVERIFY(presenter->present());
        QCOMPARE(pixelOf(windows_->chainFor(kWindow)->lastImage(), 0, 0), 0xff010203u);
        QCOMPARE(presenter->keystonePrepareAttempts(), 1);
    }

    // Each row spoils exactly one of the three requirements and keeps the other two valid, so
    // every check is tested by itself.
    void createSharedTexturesRefusesAnInvalidTarget_data()
    {
        QTest::addColumn<quintptr>("window");
        QTest::addColumn<bool>("withDevice");
        QTest::addColumn<bool>("found");
        QTest::newRow("no window") << quintptr(0) << true << true;
        QTest::newRow("no device") << kWindow << false << true;
        QTest::newRow("display not found") << kWindow << true << false;
    }

    void createSharedTexturesRefusesAnInvalidTarget()
    {
        QFETCH(quintptr, window);
        QFETCH(bool, withDevice);
        QFETCH(bool, found);
        plovis::test::GlibPrintCapture printed;
        DisplayTarget target = display();
        target.found = found;
        ProgramPresenter presenter(kWidth, kHeight, window);
        QVERIFY(!presenter.createSharedTextures(withDevice ? producer_ : nullptr, target));
        QVERIFY(printed.contains(QStringLiteral("Program presenter requires a valid product window and display adapter")));
        QVERIFY(!presenter.isRingReady());
        // Without a ring the thread must refuse to start.
        QVERIFY(!presenter.startThread());
    }

    void aRingTextureThatCannotBeMadeIsFatal()
    {
        plovis::test::GlibPrintCapture printed;
        ProgramPresenter presenter(kWidth, kHeight, kWindow);
        setGpuCreationFault(GpuCreationStep::SharedTexture, true);
        const bool created = presenter.createSharedTextures(producer_, display());
        // The fault is a global switch. It is turned off before the first check, because a failing
        // QVERIFY leaves the function at once and the fault would then spoil the tests that
        // follow.
        setGpuCreationFault(GpuCreationStep::SharedTexture, false);
        QVERIFY(!created);
        QVERIFY(presenter.isFatal());
        QVERIFY(printed.contains(QStringLiteral("Create shared Program presenter texture failed: HRESULT=0x8007000e")));
    }

    void theThreadPresentsPublishedFramesAndStops()
    {
        ProgramPresenter presenter(kWidth, kHeight, kWindow);
        QVERIFY(presenter.createSharedTextures(producer_, display()));
        QVERIFY(presenter.startThread());
        QVERIFY(!presenter.startThread());  // already running
        auto frame = frameOf(producer_, 0xff00ff00u);
        // The macro evaluates the whole expression on every poll, so the comma operator publishes
        // the frame again each time and then tests the count. The wait ends at the first present,
        // or fails after 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT((presenter.publish(frame.get(), {1, 2}), presenter.presentCount() > 0), 20000);
        // Only one colour is ever published, so it does not matter which of the repeated frames is
        // on show.
        QCOMPARE(pixelOf(windows_->chainFor(kWindow)->lastImage(), 1, 1), 0xff00ff00u);
        presenter.stop();
        QVERIFY(!presenter.isRunning());
        // Stopping also takes the ring out of service, yet it is not an error: isFatal() stays
        // false.
        QVERIFY(!presenter.isRingReady());
        QVERIFY(!presenter.isFatal());
    }

    // The ring shared by the compositor's render thread (publishing copies and lent frames in
    // frame memory), the presenter thread (taking the newest, presenting it direct or copied),
    // the display (giving direct frames back) and the GUI thread (switching the keystone pass):
    // every picture shown is one frame whole and none older than one shown before, and every
    // lent frame is back with its owner once the presenter has stopped.
    void theRingIsSharedByProducerPresenterAndDisplayThreads()
    {
        ProgramPresenter presenter(kWidth, kHeight, kWindow);
        QVERIFY(presenter.createSharedTextures(producer_, display()));
        QVERIFY(presenter.startThread());
        // startThread() returns true only after the thread has completed its start-up, so the
        // chain exists by now.
        MemorySwapChain* chain = windows_->chainFor(kWindow);
        QVERIFY(chain);
        chain->setDirectPresentAllowed(true);

        // The producer's frame memory: a frame lent to the ring comes back here when its last
        // holder lets go, on whichever thread that is. The producer keeps the frames it lent last
        // a while itself, as a deck's pool does: then the ring's holders are mostly not the
        // last, and the give-back's lock does not order what they do for the sanitizer.
        constexpr int kKeptByProducer = 12;
        // The free blocks and the count of those out on loan, both guarded by the lock because
        // frames come back on several threads. The count must be 0 again at the end.
        struct Pool
        {
            std::mutex lock;
            std::vector<std::shared_ptr<GpuFrameMemory>> free;
            int lent = 0;
        };
        // Shared, since each lent frame's deleter holds the pool as well and may run on any
        // thread.
        auto pool = std::make_shared<Pool>();
        // One block for each place that can hold a frame (ring slots, chain buffers, the
        // producer's own 12) and four to spare.
        for (int i = 0; i < ProgramPresenter::kRingSlots + ProgramPresenter::kSwapChainBuffers + kKeptByProducer + 4;
             ++i) {
            std::shared_ptr<GpuFrameMemory> block = GpuFrameMemory::create(std::size_t(kWidth) * kHeight * 4);
            QVERIFY(block);
            pool->free.push_back(std::move(block));
        }
        auto lendFrame = [&](std::uint32_t pixel) -> std::shared_ptr<const GpuTexture> {
            std::shared_ptr<GpuFrameMemory> block;
            {
                std::lock_guard lock(pool->lock);
                if (pool->free.empty())
                    return nullptr;
                block = std::move(pool->free.back());
                pool->free.pop_back();
                ++pool->lent;
            }
            // Filled outside the lock: the block has left the pool, so no other thread can reach
            // it, and a returning frame need not wait for the fill.
            std::fill_n(reinterpret_cast<std::uint32_t*>(block->data()), kWidth * kHeight, pixel);
            GpuTexture* texture =
                GpuTexture::wrap(producer_, block->data(), kWidth, kHeight, kWidth * 4, GpuFormat::Bgra8).release();
            // The deleter captures the block by value and so keeps the memory alive for as long as
            // anyone holds the texture.
            return std::shared_ptr<const GpuTexture>(texture, [pool, block](const GpuTexture* done) {
                // The texture goes before its block returns to the pool; the other way round the
                // producer could refill memory that a texture still points to.
                delete done;
                std::lock_guard lock(pool->lock);
                pool->free.push_back(block);
                --pool->lent;
            });
        };

        // An upper limit only: with a sleep of at least 1 ms per frame, this is 20 seconds or
        // more. The loop normally ends earlier, through the stop request. The number also fits
        // into the 24 bits below the alpha byte.
        constexpr std::uint32_t kFrames = 20000;
        // Relaxed: the stop request orders nothing between the threads.
        std::atomic<bool> enough{false};
        std::atomic<bool> producerDone{false};
        std::atomic<int> refused{0};
        std::thread renderThread([&] {
            // One texture serves for all copied frames, because publish() has taken its copy by
            // the time it returns.
            auto copied = producer_->createTexture(kWidth, kHeight);
            std::deque<std::shared_ptr<const GpuTexture>> kept;
            for (std::uint32_t i = 1; i <= kFrames && !enough.load(std::memory_order_relaxed); ++i) {
                // Frames carry their number in every pixel.
                const std::uint32_t pixel = 0xff000000u | i;
                // Odd frames are lent and even ones copied, so both kinds alternate in the ring.
                // When the pool is empty, an odd frame is copied too.
                std::shared_ptr<const GpuTexture> lent = i % 2 != 0 ? lendFrame(pixel) : nullptr;
                int result = 0;
                if (lent) {
                    // Kept before the move below, which leaves this pointer empty. The frames
                    // still in the list go back to the pool when the thread function ends, before
                    // join() returns.
                    kept.push_back(lent);
                    if (kept.size() > std::size_t(kKeptByProducer))
                        kept.pop_front();
                    result = presenter.publishFrame(std::move(lent), {std::int64_t(i), -1});
                } else {
                    for (int y = 0; y < kHeight; ++y)
                        std::fill_n(reinterpret_cast<std::uint32_t*>(copied->row(y)), kWidth, pixel);
                    result = presenter.publish(copied.get(), {std::int64_t(i), -1});
                }
                // Only a fatal result counts. NoFreeSlot may happen while the other threads hold
                // slots and merely drops the frame.
                if (result == ProgramPresenter::PublishFatal)
                    ++refused;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            producerDone = true;
        });
        std::atomic<int> torn{0}, backwards{0};
        std::thread displayThread([&] {
            std::uint32_t newest = 0;
            while (!producerDone) {
                // Without this the chain's buffers would soon all be in flight and every later
                // frame would be copied.
                chain->completeDirectFrames();
                // Declared as a value, so the checks below work on this thread's own picture while
                // newer ones are presented.
                const std::vector<std::uint8_t> image = chain->lastImage();
                if (!image.empty()) {
                    const std::uint32_t shown = pixelOf(image, 0, 0);
                    for (int y = 0; y < kHeight; ++y) {
                        for (int x = 0; x < kWidth; ++x) {
                            if (pixelOf(image, x, y) != shown) {
                                ++torn;
                                // Together with the break this leaves both loops, so a torn
                                // picture is counted once and not once per pixel.
                                y = kHeight;
                                break;
                            }
                        }
                    }
                    // All pixels share the same alpha byte, so comparing them compares frame
                    // numbers: 5 after 7 is a step back, while 7 again is the same picture seen
                    // twice and is allowed.
                    if (shown < newest)
                        ++backwards;
                    newest = std::max(newest, shown);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        // The GUI thread: the keystone pass on for a while, off for longer.
        int switches = 0;
        // No QVERIFY in here: its early return would destroy threads that are still joinable,
        // which ends the program. The threads count their findings, and the checks follow after
        // the joins.
        while (!producerDone) {
            // On in every fourth round: about 20 ms with the keystone pass, then about 60 ms
            // without. Frames are not presented directly while it is on, so the longer pause lets
            // the direct count grow.
            presenter.setKeystone(kIdentityHomography, switches % 4 == 3);
            ++switches;
            // Asks the producer to stop once enough frames have gone both ways; the direct count
            // is checked again at the end, in case the frame limit was reached first.
            if (presenter.directPresentCount() >= 300 && presenter.presentCount() >= 1000)
                enough.store(true, std::memory_order_relaxed);
            QTest::qWait(20);
        }
        renderThread.join();
        displayThread.join();
        // Both helper threads are joined before this, so none of them uses the presenter or its
        // chain while it shuts down. Only after it must all lent frames be back.
        presenter.stop();

        QCOMPARE(refused.load(), 0);
        QCOMPARE(torn.load(), 0);
        QCOMPARE(backwards.load(), 0);
        QVERIFY(!presenter.isFatal());
        QVERIFY(presenter.directPresentCount() >= 300);
        QVERIFY(presenter.presentCount() > presenter.directPresentCount());  // copies too
        // Frames that were overwritten or passed over are published but not consumed, so the two
        // counts need not be equal.
        QVERIFY(presenter.consumedCount() <= presenter.publishCount());
        std::lock_guard lock(pool->lock);
        QCOMPARE(pool->lent, 0);
    }

    void aWindowDestroyedBeforeTheThreadStartsFailsItsInitialisation()
    {
        plovis::test::GlibPrintCapture printed;
        ProgramPresenter presenter(kWidth, kHeight, kWindow);
        QVERIFY(presenter.createSharedTextures(producer_, display()));
        // The window disappears between making the ring, which succeeds, and starting the thread,
        // so it is the thread's own start-up that has to notice.
        windows_->setWindowGone(kWindow, true);
        // The failure happens on the presenter thread and reaches the caller through the start-up
        // hand-shake: one message gives the cause, the other the failed start.
        QVERIFY(!presenter.startThread());
        QVERIFY(printed.contains(QStringLiteral("Program presenter target window is no longer valid")));
        QVERIFY(printed.contains(QStringLiteral("Program presenter thread failed to initialize")));
        QVERIFY(!presenter.isRunning());
    }

    void anInitialisationPastTheTimeOutFailsTheStartAndJoins()
    {
        plovis::test::GlibPrintCapture printed;
        ProgramPresenter presenter(kWidth, kHeight, kWindow);
        QVERIFY(presenter.createSharedTextures(producer_, display()));
        presenter.setInitTimeoutForTesting(50);
        // Holds the start-up for half a second, well past the time-out set above. Both settings
        // have to be in place before startThread().
        presenter.setInitHookForTesting([] { std::this_thread::sleep_for(std::chrono::milliseconds(500)); });
        QVERIFY(!presenter.startThread());
        QVERIFY(printed.contains(QStringLiteral("Program presenter thread failed to initialize")));
        QVERIFY(!presenter.isRunning());  // the thread saw the stop event right after its late start-up
    }
};

// The test class is declared in a source file, not a header, so the code moc generates for its
// Q_OBJECT has to be included at the end.
PLOVIS_TEST_GUILESS_MAIN(ProgramPresenterTest)
#include "tst_programpresenter.moc"
