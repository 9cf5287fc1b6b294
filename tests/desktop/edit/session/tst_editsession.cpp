// The EDIT session with a real player on generated media, a real playlist model and the EDIT
// panel: loading and replacing, staging and Apply, the automatic apply when the clip goes ON AIR,
// deferred unloads, a missing file, frame steps, jumps and the scans with their log.

#include "edit/session/editsessioncontroller.h"

#include "edit/widgets/editpanel.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "video/asyncpipelinestop.h"
#include "support/logcapture.h"
#include "support/mediagenerator.h"
#include "tests/desktop/edit/player/stopgate.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <atomic>

using namespace plovis;

namespace {

constexpr int kWaitMs = 30000;

std::atomic<qint64> fakeNowMs{100000};

using test::stopGate;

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
    QString clip_, otherClip_, longClip_;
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
    }

    void init()
    {
        window_ = std::make_unique<QWidget>();
        panel_ = new EditPanel(nullptr, window_.get(), nullptr);
        // The model keeps every file online: the EDIT player is the one that finds a file missing.
        model_ = std::make_unique<PlaylistModel>(nullptr, [](const QString&) { return true; }, 1000);
        EditSessionController::Options options;
        options.clock = [] { return fakeNowMs.load(); };
        session_ = std::make_unique<EditSessionController>(panel_, nullptr, model_.get(), nullptr, options);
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
