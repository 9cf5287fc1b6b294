// The restart offers from fake signals: the banner's place, its reason by precedence, Later,
// the GPU loss offered once however often the check runs (a lost adapter simulated), the
// questions of Restart; the relaunch arguments, a real detached start of a stand-in program
// that records its arguments, and a program that cannot start.
#include "controller/orderlyshutdown.h"
#include "controller/restartoffers.h"
#include "controller/shutdowndeadline.h"

#include "hostservices/networktimeclock.h"

#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "support/logcapture.h"
#include "support/testmain.h"
#include "video/gpuenvironment.h"
#include "desktop/widgetsupport/modalscript.h"

#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using plovis::test::LogCapture;
using plovis::test::ModalScript;

namespace {

// The power monitor's clocks and display text, stepped by the test.
struct FakeMonitorSources
{
    qint64 bootMs = 100000;
    qint64 awakeMs = 100000;
    QString displays = QStringLiteral("HDMI-1 1920x1080 (1920x1080 at 0,0) 60Hz");
    plovis::PowerMonitorSources sources()
    {
        return {[this] { return bootMs; }, [this] { return awakeMs; }, [this] { return displays; }};
    }
    // Time passes beyond the monitor's 60 s report window.
    void laterOn()
    {
        bootMs += 61000;
        awakeMs += 61000;
    }
};

// A controller window with a menu bar and one row below it, and the offers on top.
struct Rig
{
    explicit Rig(std::function<QString()> gpuLoss = [] { return QString(); })
    {
        layout = new QVBoxLayout(&window);
        layout->setMenuBar(new QMenuBar(&window));
        layout->addWidget(new QWidget(&window));
        offers = std::make_unique<RestartOffers>(RestartOffers::Services{
            &window, layout, &model, [this] { return shutdownStarted; }, [this] { return saveAnswer; },
            [] { return QStringLiteral("/shows/Evening.orvane"); }, [this] { ++restarts; }, std::move(gpuLoss),
            monitorTime.sources()});
        offers->buildResumeBanner();
        window.show();
    }

    QLabel* message() const
    {
        // The icon is the first label, the reason the second.
        const QList<QLabel*> labels = offers->banner()->findChildren<QLabel*>();
        return labels.size() == 2 ? labels.at(1) : nullptr;
    }
    QPushButton* restart() const { return offers->banner()->findChild<QPushButton*>(QStringLiteral("resumeRestartButton")); }
    QPushButton* later() const { return offers->banner()->findChild<QPushButton*>(QStringLiteral("resumeLaterButton")); }
    bool buttonsShown() const { return restart()->isVisible() && later()->isVisible(); }

    // Through the monitor, as the running program gets them.
    void resume()
    {
        monitorTime.laterOn();
        offers->resumeMonitor()->reportResume(QStringLiteral("suspend-gap"));
    }
    void displayChange()
    {
        monitorTime.laterOn();
        monitorTime.displays += QStringLiteral("\nHDMI-2 1280x720 (1280x720 at 1920,0) 60Hz");
        offers->resumeMonitor()->reportDisplayChange();
    }

    FakeMonitorSources monitorTime;
    QWidget window;
    QVBoxLayout* layout = nullptr;
    PlaylistModel model;
    bool shutdownStarted = false;
    bool saveAnswer = true;
    int restarts = 0;
    std::unique_ptr<RestartOffers> offers;
};

// A shell script that writes each argument on a line of $ORVANE_ARGV_FILE.
QString writeStandIn(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("stand-in.sh"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$ORVANE_ARGV_FILE.part\"\nmv \"$ORVANE_ARGV_FILE.part\" "
                 "\"$ORVANE_ARGV_FILE\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

class TestRestartOffers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The shutdown below arms the process-wide deadline; it must not end this test.
        setShutdownDeadlineOverrideMs(24ull * 3600 * 1000);
    }
    void cleanup()
    {
        qApp->setProperty("gpu.lossReported", QVariant());
        qApp->setProperty("gpu.activeLuid", QVariant());
        resetGpuEnvironmentStateForTesting();
    }

    void bannerWaitsHiddenBelowTheMenuBar();
    void offersChooseTheReasonByPrecedence_data();
    void offersChooseTheReasonByPrecedence();
    void aLostAdapterIsOfferedOnceOverManyChecks();
    void aSleepFoundTwiceIsOfferedOnce();
    void aResumeSynchronisesTheNetworkClock();
    void offersAreIgnoredOnceTheShutdownBegan();
    void restartAsksFirst_data();
    void restartAsksFirst();
    void relaunchArgumentsKeepOnlyTheirOwn_data();
    void relaunchArgumentsKeepOnlyTheirOwn();
    void aRealDetachedRelaunchGetsTheArguments();
    void aMissingProgramWarnsAndTheShutdownStillCloses();
};

void TestRestartOffers::bannerWaitsHiddenBelowTheMenuBar()
{
    Rig rig;
    QWidget* banner = rig.offers->banner();
    QCOMPARE(banner->objectName(), QStringLiteral("resumeBanner"));
    QCOMPARE(rig.layout->itemAt(0)->widget(), banner);
    QVERIFY(banner->isHidden());
    QVERIFY(rig.offers->gpuLossCheckTimer()->isActive());
    QCOMPARE(rig.offers->gpuLossCheckTimer()->interval(), 10000);
    // The reason is plain text.
    QCOMPARE(rig.message()->textFormat(), Qt::PlainText);
}

void TestRestartOffers::offersChooseTheReasonByPrecedence_data()
{
    // Steps: "audio:0" / "audio:1" (followed), "gpu", "later".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("messages");  // after each step
    QTest::addColumn<QList<bool>>("buttons");   // after each step
    QTest::newRow("audio lost, then followed")
        << QStringList{"audio:0", "audio:1"}
        << QStringList{"resume.banner.audio_lost_message", "resume.banner.audio_message"} << QList<bool>{true, true};
    QTest::newRow("GPU, then audio: the GPU text stays")
        << QStringList{"gpu", "audio:1"} << QStringList{"resume.banner.gpu_message", "resume.banner.gpu_message"}
        << QList<bool>{true, true};
    QTest::newRow("Later until the next offer")
        << QStringList{"audio:0", "later", "audio:1"}
        << QStringList{"resume.banner.audio_lost_message", "resume.banner.later_message", "resume.banner.audio_message"}
        << QList<bool>{true, false, true};
    QTest::newRow("a resume") << QStringList{"resume"} << QStringList{"resume.banner.message"} << QList<bool>{true};
    QTest::newRow("a display change on a resume message leaves it")
        << QStringList{"resume", "display"} << QStringList{"resume.banner.message", "resume.banner.message"}
        << QList<bool>{true, true};
    QTest::newRow("a display change on a hidden banner, then again")
        << QStringList{"display", "display"}
        << QStringList{"resume.banner.display_message", "resume.banner.display_message"} << QList<bool>{true, true};
    QTest::newRow("a display change after Later")
        << QStringList{"resume", "later", "display"}
        << QStringList{"resume.banner.message", "resume.banner.later_message", "resume.banner.display_message"}
        << QList<bool>{true, false, true};
    QTest::newRow("a resume after a display change")
        << QStringList{"display", "resume"} << QStringList{"resume.banner.display_message", "resume.banner.message"}
        << QList<bool>{true, true};
    QTest::newRow("a resume after the GPU keeps the GPU text")
        << QStringList{"gpu", "later", "resume"}
        << QStringList{"resume.banner.gpu_message", "resume.banner.later_message", "resume.banner.gpu_message"}
        << QList<bool>{true, false, true};
    QTest::newRow("a display change on an audio message leaves it")
        << QStringList{"audio:1", "display"} << QStringList{"resume.banner.audio_message", "resume.banner.audio_message"}
        << QList<bool>{true, true};
    QTest::newRow("Later, then the GPU") << QStringList{"audio:1", "later", "gpu"}
                                         << QStringList{"resume.banner.audio_message", "resume.banner.later_message",
                                                        "resume.banner.gpu_message"}
                                         << QList<bool>{true, false, true};
}

void TestRestartOffers::offersChooseTheReasonByPrecedence()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, messages);
    QFETCH(QList<bool>, buttons);
    bool gpuLost = false;
    Rig rig([&gpuLost] { return std::exchange(gpuLost, false) ? QStringLiteral("adapter gone") : QString(); });
    LogCapture log;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QString& step = steps.at(i);
        if (step.startsWith(QLatin1String("audio:"))) {
            rig.offers->offerRestartAfterAudioChange(step.endsWith(QLatin1Char('1')));
        } else if (step == QLatin1String("gpu")) {
            gpuLost = true;
            rig.offers->offerRestartAfterGpuLoss();
        } else if (step == QLatin1String("resume")) {
            rig.resume();
        } else if (step == QLatin1String("display")) {
            rig.displayChange();
        } else {
            QTest::mouseClick(rig.later(), Qt::LeftButton);
        }
        QCOMPARE(rig.message()->text(), messages.at(i));
        QCOMPARE(rig.buttonsShown(), buttons.at(i));
        // Once shown, the banner never goes away.
        QVERIFY(rig.offers->banner()->isVisible());
    }
    QCOMPARE(log.matching(QStringLiteral("AUDIO_DEVICE restart offered, followed=")).size(),
             steps.filter(QStringLiteral("audio:")).size());
    if (steps.contains(QStringLiteral("audio:0")))
        QVERIFY(log.contains(QStringLiteral("AUDIO_DEVICE restart offered, followed= false")));
    if (steps.contains(QStringLiteral("gpu")))
        QVERIFY(log.contains(QStringLiteral("GPU lost, restart offered: adapter gone")));
    QCOMPARE(log.matching(QStringLiteral("POWER restart postponed")).size(),
             steps.count(QStringLiteral("later")));
}

void TestRestartOffers::aLostAdapterIsOfferedOnceOverManyChecks()
{
    // The adapter the program output was placed on is not among the machine's adapters.
    qApp->setProperty("gpu.activeLuid", qint64(0x7edcba9876543210));
    qApp->setProperty("gpu.activeName", QStringLiteral("Test Adapter"));
    Rig rig{std::function<QString()>()};
    LogCapture log;
    // The check's own timer, run fast.
    QTimer* check = rig.offers->gpuLossCheckTimer();
    QSignalSpy ticks(check, &QTimer::timeout);
    check->start(1);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 25, 30000);
    QCOMPARE(log.matching(QStringLiteral("GPU lost, restart offered:")).size(), 1);
    QVERIFY(log.contains(QStringLiteral("(Test Adapter) is no longer available")));
    QCOMPARE(rig.message()->text(), QStringLiteral("resume.banner.gpu_message"));
    QVERIFY(rig.buttonsShown());
}

// The monitor's gap check and a logind wake-up for the same sleep: one log line, one offer.
void TestRestartOffers::aSleepFoundTwiceIsOfferedOnce()
{
    Rig rig;
    LogCapture log;
    rig.monitorTime.bootMs += 2000 + 30000;
    rig.monitorTime.awakeMs += 2000;
    rig.offers->resumeMonitor()->checkSuspendGap();
    rig.offers->resumeMonitor()->reportResume(QStringLiteral("power-broadcast"));
    QCOMPARE(log.matching(QStringLiteral("POWER resume detected:")).size(), 1);
    QVERIFY(log.contains(QStringLiteral("POWER suspended for about 30 s")));
    QVERIFY(rig.offers->banner()->isVisible());
    QCOMPARE(rig.message()->text(), QStringLiteral("resume.banner.message"));
    QVERIFY(rig.buttonsShown());
}

void TestRestartOffers::aResumeSynchronisesTheNetworkClock()
{
    // With the network off each synchronisation starts and fails at once.
    qputenv("ORVANE_NTP_SERVER", "off");
    plovis::NetworkTimeClock clock;
    QSignalSpy started(&clock, &plovis::NetworkTimeClock::synchronizationStarted);
    QTRY_COMPARE(started.size(), 1); // the one right after construction
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    PlaylistModel model;
    FakeMonitorSources time;
    RestartOffers offers(RestartOffers::Services{&window, layout, &model, {}, {}, {}, {}, [] { return QString(); },
                                                 time.sources(), &clock});
    offers.buildResumeBanner();
    time.laterOn();
    offers.resumeMonitor()->reportResume(QStringLiteral("suspend-gap"));
    QCOMPARE(started.size(), 2);
    QVERIFY(!clock.isSynchronizing());
}

void TestRestartOffers::offersAreIgnoredOnceTheShutdownBegan()
{
    Rig rig([] { return QStringLiteral("adapter gone"); });
    rig.shutdownStarted = true;
    rig.offers->offerRestartAfterAudioChange(true);
    rig.offers->offerRestartAfterGpuLoss();
    rig.resume();
    rig.displayChange();
    QVERIFY(rig.offers->banner()->isHidden());
    QTest::mouseClick(rig.restart(), Qt::LeftButton);
    QCOMPARE(rig.restarts, 0);
    // The banner gone with its window: nothing to show and no crash.
    rig.shutdownStarted = false;
    delete rig.offers->banner();
    rig.offers->offerRestartAfterAudioChange(false);
    rig.resume();
    rig.displayChange();
    rig.offers->offerRestartAfterGpuLoss();
    rig.offers->updateResumeBanner();
    QVERIFY(!rig.offers->banner());
}

void TestRestartOffers::restartAsksFirst_data()
{
    QTest::addColumn<bool>("onAir");
    QTest::addColumn<int>("onAirAnswer");
    QTest::addColumn<bool>("saveAnswer");
    QTest::addColumn<int>("restarts");
    QTest::newRow("nothing ON AIR, saved") << false << 0 << true << 1;
    QTest::newRow("nothing ON AIR, save cancelled") << false << 0 << false << 0;
    QTest::newRow("ON AIR, Yes") << true << int(QMessageBox::Yes) << true << 1;
    QTest::newRow("ON AIR, No") << true << int(QMessageBox::No) << true << 0;
    QTest::newRow("ON AIR, Yes, save cancelled") << true << int(QMessageBox::Yes) << false << 0;
}

void TestRestartOffers::restartAsksFirst()
{
    QFETCH(bool, onAir);
    QFETCH(int, onAirAnswer);
    QFETCH(bool, saveAnswer);
    QFETCH(int, restarts);
    Rig rig;
    rig.saveAnswer = saveAnswer;
    if (onAir) {
        QTemporaryDir media;
        QFile clipFile(media.filePath(QStringLiteral("Clip.mp4")));
        QVERIFY(clipFile.open(QIODevice::WriteOnly));
        clipFile.close();
        PlaylistItemRequest request;
        request.filePath = clipFile.fileName();
        request.mediaType = PlaylistMediaType::Video;
        const QList<quint64> clips = rig.model.addItems({request});
        QCOMPARE(clips.size(), 1);
        rig.model.setOnAirItem(clips.first());
        QVERIFY(rig.model.onAirItemId() != 0);
    }
    rig.offers->offerRestartAfterAudioChange(false);
    QStringList asked;
    ModalScript script;
    if (onAir)
        script.expectMessageBox(&asked, QMessageBox::StandardButton(onAirAnswer));
    LogCapture log;
    QTest::mouseClick(rig.restart(), Qt::LeftButton);
    QVERIFY(script.done());
    QCOMPARE(asked, onAir ? QStringList{QStringLiteral("resume.restart.on_air")} : QStringList{});
    QCOMPARE(rig.restarts, restarts);
    QCOMPARE(log.contains(QStringLiteral("POWER restart requested, project: /shows/Evening.orvane")), restarts == 1);
    // A refused restart leaves the offer as it was.
    QVERIFY(rig.buttonsShown());
}

void TestRestartOffers::relaunchArgumentsKeepOnlyTheirOwn_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("project and add-on flag replaced")
        << QStringList{"--program-output-4k", "--open-project", "/old.orvane", "--addon-restart-complete"}
        << "/now.orvane"
        << QStringList{"--program-output-4k", "--wait-pid", "4242", "--open-project", "/now.orvane"};
    QTest::newRow("= forms dropped") << QStringList{"--open-project=/old.orvane", "--wait-pid=17", "-x"} << "/p"
                                     << QStringList{"-x", "--wait-pid", "4242", "--open-project", "/p"};
    QTest::newRow("exactly one --wait-pid")
        << QStringList{"--wait-pid", "17", "--wait-pid", "18"} << ""
        << QStringList{"--wait-pid", "4242"};
    QTest::newRow("no project: none passed on") << QStringList{"--open-project", "/old.orvane"} << ""
                                                << QStringList{"--wait-pid", "4242"};
    QTest::newRow("--addon-restart alone, its next judged on its own")
        << QStringList{"--addon-restart-error=x y", "--wait-pid", "9", "keep"} << ""
        << QStringList{"keep", "--wait-pid", "4242"};
    QTest::newRow("comparisons are case-sensitive")
        << QStringList{"--Open-Project", "/a", "--WAIT-PID=1"} << ""
        << QStringList{"--Open-Project", "/a", "--WAIT-PID=1", "--wait-pid", "4242"};
    QTest::newRow("a trailing option without its value") << QStringList{"a", "--open-project"} << ""
                                                         << QStringList{"a", "--wait-pid", "4242"};
}

void TestRestartOffers::relaunchArgumentsKeepOnlyTheirOwn()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, project);
    QFETCH(QStringList, expected);
    QCOMPARE(relaunchArguments(arguments, 4242, project), expected);
}

void TestRestartOffers::aRealDetachedRelaunchGetsTheArguments()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString standIn = writeStandIn(dir);
    QVERIFY(!standIn.isEmpty());
    const QString recorded = dir.filePath(QStringLiteral("argv.txt"));
    qputenv("ORVANE_ARGV_FILE", QFile::encodeName(recorded));
    const QStringList arguments =
        relaunchArguments({QStringLiteral("--open-project=/old one.orvane"), QStringLiteral("--program-output-4k")},
                          QCoreApplication::applicationPid(), QStringLiteral("/shows/with space.orvane"));
    QVERIFY(RestartOffers::relaunchProgram(standIn, arguments));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(recorded), 30000);
    QFile file(recorded);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines, (QStringList{QStringLiteral("--program-output-4k"), QStringLiteral("--wait-pid"),
                                 QString::number(QCoreApplication::applicationPid()), QStringLiteral("--open-project"),
                                 QStringLiteral("/shows/with space.orvane")}));
    qunsetenv("ORVANE_ARGV_FILE");
}

void TestRestartOffers::aMissingProgramWarnsAndTheShutdownStillCloses()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no-such-program"));
    QWidget window;
    window.show();
    OrderlyShutdown shutdown(OrderlyShutdown::Services{nullptr, &window});
    bool relaunched = true;
    shutdown.setRelaunchProgram([&] { relaunched = RestartOffers::relaunchProgram(missing, {QStringLiteral("--wait-pid"), QStringLiteral("1")}); });
    QStringList told;
    ModalScript script;
    script.expectMessageBox(&told);
    LogCapture log;
    shutdown.requestRelaunch();
    shutdown.beginShutdown();
    QTRY_VERIFY_WITH_TIMEOUT(shutdown.isComplete(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 30000);
    QVERIFY(!relaunched);
    QCOMPARE(told, QStringList{QStringLiteral("resume.restart.failed")});
    QVERIFY(log.contains(QStringLiteral("POWER restart could not start ") + missing));
}

PLOVIS_TEST_MAIN(TestRestartOffers)
#include "tst_restartoffers.moc"
