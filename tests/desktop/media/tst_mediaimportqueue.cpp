/*
 * Tests how files become playlist clips: enqueueing adds a clip marked as being analysed, a worker
 * probes the files one after another, and each result completes its clip or removes it and adds a
 * line to a failure report. Some tests run the real probe on files made once in initTestCase();
 * others use a probe that blocks until released, which holds the queue at a chosen moment. Every
 * started probe of that kind must be released, or its worker stays blocked. Outcomes arrive later,
 * so tests wait for a condition, and use short fixed waits to show that nothing more comes.
 */
#include "media/mediaimportqueue.h"
#include "media/picturesizelimit.h"

#include "playlist/playlistmodel.h"
#include "support/hostilefiles.h"
#include "support/mediagenerator.h"
#include "support/picturefiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace {

using plovis::test::MediaSpec;

// An upper limit for slow machines; the wait ends as soon as its condition holds.
constexpr int kCollectTimeoutMs = 30000;

// A probe the test releases by hand; it counts how many run at once.
struct GatedProbe
{
    struct State
    {
        // Taken by the probe and by release() for the releases and paths; the counters below are
        // atomic, so a test can read them while a probe is blocked.
        std::mutex mutex;
        std::condition_variable released;
        // Permits not yet used. A release that comes before the probe waits is kept here and not
        // lost.
        int releases = 0;
        std::atomic<int> running{0};
        std::atomic<int> maxRunning{0};
        std::atomic<int> calls{0};
        QList<QString> paths;
        // Returned by every call, and set before the first file is enqueued, since the worker
        // reads it later.
        MediaDurationProbeResult answer;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    MediaDurationProbe function() const
    {
        // The function holds its own share of the state, so a probe still running stays valid
        // after the queue that started it is gone.
        return [state = state](const QString& path) {
            const int now = ++state->running;
            // Raises the maximum without a lock. A failed exchange reloads seen, so if another
            // probe has put 2 there meanwhile, a probe with now == 1 leaves the loop and the 2
            // stays.
            int seen = state->maxRunning.load();
            while (now > seen && !state->maxRunning.compare_exchange_weak(seen, now)) {
            }
            // Counted before the wait, so a test that sees the count go up knows that this probe
            // has started and is held.
            ++state->calls;
            std::unique_lock lock(state->mutex);
            state->paths.append(path);
            // The condition covers both a wakeup without cause and a permit given before the wait
            // began.
            state->released.wait(lock, [&] { return state->releases > 0; });
            // Uses up one permit, so release(2) lets two probes through and a third one waits.
            --state->releases;
            --state->running;
            return state->answer;
        };
    }
    void release(int count = 1)
    {
        {
            std::lock_guard lock(state->mutex);
            state->releases += count;
        }
        // Called after the lock is given back, so a woken probe can take it at once. All waiters
        // wake, but no more go on than there are permits.
        state->released.notify_all();
    }
    int calls() const { return state->calls.load(); }
};

// The result of a successful probe of a video. A test passes 0 to get an answer that the model
// refuses.
MediaDurationProbeResult goodVideo(qint64 durationMs = 2000)
{
    MediaDurationProbeResult result;
    result.ok = true;
    result.mediaType = 1;
    result.durationMs = durationMs;
    return result;
}

} // namespace

class TestMediaImportQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void realFilesEndAsClipsOrLines_data();
    void realFilesEndAsClipsOrLines();
    void discoveredDurationsInWholeMilliseconds_data();
    void discoveredDurationsInWholeMilliseconds();
    void aWavHeaderClaimingFourGigabytesNeverWraps();

    void refusedRequestsAddNoClip_data();
    void refusedRequestsAddNoClip();
    void threeFilesArePendingAtOnceAndProbedOneAfterAnother();
    void failuresOfABatchComeAsOneReport();
    void removalBeforeOrDuringAProbeIsNoFailure();
    void cancelAllRemovesEveryPendingClipAndWaitsForTheWorker();
    void aModelResetDropsTheQueueWithoutRemovals();
    void aProbeThatThrowsIsAFailureLine_data();
    void aProbeThatThrowsIsAFailureLine();
    void theQueueMayGoWhileAProbeRuns();
    void anOversizedPictureNeverReachesTheProbe();

private:
    QString path(const QString& name) const { return QDir(media.path()).filePath(name); }
    // Waits until the queue has collected everything and stopped.
    static bool drain(MediaImportQueue& queue, PlaylistModel& model, quint64 itemId)
    {
        // Waits for both, as the worker having stopped and the clip having its outcome are
        // separate conditions. A removed clip also counts as no longer analysed, so this works for
        // files that fail.
        return QTest::qWaitFor([&] { return queue.isIdle() && !model.isItemAnalyzing(itemId); }, kCollectTimeoutMs);
    }

    // Holds the files shared by the tests and deletes them together with the test object.
    QTemporaryDir media;
};

void TestMediaImportQueue::initTestCase()
{
    // The generated media files need GStreamer, so it has to be up before the first of them.
    plovis::test::ensureGStreamer();
    QVERIFY(media.isValid());
    QString error;
    QVERIFY2(plovis::test::generateMediaFile(path("clip.mp4"), {MediaSpec::Kind::VideoWithAudio, 1000}, &error),
             qPrintable(error));
    QVERIFY2(plovis::test::generateMediaFile(path("tone.wav"), {MediaSpec::Kind::AudioOnly, 1500}, &error),
             qPrintable(error));
    QVERIFY2(plovis::test::generateMediaFile(path("still.png"), {MediaSpec::Kind::StillImage}, &error),
             qPrintable(error));
    // Picture by name, video by content: the suffix alone must not make it a still image.
    QVERIFY(QFile::copy(path("clip.mp4"), path("movie as picture.png")));
    // In a URI, # starts a fragment and % an escape, so this name only works if the path is
    // escaped on its way to the discoverer.
    QVERIFY(QFile::copy(path("clip.mp4"), path(QStringLiteral("odd # 100% ünïcödé 名前.mp4"))));
    QVERIFY(QDir(media.path()).mkdir(QStringLiteral("folder.mp4")));
    QFile empty(path("empty.mp4"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    // Closed with nothing written, which leaves a file that exists but has no bytes.
    empty.close();
    QFile huge(path("huge.png"));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.write(plovis::test::decodablePng(20000, 20000)) > 0);
    huge.close();
    QFile disguised(path("disguised.mp3"));
    QVERIFY(disguised.open(QIODevice::WriteOnly));
    // The same large picture, but the first bytes are those of an audio tag and the suffix agrees
    // with them.
    QVERIFY(disguised.write(plovis::test::behindId3Tag(plovis::test::decodablePng(20000, 20000))) > 0);
    disguised.close();
    QFile whole(path("clip.mp4"));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QFile truncated(path("truncated.mp4"));
    QVERIFY(truncated.open(QIODevice::WriteOnly));
    // The first fifth of a good file, as an interrupted copy would leave it.
    truncated.write(whole.read(whole.size() / 5));
}

// Each file through the real discoverer: a clip with its type and length, or its line.
void TestMediaImportQueue::realFilesEndAsClipsOrLines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("stillMs");      // 0: none
    QTest::addColumn<int>("mediaType");       // 0: the clip is removed
    QTest::addColumn<qint64>("minDurationMs"); // -1: no duration
    QTest::addColumn<qint64>("maxDurationMs");
    QTest::addColumn<QString>("lineEnd");

    const QString notStill = QStringLiteral("The selected PNG/JPEG file is not a playable still image.");
    const QString missing = QStringLiteral("The media file does not exist.");
    const QString notRegular = QStringLiteral("The media file is not a regular file.");
    // The clip was made 1000 ms long; encoding may shift that a little, so 100 ms either way are
    // allowed.
    QTest::newRow("video with sound") << "clip.mp4" << qint64(0) << 1 << qint64(900) << qint64(1100) << QString();
    QTest::newRow("audio in whole ms") << "tone.wav" << qint64(0) << 2 << qint64(1450) << qint64(1550) << QString();
    // For a still image the given duration is taken over as it is, so the range is a single value.
    QTest::newRow("png with 5000 ms") << "still.png" << qint64(5000) << 3 << qint64(5000) << qint64(5000) << QString();
    QTest::newRow("png without a duration") << "still.png" << qint64(0) << 3 << qint64(-1) << qint64(-1) << QString();
    // Giving a still duration says that a picture is meant, so even a playable video is refused.
    QTest::newRow("mp4 with a still duration") << "clip.mp4" << qint64(5000) << 0 << qint64(0) << qint64(0) << notStill;
    QTest::newRow("mp4 named .png") << "movie as picture.png" << qint64(5000) << 0 << qint64(0) << qint64(0) << notStill;
    QTest::newRow("odd name") << QStringLiteral("odd # 100% ünïcödé 名前.mp4") << qint64(0) << 1 << qint64(900)
                              << qint64(1100) << QString();
    QTest::newRow("folder") << "folder.mp4" << qint64(0) << 0 << qint64(0) << qint64(0) << notRegular;
    QTest::newRow("deleted") << "gone.mp4" << qint64(0) << 0 << qint64(0) << qint64(0) << missing;
    // No expected ending: the file has to fail with one line, whatever the reason given. The
    // truncated file below is treated the same way.
    QTest::newRow("zero length") << "empty.mp4" << qint64(0) << 0 << qint64(0) << qint64(0) << QString();
    // Refused from its header before the discoverer decodes 400 Mpx, with the decks' own text.
    QTest::newRow("picture beyond the size limit") << "huge.png" << qint64(5000) << 0 << qint64(0) << qint64(0)
                                                   << plovis::oversizedPictureMessage(path("huge.png"));
    // The same picture behind an ID3 tag, which makes it "audio" to a sniffer: refused by what
    // reaches the decoder, with the same text.
    QTest::newRow("picture behind an ID3 tag") << "disguised.mp3" << qint64(0) << 0 << qint64(0) << qint64(0)
                                               << plovis::oversizedPictureText(QSize(20000, 20000));
    QTest::newRow("truncated") << "truncated.mp4" << qint64(0) << 0 << qint64(0) << qint64(0) << QString();

    // Special files are never opened: the worker sees they are no regular file, and says so.
    static QTemporaryDir special;
    // The folder is static because the rows run after this function has returned, and the files
    // must still be there then.
    for (const plovis::test::HostileFile& file : plovis::test::makeHostileFiles(special.path())) {
        // These are absolute paths, which the test uses as they are instead of looking in the
        // media folder.
        QTest::newRow(qPrintable(file.name)) << file.path << qint64(0) << 0 << qint64(0) << qint64(0) << notRegular;
    }
}

void TestMediaImportQueue::realFilesEndAsClipsOrLines()
{
    QFETCH(QString, name);
    QFETCH(qint64, stillMs);
    QFETCH(int, mediaType);
    QFETCH(qint64, minDurationMs);
    QFETCH(qint64, maxDurationMs);
    QFETCH(QString, lineEnd);

    PlaylistModel model;
    MediaImportQueue queue(&model, probeMediaDuration);
    QSignalSpy failed(&queue, &MediaImportQueue::importsFailed);
    const QString file = QDir::isAbsolutePath(name) ? name : path(name);
    // The 0 in the table becomes "no duration" here; passed on as 0 it would be refused and no
    // clip added.
    const quint64 id = queue.enqueue(file, 1, stillMs > 0 ? std::optional<qint64>(stillMs) : std::nullopt);
    QVERIFY(id != 0);
    // Holds for missing and unusable files as well: they are accepted first, and found out later
    // by the worker.
    QVERIFY(model.isItemAnalyzing(id));
    QVERIFY(drain(queue, model, id));
    QTRY_VERIFY(!queue.hasPendingImports());

    const std::optional<PlaylistItem> item = model.item(id);
    if (mediaType == 0) {
        QVERIFY(!item);
        QTRY_COMPARE(failed.count(), 1);
        // The signal's one argument is the list of lines for the whole batch, here a single file.
        const QStringList lines = failed.first().first().toStringList();
        QCOMPARE(lines.size(), 1);
        // A line is the file name without its folder, a colon and the reason.
        QVERIFY2(lines.first().startsWith(QFileInfo(file).fileName() + QStringLiteral(": ")), qPrintable(lines.first()));
        if (!lineEnd.isEmpty())
            QVERIFY2(lines.first().endsWith(lineEnd), qPrintable(lines.first()));
        return;
    }
    QVERIFY(item);
    QCOMPARE(int(item->mediaType), mediaType);
    if (minDurationMs < 0) {
        // A picture without a duration has no end, so the OUT point must be absent and not 0.
        QVERIFY(!item->settings.outPointMs);
    } else {
        QVERIFY(item->settings.outPointMs);
        QVERIFY2(*item->settings.outPointMs >= minDurationMs && *item->settings.outPointMs <= maxDurationMs,
                 qPrintable(QString::number(*item->settings.outPointMs)));
    }
    // Leaves time for a late report, which would come through the event loop.
    QTest::qWait(60);
    QCOMPARE(failed.count(), 0);
}

void TestMediaImportQueue::discoveredDurationsInWholeMilliseconds_data()
{
    QTest::addColumn<int>("mediaType");
    QTest::addColumn<quint64>("durationNs");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("durationMs"); // -1: none

    // Rounded down: 1,999,999 / 1,000,000 gives 1 ms, not 2.
    QTest::newRow("audio 1,999,999 ns") << 2 << quint64(1999999) << true << qint64(1);
    // Rounds down to 0 ms, which counts as no length at all.
    QTest::newRow("audio 999,999 ns") << 2 << quint64(999999) << false << qint64(-1);
    QTest::newRow("video of no length") << 1 << quint64(0) << false << qint64(-1);
    // This marker is the largest 64-bit value, so it must be recognised before the division, or it
    // would pass for a very long clip.
    QTest::newRow("video of unknown length") << 1 << quint64(GST_CLOCK_TIME_NONE) << false << qint64(-1);
    // One below the marker is still a time. In nanoseconds it is too large for a signed 64-bit
    // number, but in milliseconds it is 18,446,744,073,709 and fits.
    QTest::newRow("the longest clock time") << 1 << quint64(GST_CLOCK_TIME_NONE - 1) << true
                                            << qint64((GST_CLOCK_TIME_NONE - 1) / GST_MSECOND);
    QTest::newRow("still without duration") << 3 << quint64(0) << true << qint64(-1);
    // A length does not help when there is nothing to play: type 0 fails even with five seconds.
    QTest::newRow("no usable stream") << 0 << quint64(5 * GST_SECOND) << false << qint64(-1);
}

void TestMediaImportQueue::discoveredDurationsInWholeMilliseconds()
{
    QFETCH(int, mediaType);
    QFETCH(quint64, durationNs);
    QFETCH(bool, ok);
    QFETCH(qint64, durationMs);

    MediaDurationProbeResult result;
    applyDiscoveredMedia(result, mediaType, durationNs);
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.stillImage, mediaType == 3);
    // An absent duration becomes the -1 of the table, which no real duration can be.
    QCOMPARE(result.durationMs.value_or(-1), durationMs);
    if (ok)
        QVERIFY(result.errorText.isEmpty());
    else
        QCOMPARE(result.errorText, QStringLiteral("Could not determine the media duration."));
}

// A WAV whose header claims 4 GiB of samples but holds 0.1 s: a length that fits, or a line.
void TestMediaImportQueue::aWavHeaderClaimingFourGigabytesNeverWraps()
{
    QFile source(path("tone.wav"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    // A 44 byte header and 19,200 bytes of samples: 48,000 frames a second at 4 bytes each, for a
    // tenth of a second.
    QByteArray bytes = source.read(44 + 48000 * 4 / 10);
    // Writes the lowest byte first, as WAV does: 0xFFFFFFF0 becomes f0 ff ff ff.
    const auto putU32 = [&bytes](int offset, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = char((value >> (8 * i)) & 0xff);
    };
    // The chunk is searched for, as other chunks may stand before it and move it from its usual
    // place.
    const int data = int(bytes.indexOf("data"));
    QVERIFY(data > 0);
    // Offset 4 holds the size of the whole file; the size of the samples follows the four letters
    // of the data chunk.
    putU32(4, 0xFFFFFFFFu);
    putU32(data + 4, 0xFFFFFFF0u);
    QFile liar(path("liar.wav"));
    QVERIFY(liar.open(QIODevice::WriteOnly));
    liar.write(bytes);
    liar.close();

    PlaylistModel model;
    MediaImportQueue queue(&model, probeMediaDuration);
    QSignalSpy failed(&queue, &MediaImportQueue::importsFailed);
    const quint64 id = queue.enqueue(liar.fileName(), 1);
    QVERIFY(drain(queue, model, id));
    // Either outcome is accepted, as long as a clip that stays has a plausible end.
    if (const std::optional<PlaylistItem> item = model.item(id)) {
        QVERIFY(item->settings.outPointMs);
        // 4 GiB of 16-bit stereo at 48 kHz is about 22,370 s.
        QVERIFY2(*item->settings.outPointMs > 0 && *item->settings.outPointMs <= 22400000,
                 qPrintable(QString::number(*item->settings.outPointMs)));
    } else {
        QTRY_COMPARE(failed.count(), 1);
    }
}

void TestMediaImportQueue::refusedRequestsAddNoClip_data()
{
    QTest::addColumn<QString>("case_");
    QTest::newRow("after shutdown") << "shutdown";
    QTest::newRow("model destroyed") << "model";
    QTest::newRow("still duration 0") << "zero";
    QTest::newRow("still duration -5") << "negative";
    QTest::newRow("empty path") << "empty";
    QTest::newRow("unknown playlist") << "playlist";
}

void TestMediaImportQueue::refusedRequestsAddNoClip()
{
    QFETCH(QString, case_);
    // Held by pointer so that one case can destroy the model while the queue lives on.
    auto model = std::make_unique<PlaylistModel>();
    GatedProbe probe;
    MediaImportQueue queue(model.get(), probe.function());
    std::optional<qint64> still;
    QString file = path("clip.mp4");
    int playlist = 1;
    // Each case spoils one thing and leaves the rest valid, so a refusal can have one cause only.
    if (case_ == "shutdown")
        queue.shutdown();
    else if (case_ == "model")
        model.reset();
    else if (case_ == "zero")
        still = 0;
    else if (case_ == "negative")
        still = -5;
    else if (case_ == "empty")
        file.clear();
    else
        playlist = 77;
    // 0 is the answer to a refused request, so it cannot be the id of a clip.
    QCOMPARE(queue.enqueue(file, playlist, still), quint64(0));
    // In the case without a model there is no clip count to ask for.
    if (model)
        QCOMPARE(model->itemCount(1), 0);
    QVERIFY(queue.isIdle());
    // The probe is not released in this test, so even one call would leave a worker blocked.
    QCOMPARE(probe.calls(), 0);
}

void TestMediaImportQueue::threeFilesArePendingAtOnceAndProbedOneAfterAnother()
{
    PlaylistModel model;
    GatedProbe probe;
    probe.state->answer = goodVideo();
    MediaImportQueue queue(&model, probe.function());
    QList<quint64> ids;
    for (const char* name : {"clip.mp4", "tone.wav", "still.png"})
        ids.append(queue.enqueue(path(name), 1));
    QCOMPARE(model.itemCount(1), 3);
    // With no probe released yet, all three clips must already be in the playlist and marked.
    for (quint64 id : ids)
        QVERIFY(model.isItemAnalyzing(id));
    QVERIFY(queue.hasPendingImports());

    // Each round expects one more call than the last, then lets that probe finish and its clip
    // complete before the next is looked for.
    for (int done = 0; done < 3; ++done) {
        QTRY_COMPARE(probe.calls(), done + 1);
        QTest::qWait(80); // a second worker, if one were started, would show now
        QCOMPARE(probe.calls(), done + 1);
        probe.release();
        QTRY_VERIFY(!model.isItemAnalyzing(ids.at(done)));
    }
    // The highest number of probes that ever ran together, which also catches an overlap between
    // two of the checks above.
    QCOMPARE(probe.state->maxRunning.load(), 1);
    QCOMPARE(probe.state->paths, (QList<QString>{path("clip.mp4"), path("tone.wav"), path("still.png")}));
    QVERIFY(!queue.hasPendingImports());
}

void TestMediaImportQueue::failuresOfABatchComeAsOneReport()
{
    PlaylistModel model;
    // Answers at once, since this test is about the report and not about timing.
    MediaImportQueue queue(&model, [](const QString& file) {
        if (file.endsWith(QLatin1String("clip.mp4")))
            return goodVideo();
        MediaDurationProbeResult bad;
        bad.errorText = QStringLiteral("broken");
        return bad;
    });
    QSignalSpy failed(&queue, &MediaImportQueue::importsFailed);
    const quint64 first = queue.enqueue(path("tone.wav"), 1);
    const quint64 second = queue.enqueue(path("still.png"), 1);
    // The good file goes last, so once it is done both failures before it are known and belong to
    // the same batch.
    const quint64 good = queue.enqueue(path("clip.mp4"), 1);
    QTRY_VERIFY(!model.isItemAnalyzing(good));
    QTRY_COMPARE(failed.count(), 1);
    // The lines keep the order in which the files were enqueued, and the good file has none.
    QCOMPARE(failed.first().first().toStringList(),
             (QStringList{QStringLiteral("tone.wav: broken"), QStringLiteral("still.png: broken")}));
    QVERIFY(!model.item(first) && !model.item(second));
    QCOMPARE(model.item(good)->settings.outPointMs, std::optional<qint64>(2000));
    // Time for a second report, which would mean that the batch had been split.
    QTest::qWait(60);
    QCOMPARE(failed.count(), 1);
}

void TestMediaImportQueue::removalBeforeOrDuringAProbeIsNoFailure()
{
    PlaylistModel model;
    GatedProbe probe;
    probe.state->answer = goodVideo();
    MediaImportQueue queue(&model, probe.function());
    QSignalSpy failed(&queue, &MediaImportQueue::importsFailed);
    const quint64 running = queue.enqueue(path("clip.mp4"), 1);
    const quint64 waiting = queue.enqueue(path("tone.wav"), 1);
    // From here on it is certain that the first file is inside the probe and the second still
    // waits.
    QTRY_COMPARE(probe.calls(), 1);
    QVERIFY(model.removeItem(waiting));
    QVERIFY(model.removeItem(running));
    // Nothing is pending as soon as the clips are gone, although the worker is still held in its
    // probe.
    QVERIFY(!queue.hasPendingImports());
    probe.release();
    QTRY_VERIFY(queue.isIdle());
    QTest::qWait(100);
    QCOMPARE(probe.calls(), 1); // the waiting clip was never probed
    // The probe did return a good result, but for a clip the user has removed; that is neither a
    // clip nor a failure.
    QCOMPARE(failed.count(), 0);
    QCOMPARE(model.itemCount(1), 0);
}

void TestMediaImportQueue::cancelAllRemovesEveryPendingClipAndWaitsForTheWorker()
{
    PlaylistModel model;
    GatedProbe probe;
    probe.state->answer = goodVideo();
    MediaImportQueue queue(&model, probe.function());
    QSignalSpy failed(&queue, &MediaImportQueue::importsFailed);
    // Created before the clips are added, so that the order of the removals can be compared in
    // full.
    QSignalSpy removed(&model, &PlaylistModel::itemRemoved);
    const quint64 a = queue.enqueue(path("clip.mp4"), 1);
    const quint64 b = queue.enqueue(path("tone.wav"), 1);
    const quint64 c = queue.enqueue(path("still.png"), 1);
    QTRY_COMPARE(probe.calls(), 1);

    // Returns while the probe is still blocked: the clips go at once and the worker stops later.
    queue.cancelAll();
    QCOMPARE(model.itemCount(1), 0);
    QCOMPARE(removed.count(), 3);
    // Removed in the order they were added, the one being probed first.
    QCOMPARE(removed.at(0).first().toULongLong(), a);
    QCOMPARE(removed.at(1).first().toULongLong(), b);
    QCOMPARE(removed.at(2).first().toULongLong(), c);
    QVERIFY(!queue.hasPendingImports());
    QTest::qWait(60);
    QVERIFY(!queue.isIdle()); // the running probe cannot be stopped
    probe.release();
    QTRY_VERIFY(queue.isIdle());
    QTest::qWait(60);
    // The late result of the cancelled probe is dropped without a line, and the two waiting files
    // are not probed.
    QCOMPARE(failed.count(), 0);
    QCOMPARE(probe.calls(), 1);
}

void TestMediaImportQueue::aModelResetDropsTheQueueWithoutRemovals()
{
    PlaylistModel model;
    GatedProbe probe;
    probe.state->answer = goodVideo();
    MediaImportQueue queue(&model, probe.function());
    QSignalSpy failed(&queue, &MediaImportQueue::importsFailed);
    queue.enqueue(path("clip.mp4"), 1);
    queue.enqueue(path("tone.wav"), 1);
    QTRY_COMPARE(probe.calls(), 1);
    // Watches from just before the reset, to show that the queue itself takes no clip out.
    QSignalSpy removed(&model, &PlaylistModel::itemRemoved);
    // The model refuses an import while clips are analysed; whatever resets it, the queue
    // only hears the signal (its content is already gone then).
    emit model.modelReset();
    // The queue reacts within the signal, so no wait is needed here.
    QVERIFY(!queue.hasPendingImports());
    probe.release();
    QTRY_VERIFY(queue.isIdle());
    QTest::qWait(100);
    QCOMPARE(probe.calls(), 1);
    // After a reset the clips are no longer the queue's to remove, so it just forgets them.
    QCOMPARE(removed.count(), 0);
    QCOMPARE(failed.count(), 0);
}

void TestMediaImportQueue::aProbeThatThrowsIsAFailureLine_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("line");
    QTest::newRow("throws") << 0 << "clip.mp4: Media analysis failed unexpectedly.";
    // Here the probe is left empty, and that must end in the same line as one that throws.
    QTest::newRow("no probe") << 1 << "clip.mp4: Media analysis failed unexpectedly.";
    // The probe reports success with a length of 0 ms, and it is the model that turns the clip
    // down.
    QTest::newRow("good but refused by the model") << 2 << "clip.mp4: The media item could not be registered.";
}

void TestMediaImportQueue::aProbeThatThrowsIsAFailureLine()
{
    QFETCH(int, kind);
    QFETCH(QString, line);
    MediaDurationProbe probe;
    if (kind == 0)
        probe = [](const QString&) -> MediaDurationProbeResult { throw std::runtime_error("boom"); };
    else if (kind == 2)
        probe = [](const QString&) { return goodVideo(0); }; // not after the IN point
    PlaylistModel model;
    MediaImportQueue queue(&model, probe);
    QSignalSpy failed(&queue, &MediaImportQueue::importsFailed);
    const quint64 id = queue.enqueue(path("clip.mp4"), 1);
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toStringList(), QStringList{line});
    // Whatever went wrong, no clip may stay behind in the analysing state.
    QVERIFY(!model.item(id));
}

// The worker holds only its own import: the queue and model may go first.
void TestMediaImportQueue::theQueueMayGoWhileAProbeRuns()
{
    // Declared outside the inner scope, so it can still be released when queue and model are gone.
    GatedProbe probe;
    probe.state->answer = goodVideo();
    {
        PlaylistModel model;
        // Declared after the model and so destroyed before it, with its worker still inside the
        // probe.
        MediaImportQueue queue(&model, probe.function());
        const quint64 id = queue.enqueue(path("clip.mp4"), 1);
        // Makes sure the probe has started; otherwise the queue could go before there was a
        // running one to outlive it.
        QTRY_COMPARE(probe.calls(), 1);
        QVERIFY(id != 0);
    }
    probe.release();
    // Waits until the worker has left the probe, which shows that it came through without queue or
    // model.
    QTRY_COMPARE(probe.state->running.load(), 0);
}

PLOVIS_TEST_MAIN(TestMediaImportQueue)
// The header decides: the probe (which would decode the picture whole) is never called.
void TestMediaImportQueue::anOversizedPictureNeverReachesTheProbe()
{
    PlaylistModel model;
    GatedProbe probe;
    MediaImportQueue queue(&model, probe.function());
    QSignalSpy failed(&queue, &MediaImportQueue::importsFailed);
    const quint64 id = queue.enqueue(path("huge.png"), 1, qint64(5000));
    QVERIFY(id != 0);
    // No release is needed: if the probe were called after all, it would block and this wait would
    // run into its time limit.
    QVERIFY(drain(queue, model, id));
    QVERIFY(!model.item(id));
    QTRY_COMPARE(failed.count(), 1);
    const QString message = plovis::oversizedPictureMessage(path("huge.png"));
    // With an empty message the comparison below would check no more than the file name.
    QVERIFY(!message.isEmpty());
    QCOMPARE(failed.first().first().toStringList(), QStringList{QStringLiteral("huge.png: ") + message});
    QCOMPARE(probe.calls(), 0);
}

#include "tst_mediaimportqueue.moc"
