// The program compositor pipeline headless: start and its refusals, the composed picture in
// the program window (memory swap chains), the monitor branch, the layer setters, the inputs
// (attach twice, move between decks, freeze, clear), fatal errors, stops that cannot be
// confirmed, preview presenters and the PROGRAM_FPS line.

#include "programtestsupport.h"

#include "support/glibprintcapture.h"
#include "support/logcapture.h"
#include "support/mediagenerator.h"
#include "support/testmain.h"

#include "video/programgpuoutput.h"

#include "platform/swapchain/memoryswapchainsystem.h"
#include "platform/swapchain/swapchain.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <limits>

using namespace plovis::platform;
using plovis::test::TestDeckSource;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kWait = 20000;  // generous: other heavy tests may run beside this one

std::uint32_t pixelAt(const std::vector<std::uint8_t>& image, int width, int x, int y)
{
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, image.data() + (std::size_t(y) * width + x) * 4, 4);
    return pixel;
}

bool near(std::uint32_t a, std::uint32_t b, int tolerance = 3)
{
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance)
            return false;
    }
    return true;
}

} // namespace

class ProgramGpuOutputTest : public QObject
{
    Q_OBJECT

private:
    MemorySwapChainSystem* windows_ = nullptr;
    std::unique_ptr<QWindow> program_, monitor_;

    std::unique_ptr<ProgramGpuOutput> started()
    {
        auto output = ProgramGpuOutput::create(program_->winId(), monitor_->winId(), kWidth, kHeight);
        if (!output->start())
            return nullptr;
        return output;
    }

    std::vector<std::uint8_t> programImage() { return windows_->chainFor(program_->winId())->lastImage(); }

private slots:
    void initTestCase()
    {
        plovis::test::ensureGStreamer();
        program_ = plovis::test::makeNativeWindow(kWidth, kHeight);
        monitor_ = plovis::test::makeNativeWindow(480, 270);
    }

    void init()
    {
        windows_ = new MemorySwapChainSystem;
        setSwapChainSystem(windows_);
    }

    void cleanup()
    {
        setSwapChainSystem(nullptr);
        delete windows_;
        windows_ = nullptr;
    }

    void startsOncePresentsAndFeedsTheMonitor()
    {
        plovis::test::LogCapture log;
        auto output = started();
        QVERIFY(output);
        QVERIFY(output->start());  // no work the second time
        QVERIFY(output->isHealthy());
        QVERIFY(log.contains(QStringLiteral("PROGRAM_PRESENT_CONFIG swapchain=0x")));
        QVERIFY(log.contains(QStringLiteral("buffers=3 maxLatency=2 syncInterval=0 presentFlags=8 flags=64")));
        QVERIFY(output->presentCount() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(windows_->chainFor(monitor_->winId())
                                     && windows_->chainFor(monitor_->winId())->presentedCount() > 0,
                                 kWait);
        QCOMPARE(windows_->chainFor(monitor_->winId())->width(), 960);
        QVERIFY(programMonitorFrameCount() > 0);
        const ProgramRenderStats stats = output->renderStats();
        QVERIFY(stats.running);
        QVERIFY(stats.renderCount > 0);
        QVERIFY(stats.renderThreadId != 0);
        QCOMPARE(stats.decks[0].samplesReceived, 0u);
        QTRY_VERIFY_WITH_TIMEOUT(!output->captureMonitorFrame()().isNull(), kWait);
        QCOMPARE(output->captureMonitorFrame()().size(), QSize(1920, 1080));
        // The running compositor is reachable without a handle to it, until it stops.
        QCOMPARE(ProgramGpuOutput::captureRunningMonitorFrame()().size(), QSize(1920, 1080));
        QVERIFY(output->stop());
        QVERIFY(output->isStopped());
        QVERIFY(!output->captureMonitorFrame());
        QVERIFY(!ProgramGpuOutput::captureRunningMonitorFrame());
        QVERIFY(!output->start());  // a stopped compositor is not started again
    }

    // The throttle sits where frames enter the monitor queue: the queue (and the thread behind
    // it) takes only the frames the monitor shows, not every tick's frame to drop most of them.
    void theMonitorQueueTakesOnlyTheFramesTheMonitorShows()
    {
        auto output = started();
        QVERIFY(output);
        GstElement* queue = gst_bin_get_by_name(GST_BIN(output->pipeline()), "program-gpu-monitor-queue");
        QVERIFY(queue);
        GstPad* sinkPad = gst_element_get_static_pad(queue, "sink");
        std::atomic<int> entered{0};
        const std::uint64_t passedBefore = programMonitorFrameCount();
        const gulong probe = gst_pad_add_probe(
            sinkPad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo*, gpointer counter) {
                static_cast<std::atomic<int>*>(counter)->fetch_add(1);
                return GST_PAD_PROBE_OK;
            },
            &entered, nullptr);
        // Every tick a changed picture, so that the throttle's rate decides.
        std::uint32_t colour = 0;
        const std::uint64_t rendered = output->renderStats().renderCount;
        QTRY_VERIFY_WITH_TIMEOUT((output->setBackgroundColor(++colour & 0xff),
                                  output->renderStats().renderCount >= rendered + 120),
                                 kWait);
        gst_pad_remove_probe(sinkPad, probe);
        const std::uint64_t passed = programMonitorFrameCount() - passedBefore;
        gst_object_unref(sinkPad);
        gst_object_unref(queue);
        QVERIFY(passed > 0);
        QVERIFY2(std::uint64_t(entered.load()) <= passed,
                 qPrintable(QStringLiteral("%1 frames entered the monitor queue, %2 were shown")
                                .arg(entered.load())
                                .arg(passed)));
        QVERIFY(output->stop());
    }

    // A 60 fps deck moves its input on at every tick: the frame it moved on from and the one
    // the last tick composed go to the release worker together, one wakeup a tick.
    void aTickWakesTheReleaseWorkerOnce()
    {
        auto output = started();
        QVERIFY(output);
        TestDeckSource deck("pattern=smpte", kWidth, kHeight, kWidth, kHeight, 60);
        QVERIFY(deck.isValid());
        QVERIFY(output->attachDeck(0, deck.pipeline(), deck.sink()));
        QVERIFY(deck.play());
        QVERIFY(output->setDeckMix(0, 1.0f, -1, 0.0f));
        QTRY_VERIFY_WITH_TIMEOUT(output->hasDeckFrame(0), kWait);
        const ProgramRenderStats before = output->renderStats();
        QTRY_VERIFY_WITH_TIMEOUT(output->renderStats().renderCount >= before.renderCount + 120, kWait);
        const ProgramRenderStats after = output->renderStats();
        const std::uint64_t ticks = after.renderCount - before.renderCount;
        const std::uint64_t handOvers = after.releaseHandOvers - before.releaseHandOvers;
        QVERIFY(after.decks[0].samplesReceived > before.decks[0].samplesReceived);
        QVERIFY2(handOvers <= ticks + ticks / 4 + 4,
                 qPrintable(QStringLiteral("%1 hand-overs in %2 ticks").arg(handOvers).arg(ticks)));
        deck.stop();
        QVERIFY(output->stop());
    }

    // The clock sink holds each tick between one frame and two: the next tick has entered its
    // one-buffer queue when the sink is done (the sink does not wait for it), and the sink has
    // taken it when the tick after comes (the tick does not wait for the sink). A live fake
    // sink's default processing deadline made it hold each frame for more than two.
    void theClockBranchNeverHoldsTheTickBack()
    {
        auto output = started();
        QVERIFY(output);
        GstQuery* query = gst_query_new_latency();
        QVERIFY(gst_element_query(output->pipeline(), query));
        gboolean live = FALSE;
        GstClockTime minimum = 0, maximum = 0;
        gst_query_parse_latency(query, &live, &minimum, &maximum);
        gst_query_unref(query);
        QVERIFY(live);
        constexpr GstClockTime kFrame = GST_SECOND / 60;
        QVERIFY2(minimum > kFrame && minimum < 2 * kFrame, qPrintable(QStringLiteral("latency %1 ns").arg(minimum)));
        QVERIFY(output->stop());
    }

    void startRefusesInvalidWindowsOrGeometry_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("windowGone");
        QTest::newRow("zero width") << 0 << false;
        QTest::newRow("destroyed window") << kWidth << true;
    }

    void startRefusesInvalidWindowsOrGeometry()
    {
        QFETCH(int, width);
        QFETCH(bool, windowGone);
        plovis::test::GlibPrintCapture printed;
        windows_->setWindowGone(program_->winId(), windowGone);
        auto output = ProgramGpuOutput::create(program_->winId(), monitor_->winId(), std::uint32_t(width), kHeight);
        QVERIFY(!output->start());
        QVERIFY(printed.contains(QStringLiteral("Program GPU compositor received invalid output windows or geometry")));
        QVERIFY(!output->device());
        QVERIFY(output->isStopped());
        QVERIFY(!output->start());
    }

    void composesTheDeckOverTheBackgroundWithTransparentBorders()
    {
        auto output = started();
        QVERIFY(output);
        // A 4:3 blue picture letterboxed into 16:9: its side bars are transparent.
        TestDeckSource deck("pattern=solid-color foreground-color=0xff0000ff", 240, 180, kWidth, kHeight);
        QVERIFY(deck.isValid());
        QVERIFY(output->attachDeck(0, deck.pipeline(), deck.sink()));
        QVERIFY(deck.play());
        output->setBackgroundColor(0x00ff00);
        QVERIFY(output->setDeckMix(0, 1.0f, -1, 0.0f));
        QTRY_VERIFY_WITH_TIMEOUT(output->hasDeckFrame(0), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(near(pixelAt(programImage(), kWidth, kWidth / 2, kHeight / 2), 0xff0000ffu), kWait);
        QVERIFY(near(pixelAt(programImage(), kWidth, 2, kHeight / 2), 0xff00ff00u));
        QTRY_VERIFY_WITH_TIMEOUT(output->presentedPositionMs(0) >= 0, kWait);
        output->clearDeckFrame(0);
        QVERIFY(!output->hasDeckFrame(0));
        QCOMPARE(output->presentedPositionMs(0), -1);
        // FTB covers everything above the background.
        output->setFtbCoverage(1.0f);
        QTRY_VERIFY_WITH_TIMEOUT(near(pixelAt(programImage(), kWidth, kWidth / 2, kHeight / 2), 0xff00ff00u), kWait);
        deck.stop();
        QVERIFY(output->stop());
    }

    // A whole opaque deck at full level is shown as it is, not composed; a fade, FTB or DSK over
    // it, or a picture with transparent borders, is composed again. The pixels are the same
    // either way (the renderer's test compares them exactly).
    void aWholeOpaqueDeckIsShownWithoutComposing_data()
    {
        QTest::addColumn<int>("inputWidth");
        QTest::addColumn<float>("deckLevel");
        QTest::addColumn<float>("ftb");
        QTest::addColumn<bool>("passes");
        QTest::newRow("whole opaque deck") << 160 << 1.0f << 0.0f << true;
        QTest::newRow("deck fading") << 160 << 0.5f << 0.0f << false;
        QTest::newRow("fade to black") << 160 << 1.0f << 0.5f << false;
        QTest::newRow("pillar boxed") << 120 << 1.0f << 0.0f << false;
    }

    void aWholeOpaqueDeckIsShownWithoutComposing()
    {
        QFETCH(int, inputWidth);
        QFETCH(float, deckLevel);
        QFETCH(float, ftb);
        QFETCH(bool, passes);
        auto output = started();
        QVERIFY(output);
        // Decoded video has no alpha: I420, as a deck's decoder gives it.
        TestDeckSource deck("pattern=solid-color foreground-color=0xff0000ff ! video/x-raw,format=I420 ! identity",
                            inputWidth, 90, kWidth, kHeight);
        QVERIFY(deck.isValid());
        QVERIFY(output->attachDeck(0, deck.pipeline(), deck.sink()));
        QVERIFY(deck.play());
        output->setBackgroundColor(0x00ff00);
        output->setFtbCoverage(ftb);
        QVERIFY(output->setDeckMix(0, deckLevel, -1, 0.0f));
        QTRY_VERIFY_WITH_TIMEOUT(output->hasDeckFrame(0), kWait);
        const std::uint64_t rendered = output->renderStats().renderCount;
        QTRY_VERIFY_WITH_TIMEOUT(output->renderStats().renderCount >= rendered + 10, kWait);
        QCOMPARE(output->renderStats().passThroughCount > 0, passes);
        if (passes)
            QTRY_VERIFY_WITH_TIMEOUT(near(pixelAt(programImage(), kWidth, kWidth / 2, kHeight / 2), 0xff0000ffu, 8), kWait);

        // Once a fade to black covers part of it, every tick is composed again.
        output->setFtbCoverage(0.25f);
        QTRY_VERIFY_WITH_TIMEOUT(!near(pixelAt(programImage(), kWidth, kWidth / 2, kHeight / 2), 0xff0000ffu, 8), kWait);
        const std::uint64_t passedBefore = output->renderStats().passThroughCount;
        const std::uint64_t renderedBefore = output->renderStats().renderCount;
        QTRY_VERIFY_WITH_TIMEOUT(output->renderStats().renderCount >= renderedBefore + 10, kWait);
        QCOMPARE(output->renderStats().passThroughCount, passedBefore);
        deck.stop();
        QVERIFY(output->stop());
    }

    // A tick that would compose the same picture composes and presents nothing, yet counts as
    // rendered; a change is composed and shown, and a test-pattern change on the presenter asks
    // for a fresh frame although the picture did not change.
    void anUnchangedPictureIsNeitherComposedNorPresentedAgain()
    {
        auto output = started();
        QVERIFY(output);
        output->setBackgroundColor(0x102030);
        QTRY_VERIFY_WITH_TIMEOUT(near(pixelAt(programImage(), kWidth, 5, 5), 0xff102030u), kWait);
        const std::uint64_t published = output->presenter().publishCount();
        const std::uint64_t rendered = output->renderStats().renderCount;
        QTRY_VERIFY_WITH_TIMEOUT(output->renderStats().renderCount >= rendered + 20, kWait);
        QCOMPARE(output->presenter().publishCount(), published);

        output->setBackgroundColor(0x405060);
        QTRY_VERIFY_WITH_TIMEOUT(near(pixelAt(programImage(), kWidth, 5, 5), 0xff405060u), kWait);
        QVERIFY(output->presenter().publishCount() > published);
        const std::uint64_t afterChange = output->presenter().publishCount();
        output->setPresenterTestPattern(true);
        QTRY_VERIFY_WITH_TIMEOUT(output->presenter().publishCount() > afterChange, kWait);
        QVERIFY(output->stop());
    }

    void deckMixIsCheckedAndClamped_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<float>("firstLevel");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("level above one") << 0 << 1.5f << -1 << true;
        QTest::newRow("NaN level") << 1 << std::numeric_limits<float>::quiet_NaN() << 0 << true;
        QTest::newRow("deck index 2") << 2 << 1.0f << -1 << false;
        QTest::newRow("second index -2") << 0 << 1.0f << -2 << false;
    }

    void deckMixIsCheckedAndClamped()
    {
        QFETCH(int, first);
        QFETCH(float, firstLevel);
        QFETCH(int, second);
        QFETCH(bool, accepted);
        auto idle = ProgramGpuOutput::create(program_->winId(), monitor_->winId(), kWidth, kHeight);
        QVERIFY(!idle->setDeckMix(0, 1.0f, -1, 0.0f));  // not running
        auto output = started();
        QVERIFY(output);
        QCOMPARE(output->setDeckMix(first, firstLevel, second, 0.0f), accepted);
        QCOMPARE(output->setDskMix(first, firstLevel, second, 0.0f), accepted);
        QVERIFY(output->stop());
    }

    void inputsAttachOnceMoveBetweenDecksAndFreeze()
    {
        auto output = started();
        QVERIFY(output);
        TestDeckSource a("pattern=red", kWidth, kHeight, kWidth, kHeight);
        TestDeckSource b("pattern=blue", kWidth, kHeight, kWidth, kHeight);
        QVERIFY(output->attachDeck(0, a.pipeline(), a.sink()));
        QVERIFY(output->attachDeck(1, b.pipeline(), b.sink()));
        QVERIFY(a.play() && b.play());
        QTRY_VERIFY_WITH_TIMEOUT(output->hasDeckFrame(0) && output->hasDeckFrame(1), kWait);

        // Twice the same sink on the same deck: nothing changes, the frame stays.
        const std::uint64_t generation = output->inputSlot(0).generation();
        QVERIFY(output->attachDeck(0, a.pipeline(), a.sink()));
        QCOMPARE(output->inputSlot(0).generation(), generation);
        QVERIFY(output->hasDeckFrame(0));

        // Deck B's sink to deck A: B keeps its frame, A's old frame is released.
        QVERIFY(output->attachDeck(0, b.pipeline(), b.sink()));
        QVERIFY(output->hasDeckFrame(1));
        QVERIFY(output->inputSlot(1).sink() == nullptr);
        QVERIFY(output->inputSlot(0).generation() > generation);
        QTRY_VERIFY_WITH_TIMEOUT(output->hasDeckFrame(0), kWait);

        // Frozen: samples are pulled and dropped, the held one stays.
        output->setDeckAcceptsFrames(0, false);
        QTest::qWait(50);
        const std::uint64_t received = output->inputSlot(0).samplesReceived();
        const std::uint64_t frozenGeneration = output->inputSlot(0).generation();
        QTest::qWait(300);
        QCOMPARE(output->inputSlot(0).samplesReceived(), received);
        QVERIFY(output->hasDeckFrame(0));
        QCOMPARE(output->inputSlot(0).generation(), frozenGeneration);
        QVERIFY(output->releaseDeckFrame(0));
        QVERIFY(!output->hasDeckFrame(0));
        a.stop();
        b.stop();
        QVERIFY(output->stop());
    }

    void attachRefusesWhatIsNoAppSink()
    {
        auto output = started();
        QVERIFY(output);
        GstElement* fake = gst_element_factory_make("fakesink", nullptr);
        gst_object_ref_sink(fake);
        QVERIFY(!output->attachDeck(0, fake, fake));
        QVERIFY(!output->attachDeck(2, fake, fake));
        QVERIFY(!output->attachDsk(0, nullptr, nullptr));
        gst_object_unref(fake);
        QVERIFY(output->stop());
    }

    void anUntaggedFrameFailsTheRendererAndIsReportedOnce()
    {
        plovis::test::GlibPrintCapture printed;
        auto output = started();
        QVERIFY(output);
        TestDeckSource foreign("pattern=snow", kWidth, kHeight, kWidth, kHeight, 25, false);
        QVERIFY(output->attachDeck(0, foreign.pipeline(), foreign.sink()));
        QVERIFY(foreign.play());
        QVERIFY(output->setDeckMix(0, 1.0f, -1, 0.0f));
        QString text;
        bool reported = false;
        QElapsedTimer waited;
        waited.start();
        while (!(reported = output->fatalErrorText(&text)) && waited.elapsed() < kWait)
            QTest::qWait(20);
        QVERIFY(reported);
        QCOMPARE(text, QStringLiteral("Program GPU renderer failed to draw an output frame."));
        QVERIFY(printed.contains(QStringLiteral("Program sample is not D3D11Memory")));
        QVERIFY(!output->fatalErrorText(&text));
        QVERIFY(text.isEmpty());
        QVERIFY(!output->isHealthy());
        QVERIFY(!output->setDeckMix(0, 1.0f, -1, 0.0f));
        QVERIFY(!output->start());
        foreign.stop();
        QVERIFY(output->stop());
    }

    void aStopDuringACallbackIsNotConfirmedAndDestroyRetains()
    {
        auto output = started();
        QVERIFY(output);
        TestDeckSource deck("pattern=smpte", kWidth, kHeight, kWidth, kHeight);
        QSemaphore entered, leave;
        std::atomic<bool> block{true};
        output->inputSlot(0).setCallbackHookForTesting([&] {
            if (block.exchange(false)) {
                entered.release();
                leave.acquire();
            }
        });
        QVERIFY(output->attachDeck(0, deck.pipeline(), deck.sink()));
        QVERIFY(deck.play());
        QVERIFY(entered.tryAcquire(1, kWait));
        QVERIFY(!output->stop());
        QVERIFY(!output->isStopped());
        QVERIFY(output->pipeline());  // nothing released
        const int retained = retainedProgramOutputCount();
        ProgramGpuOutput::destroy(output);
        QVERIFY(!output);
        QCOMPARE(retainedProgramOutputCount(), retained + 1);
        leave.release();
        stopRetainedProgramOutputsForTesting();
        deck.stop();
    }

    void previewPresentersFollowTheTargetList()
    {
        plovis::test::LogCapture log;
        auto output = started();
        QVERIFY(output);
        auto preview = plovis::test::makeNativeWindow(160, 90);
        // The monitor sink makes its chain with its first frame, on the streaming thread: wait for
        // it so that only the preview's own chain is counted below.
        QTRY_VERIFY_WITH_TIMEOUT(windows_->chainFor(monitor_->winId()), kWait);
        const int before = windows_->createdCount();
        output->setExtraOutputs({plovis::PreviewOutputTarget{preview->winId(), false}});
        QCOMPARE(output->previewPresenterCount(), 1);
        QVERIFY(log.contains(QStringLiteral("PREVIEW_OUTPUT screens=1")));
        QTRY_VERIFY_WITH_TIMEOUT(windows_->chainFor(preview->winId())
                                     && windows_->chainFor(preview->winId())->presentedCount() > 0,
                                 kWait);
        const plovis::platform::MemorySwapChain* previewChain = windows_->chainFor(preview->winId());
        // The same window again keeps its presenter (only the guides flag changes).
        output->setExtraOutputs({plovis::PreviewOutputTarget{preview->winId(), true}});
        QCOMPARE(output->previewPresenterCount(), 1);
        QCOMPARE(windows_->chainFor(preview->winId()), previewChain);
        QCOMPARE(windows_->createdCount(), before + 1);
        output->setExtraOutputs({});
        QCOMPARE(output->previewPresenterCount(), 0);
        QVERIFY(log.contains(QStringLiteral("PREVIEW_OUTPUT screens=0")));
        QVERIFY(output->stop());
    }

    void theFirstFrameRateLineComesFiveSecondsAfterConstruction()
    {
        plovis::test::LogCapture log;
        QElapsedTimer clock;
        clock.start();
        auto output = started();
        QVERIFY(output);
        output->fatalErrorText(nullptr);
        if (clock.elapsed() < 4900)
            QVERIFY(!log.contains(QStringLiteral("PROGRAM_FPS")));
        QTest::qWait(int(std::max<qint64>(0, 5100 - clock.elapsed())));
        output->fatalErrorText(nullptr);
        const auto lines = log.matching(QStringLiteral("PROGRAM_FPS interval="));
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().text.contains(QStringLiteral(" inputA=0 inputB=0 render=")));
        QVERIFY(output->stop());
    }

    void frameRateLineFormat()
    {
        QCOMPARE(formatProgramFpsLine(5.0, 300, 0, 300, 300, 300, 150),
                 QStringLiteral("PROGRAM_FPS interval=5 inputA=60 inputB=0 render=60 fresh=60 present=60 baseUpdates=30"));
        QCOMPARE(formatProgramFpsLine(5.25, 300, 1, 299, 0, 0, 0),
                 QStringLiteral("PROGRAM_FPS interval=5.25 inputA=57.1429 inputB=0.190476 render=56.9524 fresh=0 "
                                "present=0 baseUpdates=0"));
    }

    void monitorFrameRateSetsThePeriod_data()
    {
        QTest::addColumn<int>("fps");
        QTest::addColumn<quint64>("periodNs");
        QTest::newRow("0") << 0 << quint64(1000000000);
        QTest::newRow("1") << 1 << quint64(1000000000);
        QTest::newRow("15") << 15 << quint64(66666666);
        QTest::newRow("30") << 30 << quint64(33333333);
    }

    void monitorFrameRateSetsThePeriod()
    {
        QFETCH(int, fps);
        QFETCH(quint64, periodNs);
        setProgramMonitorFrameRate(fps);
        QCOMPARE(quint64(programMonitorPeriodNs()), periodNs);
        setProgramMonitorFrameRate(15);
    }

    void renderPhaseNames()
    {
        QCOMPARE(ProgramGpuOutput::renderPhaseName(0), QStringLiteral("idle"));
        QCOMPARE(ProgramGpuOutput::renderPhaseName(2), QStringLiteral("snapshot-deck-a"));
        QCOMPARE(ProgramGpuOutput::renderPhaseName(7), QStringLiteral("extra-outputs"));
        QCOMPARE(ProgramGpuOutput::renderPhaseName(8), QStringLiteral("unknown"));
        QCOMPARE(ProgramGpuOutput::renderPhaseName(-1), QStringLiteral("unknown"));
    }
};

PLOVIS_TEST_GUI_MAIN(ProgramGpuOutputTest)
#include "tst_programgpuoutput.moc"
