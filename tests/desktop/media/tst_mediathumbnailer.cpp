/*
 * Drives the thumbnail queue with test-made jobs, so that caching, sharing, cancelling, start
 * order and shutdown can be checked without decoding media. The function handed to the
 * MediaThumbnailer constructor runs on pool threads; in most tests it records its call and then
 * blocks on a condition variable, which lets the test act while a job is known to be running. The
 * clock is passed in as well, and Fixture returns a field that the test moves by hand. Answers are
 * gathered by a QSignalSpy and need the event loop to turn, so the tests poll or call finish()
 * before they judge the counts.
 */
#include "media/mediathumbnailer.h"

#include "support/testmain.h"

#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <mutex>

namespace {

// Upper limit of each polling wait. A wait ends as soon as its condition holds, so the length
// costs time only when a test fails.
constexpr int kWaitMs = 20000;

// A job the test opens by hand; it records the paths it was called for and answers with a good
// 240 x 136 picture, or a failure for paths containing "bad".
struct GatedMaker
{
    struct State
    {
        // Guards the fields below, which pool threads and the test's thread both touch.
        std::mutex mutex;
        std::condition_variable opened;
        // Never goes back to false, so a job that starts after open() passes straight through.
        bool open = false;
        QStringList calls;
        // Jobs that have entered and not yet passed the gate.
        int running = 0;
    };
    // Shared with the function handed out, so the gate and the counts outlive whichever of the two
    // goes first.
    std::shared_ptr<State> state = std::make_shared<State>();

    MediaThumbnailer::ThumbnailMaker function() const
    {
        return [state = state](const QString& path, int mediaType, std::optional<qint64>, QSize size, bool,
                               const std::atomic_bool*, std::optional<qint64>) {
            // Held until the return, except while waiting. The wait gives the mutex up, so a
            // second job can enter and the test can read the counts while jobs are blocked.
            std::unique_lock lock(state->mutex);
            state->calls.append(path);
            ++state->running;
            // The predicate covers spurious wake-ups and a gate that was opened before the job got
            // here.
            state->opened.wait(lock, [&] { return state->open; });
            --state->running;
            MediaThumbnailResult result;
            result.image = QImage(size, QImage::Format_RGBA8888);
            result.image.fill(Qt::red);
            result.mediaType = mediaType;
            result.ok = !path.contains(QLatin1String("bad"));
            if (!result.ok)
                result.errorText = QStringLiteral("broken");
            return result;
        };
    }
    void open()
    {
        // The flag changes under the mutex, so a job between testing it and falling asleep cannot
        // miss the wake-up.
        std::lock_guard lock(state->mutex);
        state->open = true;
        state->opened.notify_all();
    }
    int callCount() const
    {
        // Locking works in a const method because only the pointer is const here, not the State it
        // points to.
        std::lock_guard lock(state->mutex);
        return int(state->calls.size());
    }
    int runningCount() const
    {
        std::lock_guard lock(state->mutex);
        return state->running;
    }
};

// A job that records its path and then waits for a permit: releasing one permit at a time lets
// exactly one pool thread go on and take the next waiting job.
struct PermitMaker
{
    struct State
    {
        std::mutex mutex;
        std::condition_variable released;
        // Each job uses up one permit. Permits released early are kept for the jobs that come
        // later.
        int permits = 0;
        QStringList calls;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    MediaThumbnailer::ThumbnailMaker function() const
    {
        return [state = state](const QString& path, int mediaType, std::optional<qint64>, QSize size, bool,
                               const std::atomic_bool*, std::optional<qint64>) {
            std::unique_lock lock(state->mutex);
            // Recorded before the wait, so the list shows the order in which jobs start, not
            // finish. The bare file name keeps comparisons free of the temporary folder's path.
            state->calls.append(QFileInfo(path).fileName());
            state->released.wait(lock, [&] { return state->permits > 0; });
            // Taken under the mutex: notify_all may wake both blocked jobs, but with one permit
            // the second finds zero and sleeps again.
            --state->permits;
            MediaThumbnailResult result;
            result.image = QImage(size, QImage::Format_RGBA8888);
            result.image.fill(Qt::blue);
            result.mediaType = mediaType;
            result.ok = true;
            return result;
        };
    }
    void release(int count)
    {
        std::lock_guard lock(state->mutex);
        state->permits += count;
        state->released.notify_all();
    }
    QStringList calls() const
    {
        std::lock_guard lock(state->mutex);
        return state->calls;
    }
};

// Member order matters: the thumbnailer's initializer uses maker, its clock reads now through
// this, and the spy needs the thumbnailer. Destruction runs the other way, so the clock's field
// outlives the thumbnailer.
struct Fixture
{
    QTemporaryDir folder;
    GatedMaker maker;
    // Moves only when a test adds to it, so ages such as 499 and 500 ms are exact however slow the
    // machine is.
    qint64 now = 1000000;
    MediaThumbnailer thumbnailer{maker.function(), [this] { return now; }, nullptr};
    QSignalSpy ready{&thumbnailer, &MediaThumbnailer::thumbnailReady};

    // Writing the same name again truncates and replaces the content. The QFile closes when the
    // function returns, so the bytes are written out before the caller goes on.
    QString file(const QString& name, const QByteArray& content = "media")
    {
        const QString path = folder.filePath(name);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(content);
        return path;
    }
    void video(quint64 itemId, const QString& path, std::optional<qint64> positionMs = std::nullopt)
    {
        thumbnailer.request(itemId, path, 1, std::nullopt, false, positionMs);
    }
    // Sorted because the order of answers is not what the callers check. Duplicates stay in, so a
    // clip answered twice would show.
    QList<quint64> answeredItems() const
    {
        QList<quint64> items;
        for (const QList<QVariant>& signal : ready)
            items.append(signal.at(0).toULongLong());
        std::sort(items.begin(), items.end());
        return items;
    }
    // qWaitFor keeps the event loop turning, so results queued for this thread are handled during
    // the wait.
    bool waitIdle() { return QTest::qWaitFor([&] { return thumbnailer.isIdle(); }, kWaitMs); }
    // Lets the jobs finish and their hand-backs run.
    bool finish()
    {
        // Has to come first: a job held at the gate keeps isIdle() false, and the wait would run
        // to its limit.
        maker.open();
        if (!waitIdle())
            return false;
        // The second pass delivers whatever the first one may have posted.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return true;
    }
};

// Argument 0 of the signal is the clip, argument 1 the result. The index counts answers in order
// of arrival and must be below spy.count().
MediaThumbnailResult resultOf(const QSignalSpy& spy, int index)
{
    return spy.at(index).at(1).value<MediaThumbnailResult>();
}

} // namespace

class TestMediaThumbnailer : public QObject
{
    Q_OBJECT

private slots:
    // The key reads type|Out point|album art|position|path. Type 1 keeps only the position, type 2
    // only the Out point and album art, type 3 none of them; a field not kept is written as "-" or
    // "0", so requests that differ only there share one key.
    void cacheKey_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("mediaType");
        QTest::addColumn<std::optional<qint64>>("outPoint");
        QTest::addColumn<bool>("albumArt");
        QTest::addColumn<std::optional<qint64>>("position");
        QTest::addColumn<QString>("key");
        const std::optional<qint64> none;
        QTest::newRow("video frame") << "D:/media/intro.mp4" << 1 << none << false << std::optional<qint64>(12500)
                                     << "1|-|0|12500|D:/media/intro.mp4";
        QTest::newRow("audio album art") << "D:/media/song.mp3" << 2 << std::optional<qint64>(180000) << true << none
                                         << "2|180000|1|-|D:/media/song.mp3";
        QTest::newRow("video ignores duration and album art")
            << "/m/a.mkv" << 1 << std::optional<qint64>(5000) << true << none << "1|-|0|-|/m/a.mkv";
        QTest::newRow("audio ignores position")
            << "/m/a.wav" << 2 << none << false << std::optional<qint64>(700) << "2|-|0|-|/m/a.wav";
        QTest::newRow("still ignores all") << "/m/a.png" << 3 << std::optional<qint64>(5000) << true
                                           << std::optional<qint64>(700) << "3|-|0|-|/m/a.png";
        // With the path at the end, the first four bars are the separators and a bar in the file
        // name cannot be taken for one.
        QTest::newRow("path with bars stays last") << "/m/a|b.mp4" << 1 << none << false << none << "1|-|0|-|/m/a|b.mp4";
    }
    void cacheKey()
    {
        QFETCH(QString, path);
        QFETCH(int, mediaType);
        QFETCH(std::optional<qint64>, outPoint);
        QFETCH(bool, albumArt);
        QFETCH(std::optional<qint64>, position);
        QFETCH(QString, key);
        QCOMPARE(thumbnailCacheKey(path, mediaType, outPoint, albumArt, position), key);
    }

    void sameRequestOneJobAndNewPositionCancels()
    {
        Fixture f;
        const QString path = f.file("a.mp4");
        f.video(1, path, 500);
        f.video(1, path, 500);
        QVERIFY(f.thumbnailer.isPending(1));
        // The job must have begun before the position changes; one cancelled while still waiting
        // might never call the maker, and the total of 2 below would not hold.
        QTRY_COMPARE_WITH_TIMEOUT(f.maker.callCount(), 1, kWaitMs);
        f.video(1, path, 900);  // the first job is now unwanted; a second starts
        QVERIFY(f.finish());
        QCOMPARE(f.maker.callCount(), 2);
        // Three requests and two jobs, yet one answer: the repeat at 500 added nothing, and the
        // job for 500 lost its only clip.
        QCOMPARE(f.ready.count(), 1);
        QVERIFY(!f.thumbnailer.isPending(1));
        // Only the second answer was kept: the first key was cancelled, so it starts again.
        f.video(2, path, 900);
        // Clip 2 is answered from the cache at position 900, so the maker's count stays at 2.
        QTRY_COMPARE_WITH_TIMEOUT(f.ready.count(), 2, kWaitMs);
        QCOMPARE(f.maker.callCount(), 2);
        f.video(3, path, 500);
        QVERIFY(f.finish());
        QCOMPARE(f.maker.callCount(), 3);
    }

    // The clips in view go first among the jobs not yet started, in the order given; running
    // jobs, clips without a waiting job and unknown clips change nothing.
    void preferredClipsStartFirst()
    {
        QTemporaryDir folder;
        PermitMaker maker;
        MediaThumbnailer thumbnailer{maker.function(), [] { return qint64(0); }, nullptr};
        QSignalSpy ready(&thumbnailer, &MediaThumbnailer::thumbnailReady);
        const QStringList names{"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4", "f.mp4"};
        for (int index = 0; index < names.size(); ++index) {
            const QString path = folder.filePath(names.at(index));
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("media");
            out.close();
            // Clips are numbered from 1: a is 1, b is 2, up to f, which is 6.
            thumbnailer.request(quint64(index) + 1, path, 1, std::nullopt, false, std::nullopt);
        }
        // Two pool threads hold a and b, and c, d, e, f wait. Reordering any earlier could still
        // move a or b.
        QTRY_COMPARE_WITH_TIMEOUT(maker.calls().size(), 2, kWaitMs);
        // 5 is e, 99 is unknown, 1 is already running and 4 is d, so the waiting c d e f becomes e
        // d c f.
        thumbnailer.preferItems({5, 99, 1, 4});
        // One permit ends one job and frees one thread, which takes one waiting job. Seeing that
        // start before the next release keeps two threads from recording their names in a chance
        // order.
        for (int started = 3; started <= names.size(); ++started) {
            maker.release(1);
            QTRY_COMPARE_WITH_TIMEOUT(maker.calls().size(), started, kWaitMs);
        }
        // The loop gave four permits for six jobs; these two end the last pair.
        maker.release(2);
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), names.size(), kWaitMs);
        const QStringList calls = maker.calls();
        // Compared as a set, since both threads start at once and either may record first.
        QCOMPARE(QSet<QString>(calls.begin(), calls.begin() + 2), QSet<QString>({"a.mp4", "b.mp4"}));
        QCOMPARE(calls.mid(2), QStringList({"e.mp4", "d.mp4", "c.mp4", "f.mp4"}));
        QTRY_VERIFY_WITH_TIMEOUT(thumbnailer.isIdle(), kWaitMs);
    }

    // The last column counts maker calls after clip 3 has asked for the same file too: 1 when it
    // joined the running job, 2 when that job had been dropped.
    void sharedJob_data()
    {
        QTest::addColumn<QList<quint64>>("cancelled");
        QTest::addColumn<QList<quint64>>("answered");
        QTest::addColumn<int>("jobsAfterRequestingAgain");
        QTest::newRow("both answered") << QList<quint64>{} << QList<quint64>{1, 2} << 1;
        QTest::newRow("one cancelled keeps the job") << QList<quint64>{1} << QList<quint64>{2} << 1;
        QTest::newRow("both cancelled drops it") << QList<quint64>{1, 2} << QList<quint64>{} << 2;
    }
    void sharedJob()
    {
        QFETCH(QList<quint64>, cancelled);
        QFETCH(QList<quint64>, answered);
        QFETCH(int, jobsAfterRequestingAgain);
        Fixture f;
        const QString path = f.file("a.mp4");
        f.video(1, path);
        f.video(2, path);
        // Two requests for one file give one running job. Cancelling only now makes sure that a
        // started job is what gets shared or dropped.
        QTRY_COMPARE_WITH_TIMEOUT(f.maker.runningCount(), 1, kWaitMs);
        for (const quint64 itemId : cancelled)
            f.thumbnailer.cancel(itemId);
        // While the old job still runs, a new clip joins it or, when it was dropped, starts anew.
        f.video(3, path);
        QVERIFY(f.finish());
        QCOMPARE(f.maker.callCount(), jobsAfterRequestingAgain);
        // Clip 3 is answered in every row, and as the highest number it keeps the expected list
        // sorted.
        answered.append(3);
        QCOMPARE(f.answeredItems(), answered);
        if (!f.ready.isEmpty())
            QVERIFY(resultOf(f.ready, 0).ok);
    }

    void cacheHitComesAfterTheCurrentEvent()
    {
        Fixture f;
        const QString path = f.file("a.mp4");
        f.video(1, path);
        QVERIFY(f.finish());
        QCOMPARE(f.ready.count(), 1);
        f.video(2, path);
        QCOMPARE(f.ready.count(), 1);  // never inside request
        // A cache hit also counts as pending until its answer has been delivered, which is why it
        // can still be cancelled below.
        QVERIFY(f.thumbnailer.isPending(2));
        QTRY_COMPARE_WITH_TIMEOUT(f.ready.count(), 2, kWaitMs);
        QCOMPARE(f.maker.callCount(), 1);
        QCOMPARE(resultOf(f.ready, 1).image.size(), QSize(240, 136));
        // Cancelled before the delivery runs: no answer.
        f.video(3, path);
        f.thumbnailer.cancel(3);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(f.ready.count(), 2);
        QVERIFY(!f.thumbnailer.isPending(3));
    }

    // Below 500 ms since the last check a cached picture is used without a look at the file, so at
    // 499 ms the old picture is still given. At 500 ms the file is examined and the change found.
    void rewrittenFile_data()
    {
        QTest::addColumn<qint64>("laterMs");
        QTest::addColumn<int>("jobs");
        QTest::newRow("within 500 ms: cached") << qint64(499) << 1;
        QTest::newRow("at 500 ms: checked, new") << qint64(500) << 2;
        QTest::newRow("long after: new") << qint64(60000) << 2;
    }
    void rewrittenFile()
    {
        QFETCH(qint64, laterMs);
        QFETCH(int, jobs);
        Fixture f;
        const QString path = f.file("a.mp4", "short");
        f.video(1, path);
        QVERIFY(f.finish());
        // 16 bytes in place of 5: the size tells the two versions apart even if both writes get
        // the same time stamp.
        f.file("a.mp4", "a longer content");
        f.now += laterMs;
        f.video(2, path);
        QTRY_COMPARE_WITH_TIMEOUT(f.ready.count(), 2, kWaitMs);
        QVERIFY(f.waitIdle());
        QCOMPARE(f.maker.callCount(), jobs);
    }

    void unchangedFileStaysCachedAfterCheck()
    {
        Fixture f;
        const QString path = f.file("a.mp4");
        f.video(1, path);
        QVERIFY(f.finish());
        // Past the 500 ms, so the file is checked, found unchanged, and its checked time moves on
        // to this moment.
        f.now += 5000;
        f.video(2, path);
        QTRY_COMPARE_WITH_TIMEOUT(f.ready.count(), 2, kWaitMs);
        QCOMPARE(f.maker.callCount(), 1);
        QFile::remove(path);
        f.now += 100;  // checked 100 ms ago: trusted
        f.video(3, path);
        QTRY_COMPARE_WITH_TIMEOUT(f.ready.count(), 3, kWaitMs);
        QCOMPARE(f.maker.callCount(), 1);
        // Now 600 ms after the last check, so the file is looked at again.
        f.now += 500;  // deleted: a new job, whose result is not cached
        f.video(4, path);
        QVERIFY(f.finish());
        QCOMPARE(f.maker.callCount(), 2);
        f.video(5, path);
        QVERIFY(f.finish());
        QCOMPARE(f.maker.callCount(), 3);
    }

    // Paths are compared exactly: the lower-case spelling matches no entry, so clip 2 is still
    // served from the cache and the count stays at 1.
    void invalidatePath_data()
    {
        QTest::addColumn<bool>("sameCase");
        QTest::addColumn<int>("jobs");
        QTest::newRow("exact path") << true << 2;
        QTest::newRow("other letter case") << false << 1;
    }
    void invalidatePath()
    {
        QFETCH(bool, sameCase);
        QFETCH(int, jobs);
        Fixture f;
        const QString path = f.file("Clip.mp4");
        f.video(1, path);
        QVERIFY(f.finish());
        f.thumbnailer.invalidatePath(sameCase ? path : path.toLower());
        f.video(2, path);
        QVERIFY(f.finish());
        QTRY_COMPARE_WITH_TIMEOUT(f.ready.count(), 2, kWaitMs);
        QCOMPARE(f.maker.callCount(), jobs);
    }

    void failuresReachEveryClipUncached()
    {
        Fixture f;
        const QString path = f.file("bad.mp4");
        f.video(1, path);
        f.video(2, path);
        QVERIFY(f.finish());
        QCOMPARE(f.answeredItems(), (QList<quint64>{1, 2}));
        QVERIFY(!resultOf(f.ready, 0).ok);
        QCOMPARE(resultOf(f.ready, 0).errorText, QStringLiteral("broken"));
        f.video(3, path);
        QVERIFY(f.finish());
        // One job shared by clips 1 and 2, and a second for clip 3 because the failure was not
        // kept.
        QCOMPARE(f.maker.callCount(), 2);
    }

    void missingFileIsNotCached()
    {
        Fixture f;
        // The file is never written. The maker does not open it and reports success, so only the
        // file's absence can keep the result out of the cache.
        const QString path = f.folder.filePath("gone.mp4");
        f.video(1, path);
        QVERIFY(f.finish());
        f.video(2, path);
        QVERIFY(f.finish());
        QCOMPARE(f.maker.callCount(), 2);
        QCOMPARE(f.ready.count(), 2);
    }

    void refusedRequests()
    {
        Fixture f;
        const QString path = f.file("a.mp4");
        f.video(0, path);
        QVERIFY(!f.thumbnailer.isPending(0));
        f.thumbnailer.cancel(42);  // unknown: nothing
        // With the gate open, a job started by mistake would end and be counted instead of
        // blocking the wait.
        f.maker.open();
        QVERIFY(f.waitIdle());
        QCoreApplication::processEvents();
        QCOMPARE(f.maker.callCount(), 0);
        QCOMPARE(f.ready.count(), 0);
    }

    void shutdownStopsEverything()
    {
        Fixture f;
        f.video(1, f.file("a.mp4"));
        f.video(2, f.file("b.mp4"));
        f.video(3, f.file("c.mp4"));  // waits: two threads only
        QTRY_COMPARE_WITH_TIMEOUT(f.maker.runningCount(), 2, kWaitMs);
        QVERIFY(!f.thumbnailer.isIdle());
        f.thumbnailer.shutdown();
        // Pending clips are let go at once, although their two jobs are still held at the gate.
        QVERIFY(!f.thumbnailer.isPending(1));
        f.video(4, f.file("d.mp4"));
        QVERIFY(!f.thumbnailer.isPending(4));
        QVERIFY(f.finish());
        // Only a and b ever ran: c was still waiting at the shutdown, and d was refused after it.
        QCOMPARE(f.maker.callCount(), 2);
        QCOMPARE(f.ready.count(), 0);
    }

    void cancelAllKeepsCache()
    {
        Fixture f;
        const QString path = f.file("a.mp4");
        f.video(1, path);
        QVERIFY(f.finish());
        f.video(2, f.file("b.mp4"));
        f.thumbnailer.cancelAll();
        QVERIFY(f.finish());
        QCOMPARE(f.ready.count(), 1);
        const int jobs = f.maker.callCount();  // the cancelled job may not have started at all
        f.video(3, path);
        QTRY_COMPARE_WITH_TIMEOUT(f.ready.count(), 2, kWaitMs);
        QCOMPARE(f.maker.callCount(), jobs);
    }

    // Qt's raster pixmaps use different pixel formats with and without alpha, hence one row for
    // each. Blue at alpha 128 survives premultiplying exactly: 255 becomes 128 and then 255 again.
    void answerImageTakenAsItIsByAPixmap_data()
    {
        QTest::addColumn<QColor>("fill");
        QTest::newRow("opaque") << QColor(200, 40, 10);
        QTest::newRow("half transparent") << QColor(0, 0, 255, 128);
    }
    // The store makes a pixmap of every answer on the GUI thread: the answer's pixels must be the
    // pixmap's as they are, with no conversion left for that thread.
    void answerImageTakenAsItIsByAPixmap()
    {
        QFETCH(QColor, fill);
        QImage made(MediaThumbnailer::thumbnailWidth, MediaThumbnailer::thumbnailHeight, QImage::Format_RGBA8888);
        made.fill(fill);
        const auto maker = [made](const QString&, int mediaType, std::optional<qint64>, QSize, bool,
                                  const std::atomic_bool*, std::optional<qint64>) {
            MediaThumbnailResult result;
            result.image = made;
            result.mediaType = mediaType;
            result.ok = true;
            return result;
        };
        QTemporaryDir folder;
        MediaThumbnailer thumbnailer(maker, &monotonicMs, nullptr);
        QSignalSpy ready(&thumbnailer, &MediaThumbnailer::thumbnailReady);
        thumbnailer.request(1, folder.filePath("a.mp4"), 1, std::nullopt, false, std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, kWaitMs);
        const QImage image = resultOf(ready, 0).image;
        QCOMPARE(image.size(), made.size());
        QCOMPARE(image.pixelColor(17, 9), made.pixelColor(17, 9));
        const QPixmap pixmap = QPixmap::fromImage(image);
        // Compares addresses, not colours: they match only if the pixmap took over the image's
        // buffer. A conversion would have made a new one, even with equal pixels.
        QCOMPARE(pixmap.toImage().constBits(), image.constBits());
    }

    void destructorWaitsForRunningJobs()
    {
        GatedMaker maker;
        QTemporaryDir folder;
        // On the heap, so the test picks the moment of destruction.
        auto* thumbnailer = new MediaThumbnailer(maker.function(), &monotonicMs, nullptr);
        thumbnailer->request(1, folder.filePath("a.mp4"), 1, std::nullopt, false, std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(maker.runningCount(), 1, kWaitMs);
        // Must come before the delete, which blocks until the job returns; with the gate shut
        // neither would end.
        maker.open();
        delete thumbnailer;  // returns only once the job has
        QCOMPARE(maker.runningCount(), 0);
    }
};

PLOVIS_TEST_GUI_MAIN(TestMediaThumbnailer)
#include "tst_mediathumbnailer.moc"
