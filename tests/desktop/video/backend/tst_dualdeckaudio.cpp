// The ON AIR sound of a deck through the engine's own wiring: the engine opens the saved (here:
// the default) device of a private PulseAudio daemon, a generated clip taken ON AIR and played
// is recorded from that null sink's monitor at the clip's level, and the meters read it: the
// level tap's master reading and the deck's 16-channel bus levels. The decks show their pictures
// the output's latency late, so picture and sound leave together, and a cut TAKE shows a clip
// from its first played frame (a held cut ends at once at OFF AIR or at a CUE of its outgoing deck).

#include "support/audiblesection.h"
#include "support/mediagenerator.h"
#include "support/privatepulseserver.h"
#include "support/testmain.h"

#include "video/dualdeckbackend.h"
#include "video/dualdeckengine.h"
#include "video/programgpuoutput.h"

#include "platform/swapchain/memoryswapchainsystem.h"
#include "platform/swapchain/swapchain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

using plovis::test::PrivatePulseServer;
using plovis::test::PulseMonitorRecorder;

namespace {

constexpr int kWait = 30000;

template<typename Condition>
bool pollUntil(DualDeckBackend& backend, Condition condition, int timeoutMs = kWait)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        backend.reportGpuOutputError();
        if (condition())
            return true;
        QTest::qWait(20);
    }
    return false;
}

// How long after its clock time each frame reaches the compositor: a probe on the app sink notes
// the clock time a frame is due, the slot's hook (same streaming thread, after the sink's clock
// wait) the moment the sink hands it over. The system clock of the decks is the steady clock.
struct HandOverLateness
{
    std::atomic<std::int64_t> dueNs{-1};
    std::mutex mutex;
    std::vector<std::int64_t> latenessNs;

    static GstPadProbeReturn noteDue(GstPad* pad, GstPadProbeInfo* info, gpointer data)
    {
        auto* self = static_cast<HandOverLateness*>(data);
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        GstElement* sink = gst_pad_get_parent_element(pad);
        GstEvent* event = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
        if (sink && event && GST_BUFFER_PTS_IS_VALID(buffer)) {
            const GstSegment* segment = nullptr;
            gst_event_parse_segment(event, &segment);
            const GstClockTime running = gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
            if (GST_CLOCK_TIME_IS_VALID(running))
                self->dueNs.store(std::int64_t(gst_element_get_base_time(sink) + running));
        }
        if (event)
            gst_event_unref(event);
        if (sink)
            gst_object_unref(sink);
        return GST_PAD_PROBE_OK;
    }

    void noteHandOver()
    {
        const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
        const std::int64_t due = dueNs.exchange(-1);
        if (due < 0)
            return;
        std::lock_guard lock(mutex);
        latenessNs.push_back(now - due);
    }

    // The median in ms and the count; the first frames (the preroll's among them) left out.
    double medianMs(int* count)
    {
        std::lock_guard lock(mutex);
        std::vector<std::int64_t> values(latenessNs.begin() + std::min<std::size_t>(latenessNs.size(), 5),
                                         latenessNs.end());
        *count = int(values.size());
        if (values.empty())
            return -1.0;
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return double(values[values.size() / 2]) / 1e6;
    }
};

// The first deck layer of the compositor as set.
struct FirstLayer
{
    int first = -2;
};

FirstLayer deckMixOf(DualDeckBackend& backend)
{
    FirstLayer layer;
    int second = -2;
    float firstLevel = 0, secondLevel = 0;
    backend.gpuOutput()->deckMix(&layer.first, &firstLevel, &second, &secondLevel);
    return layer;
}

} // namespace

class DualDeckAudioTest : public QObject
{
    Q_OBJECT

    plovis::platform::MemorySwapChainSystem windows_;
    PrivatePulseServer server_;
    QTemporaryDir folder_;

    static bool makeClip(const QString& path, int durationMs, QString* error)
    {
        plovis::test::MediaSpec media;
        media.durationMs = durationMs;
        return plovis::test::generateMediaFile(path, media, error);
    }

    // A started engine whose ON AIR output has opened the daemon's default device; null otherwise.
    static std::unique_ptr<DualDeckBackend> startBackend(QWidget& program, QWidget& monitor)
    {
        program.resize(640, 360);
        monitor.resize(320, 180);
        auto backend = DualDeckEngine::createBackend(&program, &monitor, false);
        if (!backend->isStarted() || !pollUntil(*backend, [&] { return backend->isProgramAudioOutputOpen(); }))
            return nullptr;
        return backend;
    }

    // The output's latency known, a clip playing ON AIR on deck A and the same clip ready on deck B.
    bool clipOnAirAndNextCued(DualDeckBackend& backend, DeckCueRequest* cue)
    {
        cue->filePath = folder_.filePath(QStringLiteral("cut.mkv"));
        if (!QFile::exists(cue->filePath) && !makeClip(cue->filePath, 3000, nullptr))
            return false;
        const auto cueReady = [&] {
            return backend.cueFile(*cue)
                && pollUntil(backend, [&] { return backend.cueStatus() == int(DeckCueState::Ready); });
        };
        return pollUntil(backend, [&] { return backend.outputTapInfo().audioLatencyMs > 0; }) && cueReady()
            && backend.take(false, 1.0f, nullptr) && backend.playOnAir()
            && pollUntil(backend, [&] { return backend.presentedPositionMs() > 200; }) && cueReady()
            && backend.cueDeckIndex() == 1;
    }

private slots:
    void initTestCase()
    {
        plovis::test::ensureGStreamer();
        plovis::platform::setSwapChainSystem(&windows_);
        QString error;
        QVERIFY2(server_.start(&error), qPrintable(error));
        server_.exportToEnvironment();
    }

    void cleanupTestCase() { plovis::platform::setSwapChainSystem(nullptr); }

    void theOnAirDeckIsHeardOnTheDevice()
    {
        const QString clip = folder_.filePath(QStringLiteral("tone.mkv"));
        QString error;
        QVERIFY2(makeClip(clip, 6000, &error), qPrintable(error));
        QWidget program, monitor;
        auto backend = startBackend(program, monitor);
        QVERIFY(backend);
        QCOMPARE(backend->programAudioOutputStatusText(), QStringLiteral("settings.output.applied"));
        // As in the program, the output has been open a while before the first TAKE: the clock
        // follower has taken the sound server's clock and settled.
        QVERIFY(pollUntil(*backend, [&] { return backend->driftFollowStatus().active; }));
        pollUntil(*backend, [&] { return backend->driftFollowStatus().synced; }, 10000);
        QTest::qWait(300);

        PulseMonitorRecorder recorder(server_);
        QVERIFY2(recorder.start(QString::fromLatin1(PrivatePulseServer::kSinkA), &error), qPrintable(error));
        DeckCueRequest cue;
        cue.filePath = clip;
        QVERIFY(backend->cueFile(cue));
        QVERIFY(pollUntil(*backend, [&] { return backend->cueStatus() == int(DeckCueState::Ready); }));
        QVERIFY(backend->take(false, 1.0f, nullptr));
        QVERIFY(backend->onAirDeckHasAudio());
        QVERIFY(backend->playOnAir());

        // The clip's 997 Hz sine of amplitude 0.25, unchanged by unity trims, the fold-down,
        // unity volume and the limiter (whose ceiling it never reaches). A loaded machine leaves
        // gaps of silence in the recording (the output's buffer ran dry): they are the machine's,
        // counted apart; the level is measured over the sound between them. The recording runs
        // 3.5 s, on a busy machine longer (up to the clip's end) until half a second of sound
        // between gaps is in.
        constexpr int kSoundFrames = 24000;
        auto gapFreeTone = [](const QByteArray& recording) {
            return plovis::test::withoutGaps(plovis::test::audibleSection(recording, 2, 12000, 48000 * 6), 2, 48);
        };
        double masterPeak = -60.0, deckInputPeak = -60.0, busPeak = -60.0;
        QElapsedTimer clock;
        clock.start();
        for (int polls = 1;; ++polls) {
            backend->reportGpuOutputError();
            const AudioLevelSnapshot levels = backend->pollAudioLevels();
            masterPeak = std::max(masterPeak, levels.master.peakLeftDb);
            deckInputPeak = std::max(deckInputPeak, levels.deckInput.peakLeftDb);
            busPeak = std::max(busPeak, backend->onAirChannelLevels()[0]);
            QTest::qWait(16);  // the audio controller's poll
            const qint64 elapsed = clock.elapsed();
            if (elapsed >= 5500)
                break;
            if (elapsed >= 3500 && polls % 10 == 0
                && gapFreeTone(recorder.recordedSoFar()).sound.size() >= kSoundFrames * 8)
                break;
        }
        const QByteArray recorded = recorder.stop();
        QCOMPARE(backend->clearOnAir(), 2);

        const double expectedDb = 20.0 * std::log10(0.25 / std::sqrt(2.0));
        const plovis::test::GapFreeSound tone = gapFreeTone(recorded);
        const QString gaps = QStringLiteral("%1 bytes recorded, %2 gaps of %3 frames in all")
                                 .arg(recorded.size())
                                 .arg(tone.gaps)
                                 .arg(tone.gapFrames);
        if (tone.gaps > 0)
            qInfo().noquote() << gaps;
        QVERIFY2(tone.sound.size() >= kSoundFrames * 8, qPrintable(gaps));
        const double left = plovis::test::rmsDbfs(tone.sound, 2, 0);
        const double right = plovis::test::rmsDbfs(tone.sound, 2, 1);
        QVERIFY2(std::fabs(left - expectedDb) <= 1.5, qPrintable(QStringLiteral("left %1 dBFS, %2").arg(left).arg(gaps)));
        QVERIFY2(std::fabs(right - expectedDb) <= 1.5, qPrintable(QStringLiteral("right %1 dBFS, %2").arg(right).arg(gaps)));
        // Peak of a 0.25 sine: -12 dB.
        QVERIFY2(masterPeak > -15.0 && masterPeak < -9.0, qPrintable(QString::number(masterPeak)));
        QVERIFY2(deckInputPeak > -15.0, qPrintable(QString::number(deckInputPeak)));
        QVERIFY2(busPeak > -15.0, qPrintable(QString::number(busPeak)));

        backend->stop();
        QVERIFY(pollUntil(*backend, [&] { return backend->isShutdownConfirmed(); }));
    }

    // A cut TAKE of a clip that plays shows the clip from its first played frame, which leaves
    // with its sound the output's latency after the play, instead of its prerolled picture
    // standing until then: the outgoing clip runs on to the cut and is released after it, and
    // the frames follow one by one. Not played, the prerolled picture is cut to at the event
    // loop's next turn; played but never delivering a frame, when the hold runs out.
    void aCutTakeShowsTheClipFromItsFirstPlayedFrame_data()
    {
        QTest::addColumn<bool>("play");
        QTest::addColumn<bool>("framesRefused");
        QTest::newRow("start mode play") << true << false;
        QTest::newRow("start mode pause") << false << false;
        QTest::newRow("first frame never played") << true << true;
    }

    void aCutTakeShowsTheClipFromItsFirstPlayedFrame()
    {
        QFETCH(bool, play);
        QFETCH(bool, framesRefused);
        QWidget program, monitor;
        auto backend = startBackend(program, monitor);
        QVERIFY(backend);
        DeckCueRequest cue;
        QVERIFY(clipOnAirAndNextCued(*backend, &cue));

        ProgramGpuOutput* output = backend->gpuOutput();
        ProgramInputSlot& incoming = output->inputSlot(1);
        struct Shown
        {
            int deck;
            qint64 streamMs;
            quint64 played;  // frames the incoming deck had played when this one was shown
        };
        std::mutex lock;
        std::vector<Shown> shown;
        output->setShownHookForTesting([&](int deck, std::int64_t streamNs) {
            std::lock_guard guard(lock);
            shown.push_back({deck, qint64(streamNs / 1000000), incoming.playedSamples()});
        });
        const auto unhook = qScopeGuard([&] { output->setShownHookForTesting({}); });
        const auto incomingShown = [&] {
            std::lock_guard guard(lock);
            return std::count_if(shown.begin(), shown.end(), [](const Shown& s) { return s.deck == 1; });
        };
        GstElement* outgoingGraph = backend->deckPipeline(0);
        QVERIFY(backend->take(false, 1.0f, nullptr));
        if (framesRefused)
            output->setDeckAcceptsFrames(1, false);
        if (play) {
            QVERIFY(backend->playOnAir());
        } else {
            QCoreApplication::processEvents();
            QCOMPARE(output->heldCutDeck(), -1);
        }
        QVERIFY(pollUntil(*backend, [&] { return incomingShown() >= (play && !framesRefused ? 5 : 1); }));
        output->setShownHookForTesting({});
        // The outgoing deck goes once the cut is made.
        QVERIFY(pollUntil(*backend, [&] { return backend->deckPipeline(0) != outgoingGraph; }));

        const auto first = std::find_if(shown.begin(), shown.end(), [](const Shown& s) { return s.deck == 1; });
        QVERIFY(first != shown.end());
        QCOMPARE(first->streamMs, qint64(0));  // the clip's first picture
        QCOMPARE(first->played > 0, play && !framesRefused);
        // Nothing of the outgoing clip after the cut; the incoming clip's frames in order (25 fps;
        // a loaded machine may drop one, never show one twice or out of its place).
        qint64 previousMs = -40;
        for (auto it = first; it != shown.end(); ++it) {
            QCOMPARE(it->deck, 1);
            QVERIFY2(it->streamMs > previousMs && it->streamMs % 40 == 0, qPrintable(QString::number(it->streamMs)));
            previousMs = it->streamMs;
        }
        backend->clearOnAir();
        backend->stop();
        QVERIFY(pollUntil(*backend, [&] { return backend->isShutdownConfirmed(); }));
    }

    // OFF AIR while a cut is held ends it with nothing shown; a CUE of the outgoing deck (the
    // next clip's) makes the cut at once, since that deck's picture goes.
    void aHeldCutEndsAtOffAirOrACueOfItsOutgoingDeck_data()
    {
        QTest::addColumn<bool>("offAir");
        QTest::newRow("off air") << true;
        QTest::newRow("cue of the outgoing deck") << false;
    }

    void aHeldCutEndsAtOffAirOrACueOfItsOutgoingDeck()
    {
        QFETCH(bool, offAir);
        QWidget program, monitor;
        auto backend = startBackend(program, monitor);
        QVERIFY(backend);
        DeckCueRequest cue;
        QVERIFY(clipOnAirAndNextCued(*backend, &cue));
        ProgramGpuOutput* output = backend->gpuOutput();
        QVERIFY(backend->take(false, 0.5f, nullptr));
        // Its frames held back, the clip's first played frame cannot end the hold before the
        // checks below, however late this thread runs them.
        output->setDeckAcceptsFrames(1, false);
        QVERIFY(backend->playOnAir());
        // The outgoing deck is still shown, and the clip stands at its first picture.
        QCOMPARE(output->heldCutDeck(), 1);
        QCOMPARE(deckMixOf(*backend).first, 0);
        QCOMPARE(backend->presentedPositionMs(), qint64(0));
        if (offAir) {
            QCOMPARE(backend->clearOnAir(), 2);
            QCOMPARE(output->heldCutDeck(), -1);
            QCOMPARE(deckMixOf(*backend).first, -1);
            QCOMPARE(backend->itemVideoLevel(), 1.0f);
        } else {
            QVERIFY(backend->cueFile(cue));
            QCOMPARE(backend->cueDeckIndex(), 0);
            QCOMPARE(output->heldCutDeck(), -1);
            QCOMPARE(deckMixOf(*backend).first, 1);
            output->setDeckAcceptsFrames(1, true);
            QVERIFY(pollUntil(*backend, [&] { return backend->cueStatus() == int(DeckCueState::Ready); }));
            QVERIFY(pollUntil(*backend, [&] { return backend->presentedPositionMs() > 200; }));
        }
        backend->clearOnAir();
        backend->stop();
        QVERIFY(pollUntil(*backend, [&] { return backend->isShutdownConfirmed(); }));
    }

    // The output plays its sound its latency after the clock; every deck graph, the first of
    // each deck and the fresh one of a later CUE, shows its frames that much late as well, and
    // the ON AIR deck hands its frames to the compositor then.
    void theDecksShowTheirPicturesAtTheOutputsLatency()
    {
        const QString clip = folder_.filePath(QStringLiteral("short.mkv"));
        QString error;
        QVERIFY2(makeClip(clip, 3000, &error), qPrintable(error));
        QWidget program, monitor;
        auto backend = startBackend(program, monitor);
        QVERIFY(backend);
        QVERIFY(pollUntil(*backend, [&] { return backend->outputTapInfo().audioLatencyMs > 0; }));
        // The app sink's offset, which the deck's player sets once it has built its sink chains.
        auto pictureDelayNs = [&](int deck) {
            gint64 offset = -1;
            if (GstAppSink* sink = backend->gpuOutput()->inputSlot(deck).sink())
                g_object_get(sink, "ts-offset", &offset, nullptr);
            return offset;
        };

        // Three CUEs: the third builds a fresh graph on the first deck again.
        DeckCueRequest cue;
        cue.filePath = clip;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(backend->cueFile(cue));
            QVERIFY(pollUntil(*backend, [&] { return backend->cueStatus() == int(DeckCueState::Ready); }));
            QVERIFY(backend->take(false, 1.0f, nullptr));
            const int deck = backend->onAirDeckIndex();
            const qint64 latencyMs = backend->outputTapInfo().audioLatencyMs;
            // So long the TAKE's first frame stands before the next: the sound server's sink is
            // fed a little ahead, not its own 200 ms (which gave 151 ms), and the chain before it
            // is given a little time, not GStreamer's 20 ms (which gave 71 ms).
            QVERIFY2(latencyMs <= 60, qPrintable(QStringLiteral("output latency %1 ms").arg(latencyMs)));
            // The footer takes that share off the A/V offset: it is on the picture's path too.
            QCOMPARE(backend->outputTapInfo().pictureDelayMs, latencyMs);
            QVERIFY2(pictureDelayNs(deck) == gint64(latencyMs) * 1000000,
                     qPrintable(QStringLiteral("TAKE %1: latency %2 ms, deck %3 shows %4 ns late")
                                    .arg(i + 1)
                                    .arg(latencyMs)
                                    .arg(deck)
                                    .arg(pictureDelayNs(deck))));
        }

        const int deck = backend->onAirDeckIndex();
        ProgramInputSlot& slot = backend->gpuOutput()->inputSlot(deck);
        auto lateness = std::make_shared<HandOverLateness>();
        GstPad* pad = gst_element_get_static_pad(GST_ELEMENT(slot.sink()), "sink");
        QVERIFY(pad);
        const gulong probe =
            gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &HandOverLateness::noteDue, lateness.get(), nullptr);
        slot.setCallbackHookForTesting([lateness] { lateness->noteHandOver(); });
        QVERIFY(backend->playOnAir());
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 2000) {
            backend->reportGpuOutputError();
            QTest::qWait(20);
        }
        QVERIFY(backend->pauseOnAir());
        slot.setCallbackHookForTesting({});
        gst_pad_remove_probe(pad, probe);
        gst_object_unref(pad);
        int frames = 0;
        const double medianMs = lateness->medianMs(&frames);
        const qint64 latencyMs = backend->outputTapInfo().audioLatencyMs;
        const QString report = QStringLiteral("frames handed over %1 ms after their clock time (median of %2), "
                                              "output latency %3 ms")
                                   .arg(medianMs, 0, 'f', 1)
                                   .arg(frames)
                                   .arg(latencyMs);
        QVERIFY2(frames >= 10, qPrintable(report));
        qInfo().noquote() << report;
        QVERIFY2(medianMs >= double(latencyMs) - 15.0 && medianMs <= double(latencyMs) + 40.0, qPrintable(report));

        backend->clearOnAir();
        backend->stop();
        QVERIFY(pollUntil(*backend, [&] { return backend->isShutdownConfirmed(); }));
    }
};

PLOVIS_TEST_MAIN(DualDeckAudioTest)
#include "tst_dualdeckaudio.moc"
