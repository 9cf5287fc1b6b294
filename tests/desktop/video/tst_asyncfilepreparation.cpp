// File preparation on its worker with generated media: a folder, a missing and a truncated
// file, In beyond the duration, no seek for In 0 at rate 1, still images, a picture beyond the
// size limit, retire, and the worker's own failures.

#include "support/mediagenerator.h"
#include "support/picturefiles.h"
#include "support/testmain.h"

#include "video/asyncfilepreparation.h"

#include <QFile>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// The deadline handed to most preparations. kWait is three times as long, so a preparation that
// runs into its deadline can still report itself finished before the test gives up on it.
constexpr int kTimeoutMs = 10000;
constexpr int kWait = 30000;

// Pad probe that adds one to the counter behind data for each flush. It may run on a streaming
// thread, so the counter is atomic. It returns OK and lets the event pass, because a dropped flush
// would change the behaviour under test.
GstPadProbeReturn countFlush(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    // The probe type covers both halves of a flush, start and stop. Counting the start alone makes
    // one seek count once per sink.
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_START)
        static_cast<std::atomic<int>*>(data)->fetch_add(1);
    return GST_PAD_PROBE_OK;
}

// A playbin with fake sinks whose flushes are counted (a flushing seek flushes them).
GstElement* countingPlaybin(std::atomic<int>* flushes)
{
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    // The factory returns a floating reference. Sinking it gives the caller a reference of its
    // own, which cleanup() releases.
    gst_object_ref_sink(playbin);
    for (const char* property : {"video-sink", "audio-sink"}) {
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        // Without sync the sink takes buffers as they come and does not wait for the clock.
        g_object_set(sink, "sync", FALSE, nullptr);
        GstPad* pad = gst_element_get_static_pad(sink, "sink");
        // The probe keeps the bare pointer and has no destroy callback, so the counter must
        // outlive the playbin.
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_FLUSH, countFlush, flushes, nullptr);
        gst_object_unref(pad);
        // The playbin takes over the floating sink, so there is nothing to unref here.
        g_object_set(playbin, property, sink, nullptr);
    }
    return playbin;
}

// Starts a real preparation and waits for its end. It returns the preparation even when kWait has
// run out, so a caller that must tell a hang from a result checks finished() first.
std::shared_ptr<AsyncFilePreparation> finishedPreparation(GstElement* playbin, AsyncFilePreparation::Request request)
{
    auto preparation = AsyncFilePreparation::start(playbin, request, kTimeoutMs);
    QElapsedTimer clock;
    clock.start();
    // qWait keeps the event loop running between the polls, where a plain sleep would block this
    // thread's events.
    while (!preparation->finished() && clock.elapsed() < kWait)
        QTest::qWait(10);
    return preparation;
}

} // namespace

// The media files are generated once and shared by the cases, while the playbin and the flush
// count are new for each case and each data row. A state, URI or filter left behind by one
// preparation therefore can't reach the next.
class AsyncFilePreparationTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder_;
    QString clip_, audio_, still_, truncated_;
    std::atomic<int> flushes_{0};
    GstElement* playbin_ = nullptr;

private slots:
    void initTestCase()
    {
        plovis::test::ensureGStreamer();
        QVERIFY(folder_.isValid());
        clip_ = folder_.filePath(QStringLiteral("clip.mkv"));
        audio_ = folder_.filePath(QStringLiteral("tone.wav"));
        still_ = folder_.filePath(QStringLiteral("still.png"));
        truncated_ = folder_.filePath(QStringLiteral("truncated.mkv"));
        QString error;
        plovis::test::MediaSpec media;
        // The In and Out cases depend on this length: 1000 to 1800 ms lies inside it, while 10000
        // and 5000 ms lie beyond it. Only the kind changes for the later files, so the tone gets
        // the same duration.
        media.durationMs = 2000;
        QVERIFY2(plovis::test::generateMediaFile(clip_, media, &error), qPrintable(error));
        media.kind = plovis::test::MediaSpec::Kind::AudioOnly;
        QVERIFY2(plovis::test::generateMediaFile(audio_, media, &error), qPrintable(error));
        media.kind = plovis::test::MediaSpec::Kind::StillImage;
        QVERIFY2(plovis::test::generateMediaFile(still_, media, &error), qPrintable(error));
        // The cut copy is read from the finished clip, so it has to come after the clip's
        // generation. Both files close when they go out of scope at the end of the function.
        QFile whole(clip_), cut(truncated_);
        QVERIFY(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
        cut.write(whole.read(64));  // the container header without any stream
    }

    void init()
    {
        flushes_.store(0);
        playbin_ = countingPlaybin(&flushes_);
    }

    void cleanup()
    {
        // An element has to be in NULL before its last reference goes, whatever state the
        // preparation left it in.
        gst_element_set_state(playbin_, GST_STATE_NULL);
        gst_object_unref(playbin_);
    }

    void aFolderOrAMissingFileIsOffline_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("folder") << true;
        QTest::newRow("missing") << false;
    }

    void aFolderOrAMissingFileIsOffline()
    {
        QFETCH(bool, folder);
        // The folder row uses a path that exists but is no file. It must end like a path that does
        // not exist.
        const QString path = folder ? folder_.path() : folder_.filePath(QStringLiteral("gone.mkv"));
        // The request holds the path, In and Out in milliseconds, the rate and whether still
        // images are handled. An Out of -1 means there is no Out point.
        auto preparation = finishedPreparation(playbin_, {path, 0, -1, 1.0, false});
        QVERIFY(preparation->finished());
        QCOMPARE(preparation->code(), int(AsyncFilePreparation::Offline));
        QVERIFY(preparation->message().isEmpty());
        QVERIFY(!preparation->playerUnresponsive());
    }

    // The file exists, so the outcome is Failed and not Offline. The message then tells a pipeline
    // error, which has a text, from a deadline that ran out, which has none.
    void aTruncatedFileFailsWithThePipelineText()
    {
        auto preparation = finishedPreparation(playbin_, {truncated_, 0, -1, 1.0, false});
        QVERIFY(preparation->finished());
        QCOMPARE(preparation->code(), int(AsyncFilePreparation::Failed));
        // On a loaded machine the demuxer may stall in preroll without an error (READY to PAUSED
        // stays pending, nothing on the bus): then the deadline ends the preparation.
        if (preparation->timedOut())
            QVERIFY(preparation->message().isEmpty());
        else
            QVERIFY(!preparation->message().isEmpty());
    }

    void inZeroAtRateOneIsReadyWithoutASeek()
    {
        auto preparation = finishedPreparation(playbin_, {clip_, 0, -1, 1.0, false});
        QCOMPARE(preparation->code(), int(AsyncFilePreparation::Ready));
        QVERIFY(preparation->hasVideo());
        QVERIFY(preparation->hasAudio());
        // A flushing seek would have reached the fake sinks, so a count of zero shows that the
        // preparation prerolled from the start and left it there.
        QCOMPARE(flushes_.load(), 0);
    }

    void anInPointIsSoughtTo()
    {
        auto preparation = finishedPreparation(playbin_, {clip_, 1000, 1800, 1.0, false});
        QCOMPARE(preparation->code(), int(AsyncFilePreparation::Ready));
        QVERIFY(flushes_.load() > 0);
        gint64 position = 0;
        QVERIFY(gst_element_query_position(playbin_, GST_FORMAT_TIME, &position));
        // The position is in nanoseconds, and the division turns it into milliseconds. A position
        // of 1040000000 gives 1040, which is 40 ms from the In point and within the tolerance of
        // 250.
        QVERIFY(std::llabs(position / 1000000 - 1000) <= 250);
    }

    void inOrOutBeyondTheDurationIsRefused_data()
    {
        QTest::addColumn<qint64>("inMs");
        QTest::addColumn<qint64>("outMs");
        QTest::newRow("In beyond") << qint64(10000) << qint64(-1);
        // In is valid here, so the Out point alone must cause the refusal: 5000 ms against a clip
        // of 2000 ms.
        QTest::newRow("Out beyond") << qint64(0) << qint64(5000);
    }

    void inOrOutBeyondTheDurationIsRefused()
    {
        QFETCH(qint64, inMs);
        QFETCH(qint64, outMs);
        auto preparation = finishedPreparation(playbin_, {clip_, inMs, outMs, 1.0, false});
        QCOMPARE(preparation->code(), int(AsyncFilePreparation::Failed));
        QCOMPARE(preparation->message(), QStringLiteral("The In or Out point exceeds the media duration."));
    }

    void audioOnlyHasNoVideo()
    {
        auto preparation = finishedPreparation(playbin_, {audio_, 0, -1, 1.0, false});
        QCOMPARE(preparation->code(), int(AsyncFilePreparation::Ready));
        QVERIFY(!preparation->hasVideo());
        QVERIFY(preparation->hasAudio());
    }

    void stillImagesGetTheFreezeFilterOnlyWhenHandled_data()
    {
        QTest::addColumn<bool>("handle");
        QTest::newRow("handled") << true;
        QTest::newRow("not handled") << false;
    }

    void stillImagesGetTheFreezeFilterOnlyWhenHandled()
    {
        QFETCH(bool, handle);
        // The In and Out points are there to be ignored. Had they been kept for a handled still,
        // In 500 would have called for a seek and the flush count below would not be zero.
        auto preparation = finishedPreparation(playbin_, {still_, 500, 900, 1.0, handle});
        QCOMPARE(preparation->stillImage(), handle);
        GstElement* filter = nullptr;
        // g_object_get returns a new reference to the filter, which is why it is released below.
        // The factory is only borrowed from the element and must not be released.
        g_object_get(playbin_, "video-filter", &filter, nullptr);
        QCOMPARE(filter != nullptr, handle);
        if (filter) {
            GstElementFactory* factory = gst_element_get_factory(filter);
            QCOMPARE(QString::fromLatin1(GST_OBJECT_NAME(factory)), QStringLiteral("imagefreeze"));
            gst_object_unref(filter);
            QCOMPARE(preparation->code(), int(AsyncFilePreparation::Ready));  // In and Out dropped
            QCOMPARE(flushes_.load(), 0);
        }
    }

    void anOversizedPictureNeverReachesThePipeline_data()
    {
        QTest::addColumn<bool>("handle");
        QTest::newRow("DSK, stills handled") << true;
        QTest::newRow("ON AIR deck") << false;
    }

    void anOversizedPictureNeverReachesThePipeline()
    {
        QFETCH(bool, handle);
        const QString picture = folder_.filePath(QStringLiteral("huge.png"));
        // The stated size breaks both limits: 20000 is more than 16384 a side, and 20000 x 20000
        // makes 400 megapixels against 64.
        QVERIFY(plovis::test::writePictureWithStatedSize(picture, QStringLiteral("png"), 20000, 20000));
        auto preparation = finishedPreparation(playbin_, {picture, 0, -1, 1.0, handle});
        QVERIFY(preparation->finished());
        QCOMPARE(preparation->code(), int(AsyncFilePreparation::Failed));
        QCOMPARE(preparation->message(), QStringLiteral("The picture is too large to play (20000 x 20000 pixels; at "
                                                        "most 16384 pixels a side and 64 megapixels)."));
        QVERIFY(!preparation->playerUnresponsive());
        // A URI that is still unset and a state that is still NULL show that the refusal came
        // before the playbin was touched.
        gchar* uri = nullptr;
        g_object_get(playbin_, "uri", &uri, nullptr);
        QVERIFY2(!uri, uri);
        GstState state = GST_STATE_VOID_PENDING;
        // A timeout of 0 only asks for the current state and does not wait for a change to end.
        gst_element_get_state(playbin_, &state, nullptr, 0);
        QCOMPARE(state, GST_STATE_NULL);
    }

    void retireBlocksUntilTheWorkerHasFinished()
    {
        // The work captures these locals by reference, so the case may not return before the
        // worker is done with them. Joining the waiter below ensures that.
        QSemaphore release;
        std::atomic<bool> sawCancel{false};
        auto preparation = AsyncFilePreparation::launch(
            playbin_,
            [&](GstElement*, AsyncFilePreparation& self) {
                release.acquire();
                sawCancel.store(self.cancelled());
                return AsyncFilePreparation::Result{};
            },
            kTimeoutMs);
        // retire() requests the cancel at once, as the check on cancelled() shows, but leaves the
        // waiting to the function it returns. The caller can thus choose the thread that blocks.
        auto wait = AsyncFilePreparation::retire(preparation);
        QVERIFY(wait);
        QVERIFY(preparation->cancelled());
        std::atomic<bool> returned{false};
        std::thread waiter([&] {
            wait();
            returned.store(true);
        });
        // This gives the waiter time to enter wait(). The worker still hangs on the semaphore, so
        // a wait that had already returned would not have waited for it.
        QTest::qWait(200);
        QVERIFY(!returned.load());
        // The release must come before the join. In the other order the waiter would wait for the
        // worker, the worker for the semaphore, and this thread for the waiter.
        release.release();
        waiter.join();
        QVERIFY(returned.load());
        QVERIFY(preparation->finished());
        QVERIFY(sawCancel.load());
        QCOMPARE(preparation->code(), int(AsyncFilePreparation::Failed));
        QVERIFY(preparation->message().isEmpty());
        QVERIFY(!preparation->playerUnresponsive());  // cancelled
        // With nothing to retire, the returned function is empty, so callers test it before they
        // call it.
        QVERIFY(!AsyncFilePreparation::retire(nullptr));
    }

    // Preparations reuse long-lived workers instead of a thread each (a thread start on a loaded
    // machine can hold the GUI thread up), and one stuck in a hung pipeline holds up no other.
    void preparationsReuseTheirWorkers()
    {
        // Numbers each thread on its first call, so the first thread gets 1 and keeps it, and the
        // next one gets 2. Thread ids would not do, because the system may give the id of an ended
        // thread to a new one, which would look like reuse.
        static std::atomic<int> nextSerial{0};
        const auto threadSerial = [] {
            thread_local const int serial = ++nextSerial;
            return serial;
        };
        QSet<int> threads;
        for (int i = 0; i < 20; ++i) {
            int ranOn = 0;
            auto preparation = AsyncFilePreparation::launch(
                nullptr,
                [&](GstElement*, AsyncFilePreparation&) {
                    ranOn = threadSerial();
                    return AsyncFilePreparation::Result{};
                },
                kTimeoutMs);
            // Each preparation ends before the next is launched, so a worker is free to be used
            // again. ranOn is read only after that end.
            QTRY_VERIFY_WITH_TIMEOUT(preparation->finished(), kWait);
            threads.insert(ranOn);
        }
        // A few workers (those parked by earlier cases among them), not one per preparation.
        QVERIFY2(threads.size() <= 5, qPrintable(QString::number(threads.size())));

        // Holds one worker inside its work while a second preparation is launched and has to
        // finish.
        QSemaphore release;
        auto stuck = AsyncFilePreparation::launch(
            nullptr,
            [&](GstElement*, AsyncFilePreparation&) {
                release.acquire();
                return AsyncFilePreparation::Result{};
            },
            kTimeoutMs);
        auto next = AsyncFilePreparation::launch(
            nullptr, [](GstElement*, AsyncFilePreparation&) { return AsyncFilePreparation::Result{}; }, kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(next->finished(), kWait);
        // Checked before the release, since it proves that the second preparation finished while
        // the first was still held.
        QVERIFY(!stuck->finished());
        release.release();
        // The stuck work uses the local semaphore, so the case waits for its end before the
        // semaphore is destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(stuck->finished(), kWait);
    }

    void workerFailures()
    {
        // An int is no std::exception, so the general message can only come from a handler that
        // catches every type.
        auto throwing = AsyncFilePreparation::launch(
            nullptr, [](GstElement*, AsyncFilePreparation&) -> AsyncFilePreparation::Result { throw 42; }, kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(throwing->finished(), kWait);
        QCOMPARE(throwing->message(), QStringLiteral("Media preparation failed."));
        QCOMPARE(throwing->code(), int(AsyncFilePreparation::Failed));

        AsyncFilePreparation::setStartFaultForTesting(true);
        auto unstarted = AsyncFilePreparation::start(playbin_, {clip_, 0, -1, 1.0, false}, kTimeoutMs);
        // Switched off before the checks, because a failing check leaves the function and would
        // keep the fault on for later cases.
        AsyncFilePreparation::setStartFaultForTesting(false);
        // There is no wait here: without a worker, start() itself must hand back a finished
        // preparation.
        QVERIFY(unstarted->finished());
        QCOMPARE(unstarted->message(), QStringLiteral("Could not start the media preparation worker."));
    }

    void aPastDeadlineStopsTheWorkAndCountsAsUnresponsive()
    {
        // A deadline of 0 ms has passed by the time any work could be done. Unlike the retired
        // preparation above, which also ends as Failed, this one was not cancelled and so counts
        // the player as unresponsive.
        auto preparation = AsyncFilePreparation::start(playbin_, {clip_, 0, -1, 1.0, false}, 0);
        QTRY_VERIFY_WITH_TIMEOUT(preparation->finished(), kWait);
        QCOMPARE(preparation->code(), int(AsyncFilePreparation::Failed));
        QVERIFY(preparation->timedOut());
        QVERIFY(preparation->playerUnresponsive());
    }
};

PLOVIS_TEST_GUILESS_MAIN(AsyncFilePreparationTest)
#include "tst_asyncfilepreparation.moc"
