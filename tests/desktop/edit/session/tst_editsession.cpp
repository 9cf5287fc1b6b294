// The EDIT session with a real player on generated media, a real playlist model and the EDIT
// panel: loading and replacing, staging and Apply, the automatic apply when the clip goes ON AIR,
// deferred unloads, a missing file, frame steps, jumps and the scans with their log.

#include "edit/session/editsessioncontroller.h"

#include "audio/audioroutingconfig.h"
#include "audio/editpfloutput.h"
#include "edit/widgets/editpanel.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "video/asyncpipelinestop.h"
#include "support/logcapture.h"
#include "support/mediagenerator.h"
#include "tests/desktop/edit/player/stopgate.h"
#include "support/testmain.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <cmath>

using namespace plovis;

namespace {

constexpr int kWaitMs = 30000;

std::atomic<qint64> fakeNowMs{100000};

using test::stopGate;

// The frame a picture of the moving-bar clip shows: its bar's left edge moves 2 of 640 pixels a
// frame, 6 of the capture's 1920; -1 when the picture holds no bar.
int barFrameIndex(const QImage& picture)
{
    if (picture.isNull())
        return -1;
    const int row = picture.height() / 2;
    for (int x = 0; x < picture.width(); ++x) {
        if (qGray(picture.pixel(x, row)) > 128)
            return int(std::lround(double(x) * 640.0 / double(picture.width()) / 2.0));
    }
    return -1;
}

QStringList scanLogLines()
{
    QFile file(editScanLogPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The scan log lines without their time stamps, checking that each has one.
QStringList scanLogTexts()
{
    QStringList texts;
    for (const QString& line : scanLogLines()) {
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QDateTime stamp = QDateTime::fromString(line.left(space), Qt::ISODateWithMs);
        texts.append(stamp.isValid() ? line.mid(space + 1) : QStringLiteral("BAD STAMP ") + line);
    }
    return texts;
}

} // namespace

class EditSessionTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder_;
    QString clip_, otherClip_, longClip_, barClip_;
    std::unique_ptr<QWidget> window_;
    EditPanel* panel_ = nullptr;
    std::unique_ptr<PlaylistModel> model_;
    std::unique_ptr<EditSessionController> session_;

    quint64 addClip(const QString& path)
    {
        PlaylistItemRequest request;
        request.filePath = path;
        request.mediaType = PlaylistMediaType::Video;
        const QList<quint64> ids = model_->addItems({request});
        return ids.isEmpty() ? 0 : ids.first();
    }

    // Loads through the session and waits for the tick to complete the load.
    bool loadAndSettle(quint64 itemId)
    {
        const std::optional<PlaylistItem> clip = model_->item(itemId);
        if (!clip)
            return false;
        session_->loadItem(itemId, clip->filePath);
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < kWaitMs && (session_->isLoading() || !session_->player().isReady()))
            QTest::qWait(10);
        return !session_->isLoading() && session_->player().isReady() && session_->player().durationMs() > 0;
    }

    bool waitForPosition(qint64 targetMs, qint64 toleranceMs)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < kWaitMs) {
            if (!session_->pendingSeekMs() && std::llabs(session_->player().positionMs() - targetMs) <= toleranceMs)
                return true;
            QTest::qWait(10);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        test::ensureGStreamer();
        AsyncPipelineStop::setWorkerHookForTesting([] { stopGate().wait(); });
        QVERIFY(folder_.isValid());
        qApp->setProperty("plovis.settingsFile", folder_.filePath(QStringLiteral("user.ini")));
        clip_ = folder_.filePath(QStringLiteral("clip.mkv"));
        otherClip_ = folder_.filePath(QStringLiteral("other.mkv"));
        longClip_ = folder_.filePath(QStringLiteral("long.mkv"));
        QString error;
        test::MediaSpec media;
        media.durationMs = 3000;
        QVERIFY2(test::generateMediaFile(clip_, media, &error), qPrintable(error));
        QVERIFY2(test::generateMediaFile(otherClip_, media, &error), qPrintable(error));
        media.durationMs = 12000;
        QVERIFY2(test::generateMediaFile(longClip_, media, &error), qPrintable(error));
        // Ten seconds at 25 frames a second, one keyframe at the start, each frame its own bar
        // position: a key-unit seek anywhere shows frame 0.
        barClip_ = folder_.filePath(QStringLiteral("bar.mkv"));
        QVERIFY2(test::runPipelineDescription(
                     QStringLiteral("videotestsrc num-buffers=250 pattern=bar horizontal-speed=-2 "
                                    "foreground-color=0xffffffff background-color=0xff000000 "
                                    "! video/x-raw,width=640,height=360,framerate=25/1 ! videoconvert ! %1 "
                                    "! matroskamux ! filesink location=\"%2\"")
                         .arg(test::h264EncoderDescription(300, QStringLiteral("I420"),
                                                           QStringLiteral("option-string=scenecut=0")),
                              barClip_),
                     {}, &error),
                 qPrintable(error));
    }

    void init()
    {
        window_ = std::make_unique<QWidget>();
        panel_ = new EditPanel(nullptr, window_.get(), nullptr);
        // The model keeps every file online: the EDIT player is the one that finds a file missing.
        model_ = std::make_unique<PlaylistModel>(nullptr, [](const QString&) { return true; }, 1000);
        EditSessionController::Options options;
        options.clock = [] { return fakeNowMs.load(); };
        session_ = std::make_unique<EditSessionController>(panel_, EditSessionPlaylist{}, model_.get(), nullptr, options);
        QFile::remove(editScanLogPath());
    }

    void cleanup()
    {
        stopGate().release();
        if (session_) {
            session_->shutdown();
            QTRY_VERIFY_WITH_TIMEOUT(session_->isShutDown(), kWaitMs);
        }
        session_.reset();
        window_.reset();
        model_.reset();
    }

    void cleanupTestCase() { AsyncPipelineStop::setWorkerHookForTesting({}); }

    // --- loading, staging, applying --------------------------------------------------------

    void loadingAnotherClipReplacesTheFirstAndDropsItsStagedEdits()
    {
        test::LogCapture log;
        const quint64 first = addClip(clip_);
        const quint64 second = addClip(otherClip_);
        QVERIFY(loadAndSettle(first));
        QCOMPARE(model_->editItemId(), first);
        QVERIFY(log.contains(QStringLiteral("EDIT loaded | clip.mkv")));
        PlaylistItemSettings edited = *session_->currentSettings();
        edited.fadeIn.enabled = true;
        QVERIFY(session_->stageSettings(edited));
        QVERIFY(session_->hasPendingChanges());

        QVERIFY(loadAndSettle(second));
        QCOMPARE(model_->editItemId(), second);
        QCOMPARE(session_->editItemId(), second);
        QVERIFY(!session_->hasPendingChanges());
        QVERIFY(!model_->item(first)->settings.fadeIn.enabled);
    }

    void loadIsRefused_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("report");
        QTest::newRow("on air clip") << "on air" << "edit.error.on_air_clip";
        QTest::newRow("empty path") << "empty" << "The file to load into EDIT could not be found.";
    }

    void loadIsRefused()
    {
        QFETCH(QString, situation);
        QFETCH(QString, report);
        test::LogCapture log;
        const quint64 id = addClip(clip_);
        if (situation == QLatin1String("on air")) {
            model_->setOnAirItem(id);
            session_->loadItem(id, clip_);
        } else {
            session_->loadItem(id, QString());
        }
        QVERIFY(log.contains(report));
        QCOMPARE(session_->editItemId(), quint64(0));
        QCOMPARE(model_->editItemId(), quint64(0));
        QVERIFY(!session_->isTickRunning());
    }

    void stagingTheStoredSettingsClearsThePendingState()
    {
        const quint64 id = addClip(clip_);
        QVERIFY(loadAndSettle(id));
        PlaylistItemSettings edited = *session_->currentSettings();
        edited.nominalVolumeTenthsDb = -60;
        QVERIFY(session_->stageSettings(edited));
        QVERIFY(session_->hasPendingChanges());
        QVERIFY(session_->stageSettings(model_->item(id)->settings));
        QVERIFY(!session_->hasPendingChanges());
    }

    // A field changed elsewhere meanwhile survives Apply beside the staged one; Apply without a
    // change still clears EDIT.
    void applyWritesTheMergeAndClearsEdit_data()
    {
        QTest::addColumn<bool>("stage");
        QTest::newRow("staged edit and a change elsewhere") << true;
        QTest::newRow("nothing staged") << false;
    }

    void applyWritesTheMergeAndClearsEdit()
    {
        QFETCH(bool, stage);
        const quint64 id = addClip(clip_);
        QVERIFY(loadAndSettle(id));
        if (stage) {
            PlaylistItemSettings edited = *session_->currentSettings();
            edited.fadeIn.enabled = true;
            QVERIFY(session_->stageSettings(edited));
            PlaylistItemSettings elsewhere = model_->item(id)->settings;
            elsewhere.endMode = PlaylistEndMode::Next;
            QVERIFY(model_->setItemSettings(id, elsewhere));
        }
        session_->applySettings();
        QTRY_COMPARE_WITH_TIMEOUT(session_->editItemId(), quint64(0), kWaitMs);
        QCOMPARE(model_->editItemId(), quint64(0));
        const PlaylistItemSettings stored = model_->item(id)->settings;
        QCOMPARE(stored.fadeIn.enabled, stage);
        QCOMPARE(stored.endMode, stage ? PlaylistEndMode::Next : PlaylistEndMode::Pause);
    }

    // The clip goes ON AIR while in EDIT: its staged settings are applied, the In/Out change
    // only where the model allows it, and EDIT is cleared in every case.
    void goingOnAirAppliesTheStagedEdits_data()
    {
        QTest::addColumn<bool>("changeIn");
        QTest::addColumn<bool>("throughHook");
        QTest::newRow("fade only, model signal") << false << false;
        QTest::newRow("fade and In, model signal") << true << false;
        QTest::newRow("fade and In, before ON AIR") << true << true;
    }

    void goingOnAirAppliesTheStagedEdits()
    {
        QFETCH(bool, changeIn);
        QFETCH(bool, throughHook);
        test::LogCapture log;
        const quint64 id = addClip(clip_);
        QVERIFY(loadAndSettle(id));
        PlaylistItemSettings edited = *session_->currentSettings();
        edited.fadeOut.enabled = true;
        if (changeIn)
            edited.inPointMs = 500;
        QVERIFY(session_->stageSettings(edited));
        if (throughHook)
            QVERIFY(session_->applyBeforeOnAir(id));
        model_->setOnAirItem(id);
        QTRY_COMPARE_WITH_TIMEOUT(session_->editItemId(), quint64(0), kWaitMs);
        const PlaylistItemSettings stored = model_->item(id)->settings;
        QVERIFY(stored.fadeOut.enabled);
        // Before ON AIR the points are still free; once ON AIR they are frozen.
        QCOMPARE(stored.inPointMs, changeIn && throughHook ? qint64(500) : qint64(0));
        QCOMPARE(log.contains(QStringLiteral("edit.error.auto_apply_points")), changeIn && !throughHook);
        QVERIFY(!session_->applyBeforeOnAir(id));
    }

    // Unloads wait for a busy player; their continuations run once, in the order asked.
    void unloadsWaitForABusyPlayerAndRunTheirContinuationsInOrder()
    {
        const quint64 first = addClip(clip_);
        const quint64 second = addClip(otherClip_);
        QVERIFY(loadAndSettle(first));
        stopGate().hold();
        session_->loadItem(second, otherClip_);  // the first clip's stop is held
        QList<int> ran;
        QVERIFY(session_->requestUnload(second, [&ran] { ran.append(1); }));
        QVERIFY(session_->isBusy());
        QVERIFY(session_->requestUnload(second, [&ran] { ran.append(2); }));
        session_->loadItem(first, clip_);  // ignored while the unload is pending
        QCOMPARE(session_->editItemId(), second);
        QTest::qWait(100);
        QVERIFY(ran.isEmpty());
        stopGate().release();
        QTRY_COMPARE_WITH_TIMEOUT(ran, (QList<int>{1, 2}), kWaitMs);
        QCOMPARE(session_->editItemId(), quint64(0));
        QCOMPARE(model_->editItemId(), quint64(0));
        QVERIFY(!session_->isBusy());
        QVERIFY(!session_->requestUnload(second, [&ran] { ran.append(3); }));
        QTest::qWait(100);
        QCOMPARE(ran, (QList<int>{1, 2}));
    }

    void aMissingFileIsReportedOnceAndMarksEveryClipOfIt()
    {
        test::LogCapture log;
        const QString doomed = folder_.filePath(QStringLiteral("doomed.mkv"));
        QVERIFY(QFile::copy(clip_, doomed));
        const quint64 id = addClip(doomed);
        const quint64 twin = addClip(doomed);
        const quint64 other = addClip(clip_);
        QVERIFY(QFile::remove(doomed));
        session_->loadItem(id, doomed);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("MEDIA OFFLINE")), kWaitMs);
        QVERIFY(model_->isItemOffline(id));
        QVERIFY(model_->isItemOffline(twin));
        QVERIFY(!model_->isItemOffline(other));
        QVERIFY(!session_->isLoading());
        QTest::qWait(300);  // several ticks of the same offline spell
        QCOMPARE(log.matching(QStringLiteral("MEDIA OFFLINE")).size(), 1);
        QCOMPARE(session_->editItemId(), id);
    }

    // --- transport -------------------------------------------------------------------------

    // Quick steps add up from the previous step's target, also before its seek completed.
    void quickFrameStepsLandThatManyFramesOn_data()
    {
        QTest::addColumn<bool>("ticksBetween");
        QTest::newRow("back to back") << false;
        QTest::newRow("ticks between") << true;
    }

    void quickFrameStepsLandThatManyFramesOn()
    {
        QFETCH(bool, ticksBetween);
        const quint64 id = addClip(clip_);
        QVERIFY(loadAndSettle(id));
        EditPlayer& player = session_->player();
        session_->play();
        QTRY_VERIFY_WITH_TIMEOUT(player.positionMs() > 200, kWaitMs);
        session_->stepFrames(1);  // pauses first
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), kWaitMs);
        const qint64 start = *session_->pendingSeekMs() - (player.stepTargetMs(1000, 1) - 1000);
        for (int i = 1; i < 5; ++i) {
            if (ticksBetween)
                QTest::qWait(40);
            session_->stepFrames(1);
        }
        qint64 expected = start;
        for (int i = 0; i < 5; ++i)
            expected = player.stepTargetMs(expected, 1);
        QVERIFY2(waitForPosition(expected, 2), qPrintable(QString::number(player.positionMs())));
    }

    void jumpsGoToTheirTargets()
    {
        const quint64 id = addClip(clip_);
        QVERIFY(loadAndSettle(id));
        const qint64 duration = session_->player().durationMs();
        session_->jumpToOut();  // no Out point: the duration
        QCOMPARE(session_->pendingSeekMs(), std::optional<qint64>(duration));
        PlaylistItemSettings edited = *session_->currentSettings();
        edited.inPointMs = 1200;
        QVERIFY(session_->stageSettings(edited));
        session_->jumpToIn();  // the staged In counts
        QCOMPARE(session_->pendingSeekMs(), std::optional<qint64>(1200));
        QVERIFY(waitForPosition(1200, 1000));
        session_->jumpToStart();
        QCOMPARE(session_->pendingSeekMs(), std::optional<qint64>(0));
    }

    // EDIT shows the frame that goes ON AIR: a jump lands on its point's own frame, not on the
    // keyframe before it, and a step moves one frame from there.
    void jumpsAndStepsShowTheExactFrame_data()
    {
        QTest::addColumn<QString>("move");
        QTest::addColumn<int>("frame");
        QTest::newRow("Go to In 7.20") << QStringLiteral("in") << 180;
        QTest::newRow("Go to Out 5.50") << QStringLiteral("out") << 137;
        QTest::newRow("Go to End") << QStringLiteral("end") << 249;
        QTest::newRow("Go to In, one step on") << QStringLiteral("in+1") << 181;
        QTest::newRow("Go to In, one step back") << QStringLiteral("in-1") << 179;
    }

    void jumpsAndStepsShowTheExactFrame()
    {
        QFETCH(QString, move);
        QFETCH(int, frame);
        const quint64 id = addClip(barClip_);
        QVERIFY(loadAndSettle(id));
        PlaylistItemSettings edited = *session_->currentSettings();
        edited.inPointMs = 7200;
        edited.outPointMs = 5500 + (move == QLatin1String("out") ? 0 : 4000);
        if (move == QLatin1String("out"))
            edited.inPointMs = 1000;
        QVERIFY(session_->stageSettings(edited));
        if (move == QLatin1String("out"))
            session_->jumpToOut();
        else if (move == QLatin1String("end"))
            session_->jumpToEnd();
        else
            session_->jumpToIn();
        if (move.startsWith(QLatin1String("in"))) {
            QTRY_VERIFY_WITH_TIMEOUT(!session_->pendingSeekMs(), kWaitMs);
            if (move == QLatin1String("in+1"))
                session_->stepFrames(1);
            else if (move == QLatin1String("in-1"))
                session_->stepFrames(-1);
        }
        EditPlayer& player = session_->player();
        int shown = -1;
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < kWaitMs) {
            const auto capture = player.captureFrame();
            shown = capture ? barFrameIndex(capture()) : -1;
            if (!session_->pendingSeekMs() && shown == frame)
                break;
            QTest::qWait(20);
        }
        QCOMPARE(shown, frame);
    }

    // Rewind moves the shown position at twice the clock; releasing it seeks there and resumes a
    // clip that played, reaching the start does not.
    void rewindFollowsTheClockAndEndsWithOneSeek_data()
    {
        QTest::addColumn<qint64>("heldMs");
        QTest::addColumn<bool>("boundary");
        QTest::newRow("released after 2 s") << qint64(2000) << false;
        QTest::newRow("held 5 s to the start") << qint64(5000) << true;
    }

    void rewindFollowsTheClockAndEndsWithOneSeek()
    {
        QFETCH(qint64, heldMs);
        QFETCH(bool, boundary);
        const quint64 id = addClip(longClip_);
        QVERIFY(loadAndSettle(id));
        EditPlayer& player = session_->player();
        session_->seek(10000);
        QVERIFY(waitForPosition(10000, 1000));
        session_->play();
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), kWaitMs);
        session_->startScanBackward();
        QCOMPARE(session_->scanDirection(), -1);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), kWaitMs);
        const QStringList started = scanLogTexts();
        QCOMPARE(started.size(), 1);
        QVERIFY2(started.first().startsWith(QStringLiteral("start direction=-1 pos=")), qPrintable(started.first()));
        QVERIFY(started.first().endsWith(QStringLiteral(" rate=2.0 playing=1 mode=timeline")));
        const qint64 from = started.first().section(QLatin1Char(' '), 2, 2).mid(4).toLongLong();
        QVERIFY(from >= 9000);

        session_->startScanBackward();  // the same button again changes nothing
        QCOMPARE(scanLogTexts().size(), 1);
        fakeNowMs += heldMs;
        const qint64 target = std::max<qint64>(0, from - 2 * heldMs);
        if (boundary) {
            QTRY_COMPARE_WITH_TIMEOUT(session_->scanDirection(), 0, kWaitMs);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(session_->player().positionMs() >= 0, true, kWaitMs);
            QTest::qWait(100);  // a few scan ticks at the same clock
            session_->stopScan();
        }
        QCOMPARE(scanLogTexts().size(), 2);
        QCOMPARE(scanLogTexts().last(), QStringLiteral("stop direction=-1 pos=%1 resume=%2 boundary=%3 ok=1")
                                            .arg(target)
                                            .arg(boundary ? 0 : 1)
                                            .arg(boundary ? 1 : 0));
        QVERIFY(waitForPosition(target, 1000));
        QTRY_COMPARE_WITH_TIMEOUT(player.isPlaying(), !boundary, kWaitMs);
    }

    void fastForwardToTheEndPausesThereAndLogsTheBoundary()
    {
        const quint64 id = addClip(clip_);
        QVERIFY(loadAndSettle(id));
        session_->startScanForward();
        QCOMPARE(session_->scanDirection(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(session_->scanDirection(), 0, kWaitMs);
        const QStringList lines = scanLogTexts();
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines.at(0).endsWith(QStringLiteral(" rate=2.0 playing=0 mode=video")), qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("boundary direction=1 pos=")), qPrintable(lines.at(1)));
        QVERIFY2(lines.at(2).startsWith(QStringLiteral("stop direction=1 pos=")), qPrintable(lines.at(2)));
        QVERIFY(lines.at(2).endsWith(QStringLiteral(" resume=0 boundary=1 ok=1")));
        QVERIFY(!session_->player().isPlaying());
        QCOMPARE(session_->editItemId(), id);
    }

    // --- following the model ---------------------------------------------------------------

    void aBurstOfClipChangesRefreshesTheGotoListOnce_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("added") << QStringLiteral("added");
        QTest::newRow("removed") << QStringLiteral("removed");
        QTest::newRow("moved") << QStringLiteral("moved");
    }

    // A folder's worth of files arrives within one turn of the event loop: a GOTO list rebuilt
    // for every clip of it froze the controller for minutes.
    void aBurstOfClipChangesRefreshesTheGotoListOnce()
    {
        QFETCH(QString, change);
        constexpr int kClips = 40;
        auto* gotoList = panel_->findChild<QComboBox*>(QStringLiteral("editGotoTargetComboBox"));
        QVERIFY(gotoList);
        QList<quint64> ids;
        for (int i = 0; i < kClips; ++i)
            ids.append(addClip(clip_));
        QVERIFY2(!ids.contains(0), "refused");
        QCOMPARE(model_->toDocument().items.size(), kClips);
        QTRY_COMPARE(gotoList->count(), kClips + 1);

        QSignalSpy rebuilds(gotoList->model(), &QAbstractItemModel::rowsRemoved);
        int expectedCount = kClips + 1;
        if (change == QLatin1String("added")) {
            for (int i = 0; i < kClips; ++i)
                addClip(otherClip_);
            expectedCount = 2 * kClips + 1;
        } else if (change == QLatin1String("removed")) {
            for (quint64 id : std::as_const(ids))
                QVERIFY(model_->removeItem(id));
            expectedCount = 1;
        } else {
            for (int i = 1; i < kClips; ++i)
                QVERIFY(model_->moveItemBy(ids.last(), -1));
        }
        QTRY_COMPARE(gotoList->count(), expectedCount);
        QCoreApplication::processEvents();
        QCOMPARE(rebuilds.count(), 1);
        if (change == QLatin1String("moved"))
            QCOMPARE(gotoList->itemData(1).value<quint64>(), ids.last());
    }

    // --- helpers ---------------------------------------------------------------------------

    void mergeTakesOnlyTheFieldsTheOperatorChanged()
    {
        PlaylistItemSettings base;
        PlaylistItemSettings staged = base;
        staged.fadeIn.enabled = true;
        staged.outPointMs = 2000;
        staged.channelTrimTenthsDb[3] = -30;
        PlaylistItemSettings current = base;
        current.endMode = PlaylistEndMode::Goto;
        current.fadeIn.durationMs = 400;
        current.channelTrimTenthsDb[0] = 50;
        const PlaylistItemSettings merged = mergeEditSettings(current, base, staged);
        QVERIFY(merged.fadeIn.enabled);
        QCOMPARE(merged.fadeIn.durationMs, qint64(400));
        QCOMPARE(merged.outPointMs, std::optional<qint64>(2000));
        QCOMPARE(merged.endMode, PlaylistEndMode::Goto);
        // Trims are one block: the staged block wins whole.
        QCOMPARE(merged.channelTrimTenthsDb, staged.channelTrimTenthsDb);
    }

    // The log stays bounded: past 1 MiB the file moves aside (replacing the older one) and
    // starts again with the new line.
    void theScanLogMovesAsideOnceFull()
    {
        const QString path = editScanLogPath();
        QVERIFY(path.contains(QLatin1String("/logs/orvane-edit-scan.log")));
        for (const auto& [file, size] : {std::pair{path + QStringLiteral(".1"), 10}, std::pair{path, 1024 * 1024}}) {
            QFile written(file);
            QVERIFY(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
            written.write(QByteArray(size, 'x'));
        }
        appendEditScanLog(QStringLiteral("start failed direction=1"));
        QCOMPARE(scanLogTexts(), QStringList{QStringLiteral("start failed direction=1")});
        QCOMPARE(QFileInfo(path + QStringLiteral(".1")).size(), qint64(1024 * 1024));
        appendEditScanLog(QStringLiteral("start failed direction=-1"));
        QCOMPARE(scanLogTexts().size(), 2);
    }

    // --- clip settings edits ---------------------------------------------------------------

    // The In/Out rules with their reports; a refused point leaves the staged settings alone.
    void pointsFollowTheirOrderAndDurationRules_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("isIn");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<QString>("report");
        QTest::addColumn<qint64>("storedMs");  // the staged point; -1: unchanged
        QTest::newRow("in typed") << "" << true << qint64(1000) << "EDIT In 00:00:01.00 | clip.mkv" << qint64(1000);
        QTest::newRow("out typed") << "" << false << qint64(2500) << "EDIT Out 00:00:02.50 | clip.mkv" << qint64(2500);
        QTest::newRow("out typed past the end") << "" << false << qint64(3600)
                                                << "Set the In/Out point within the media duration." << qint64(-1);
        QTest::newRow("in at the end") << "" << true << qint64(-2)
                                       << "Set the In point before the Out point and the end of the media."
                                       << qint64(-1);
        QTest::newRow("in at out") << "out 2000" << true << qint64(2000)
                                   << "Set the In point before the Out point and the end of the media."
                                   << qint64(-1);
        QTest::newRow("out at in") << "in 1000" << false << qint64(1000) << "Set the Out point after the In point."
                                   << qint64(-1);
        QTest::newRow("out before in") << "in 1000" << false << qint64(500) << "Set the Out point after the In point."
                                       << qint64(-1);
        QTest::newRow("settings locked") << "locked" << true << qint64(1000) << "edit.error.points_settings_locked"
                                         << qint64(-1);
        QTest::newRow("nothing in EDIT") << "empty" << true << qint64(1000) << "edit.error.media_not_loaded"
                                         << qint64(-1);
    }

    void pointsFollowTheirOrderAndDurationRules()
    {
        QFETCH(QString, situation);
        QFETCH(bool, isIn);
        QFETCH(qint64, positionMs);
        QFETCH(QString, report);
        QFETCH(qint64, storedMs);
        const quint64 id = addClip(clip_);
        if (situation != QLatin1String("empty"))
            QVERIFY(loadAndSettle(id));
        if (situation == QLatin1String("out 2000"))
            session_->setOutPointTime(2000);
        if (situation == QLatin1String("in 1000"))
            session_->setInPointTime(1000);
        if (situation == QLatin1String("locked"))
            model_->setItemSettingsLocked(id, true);
        const PlaylistItemSettings before = session_->currentSettings().value_or(PlaylistItemSettings{});
        if (positionMs == -2)
            positionMs = session_->player().durationMs();
        test::LogCapture log;
        if (isIn)
            session_->setInPointTime(positionMs);
        else
            session_->setOutPointTime(positionMs);
        QVERIFY(log.contains(report));
        const PlaylistItemSettings after = session_->currentSettings().value_or(PlaylistItemSettings{});
        if (storedMs < 0) {
            QCOMPARE(after, before);
        } else if (isIn) {
            QCOMPARE(after.inPointMs, storedMs);
        } else {
            QCOMPARE(after.outPointMs, std::optional<qint64>(storedMs));
        }
        QCOMPARE(model_->item(id)->settings.inPointMs, qint64(0));  // staged, not stored
    }

    // The ON AIR clip stays in EDIT while its unload waits for a busy player: its points are locked.
    void pointsOfTheOnAirClipAreLocked()
    {
        const quint64 id = addClip(clip_);
        QVERIFY(loadAndSettle(id));
        stopGate().hold();
        model_->setOnAirItem(id);
        // The held stop keeps the unload waiting: a clip gone from EDIT at once did not wait for it.
        QCOMPARE(session_->editItemId(), id);
        const qint64 inBefore = session_->currentSettings().value_or(PlaylistItemSettings{}).inPointMs;
        test::LogCapture log;
        session_->setInPointTime(1000);
        QVERIFY(log.contains(QStringLiteral("edit.error.points_locked")));
        QCOMPARE(session_->currentSettings().value_or(PlaylistItemSettings{}).inPointMs, inBefore);
        stopGate().release();
    }

    // ShowTime points equal to IN or OUT store nothing, reset clears, and a still stores nothing.
    void showTimePointsEqualToInOrOutStoreNothing_data()
    {
        QTest::addColumn<bool>("start");
        QTest::addColumn<qint64>("positionMs");  // -1: reset
        QTest::addColumn<bool>("still");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::newRow("start at 1 s") << true << qint64(1000) << false << std::optional<qint64>(1000);
        QTest::newRow("start at IN") << true << qint64(500) << false << std::optional<qint64>();
        QTest::newRow("end at 2 s") << false << qint64(2000) << false << std::optional<qint64>(2000);
        QTest::newRow("end at OUT") << false << qint64(2500) << false << std::optional<qint64>();
        QTest::newRow("start reset") << true << qint64(-1) << false << std::optional<qint64>();
        QTest::newRow("start of a still") << true << qint64(1000) << true << std::optional<qint64>();
    }

    void showTimePointsEqualToInOrOutStoreNothing()
    {
        QFETCH(bool, start);
        QFETCH(qint64, positionMs);
        QFETCH(bool, still);
        QFETCH(std::optional<qint64>, expected);
        PlaylistItemRequest request;
        request.filePath = clip_;
        request.mediaType = still ? PlaylistMediaType::StillImage : PlaylistMediaType::Video;
        const quint64 id = model_->addItems({request}).value(0);
        QVERIFY(loadAndSettle(id));
        PlaylistItemSettings settings = *session_->currentSettings();
        settings.inPointMs = 500;
        settings.outPointMs = 2500;
        settings.showStartMs = 700;  // a reset must clear a set point
        settings.showEndMs = 2300;
        QVERIFY(model_->setItemSettings(id, settings));
        if (positionMs < 0)
            session_->setShowTimePoint(start, std::nullopt, true);
        else
            session_->setShowTimePoint(start, positionMs, false);
        const PlaylistItemSettings after = *session_->currentSettings();
        const std::optional<qint64> other = start ? after.showEndMs : after.showStartMs;
        QCOMPARE(start ? after.showStartMs : after.showEndMs, still ? (start ? settings.showStartMs : settings.showEndMs) : expected);
        QCOMPARE(other, start ? settings.showEndMs : settings.showStartMs);
    }

    // Each slot's own condition: crossfade only after repeat, next or GOTO; repeat options only
    // with repeat; a GOTO target only for GOTO ends and never offline.
    void settingsSlotsCheckTheirConditions_data()
    {
        QTest::addColumn<int>("endMode");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<bool>("stored");
        QTest::newRow("crossfade after stop") << 0 << "crossfade" << false;
        QTest::newRow("crossfade after next") << 3 << "crossfade" << true;
        QTest::newRow("repeat options after next") << 3 << "repeat" << false;
        QTest::newRow("repeat options after repeat") << 2 << "repeat" << true;
        QTest::newRow("goto after pause") << 1 << "goto" << false;
        QTest::newRow("goto after goto") << 4 << "goto" << true;
        QTest::newRow("offline goto") << 4 << "goto offline" << false;
    }

    void settingsSlotsCheckTheirConditions()
    {
        QFETCH(int, endMode);
        QFETCH(QString, slot);
        QFETCH(bool, stored);
        const quint64 id = addClip(clip_);
        const quint64 target = addClip(otherClip_);
        QVERIFY(loadAndSettle(id));
        session_->setEndMode(PlaylistEndMode(endMode));
        QCOMPARE(session_->currentSettings()->endMode, PlaylistEndMode(endMode));
        test::LogCapture log;
        PlaylistItemSettings expected = *session_->currentSettings();
        if (slot == QLatin1String("crossfade")) {
            session_->setEndCrossfade(true, 1500);
            expected.endCrossfade = {true, 1500};
            if (stored)
                QVERIFY(log.contains(QStringLiteral("EDIT End Crossfade: ON (1.5 s) | clip.mkv")));
        } else if (slot == QLatin1String("repeat")) {
            session_->setRepeatOptions(0, PlaylistRepeatEndMode::Next);
            expected.repeatCount = 0;
            expected.repeatEndMode = PlaylistRepeatEndMode::Next;
            if (stored)
                QVERIFY(log.contains(QStringLiteral("EDIT Repeat: ∞ | After: Next | clip.mkv")));
        } else {
            if (slot == QLatin1String("goto offline"))
                model_->markItemMediaOffline(target);
            session_->setGotoTarget(target);
            expected.gotoTargetItemId = target;
            if (stored)
                QVERIFY(log.contains(QStringLiteral("EDIT GOTO: P1-002 | ")));
        }
        QCOMPARE(*session_->currentSettings() == expected, stored);
    }

    void enablingChannelOneOfAMonoSourceEnablesChannelTwo()
    {
        const QString mono = folder_.filePath(QStringLiteral("mono.mkv"));
        test::MediaSpec media;
        media.durationMs = 2000;
        media.audioChannels = 1;
        QString error;
        QVERIFY2(test::generateMediaFile(mono, media, &error), qPrintable(error));
        const quint64 id = addClip(mono);
        QVERIFY(loadAndSettle(id));
        QTRY_COMPARE_WITH_TIMEOUT(session_->sourceChannels(), 1, kWaitMs);
        PlaylistItemSettings none = *session_->currentSettings();
        none.audioChannelMask = 0;
        QVERIFY(session_->stageSettings(none));
        session_->setAudioChannelEnabled(0, true);
        QCOMPARE(session_->currentSettings()->audioChannelMask, 0b11);
        session_->setAudioChannelEnabled(0, false);
        QCOMPARE(session_->currentSettings()->audioChannelMask, 0);
        session_->setAudioChannelEnabled(16, true);  // no such channel
        QCOMPARE(session_->currentSettings()->audioChannelMask, 0);
    }

    // Trims skip the staging: they are stored at once, limited to -60.0..+12.0 dB.
    void channelTrimsAreLimitedAndStoredAtOnce_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("tenthsDb");
        QTest::addColumn<int>("stored");
        QTest::newRow("above +12 dB") << 0 << 200 << 120;
        QTest::newRow("below -60 dB") << 15 << -700 << -600;
        QTest::newRow("within") << 3 << -35 << -35;
    }

    void channelTrimsAreLimitedAndStoredAtOnce()
    {
        QFETCH(int, channel);
        QFETCH(int, tenthsDb);
        QFETCH(int, stored);
        const quint64 id = addClip(clip_);
        QVERIFY(loadAndSettle(id));
        session_->setFadeIn(true, 500);  // a staged edit stays staged
        QVERIFY(session_->channelTrimsEditable());
        QVERIFY(session_->setChannelTrim(channel, tenthsDb));
        QCOMPARE(model_->item(id)->settings.channelTrimTenthsDb[std::size_t(channel)], stored);
        QCOMPARE(session_->channelTrims().value(channel), stored);
        QVERIFY(session_->hasPendingChanges());
        QVERIFY(!model_->item(id)->settings.fadeIn.enabled);
        QVERIFY(!session_->setChannelTrim(16, 0));
        model_->setItemSettingsLocked(id, true);
        QVERIFY(!session_->channelTrimsEditable());
        QVERIFY(!session_->setChannelTrim(channel, 0));
        QCOMPARE(model_->item(id)->settings.channelTrimTenthsDb[std::size_t(channel)], stored);
    }

    void onlyANewPflChannelPairRestartsPfl()
    {
        session_->setPflDeviceId(QStringLiteral("test-device"));
        QSignalSpy changes(session_->pflOutput(), &EditPflOutput::stateChanged);
        AudioRoutingConfig routing = loadAudioRouting();
        routing.multichannel = !routing.multichannel;
        session_->applyAudioRouting(routing);
        QCOMPARE(changes.size(), 0);
        routing.pflChannelOffset += 2;
        session_->applyAudioRouting(routing);
        QCOMPARE(changes.size(), 1);
        session_->applyAudioRouting(routing);
        QCOMPARE(changes.size(), 1);
    }

    void nominalVolumeIsStagedAndReported()
    {
        const quint64 id = addClip(clip_);
        QVERIFY(loadAndSettle(id));
        test::LogCapture log;
        session_->setNominalVolume(-960);
        QVERIFY(log.contains(QStringLiteral("EDIT Nominal Volume: \u2212\u221E | clip.mkv")));
        session_->setNominalVolume(-65);
        QVERIFY(log.contains(QStringLiteral("EDIT Nominal Volume: -6.5 dB | clip.mkv")));
        QCOMPARE(session_->currentSettings()->nominalVolumeTenthsDb, -65);
        QCOMPARE(model_->item(id)->settings.nominalVolumeTenthsDb, 0);
    }

    void nominalVolumeGainIsSilentFromMinus960()
    {
        QCOMPARE(nominalVolumeGain(-960), 0.0);
        QVERIFY(nominalVolumeGain(-959) > 0.0);
        QCOMPARE(nominalVolumeGain(0), 1.0);
        QVERIFY(qAbs(nominalVolumeGain(-60) - 0.5012) < 0.001);
    }

    void aSecondShutdownChangesNothing()
    {
        session_->shutdown();
        session_->shutdown();
        QTRY_VERIFY_WITH_TIMEOUT(session_->isShutDown(), kWaitMs);
        const quint64 id = addClip(clip_);
        session_->loadItem(id, clip_);
        QCOMPARE(session_->editItemId(), quint64(0));
        QVERIFY(!session_->resetEditor());
    }
};

PLOVIS_TEST_MAIN(EditSessionTest)
#include "tst_editsession.moc"
