// The EDIT preview player on generated media: loading and bad media, transport, scans, frame
// steps, meters, capture, the aspect modes, the PFL generation, the software retry after a
// hardware decoder failure, stops that do not finish, and release.

#include "edit/player/editplayer.h"
#include "colourclip.h"
#include "edittestdecoder.h"

#include "libs/pfl-ring/editpflfeed.h"
#include "libs/pfl-ring/pflsharedblock.h"
#include "media/picturesizelimit.h"
#include "video/asyncpipelinestop.h"
#include "support/logcapture.h"
#include "support/mediagenerator.h"
#include "support/picturefiles.h"
#include "support/processmemory.h"
#include "tests/desktop/edit/player/stopgate.h"
#include "support/testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

using namespace plovis;

namespace {

constexpr int kWaitMs = 30000;

std::atomic<std::int64_t> fakeNowNs{1000000000000LL};
std::int64_t fakeClock()
{
    return fakeNowNs.load();
}

using test::stopGate;

QColor centreColour(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// The stream time (ns) of the frame the EDIT video sink holds, -1 without one.
qint64 shownFrameNs(EditPlayer& player)
{
    GstElement* sink = gst_bin_get_by_name(GST_BIN(player.playbinForTesting()), "edit-video-sink");
    GstSample* sample = nullptr;
    if (sink)
        g_object_get(sink, "last-sample", &sample, nullptr);
    qint64 shown = -1;
    GstBuffer* buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
    if (buffer && GST_BUFFER_PTS_IS_VALID(buffer)) {
        const guint64 time = gst_segment_to_stream_time(gst_sample_get_segment(sample), GST_FORMAT_TIME,
                                                        GST_BUFFER_PTS(buffer));
        shown = GST_CLOCK_TIME_IS_VALID(time) ? qint64(time) : -1;
    }
    if (sample)
        gst_sample_unref(sample);
    if (sink)
        gst_object_unref(sink);
    return shown;
}

// The pipeline is paused and its sinks have prerolled: no state change is still on its way.
bool pausedAndPrerolled(EditPlayer& player)
{
    GstState state = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    return gst_element_get_state(player.playbinForTesting(), &state, &pending, 0) == GST_STATE_CHANGE_SUCCESS
        && state == GST_STATE_PAUSED && pending == GST_STATE_VOID_PENDING;
}

// The clock's position (ns) as the pipeline answers it, -1 without one.
qint64 pipelinePositionNs(EditPlayer& player)
{
    gint64 position = -1;
    return gst_element_query_position(player.playbinForTesting(), GST_FORMAT_TIME, &position) ? position : -1;
}

} // namespace

class EditPlayerTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder_;
    QString clip_, colours_, longClip_, tone_;
    std::unique_ptr<QWidget> window_;
    qint64 longestCallMs_ = 0;

    // Polls like the EDIT tick until the condition holds, keeping the longest single call.
    bool pollUntil(EditPlayer& player, const std::function<bool()>& condition, int timeoutMs = kWaitMs)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < timeoutMs) {
            QElapsedTimer call;
            call.start();
            player.poll();
            longestCallMs_ = std::max(longestCallMs_, call.elapsed());
            if (condition())
                return true;
            QTest::qWait(10);
        }
        return condition();
    }

    // Polls until the player is ready or reports a status; the status (0 when ready).
    int settle(EditPlayer& player, QString* text = nullptr)
    {
        int status = 0;
        pollUntil(player, [&] {
            if (!status)
                status = player.takeStatus(text);
            return status != 0 || player.isReady();
        });
        return status;
    }

    std::unique_ptr<EditPlayer> loadedPlayer(const QString& path)
    {
        auto player = std::make_unique<EditPlayer>(window_.get());
        if (!player->load(path))
            return nullptr;
        if (settle(*player) != 0 || !player->isReady())
            return nullptr;
        return player;
    }

    void finish(std::unique_ptr<EditPlayer>& player)
    {
        player->shutdown();
        QTRY_VERIFY_WITH_TIMEOUT(player->isShutdownComplete(), kWaitMs);
        player.reset();
    }

    std::array<double, 16> silentChannels()
    {
        std::array<double, 16> silent;
        silent.fill(-60.0);
        return silent;
    }

private slots:
    void initTestCase()
    {
        test::ensureGStreamer();
        test::registerEditTestDecoder();
        AsyncPipelineStop::setWorkerHookForTesting([] { stopGate().wait(); });
        QVERIFY(folder_.isValid());
        window_ = std::make_unique<QWidget>();
        window_->resize(320, 180);
        clip_ = folder_.filePath(QStringLiteral("clip.mkv"));
        longClip_ = folder_.filePath(QStringLiteral("long.mkv"));
        tone_ = folder_.filePath(QStringLiteral("tone.ogg"));
        colours_ = folder_.filePath(QStringLiteral("colours.mkv"));
        QString error;
        test::MediaSpec media;
        media.durationMs = 3000;
        QVERIFY2(test::generateMediaFile(clip_, media, &error), qPrintable(error));
        media.durationMs = 14000;
        QVERIFY2(test::generateMediaFile(longClip_, media, &error), qPrintable(error));
        media.kind = test::MediaSpec::Kind::AudioOnly;
        media.durationMs = 2000;
        QVERIFY2(test::generateMediaFile(tone_, media, &error), qPrintable(error));
        QVERIFY2(test::generateColourClip(colours_, &error), qPrintable(error));
    }

    void cleanup()
    {
        stopGate().release();
        EditPlayer::setSteadyClockForTesting(nullptr);
        test::editTestDecoder().failAtMs.store(-1);
        test::editTestDecoder().failNow.store(false);
        test::editTestDecoder().refuseStop.store(false);
    }

    void cleanupTestCase() { AsyncPipelineStop::setWorkerHookForTesting({}); }

    // --- loading ---------------------------------------------------------------------------

    void badMediaEndsInItsStatusWithoutTheGuiWaiting_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("offline");
        QTest::newRow("missing") << "missing" << int(EditPlayerStatusOffline) << true;
        QTest::newRow("folder") << "folder" << int(EditPlayerStatusOffline) << true;
        QTest::newRow("fifo") << "fifo" << int(EditPlayerStatusOffline) << true;
        QTest::newRow("zero length") << "empty" << int(EditPlayerStatusError) << false;
        // The demuxer either fails on the cut header or, on a loaded machine, never answers:
        // then the load deadline makes it offline. Either way it ends, and the GUI never waits.
        QTest::newRow("header cut") << "header cut" << -1 << false;
        QTest::newRow("cut in the middle") << "cut in the middle" << int(EditPlayerStatusEndOfStream) << false;
        QTest::newRow("not media") << "text" << int(EditPlayerStatusError) << false;
        QTest::newRow("non-ASCII name") << "unicode" << int(EditPlayerStatusEndOfStream) << false;
    }

    void badMediaEndsInItsStatusWithoutTheGuiWaiting()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(bool, offline);
        const QString path = folder_.filePath(QStringLiteral("bad-%1").arg(kind));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 || QFile::exists(path));
        } else if (kind == QLatin1String("empty") || kind == QLatin1String("text") || kind.contains(QLatin1String("cut"))) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (kind == QLatin1String("text"))
                file.write("not a media file\n");
            if (kind.contains(QLatin1String("cut"))) {
                QFile whole(clip_);
                QVERIFY(whole.open(QIODevice::ReadOnly));
                file.write(whole.read(kind == QLatin1String("header cut") ? 600 : whole.size() / 2));
            }
        }
        QString used = path;
        if (kind == QLatin1String("unicode")) {
            used = folder_.filePath(QStringLiteral("Grüße – 東京 ☃.mkv"));
            QFile::remove(used);
            QVERIFY(QFile::copy(clip_, used));
        }
        EditPlayer player(window_.get());
        longestCallMs_ = 0;
        QElapsedTimer call;
        call.start();
        QVERIFY(player.load(used));
        longestCallMs_ = call.elapsed();
        QString text;
        int reported = settle(player, &text);
        if (player.isReady()) {
            QVERIFY(!player.isOffline());
            QVERIFY(player.play());
            pollUntil(player, [&] { return (reported = player.takeStatus(&text)) != 0; });
        }
        QVERIFY2(reported == status || (status == -1 && (reported == EditPlayerStatusError || reported == EditPlayerStatusOffline)),
                 qPrintable(QStringLiteral("%1: %2").arg(reported).arg(text)));
        if (status == -1)
            offline = reported == EditPlayerStatusOffline;
        QCOMPARE(player.isOffline(), offline);
        if (status == EditPlayerStatusOffline)
            QCOMPARE(text, QStringLiteral("Media offline: the file is missing or did not respond in time."));
        else if (status == EditPlayerStatusError)
            QVERIFY(!text.isEmpty());
        // A generous bound: the GUI thread never waits for a file, a FIFO or a state change.
        QVERIFY2(longestCallMs_ < 2000, qPrintable(QString::number(longestCallMs_)));
        // A good file afterwards loads and clears the offline mark.
        QVERIFY(player.load(clip_));
        QCOMPARE(settle(player), 0);
        QVERIFY(player.isReady());
        QVERIFY(!player.isOffline());
        player.shutdown();
        QTRY_VERIFY_WITH_TIMEOUT(player.isShutdownComplete(), kWaitMs);
    }

    void aDisguisedHugePictureIsRefusedBeforeItIsDecoded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: a Motion-JPEG AVI made here
        QTest::newRow("PNG behind an ID3 tag")
            << QStringLiteral("disguised.mp3") << test::behindId3Tag(test::decodablePng(20000, 20000));
        QTest::newRow("SVG after 64 blanks behind an ID3 tag")
            << QStringLiteral("disguised-svg.mp3") << test::behindId3Tag(test::svgWithStatedSize(20000, 20000, 64));
        QTest::newRow("JPEG after 300 KiB of metadata behind an ID3 tag")
            << QStringLiteral("disguised-jpeg.mp3")
            << test::behindId3Tag(test::jpegBehindMetadata(20000, 20000, 300 * 1024));
        QTest::newRow("Motion-JPEG AVI stating 640x480") << QStringLiteral("motion.avi") << QByteArray();
    }

    // A 20000x20000 picture the header check cannot see (behind an ID3 tag, "audio" by its
    // sniffed type; its root or frame header behind blanks or metadata; the frames of a
    // Motion-JPEG AVI whose header states 640x480): refused by what reaches the decoder, with
    // the text a plain PNG of that size gets, and never decoded.
    void aDisguisedHugePictureIsRefusedBeforeItIsDecoded()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString path = folder_.filePath(name);
        if (content.isEmpty()) {
            const QByteArray frame = test::pictureWithStatedSize(QStringLiteral("jpeg-progressive"), 20000, 20000);
            QString why;
            QVERIFY2(test::generatePictureAvi(path, QStringLiteral("image/jpeg"), QSize(640, 480), {frame, frame, frame}, &why),
                     qPrintable(why));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        }
        EditPlayer player(window_.get());
        const test::PeakResidentGrowth growth;
        QVERIFY(player.load(path));
        QString text;
        const int status = settle(player, &text);
        const qint64 grown = growth.bytes();
        QCOMPARE(status, int(EditPlayerStatusError));
        QCOMPARE(text, oversizedPictureText(QSize(20000, 20000)));
        QVERIFY(!player.isReady());
        QVERIFY2(grown < 200 * 1024 * 1024, qPrintable(QString::number(grown)));
        player.shutdown();
        QTRY_VERIFY_WITH_TIMEOUT(player.isShutdownComplete(), kWaitMs);
    }

    void loadsAreRefusedWhereTheyCannotStart()
    {
        EditPlayer player(window_.get());
        QVERIFY(player.isAvailable());
        QVERIFY(!player.load(QString()));
        QVERIFY(player.unload());  // nothing loaded: nothing to do
        player.shutdown();
        QVERIFY(!player.isAvailable());
        QVERIFY(!player.load(clip_));
        QVERIFY(!player.unload());
        QVERIFY(!player.play());
        QTRY_VERIFY_WITH_TIMEOUT(player.isShutdownComplete(), kWaitMs);
    }

    void aLoadWaitsForThePreviousStop_data()
    {
        QTest::addColumn<bool>("stopFinishes");
        QTest::newRow("stop reaches NULL") << true;
        QTest::newRow("stop never ends") << false;
    }

    void aLoadWaitsForThePreviousStop()
    {
        QFETCH(bool, stopFinishes);
        auto player = loadedPlayer(clip_);
        QVERIFY(player);
        stopGate().hold();
        QVERIFY(player->load(colours_));
        player->poll();
        QVERIFY(player->isBusy());
        QVERIFY(!player->isReady());
        QVERIFY(!player->captureFrame());  // nothing to show while loading
        QString text;
        if (stopFinishes) {
            stopGate().release();
            QCOMPARE(settle(*player, &text), 0);
            QVERIFY(player->isReady());
        } else {
            // The load deadline (10 s) passes while the stop is held.
            int status = 0;
            QVERIFY(pollUntil(*player, [&] { return (status = player->takeStatus(&text)) != 0; }, 60000));
            QCOMPARE(status, int(EditPlayerStatusError));
            QCOMPARE(text, QStringLiteral("The previous EDIT source is still stopping."));
            QVERIFY(!player->isReady());
            stopGate().release();
            QVERIFY(pollUntil(*player, [&] { return !player->isBusy(); }));
            QVERIFY(!player->isReady());  // the waiting file was dropped
            QCOMPARE(player->takeStatus(nullptr), 0);
        }
        finish(player);
    }

    // --- transport -------------------------------------------------------------------------

    void aScanNeedsARateAboveOne_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("NaN") << qQNaN() << false;
        QTest::newRow("infinite") << qInf() << false;
        QTest::newRow("normal speed") << 1.0 << false;
        QTest::newRow("slow") << 0.5 << false;
        QTest::newRow("reverse") << -4.0 << false;
        QTest::newRow("4x") << 4.0 << true;
    }

    void aScanNeedsARateAboveOne()
    {
        QFETCH(double, rate);
        QFETCH(bool, accepted);
        auto player = loadedPlayer(clip_);
        QVERIFY(player);
        QCOMPARE(player->startScan(rate), accepted);
        if (accepted)
            QVERIFY(!player->startScan(rate));  // one scan at a time
        finish(player);
    }

    void aScanToTheEndReportsItAndEndsPausedAtTheEnd()
    {
        auto player = loadedPlayer(clip_);
        QVERIFY(player);
        const qint64 duration = player->durationMs();
        QVERIFY(duration > 2500);
        QVERIFY(player->seekAccurate(1000));
        QVERIFY(pollUntil(*player, [&] { return player->positionMs() >= 1000; }));
        QVERIFY(player->startScan(4.0));
        int status = 0;
        QVERIFY(pollUntil(*player, [&] { return (status = player->takeStatus(nullptr)) != 0; }));
        QCOMPARE(status, int(EditPlayerStatusScanEnd));
        qint64 position = -1;
        QVERIFY(player->endScan(false, true, &position));
        QCOMPARE(position, duration);
        QVERIFY(pollUntil(*player, [&] { return !player->isPlaying(); }));
        QVERIFY(!player->endScan(false, true, &position));  // no scan any more
        finish(player);
    }

    void stepTargetsFollowTheFrameRate_data()
    {
        QTest::addColumn<bool>("video");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<int>("frames");
        QTest::addColumn<qint64>("target");
        QTest::newRow("25 fps one on") << true << qint64(1000) << 1 << qint64(1040);
        QTest::newRow("25 fps one back") << true << qint64(1000) << -1 << qint64(960);
        QTest::newRow("25 fps mid frame") << true << qint64(1020) << 0 << qint64(1040);
        QTest::newRow("25 fps five on") << true << qint64(0) << 5 << qint64(200);
        QTest::newRow("25 fps before the start") << true << qint64(10) << -1 << qint64(0);
        QTest::newRow("no video one back") << false << qint64(10) << -1 << qint64(0);
        QTest::newRow("no video two on") << false << qint64(100) << 2 << qint64(166);
    }

    void stepTargetsFollowTheFrameRate()
    {
        QFETCH(bool, video);
        QFETCH(qint64, position);
        QFETCH(int, frames);
        QFETCH(qint64, target);
        auto player = loadedPlayer(video ? clip_ : tone_);
        QVERIFY(player);
        QCOMPARE(player->stepTargetMs(position, frames), target);
        QCOMPARE(player->frameDurationMs(), video ? qint64(40) : qint64(33));
        finish(player);
    }

    void aStepAfterAPauseShowsTheNextFrame_data()
    {
        QTest::addColumn<int>("playedMs");
        // Pauses land anywhere in a frame; a few of them make a lucky frame start unlikely.
        QTest::newRow("early") << 130;
        QTest::newRow("a little later") << 290;
        QTest::newRow("later still") << 470;
    }

    // Paused out of play, the sink holds the frame on screen at the pause: the one it was
    // waiting for, which starts after the clock's position, or on a busy machine the one it was
    // still showing late, just before it. The position is that frame's time, and a step shows
    // the frame after it.
    void aStepAfterAPauseShowsTheNextFrame()
    {
        QFETCH(int, playedMs);
        auto player = loadedPlayer(longClip_);
        QVERIFY(player);
        qint64 shownMs = -1, clockMs = -1, shownNs = -1, clockNs = -1;
        const qint64 frameNs = player->frameDurationMs() * GST_MSECOND;
        constexpr qint64 kPositionSlackNs = 2 * GST_MSECOND;
        // A machine too busy to decode in time may have the sink a frame or more behind the
        // clock at the pause; that pause proves nothing about the position, so play on and pause
        // again (a few times at most).
        for (int attempt = 0; attempt < 4; ++attempt) {
            QVERIFY(player->play());
            const qint64 from = std::max<qint64>(pipelinePositionNs(*player), 0);
            QVERIFY(pollUntil(*player, [&] {
                return pipelinePositionNs(*player) >= from + qint64(playedMs) * GST_MSECOND;
            }));
            QVERIFY(player->pause());
            // The pause is done once the sink has prerolled: the frame it reports then stays.
            QVERIFY(pollUntil(*player, [&] {
                return !player->isPlaying() && pausedAndPrerolled(*player) && shownFrameNs(*player) >= 0;
            }));
            shownNs = shownFrameNs(*player);
            clockNs = pipelinePositionNs(*player);
            shownMs = shownNs / GST_MSECOND;
            clockMs = clockNs / GST_MSECOND;
            if (clockNs - shownNs < frameNs)
                break;
        }
        // Compared in nanoseconds: the position the pause leaves can read a millisecond short of
        // the frame due just then, which the sink still shows as the pause lands (its next
        // frame then starts a frame duration after it, not after the truncated position).
        QVERIFY2(clockNs - shownNs < frameNs && shownNs - clockNs <= frameNs + kPositionSlackNs,
                 qPrintable(QStringLiteral("frame %1 ms on screen at the clock's %2 ms").arg(shownMs).arg(clockMs)));
        QCOMPARE(player->positionMs(), shownMs);
        const qint64 target = player->stepTargetMs(player->positionMs(), 1);
        QCOMPARE(target, shownMs + player->frameDurationMs());
        QVERIFY(player->seekAccurate(target));
        QVERIFY(pollUntil(*player, [&] { return shownFrameNs(*player) / GST_MSECOND == target; }));
        QCOMPARE(player->positionMs(), target);
        finish(player);
    }

    void aFlushingSeekBumpsTheGenerationThreeTimes()
    {
        auto player = loadedPlayer(clip_);
        QVERIFY(player);
        PflSharedBlock* block = player->pflFeed()->block();
        QVERIFY(block);
        // Let the preroll's own events pass first: from the section's 1, the load's bump and the
        // preroll's SEGMENT on the tap's pad.
        QVERIFY(pollUntil(*player, [&] { return !player->isBusy() && player->positionMs() >= 0; }));
        QTRY_COMPARE_WITH_TIMEOUT(pflLoad(block->generation), std::uint32_t(3), kWaitMs);
        const std::uint32_t before = pflLoad(block->generation);
        QVERIFY(player->seekAccurate(1500));
        // Once in the player, then FLUSH_START and the new SEGMENT on the tap's pad.
        QTRY_COMPARE_WITH_TIMEOUT(pflLoad(block->generation), before + 3, kWaitMs);
        QVERIFY(pollUntil(*player, [&] { return player->positionMs() == 1500; }));
        QCOMPARE(pflLoad(block->generation), before + 3);
        finish(player);
    }

    void playAndPauseDriveTheFeedFlag()
    {
        EditPlayer idle(window_.get());
        PflSharedBlock* idleBlock = idle.pflFeed()->block();
        QVERIFY(idleBlock);
        pflStore(idleBlock->feedActive, 1u);
        QVERIFY(!idle.pause());  // not ready, but the feed is switched off all the same
        QCOMPARE(pflLoad(idleBlock->feedActive), 0u);
        idle.shutdown();
        QTRY_VERIFY_WITH_TIMEOUT(idle.isShutdownComplete(), kWaitMs);

        auto player = loadedPlayer(clip_);
        QVERIFY(player);
        PflSharedBlock* block = player->pflFeed()->block();
        QVERIFY(player->play());
        QCOMPARE(pflLoad(block->feedActive), 1u);
        QVERIFY(pollUntil(*player, [&] { return player->isPlaying(); }));
        QVERIFY(player->pause());
        QCOMPARE(pflLoad(block->feedActive), 0u);
        QVERIFY(player->play());
        QVERIFY(player->stop());
        QCOMPARE(pflLoad(block->feedActive), 0u);
        QVERIFY(pollUntil(*player, [&] { return player->positionMs() == 0; }));
        finish(player);
    }

    // --- meters and picture ----------------------------------------------------------------

    void channelLevelsExpireAfter300Ms_data()
    {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("now") << qint64(0) << true;
        QTest::newRow("300 ms") << qint64(300) << true;
        QTest::newRow("301 ms") << qint64(301) << false;
        QTest::newRow("a second") << qint64(1000) << false;
    }

    void channelLevelsExpireAfter300Ms()
    {
        QFETCH(qint64, ageMs);
        QFETCH(bool, fresh);
        EditPlayer::setSteadyClockForTesting(fakeClock);
        const std::int64_t start = fakeNowNs.load();
        auto player = loadedPlayer(clip_);
        QVERIFY(player);
        QVERIFY(player->play());
        QVERIFY(pollUntil(*player, [&] { return player->channelLevels()[0] > -60.0; }));
        QVERIFY(player->pause());
        player->poll();  // later level messages are not taken while paused
        const std::array<double, 16> levels = player->channelLevels();
        QVERIFY(levels[0] > -40.0 && levels[0] < 0.0);
        QCOMPARE(levels[2], -60.0);  // a stereo source leaves the other channels silent
        fakeNowNs.store(start + ageMs * 1000000);
        QCOMPARE(player->channelLevels() == levels, fresh);
        if (!fresh)
            QVERIFY(player->channelLevels() == silentChannels());
        fakeNowNs.store(start);
        finish(player);
    }

    void theStereoMetersFollowThePlayAndReset()
    {
        auto player = loadedPlayer(clip_);
        QVERIFY(player);
        QVERIFY(player->setNominalVolume(0.5));
        QVERIFY(player->play());
        QVERIFY(pollUntil(*player, [&] {
            return player->inputLevels().peakLeftDb > -60.0 && player->outputLevels().peakLeftDb > -60.0;
        }));
        // The tone is at a quarter of full scale; the nominal volume halves it once more.
        QVERIFY(pollUntil(*player, [&] {
            const double drop = player->inputLevels().peakLeftDb - player->outputLevels().peakLeftDb;
            return drop > 5.0 && drop < 7.0;
        }));
        QVERIFY(!player->inputLevels().clipped);
        QVERIFY(player->pause());
        QCOMPARE(player->inputLevels().peakLeftDb, -60.0);
        QCOMPARE(player->outputLevels().rmsRightDb, -60.0);
        QCOMPARE(player->sourceChannelCount(), 2);
        finish(player);
    }

    void audioControlsRefuseWhatTheyCannotSet_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("volume half") << "volume" << 0.5 << true;
        QTest::newRow("volume zero") << "volume" << 0.0 << true;
        QTest::newRow("volume negative") << "volume" << -0.1 << false;
        QTest::newRow("volume NaN") << "volume" << qQNaN() << false;
        QTest::newRow("volume infinite") << "volume" << qInf() << false;
        QTest::newRow("delay 6") << "delay" << 6.0 << true;
        QTest::newRow("delay 7") << "delay" << 7.0 << false;
        QTest::newRow("delay negative") << "delay" << -1.0 << false;
    }

    void audioControlsRefuseWhatTheyCannotSet()
    {
        QFETCH(QString, control);
        QFETCH(double, value);
        QFETCH(bool, accepted);
        auto player = loadedPlayer(clip_);
        QVERIFY(player);
        QVERIFY(player->setNominalVolume(0.25));
        if (control == QLatin1String("volume"))
            QCOMPARE(player->setNominalVolume(value), accepted);
        else
            QCOMPARE(player->setNominalDelayFrames(int(value)), accepted);
        QVERIFY(player->setChannelTrimGains(QStringLiteral("1,1")));
        QVERIFY(player->setDownmixMatrix(QStringLiteral("1:1:1;2:2:1")));
        player->unload();
        QVERIFY(!player->setNominalVolume(0.5));  // nothing is set while the pipeline stops
        QVERIFY(!player->setChannelTrimGains(QStringLiteral("1,1")));
        finish(player);
    }

    void theCaptureGivesTheShownFrame_data()
    {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("red second") << qint64(400) << QColor(Qt::red);
        QTest::newRow("blue second") << qint64(1500) << QColor(Qt::blue);
    }

    void theCaptureGivesTheShownFrame()
    {
        QFETCH(qint64, positionMs);
        QFETCH(QColor, colour);
        auto player = loadedPlayer(colours_);
        QVERIFY(player);
        QVERIFY(player->seekAccurate(positionMs));
        const auto matches = [&] {
            const auto capture = player->captureFrame();
            if (!capture)
                return false;
            const QImage image = capture();
            if (image.size() != QSize(1920, 1080))
                return false;
            const QColor centre = centreColour(image);
            return qAbs(centre.red() - colour.red()) < 40 && qAbs(centre.green() - colour.green()) < 40
                && qAbs(centre.blue() - colour.blue()) < 40;
        };
        QVERIFY(pollUntil(*player, matches));
        QVERIFY(player->setAspectMode(2));
        QVERIFY(player->setAspectMode(2));
        QVERIFY(pollUntil(*player, matches));  // re-sought: still the frame at the position
        finish(player);
    }

    void thePreviewShowsTheAspectMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("edgesCovered");
        QTest::newRow("fit: side borders") << 0 << false;
        QTest::newRow("stretch: drawn to the width") << 1 << true;
        QTest::newRow("fill: cropped to the width") << 2 << true;
    }

    // A 4:3 clip in the 16:9 preview. Fill and Stretch bring the pattern's bright left bar to the
    // preview's left edge; fitted, the edge stays a black border.
    void thePreviewShowsTheAspectMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, edgesCovered);
        const QString path = folder_.filePath(QStringLiteral("four-three.mkv"));
        if (!QFileInfo::exists(path)) {
            test::MediaSpec media;
            media.kind = test::MediaSpec::Kind::VideoOnly;
            media.width = 240;
            QString error;
            QVERIFY2(test::generateMediaFile(path, media, &error), qPrintable(error));
        }
        auto player = std::make_unique<EditPlayer>(window_.get());
        QVERIFY(player->setAspectMode(mode));
        QVERIFY(player->load(path));
        QCOMPARE(settle(*player), 0);
        QVERIFY(player->isReady());
        QImage image;
        QVERIFY(pollUntil(*player, [&] {
            const auto capture = player->captureFrame();
            image = capture ? capture() : QImage();
            return !image.isNull();
        }));
        // A sixteenth in: inside a fitted border (an eighth), clear of the few columns the
        // scaler's rounding may leave at a filled edge.
        const int edge = qGray(image.pixel(image.width() / 16, image.height() / 3));
        if (edgesCovered)
            QVERIFY2(edge > 128, qPrintable(QString::number(edge)));
        else
            QVERIFY2(edge < 40, qPrintable(QString::number(edge)));
        finish(player);
    }

    void thePreviewShowsAtMost30FramesASecond_data()
    {
        QTest::addColumn<int>("framesPerSecond");
        QTest::addColumn<int>("atLeast");
        QTest::addColumn<int>("atMost");
        // Two seconds of video: 25 fps passes whole, 50 fps is thinned to 30 a second or fewer
        // (the lower bounds leave room for frames a loaded machine drops through QoS).
        QTest::newRow("25 fps") << 25 << 40 << 50;
        QTest::newRow("50 fps") << 50 << 20 << 61;
    }

    void thePreviewShowsAtMost30FramesASecond()
    {
        QFETCH(int, framesPerSecond);
        QFETCH(int, atLeast);
        QFETCH(int, atMost);
        const QString path = folder_.filePath(QStringLiteral("rate-%1.mkv").arg(framesPerSecond));
        test::MediaSpec media;
        media.kind = test::MediaSpec::Kind::VideoOnly;
        media.durationMs = 2000;
        media.framesPerSecond = framesPerSecond;
        QString error;
        QVERIFY2(test::generateMediaFile(path, media, &error), qPrintable(error));
        test::editTestDecoder().watchPipeline.store(true);
        auto player = loadedPlayer(path);
        QVERIFY(player);
        GstElement* pipeline = test::editTestDecoder().pipeline.load();
        QVERIFY(pipeline);
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "edit-video-sink");
        QVERIFY(sink);
        std::atomic<int> shown{0};
        g_object_set(sink, "signal-handoffs", TRUE, nullptr);
        const gulong handler = g_signal_connect(sink, "handoff", G_CALLBACK(+[](GstElement*, GstBuffer*, GstPad*, gpointer count) {
            static_cast<std::atomic<int>*>(count)->fetch_add(1);
        }), &shown);
        QVERIFY(player->play());
        int status = 0;
        QVERIFY(pollUntil(*player, [&] { return (status = player->takeStatus(nullptr)) != 0; }));
        QCOMPARE(status, int(EditPlayerStatusEndOfStream));
        g_signal_handler_disconnect(sink, handler);
        gst_object_unref(sink);
        QVERIFY2(shown.load() >= atLeast && shown.load() <= atMost, qPrintable(QString::number(shown.load())));
        finish(player);
    }

    // --- decoder failure, stuck stops and release -----------------------------------------

    void aHardwareDecoderFailureReloadsOnceInSoftwareAtItsPosition()
    {
        test::LogCapture log;
        auto player = loadedPlayer(longClip_);
        QVERIFY(player);
        const int hardwareStarts = test::editTestDecoder().started.load();
        QVERIFY(hardwareStarts > 0);  // the test decoder is the one chosen
        // The decoder, far ahead of the picture, holds its input at 13 s; it fails while the clip
        // plays at 12.5 s.
        test::editTestDecoder().failAtMs.store(13000);
        QVERIFY(player->seekAccurate(12000));
        QVERIFY(pollUntil(*player, [&] { return player->positionMs() >= 12000; }));
        QVERIFY(player->play());
        QVERIFY(pollUntil(*player, [&] { return player->positionMs() >= 12500; }));
        test::editTestDecoder().failNow.store(true);
        QVERIFY(pollUntil(*player, [&] {
            return !log.matching(QStringLiteral("DECODE hardware failed, retrying in software:")).isEmpty();
        }));
        qint64 resumedAt = -1;
        QVERIFY(pollUntil(*player, [&] {
            return player->isReady() && player->isPlaying() && (resumedAt = player->positionMs()) >= 0;
        }));
        QVERIFY2(resumedAt >= 12450 && resumedAt < 13800, qPrintable(QString::number(resumedAt)));
        QVERIFY(pollUntil(*player, [&] { return player->positionMs() > resumedAt + 200; }));
        QCOMPARE(player->takeStatus(nullptr), 0);
        QCOMPARE(log.matching(QStringLiteral("DECODE hardware failed, retrying in software:")).size(), 1);
        QCOMPARE(test::editTestDecoder().started.load(), hardwareStarts);  // reloaded in software
        finish(player);
    }

    void aStopThatMissesNullReleasesNothing_data()
    {
        QTest::addColumn<bool>("stuck");
        QTest::newRow("clean stop") << false;
        QTest::newRow("stop refused") << true;
    }

    void aStopThatMissesNullReleasesNothing()
    {
        QFETCH(bool, stuck);
        test::LogCapture log;
        test::editTestDecoder().watchPipeline.store(true);
        auto player = loadedPlayer(clip_);
        QVERIFY(player);
        QVERIFY(test::editTestDecoder().pipelineAlive.load());
        test::editTestDecoder().refuseStop.store(stuck);
        player->unload();
        QString text;
        int status = 0;
        QVERIFY(pollUntil(*player, [&] {
            status = player->takeStatus(&text);
            return status != 0 || !player->isBusy();
        }));
        if (stuck) {
            QCOMPARE(status, int(EditPlayerStatusError));
            QCOMPARE(text, QStringLiteral("Could not stop the EDIT pipeline."));
            QVERIFY(player->isBusy());
            QVERIFY(!player->load(clip_));
            player->poll();
            QCOMPARE(player->takeStatus(nullptr), 0);  // reported once
        } else {
            QCOMPARE(status, 0);
        }
        player->shutdown();
        QVERIFY(pollUntil(*player, [&] { return player->isShutdownComplete(); }));
        player.reset();
        if (stuck) {
            QVERIFY(log.contains(QStringLiteral("Skipping unsafe EDIT backend release after shutdown could not be confirmed")));
            QTest::qWait(200);
            QVERIFY(test::editTestDecoder().pipelineAlive.load());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!test::editTestDecoder().pipelineAlive.load(), kWaitMs);
        }
    }
};

PLOVIS_TEST_MAIN(EditPlayerTest)
#include "tst_editplayer.moc"
