// A deck of the ON AIR engine with generated media, attached to a running compositor (memory
// swap chains): cue → ready at the first compositor frame, audio-only, offline and refused
// cues, a fresh graph per file, the limit of four retired graphs, and the software retry after
// a hardware decoder failure (exactly one, with the position kept); a picture beyond the
// size limit refused from its header; the aspect modes as the delivered picture shows them.

#include "programtestsupport.h"
#include "videotestelements.h"

#include "support/logcapture.h"
#include "support/mediagenerator.h"
#include "support/padvideoframe.h"
#include "support/picturefiles.h"
#include "support/processmemory.h"
#include "support/testmain.h"

#include "video/decksourcesession.h"
#include "video/programgpuoutput.h"

#include "platform/swapchain/memoryswapchainsystem.h"
#include "platform/swapchain/swapchain.h"

#include <gst/video/video.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

using namespace plovis::platform;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kWait = 30000;

// In and Out are in milliseconds. The default Out of -1 is not taken as an end before In: a cue of
// clipA_ at 1000 with Out -1 gets ready, while In 5000 with Out 3000 is refused.
DeckCueRequest fileCue(const QString& path, qint64 inMs = 0, qint64 outMs = -1)
{
    DeckCueRequest request;
    request.filePath = path;
    request.inMs = inMs;
    request.outMs = outMs;
    return request;
}

// Polls like the backend does until the preparation leaves "loading".
DeckCueStatus pollUntilSettled(DeckSourceSession& deck)
{
    QElapsedTimer clock;
    clock.start();
    // The first poll comes before any wait, so a cue that was refused at once returns without
    // sleeping.
    DeckCueStatus status = deck.pollStatus();
    while (status.preparationState == DeckPreparationState::Loading && clock.elapsed() < kWait) {
        // qWait runs this thread's event loop between polls, which a plain sleep would not do.
        QTest::qWait(20);
        status = deck.pollStatus();
    }
    // After kWait the status comes back still Loading, so a preparation that hangs fails the
    // caller's comparison with Ready or Error instead of blocking the test run.
    return status;
}

// The first picture that reaches the deck's app sink, copied on the streaming thread.
struct FirstFrame
{
    // Guards image, which the streaming thread writes in grab() and the test thread reads in
    // take().
    QMutex lock;
    QImage image;

    // Pad probe callback. It returns OK on every path, so each buffer travels on to the sink
    // whether or not it could be mapped. It runs for every buffer until the test removes the
    // probe.
    static GstPadProbeReturn grab(GstPad* pad, GstPadProbeInfo* info, gpointer data)
    {
        // The object handed to gst_pad_add_probe as user data; it has to outlive the probe.
        auto* self = static_cast<FirstFrame*>(data);
        GstVideoFrame frame;
        if (!plovis::test::mapPadVideoFrame(pad, GST_PAD_PROBE_INFO_BUFFER(info), &frame))
            return GST_PAD_PROBE_OK;
        // BGRA in memory is QImage's ARGB32 on a little-endian machine.
        const QImage view(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)), GST_VIDEO_FRAME_WIDTH(&frame),
                          GST_VIDEO_FRAME_HEIGHT(&frame), GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_ARGB32);
        {
            QMutexLocker locker(&self->lock);
            // Only the first picture is kept: once image is set, later buffers change nothing.
            if (self->image.isNull())
                self->image = view.copy();
        }
        gst_video_frame_unmap(&frame);
        return GST_PAD_PROBE_OK;
    }

    // Returns a null image when no buffer could be mapped; its size then differs from the output
    // size, and the caller's size check fails.
    QImage take()
    {
        QMutexLocker locker(&lock);
        return image;
    }
};

} // namespace

// One compositor output and a set of generated files serve all tests; initTestCase makes them and
// cleanupTestCase ends them. Each test builds its own deck at index 0, cues a file, polls until
// the preparation settles, looks at the result and shuts the deck down before the next test
// attaches another one. The software retry is steered by a process-wide flag of the fake hardware
// decoder, so that flag has to be false again after each test.
class DeckSourceSessionTest : public QObject
{
    Q_OBJECT

private:
    // Declared before output_, as are the windows below: members are destroyed in reverse order,
    // so the output goes before the things it was created on.
    MemorySwapChainSystem windows_;
    std::unique_ptr<QWindow> program_, monitor_;
    std::unique_ptr<ProgramGpuOutput> output_;
    QTemporaryDir folder_;
    // Paths inside folder_, filled by initTestCase. The files disappear with folder_, so they are
    // there for all tests.
    QString clipA_, clipB_, audio_, fourThree_;

    // Returns null when the build or the attachment fails, so each caller checks the pointer
    // before using the deck.
    std::unique_ptr<DeckSourceSession> builtDeck(int index = 0)
    {
        auto deck = std::make_unique<DeckSourceSession>();
        if (!deck->build(index, kWidth, kHeight, nullptr, nullptr))
            return nullptr;
        // The deck gets a raw pointer and output_ keeps the ownership, so a deck must be gone
        // before the output is reset.
        deck->setGpuOutput(output_.get());
        // The attachment takes the pipeline and the app sink, so it can only follow build(). A
        // caller should not hold on to this pipeline pointer: pipeline() returns another one after
        // a second file is cued.
        if (!output_->attachDeck(index, deck->pipeline(), deck->appSink()))
            return nullptr;
        return deck;
    }

    // Takes the pointer by reference and leaves it null. The bus is detached first, then the graph
    // is stopped, and only then is the deck destroyed.
    void shutDown(std::unique_ptr<DeckSourceSession>& deck)
    {
        deck->detachBus();
        deck->stop();
        deck.reset();
    }

private slots:
    void initTestCase()
    {
        // GStreamer has to be initialised before elements can be registered with it.
        plovis::test::ensureGStreamer();
        plovis::test::registerVideoTestElements();
        plovis::test::fakeHardwareDecoderFails().store(false);
        // Installed before the output is created, so that the output finds the memory swap chains
        // when it sets itself up.
        setSwapChainSystem(&windows_);
        program_ = plovis::test::makeNativeWindow(kWidth, kHeight);
        // Deliberately another size than the program window, though the same 16:9 shape.
        monitor_ = plovis::test::makeNativeWindow(480, 270);
        output_ = ProgramGpuOutput::create(program_->winId(), monitor_->winId(), kWidth, kHeight);
        QVERIFY(output_->start());
        QVERIFY(folder_.isValid());
        clipA_ = folder_.filePath(QStringLiteral("a.mkv"));
        clipB_ = folder_.filePath(QStringLiteral("b.mkv"));
        audio_ = folder_.filePath(QStringLiteral("tone.ogg"));
        QString error;
        plovis::test::MediaSpec media;
        // The tests rely on this length: they compare durationMs() / 100 with 30.
        media.durationMs = 3000;
        QVERIFY2(plovis::test::generateMediaFile(clipA_, media, &error), qPrintable(error));
        QVERIFY2(plovis::test::generateMediaFile(clipB_, media, &error), qPrintable(error));
        fourThree_ = folder_.filePath(QStringLiteral("four-three.mkv"));
        plovis::test::MediaSpec narrow = media;
        // Only the width differs from the other clips, which makes this one 4:3.
        narrow.width = 240;
        QVERIFY2(plovis::test::generateMediaFile(fourThree_, narrow, &error), qPrintable(error));
        // Switched to audio only after the video clips are written, because the same spec is
        // reused for all of them.
        media.kind = plovis::test::MediaSpec::Kind::AudioOnly;
        QVERIFY2(plovis::test::generateMediaFile(audio_, media, &error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        QVERIFY(output_->stop());
        // The output goes before the swap chain system is taken away, as it was created while that
        // system was installed.
        output_.reset();
        // The system is a member of this object, so the global pointer must not be left behind
        // when the object is destroyed.
        setSwapChainSystem(nullptr);
    }

    // Qt Test runs this after each test, also after one that failed halfway, so a forced decoder
    // failure cannot spill into the next test.
    void cleanup() { plovis::test::fakeHardwareDecoderFails().store(false); }

    void aCueWithoutAPipelineOrWithInAfterOutIsRefused()
    {
        // build() is never called here, so there is no pipeline to cue into. The refusal comes
        // straight from cue(), without a poll.
        DeckSourceSession unbuilt;
        const DeckCueStatus none = unbuilt.cue(fileCue(clipA_));
        QCOMPARE(none.preparationState, DeckPreparationState::Error);
        QCOMPARE(none.message, QStringLiteral("No standby player is available."));

        auto deck = builtDeck();
        QVERIFY(deck);
        // In lies two seconds behind Out. The deck is fresh and has no earlier message, so an
        // empty one shows that this refusal sets no text.
        const DeckCueStatus refused = deck->cue(fileCue(clipA_, 5000, 3000));
        QCOMPARE(refused.preparationState, DeckPreparationState::Error);
        QVERIFY(refused.message.isEmpty());  // left as it was
        shutDown(deck);
    }

    void aVideoFileIsReadyOnceItsFirstFrameReachedTheCompositor()
    {
        auto deck = builtDeck();
        QVERIFY(deck);
        // cue() only starts the preparation and returns Loading; the result arrives through
        // pollStatus().
        QCOMPARE(deck->cue(fileCue(clipA_, 1000)).preparationState, DeckPreparationState::Loading);
        QVERIFY(deck->isPreparing());
        const DeckCueStatus status = pollUntilSettled(*deck);
        QCOMPARE(status.preparationState, DeckPreparationState::Ready);
        // For a file with video, Ready promises that the compositor already holds a picture of
        // deck 0.
        QVERIFY(output_->hasDeckFrame(0));
        QVERIFY(deck->hasVideo() && deck->hasAudio());
        QVERIFY(!deck->isPreparing());
        // Accepts 750 to 1250 ms, so the start need not hit the In point to the millisecond.
        QVERIFY(std::llabs(deck->positionMs() - 1000) <= 250);
        // The integer division allows a length slightly over three seconds: 3000 to 3099 ms give
        // 30, while 2999 gives 29 and fails.
        QCOMPARE(deck->durationMs() / 100, 30);
        QVERIFY(deck->setState(GST_STATE_PLAYING));
        // A successful setState() is only the request; the deck may reach playing later, hence the
        // wait.
        QTRY_VERIFY_WITH_TIMEOUT(deck->isPlaying(), kWait);
        // The comparison ends at "state=", so the test does not depend on the state name that
        // follows.
        QVERIFY(deck->statusText().startsWith(QStringLiteral("type=file video=1 audio=1 state=")));
        QCOMPARE(deck->inputChannelCount(), 2);
        shutDown(deck);
    }

    // The ON AIR poll asks the duration several times a poll: the graph is asked once, and again
    // only after it posted a duration change or was seeked.
    void theDurationIsAskedOfTheGraphOnceUntilItChanges()
    {
        auto deck = builtDeck();
        QVERIFY(deck);
        deck->cue(fileCue(clipA_));
        QCOMPARE(pollUntilSettled(*deck).preparationState, DeckPreparationState::Ready);
        // Returns a reference of its own, which is dropped at the end of the test.
        GstPad* pad = gst_element_get_static_pad(deck->appSink(), "sink");
        QVERIFY(pad);
        // Atomic because a query may pass the pad on another thread than the one that reads the
        // count.
        std::atomic<int> asked{0};
        const gulong probe = gst_pad_add_probe(
            pad, GST_PAD_PROBE_TYPE_QUERY_UPSTREAM,
            [](GstPad*, GstPadProbeInfo* info, gpointer data) {
                // Other queries, such as those for the position, pass the pad too and must not be
                // counted.
                if (GST_QUERY_TYPE(GST_PAD_PROBE_INFO_QUERY(info)) == GST_QUERY_DURATION)
                    ++*static_cast<std::atomic<int>*>(data);
                return GST_PAD_PROBE_OK;
            },
            &asked, nullptr);
        // A posted change makes whatever was known stale: the next call asks the graph.
        gst_element_post_message(deck->pipeline(), gst_message_new_duration_changed(GST_OBJECT(deck->pipeline())));
        QCOMPARE(deck->durationMs() / 100, 30);
        const int perQuery = asked.load();  // the sinks each see a query of the graph
        QVERIFY(perQuery >= 1);
        // These ten calls must be answered from the known value, so the count stays where the
        // first call left it.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(deck->durationMs() / 100, 30);
        QCOMPARE(asked.load(), perQuery);
        QVERIFY(deck->seekMs(500));
        // After the seek the first call asks the graph again and the second does not. With two
        // queries per question the count goes from 2 to 4, not to 6.
        QCOMPARE(deck->durationMs() / 100, 30);
        QCOMPARE(deck->durationMs() / 100, 30);
        QCOMPARE(asked.load(), 2 * perQuery);
        // The probe writes to a local variable, so it is removed before that variable goes out of
        // scope.
        gst_pad_remove_probe(pad, probe);
        gst_object_unref(pad);
        shutDown(deck);
    }

    // A TAKE asks the duration right after the cue. The preparation worker has asked it already,
    // so the GUI thread does not walk the graph down to the file (a share that stopped answering
    // holds that walk for minutes).
    void aPreparedDeckKnowsItsDurationWithoutAskingTheGraph_data()
    {
        QTest::addColumn<qint64>("inMs");
        // The cast matters: the value streamed in must have the column's exact type, and a plain 0
        // is an int.
        QTest::newRow("from the start") << qint64(0);
        // A seek makes a known duration stale, as the test above shows, so a start away from zero
        // gets a row of its own.
        QTest::newRow("from an In point") << qint64(1000);
    }

    void aPreparedDeckKnowsItsDurationWithoutAskingTheGraph()
    {
        QFETCH(qint64, inMs);
        auto deck = builtDeck();
        QVERIFY(deck);
        deck->cue(fileCue(clipA_, inMs));
        QCOMPARE(pollUntilSettled(*deck).preparationState, DeckPreparationState::Ready);
        GstPad* pad = gst_element_get_static_pad(deck->appSink(), "sink");
        QVERIFY(pad);
        std::atomic<int> asked{0};
        // Added only after the deck is ready, so the queries of the preparation itself are not
        // counted and zero refers to the calls below alone.
        const gulong probe = gst_pad_add_probe(
            pad, GST_PAD_PROBE_TYPE_QUERY_UPSTREAM,
            [](GstPad*, GstPadProbeInfo* info, gpointer data) {
                if (GST_QUERY_TYPE(GST_PAD_PROBE_INFO_QUERY(info)) == GST_QUERY_DURATION)
                    ++*static_cast<std::atomic<int>*>(data);
                return GST_PAD_PROBE_OK;
            },
            &asked, nullptr);
        QCOMPARE(deck->durationMs() / 100, 30);
        QCOMPARE(deck->durationMs() / 100, 30);
        QCOMPARE(asked.load(), 0);
        // What the worker learnt still gives way to a change the graph posts.
        gst_element_post_message(deck->pipeline(), gst_message_new_duration_changed(GST_OBJECT(deck->pipeline())));
        QCOMPARE(deck->durationMs() / 100, 30);
        // Not an exact number, since one question may pass the pad several times.
        QVERIFY(asked.load() >= 1);
        gst_pad_remove_probe(pad, probe);
        gst_object_unref(pad);
        shutDown(deck);
    }

    // A file still being copied when it was cued: the length asked then is asked again once
    // the deck plays past it, so that the ON AIR poll learns the file has grown.
    void aLengthPlayedPastIsAskedAgain()
    {
        const QString whole = folder_.filePath(QStringLiteral("whole.ts"));
        plovis::test::MediaSpec media;
        // Twelve seconds, so that half of the bytes is about six seconds of media.
        media.durationMs = 12000;
        QString error;
        QVERIFY2(plovis::test::generateMediaFile(whole, media, &error), qPrintable(error));
        QFile source(whole);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        const QString path = folder_.filePath(QStringLiteral("copying.ts"));
        QFile copy(path);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        // Half of it, more than the player reads ahead from the In point before it plays.
        QCOMPARE(copy.write(bytes.left(bytes.size() / 2)), bytes.size() / 2);
        // QFile buffers its writes; without the flush the deck could find less than half of the
        // file.
        QVERIFY(copy.flush());

        auto deck = builtDeck();
        QVERIFY(deck);
        deck->cue(fileCue(path, 2000));
        QCOMPARE(pollUntilSettled(*deck).preparationState, DeckPreparationState::Ready);
        const qint64 cuedMs = deck->durationMs();
        // A wide range around six seconds, because half of the bytes is not exactly half of the
        // time. It also shows that the In point at 2000 lies inside the part already written.
        QVERIFY2(cuedMs > 4000 && cuedMs < 8000, qPrintable(QString::number(cuedMs)));
        // The file is still open, so this continues where the first half ended. For an odd size
        // such as 1001 bytes the parts are 500 and 501.
        QCOMPARE(copy.write(bytes.mid(bytes.size() / 2)), bytes.size() - bytes.size() / 2);
        copy.close();
        QVERIFY(deck->setState(GST_STATE_PLAYING));
        // Positions beyond the old length exist only in the second half, so getting here shows
        // that the deck plays on into the new data.
        QTRY_VERIFY_WITH_TIMEOUT(deck->positionMs() > cuedMs + 300, kWait);
        const qint64 nowMs = deck->durationMs();
        // An answer kept from the cue would still equal cuedMs.
        QVERIFY2(nowMs > cuedMs + 300, qPrintable(QStringLiteral("%1 -> %2").arg(cuedMs).arg(nowMs)));
        shutDown(deck);
    }

    void anAudioOnlyFileIsReadyWithoutAFrame()
    {
        auto deck = builtDeck();
        QVERIFY(deck);
        deck->cue(fileCue(audio_));
        // Ready cannot depend on a compositor frame here, because there is no video to deliver
        // one.
        QCOMPARE(pollUntilSettled(*deck).preparationState, DeckPreparationState::Ready);
        QVERIFY(!deck->hasVideo());
        QVERIFY(deck->hasAudio());
        shutDown(deck);
    }

    void aFolderIsOffline()
    {
        auto deck = builtDeck();
        QVERIFY(deck);
        // The path exists but is no file. The error arrives through the polls like any result of a
        // preparation.
        deck->cue(fileCue(folder_.path()));
        const DeckCueStatus status = pollUntilSettled(*deck);
        QCOMPARE(status.preparationState, DeckPreparationState::Error);
        QCOMPARE(status.message, QStringLiteral("Media offline: the file is missing or did not respond in time."));
        // Separates media that cannot be reached from media that is refused: the oversized picture
        // also ends in Error, but with offline() false.
        QVERIFY(deck->offline());
        shutDown(deck);
    }

    void anOversizedPictureIsRefusedBeforeItIsDecoded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // 20000x20000 would be 1.6 GB as BGRA; the file itself is a few hundred bytes.
        QTest::newRow("PNG header") << "huge.png"
                                    << plovis::test::pictureWithStatedSize(QStringLiteral("png"), 20000, 20000);
        // A whole picture behind an ID3 tag: "audio" by its sniffed type, refused by what reaches
        // the decoder.
        QTest::newRow("PNG behind an ID3 tag")
            << "disguised.mp3" << plovis::test::behindId3Tag(plovis::test::decodablePng(20000, 20000));
    }

    void anOversizedPictureIsRefusedBeforeItIsDecoded()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString picture = folder_.filePath(name);
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        // Closed before the cue, so the deck finds all bytes on disk.
        file.close();
        auto deck = builtDeck();
        QVERIFY(deck);
        // The baseline for the memory peak, so it has to be taken before the cue.
        const plovis::test::PeakResidentGrowth growth;
        QElapsedTimer clock;
        clock.start();
        deck->cue(fileCue(picture));
        const DeckCueStatus status = pollUntilSettled(*deck);
        // Time and memory are read right after the settling, before the checks and the second cue
        // can add to them.
        const qint64 elapsedMs = clock.elapsed();
        const qint64 grownBytes = growth.bytes();
        qInfo("refused after %lld ms, peak resident memory grew by %lld KiB", elapsedMs, grownBytes / 1024);
        QCOMPARE(status.preparationState, DeckPreparationState::Error);
        // 20000 x 20000 breaks both limits: 20000 is over 16384 a side, and the area is 400
        // megapixels.
        QCOMPARE(status.message, QStringLiteral("The picture is too large to play (20000 x 20000 pixels; at most 16384 "
                                                "pixels a side and 64 megapixels)."));
        QVERIFY(!deck->offline());
        // Refused from the header, well inside the 10 s preparation deadline.
        QVERIFY2(elapsedMs < 5000, qPrintable(QString::number(elapsedMs)));
        // One decoded picture would take about 1.6 GB, so staying under 200 MiB shows that it was
        // never held in memory.
        QVERIFY2(grownBytes < 200 * 1024 * 1024, qPrintable(QString::number(grownBytes)));
        // The deck takes the next file as usual.
        deck->cue(fileCue(clipA_));
        QCOMPARE(pollUntilSettled(*deck).preparationState, DeckPreparationState::Ready);
        shutDown(deck);
    }

    void theAspectModeShapesTheDeliveredPicture_data()
    {
        QTest::addColumn<PlaylistAspectMode>("mode");
        QTest::addColumn<bool>("edgesCovered");
        QTest::newRow("fit: transparent side borders") << PlaylistAspectMode::Fit << false;
        QTest::newRow("fill: cropped to the width") << PlaylistAspectMode::Fill << true;
        QTest::newRow("stretch: drawn to the width") << PlaylistAspectMode::Stretch << true;
    }

    // A 4:3 clip in the 16:9 output. Fill and Stretch bring the pattern's bright left bar to the
    // output's left edge; fitted, the edge stays a transparent border.
    void theAspectModeShapesTheDeliveredPicture()
    {
        QFETCH(PlaylistAspectMode, mode);
        QFETCH(bool, edgesCovered);
        auto deck = builtDeck();
        QVERIFY(deck);
        FirstFrame first;
        GstPad* pad = gst_element_get_static_pad(deck->appSink(), "sink");
        QVERIFY(pad);
        // Installed before the cue, because the first picture already arrives during the
        // preparation.
        const gulong probe = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &FirstFrame::grab, &first, nullptr);
        DeckCueRequest request = fileCue(fourThree_);
        request.aspectMode = mode;
        deck->cue(request);
        QCOMPARE(pollUntilSettled(*deck).preparationState, DeckPreparationState::Ready);
        // From here on no new buffer reaches first, which is a local of this test.
        gst_pad_remove_probe(pad, probe);
        gst_object_unref(pad);
        const QImage frame = first.take();
        // The delivered picture has the output size in all three modes; the borders of Fit are
        // part of it.
        QCOMPARE(frame.size(), QSize(kWidth, kHeight));
        // Column 160, row 60 lies inside the clip in each mode and must be opaque.
        QCOMPARE(qAlpha(frame.pixel(kWidth / 2, kHeight / 3)), 255);
        // Fitted to 180 lines, a 4:3 picture is 240 wide and leaves (320 - 240) / 2 = 40 columns
        // on each side. Column 1 is therefore border in Fit and picture in the other modes.
        const QRgb edge = frame.pixel(1, kHeight / 3);
        if (edgesCovered) {
            QCOMPARE(qAlpha(edge), 255);
            // Being opaque is not enough, as a black border would be too; the brightness shows
            // that the pattern's bar is there.
            QVERIFY2(qGray(edge) > 128, qPrintable(QString::number(edge, 16)));
        } else {
            QCOMPARE(qAlpha(edge), 0);
        }
        shutDown(deck);
    }

    void aSecondFileGetsAFreshPlaybin()
    {
        auto deck = builtDeck();
        QVERIFY(deck);
        deck->cue(fileCue(clipA_));
        QCOMPARE(pollUntilSettled(*deck).preparationState, DeckPreparationState::Ready);
        // Kept for the comparison only and never dereferenced, since the second cue retires this
        // graph.
        GstElement* first = deck->pipeline();
        deck->cue(fileCue(clipB_));
        // The exchange happens inside cue(), before any poll.
        QVERIFY(deck->pipeline() != first);
        QVERIFY(deck->statusText().contains(QStringLiteral("retiredStopping=")));
        QCOMPARE(pollUntilSettled(*deck).preparationState, DeckPreparationState::Ready);
        // The old graph stops in the background and may still be counted when the new one is
        // ready.
        QTRY_VERIFY_WITH_TIMEOUT(deck->retiredStoppingCount() == 0, kWait);
        QVERIFY(output_->hasDeckFrame(0));
        shutDown(deck);
    }

    void fourStopsStillRunningRefuseNewGraphs()
    {
        auto deck = builtDeck();
        QVERIFY(deck);
        // Starts with no permits, so each stop worker that runs the hook blocks there until the
        // release below.
        QSemaphore hold;
        AsyncPipelineStop::setWorkerHookForTesting([&] { hold.acquire(); });
        plovis::test::LogCapture log;
        // The first cue has no used graph to retire; each of the other four retires the one before
        // it. Five cues thus leave four graphs stopping, which is the limit.
        for (int i = 0; i < 5; ++i) {
            const DeckCueStatus status = deck->cue(fileCue(i % 2 ? clipB_ : clipA_));
            QCOMPARE(status.preparationState, DeckPreparationState::Loading);
            deck->pollStatus();  // starts the worker, so the next cue retires a real graph
        }
        QCOMPARE(deck->retiredStoppingCount(), 4);
        const DeckCueStatus refused = deck->cue(fileCue(clipA_));
        QCOMPARE(refused.preparationState, DeckPreparationState::Error);
        QCOMPARE(refused.message, QStringLiteral("Could not stop the previous input on the standby player."));
        QVERIFY(log.contains(QStringLiteral("refused a new media graph: 4 retired graphs are still stopping")));
        // The hook is removed before the release, because a later stop would wait for a permit
        // that nobody gives. The four permits match the four workers held.
        AsyncPipelineStop::setWorkerHookForTesting({});
        hold.release(4);
        QTRY_VERIFY_WITH_TIMEOUT(deck->retiredStoppingCount() == 0, kWait);
        // The refusal does not last: with the old graphs gone, the same deck takes a cue again.
        deck->cue(fileCue(clipA_));
        QCOMPARE(pollUntilSettled(*deck).preparationState, DeckPreparationState::Ready);
        shutDown(deck);
    }

    void aHardwareDecoderFailureGivesExactlyOneSoftwareRetry()
    {
        auto deck = builtDeck();
        QVERIFY(deck);
        // Set before the cue, because the decoder is chosen and fails during the preparation.
        plovis::test::fakeHardwareDecoderFails().store(true);
        plovis::test::LogCapture log;
        deck->cue(fileCue(clipA_));
        // Failure, retry and second preparation all happen within this one wait; the caller sees
        // Loading until the retry is ready.
        const DeckCueStatus status = pollUntilSettled(*deck);
        QCOMPARE(status.preparationState, DeckPreparationState::Ready);
        QCOMPARE(log.matching(QStringLiteral("DECODE hardware failed, retrying in software:")).size(), 1);
        QVERIFY(deck->softwareOnly());
        QVERIFY(!deck->retryInSoftware(500, true));  // only one retry per cue
        shutDown(deck);
    }

    void aRetryOnAirResumesAtItsPosition()
    {
        auto deck = builtDeck();
        QVERIFY(deck);
        deck->cue(fileCue(clipA_));
        QCOMPARE(pollUntilSettled(*deck).preparationState, DeckPreparationState::Ready);
        QVERIFY(!deck->softwareOnly());
        // The arguments are the position to resume at and whether to play on from there.
        QVERIFY(deck->retryInSoftware(1500, true));
        QVERIFY(deck->isResumingAfterRetry());
        // While the retry prepares, the deck reports the position it will resume at.
        QCOMPARE(deck->positionMs(), 1500);
        QVERIFY(deck->isPlaying());
        QVERIFY(deck->setState(GST_STATE_PAUSED));  // only recorded while the retry prepares
        QVERIFY(!deck->isPlaying());
        QVERIFY(deck->setState(GST_STATE_PLAYING));
        QCOMPARE(pollUntilSettled(*deck).preparationState, DeckPreparationState::Ready);
        QVERIFY(!deck->isResumingAfterRetry());
        QTRY_VERIFY_WITH_TIMEOUT(deck->isPlaying(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(deck->positionMs() >= 1250, kWait);  // resumed there, not from the start
        shutDown(deck);
    }

    void releasingTheDeckBringsItBackToEmpty()
    {
        auto deck = builtDeck();
        QVERIFY(deck);
        deck->cue(fileCue(clipA_));
        QCOMPARE(pollUntilSettled(*deck).preparationState, DeckPreparationState::Ready);
        QVERIFY(deck->releaseForOffAir());
        QCOMPARE(deck->preparationState(), DeckPreparationState::Empty);
        QCOMPARE(deck->inputType(), DeckInputType::None);
        // The compositor must let go of the picture as well, or the last frame of the released
        // deck would still count as present.
        QVERIFY(!output_->hasDeckFrame(0));
        // Releasing again after the deck is already empty still succeeds.
        QVERIFY(deck->releaseMedia());
        // -1 stands for no position, since 0 is a valid one.
        QCOMPARE(deck->positionMs(), -1);
        shutDown(deck);
    }
};

// The GUI variant is needed because initTestCase creates windows, which require a QGuiApplication.
PLOVIS_TEST_GUI_MAIN(DeckSourceSessionTest)
#include "tst_decksourcesession.moc"
