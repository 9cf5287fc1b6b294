// The controller as a process, through the real start-up on a generated demo project: every way
// of closing it ends with exactly one "Shutdown complete" record, written last, and exit code 0;
// a worker that never becomes idle ends it through the deadline with 124. On Xvfb, as
// scripts/demo runs it, the window is mapped with its menu bar and the project in its title, and
// a screenshot of the screen is written to the artifacts folder.
#include "support/mediagenerator.h"
#include "support/testmain.h"

#include <QDir>
#include <QImage>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray output;
    QList<QJsonObject> records;
    QString dataFolder; // the run's writable application data folder
};

QString driver()
{
    return qEnvironmentVariable("ORVANE_CONTROLLER_DRIVER");
}

// Every record of every log part of a run's data folder, oldest part first.
QList<QJsonObject> logRecords(const QString& home)
{
    QStringList parts;
    QDirIterator it(home + QStringLiteral("/.local/share/Orvane-Dev/logs"), {QStringLiteral("orvane-*.jsonl")});
    while (it.hasNext())
        parts << it.next();
    parts.sort();
    QList<QJsonObject> records;
    for (const QString& part : parts) {
        QFile file(part);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (!line.isEmpty())
                records.append(QJsonDocument::fromJson(line).object());
        }
    }
    return records;
}

int countShutdownRecords(const QList<QJsonObject>& records)
{
    int count = 0;
    for (const QJsonObject& record : records)
        count += record.value(QStringLiteral("message")).toString() == QLatin1String("Shutdown complete");
    return count;
}

} // namespace

class ControllerProcessTest : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QString project;
    int runCounter = 0;

    // Runs the driver (under Xvfb when asked) in a fresh HOME. signal: sent after "READY".
    Run runDriver(const QString& scenario, bool onXvfb, int signal = 0, const QStringList& extraEnvironment = {})
    {
        const QString home = folder.filePath(QStringLiteral("home-%1").arg(++runCounter));
        QDir().mkpath(home);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("ORVANE_CONTROLLER_SCENARIO"), scenario);
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        for (const QString& entry : extraEnvironment)
            environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));

        QString program = driver();
        QStringList arguments{QStringLiteral("--open-project"), project};
        if (onXvfb) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.remove(QStringLiteral("DISPLAY"));
            // A start number of our own keeps parallel runs from racing for the same display.
            const int serverNumber = 200 + int(QCoreApplication::applicationPid() % 500);
            arguments = QStringList{QStringLiteral("-a"), QStringLiteral("-n"), QString::number(serverNumber),
                                    QStringLiteral("-s"), QStringLiteral("-screen 0 1920x1080x24"), program}
                + arguments;
            program = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        } else {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }

        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        Run run;
        if (!process.waitForStarted(30000))
            return run;
        if (signal != 0) {
            QTest::qWaitFor([&] {
                process.waitForReadyRead(100);
                run.output += process.readAllStandardOutput();
                return run.output.contains("READY") || process.state() == QProcess::NotRunning;
            }, 60000);
            ::kill(pid_t(process.processId()), signal);
        }
        if (!process.waitForFinished(90000)) {
            process.kill();
            process.waitForFinished();
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        run.output += process.readAllStandardOutput() + process.readAllStandardError();
        run.records = logRecords(home);
        run.dataFolder = home + QStringLiteral("/.local/share/Orvane-Dev");
        return run;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(QFileInfo(driver()).isExecutable());
        const QString media = folder.filePath(QStringLiteral("media"));
        QVERIFY(QDir().mkpath(media));
        QString error;
        plovis::test::MediaSpec clip;
        QVERIFY2(plovis::test::generateMediaFile(media + QStringLiteral("/Opening.mp4"), clip, &error), qPrintable(error));
        plovis::test::MediaSpec still;
        still.kind = plovis::test::MediaSpec::Kind::StillImage;
        QVERIFY2(plovis::test::generateMediaFile(media + QStringLiteral("/Logo.png"), still, &error), qPrintable(error));
        project = folder.filePath(QStringLiteral("Demo.orvane"));
        const int made = QProcess::execute(qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/orvane_make_demo_project"),
                                           {project, media + QStringLiteral("/Opening.mp4"), media + QStringLiteral("/Logo.png")});
        QCOMPARE(made, 0);
    }

    // The operator on the playlist panel of the real program, on a 20-clip project under Xvfb:
    // a drag within the list, a drop on another playlist's tab, a rename and tile view, with
    // window pictures in the artifacts folder for a person to check.
    void playlistGesturesInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QSKIP("xvfb-run is not installed");
        const QString media = folder.filePath(QStringLiteral("media"));
        // The driver waits for "Demo" in the window title.
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("twenty"))));
        QStringList arguments{folder.filePath(QStringLiteral("twenty/Demo.orvane"))};
        for (int i = 1; i <= 20; ++i) {
            const QString clip = media + QStringLiteral("/Clip%1.mp4").arg(i, 2, 10, QLatin1Char('0'));
            QFile::remove(clip);
            QVERIFY(QFile::copy(media + QStringLiteral("/Opening.mp4"), clip));
            arguments << clip;
        }
        QCOMPARE(QProcess::execute(qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/orvane_make_demo_project"),
                                   arguments),
                 0);
        const QString saved = project;
        project = arguments.first();
        const QString artifacts = qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/../tests/artifacts");
        QDir().mkpath(artifacts);
        const Run run = runDriver(QStringLiteral("playlist"), true, 0,
                                  {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts});
        project = saved;
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(output.contains(QStringLiteral("PLAYLIST count=20 order=1,2,3,4,5,")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("PLAYLIST after-drag order=2,3,4,1,5,")), run.output.constData());
        // The drag over the tab switches to its playlist, which now holds the dropped clip.
        QVERIFY2(output.contains(QStringLiteral("PLAYLIST after-tab-drop count=1 tab2=2 order=2")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("PLAYLIST name=Evening show tooltip=Evening show")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("PLAYLIST tiles=1")), run.output.constData());
        for (const char* picture : {"playlist_list.png", "playlist_after.png", "playlist_tiles.png"})
            QVERIFY2(QImage(artifacts + QLatin1Char('/') + QLatin1String(picture)).width() > 600, picture);
    }

    // The operator takes a clip ON AIR in the real program under Xvfb: select, standby, Return.
    // The log holds the standby and the TAKE; the program window's picture goes to the
    // artifacts folder for a person to check.
    void takeOnAirInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QSKIP("xvfb-run is not installed");
        const QString artifacts = qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/../tests/artifacts");
        QDir().mkpath(artifacts);
        QFile::remove(artifacts + QStringLiteral("/take_program.png"));
        const Run run = runDriver(QStringLiteral("take"), true, 0, {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts});
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(output.contains(QStringLiteral("TAKE selected=")) && !output.contains(QStringLiteral("TAKE selected=0")),
                 run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("TAKE picture saved=1")), run.output.constData());
        int cues = 0;
        int takes = 0;
        for (const QJsonObject& record : run.records) {
            const QString message = record.value(QStringLiteral("message")).toString();
            cues += message.startsWith(QLatin1String("CUE"));
            takes += message.startsWith(QLatin1String("TAKE"));
        }
        QVERIFY2(cues > 0 && takes > 0, run.output.constData());
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    void everyCloseEndsWithOneShutdownRecordLast_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("signal");
        QTest::newRow("File > Exit") << QStringLiteral("menu-exit") << 0;
        QTest::newRow("Ctrl+Q") << QStringLiteral("ctrl-q") << 0;
        QTest::newRow("close button") << QStringLiteral("close-button") << 0;
        QTest::newRow("SIGTERM") << QStringLiteral("signal") << int(SIGTERM);
        QTest::newRow("SIGINT") << QStringLiteral("signal") << int(SIGINT);
    }

    void everyCloseEndsWithOneShutdownRecordLast()
    {
        QFETCH(QString, scenario);
        QFETCH(int, signal);
        const Run run = runDriver(scenario, false, signal);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY(!run.records.isEmpty());
        QCOMPARE(countShutdownRecords(run.records), 1);
        QCOMPARE(run.records.last().value(QStringLiteral("message")).toString(), QStringLiteral("Shutdown complete"));
        QCOMPARE(run.records.last().value(QStringLiteral("source")).toString(), QStringLiteral("SYSTEM"));
        // The shutdown wrote the previous session before it finished the log.
        QVERIFY(QFileInfo(run.dataFolder + QStringLiteral("/previous-session.json")).isFile());
    }

    void aWorkerThatNeverBecomesIdleEndsThroughTheDeadline()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        const Run run = runDriver(QStringLiteral("never-idle"), false);
        QCOMPARE(run.exitCode, 124);
        QCOMPARE(countShutdownRecords(run.records), 0);
        QVERIFY(elapsed.elapsed() < 60000);
    }

    void onXvfbTheWindowIsMappedWithMenuBarAndProjectTitle()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QSKIP("xvfb-run is not installed");
        const QString artifacts = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
        QVERIFY(QDir().mkpath(artifacts));
        const QString screenshot = artifacts + QStringLiteral("/controller_demo.png");
        QFile::remove(screenshot);
        const Run run = runDriver(QStringLiteral("inspect"), true, 0,
                                  {QStringLiteral("ORVANE_SCREENSHOT=") + screenshot});
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(run.output.contains("WINDOW mapped=1 exposed=1 menuBar=1"), run.output.constData());
        QVERIFY2(run.output.contains("TITLE Orvane Controller — Demo\n"), run.output.constData());
        QVERIFY2(run.output.contains("SCREENSHOT saved=1"), run.output.constData());
        const QImage image(screenshot);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(1920, 1080));
        QCOMPARE(countShutdownRecords(run.records), 1);
        QCOMPARE(run.records.last().value(QStringLiteral("message")).toString(), QStringLiteral("Shutdown complete"));
    }
};

PLOVIS_TEST_MAIN(ControllerProcessTest)
#include "tst_controllerprocess.moc"
