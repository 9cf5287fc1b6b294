/*
 * Runs the driver or the orvane program as a child process and judges it by its exit code, its
 * output and the JSON lines of its log. runProgram makes a home folder for the start, lets a
 * callback plant files in it, sets the environment and returns a Run, whose home firstLogPart then
 * searches for log records. The scenario name travels in an environment variable, and the driver
 * prints lines such as "NOTICE" that the tests look for. The programs are found through
 * ORVANE_STARTUP_DRIVER and ORVANE_BIN_DIR, so both must be set. WaylandSession supplies a
 * compositor and an X server, and has to live until the child has ended.
 */
#include "support/hostilefiles.h"
#include "support/ownxserver.h"
#include "support/testmain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// An exitCode of 0 or more is the child's own. The value -2 stands for a child that crashed or was
// killed, and -1 is only the initial value.
struct Run
{
    int exitCode = -1;
    QByteArray output;
    QString home;
};

// A fresh HOME per run, so each start sees its own settings and log folder.
Run runProgram(const QString& program, const QStringList& arguments, const QString& scenario,
               const std::function<void(const QString& dataDir)>& prepare = {},
               const QStringList& extraEnvironment = {})
{
    // The process id and the counter together make the name, as in orvane-startup-4711-2 for the
    // second run of process 4711, so test programs running side by side do not share a home.
    static int counter = 0;
    Run run;
    run.home = QDir::temp().filePath(QStringLiteral("orvane-startup-%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter));
    // Process ids come round again, so a folder of this name may be left from an earlier run.
    QDir(run.home).removeRecursively();
    // This path must match XDG_DATA_HOME below plus the program's own folder name, or the planted
    // files and the log would be looked for in the wrong place. It exists before prepare is
    // called, so a callback can write into it directly.
    const QString dataDir = run.home + QStringLiteral("/.local/share/Orvane-Dev");
    QDir().mkpath(dataDir);
    if (prepare)
        prepare(dataDir);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), run.home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), run.home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), run.home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), run.home + QStringLiteral("/.config"));
    // The default needs no window system. A test that wants another platform changes or removes
    // this entry through extraEnvironment.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ORVANE_STARTUP_SCENARIO"), scenario);
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // "NAME=value" sets a variable, "-NAME" removes it.
    for (const QString& entry : extraEnvironment) {
        // The entries are applied in order and after the defaults above, so they win, and a later
        // entry wins over an earlier one. Only the first = separates name and value: "A=b=c" sets
        // A to "b=c".
        if (entry.startsWith(QLatin1Char('-')))
            environment.remove(entry.mid(1));
        else
            environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    }

    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // A start-up that hangs is killed after 60 seconds. A killed child does not count as a normal
    // exit, so it gives -2 and cannot pass for a clean end.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    // Standard output comes first and standard error after it, whatever the order in which they
    // were written, so the tests search for fragments and do not rely on the order of the two.
    run.output = process.readAllStandardOutput() + process.readAllStandardError();
    return run;
}

QString driver()
{
    return qEnvironmentVariable("ORVANE_STARTUP_DRIVER");
}

QString orvane()
{
    return qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/orvane");
}

// Reads one file whose name ends in -0000.jsonl, which in a fresh home belongs to this start. A
// missing or unreadable log gives an empty list, and a line that is not a JSON object gives an
// empty record, so its fields read as empty text.
QList<QJsonObject> firstLogPart(const QString& home)
{
    QList<QJsonObject> records;
    QDirIterator it(home + QStringLiteral("/.local/share/Orvane-Dev/logs"), {QStringLiteral("orvane-*-0000.jsonl")});
    if (!it.hasNext())
        return records;
    QFile file(it.next());
    if (!file.open(QIODevice::ReadOnly))
        return records;
    while (!file.atEnd())
        records.append(QJsonDocument::fromJson(file.readLine()).object());
    return records;
}

// A Wayland session beside an X server, as a desktop with XWayland has them: weston's headless
// compositor and Xvfb, each on a name of its own. Empty why() once both answer.
class WaylandSession
{
public:
    // Any piece that cannot be had ends the constructor early with the reason in why_, so the test
    // can skip on machines without these programs. Callers must look at why() before they use
    // environment().
    WaylandSession()
    {
        const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        // Weston alone is not enough: the row without an X server needs Qt itself to run on
        // Wayland, and Qt loads that platform from this plugin.
        const QString waylandPlugin = QLibraryInfo::path(QLibraryInfo::PluginsPath)
                                      + QStringLiteral("/platforms/libqwayland-generic.so");
        if (weston.isEmpty() || xvfb.isEmpty() || !QFileInfo::exists(waylandPlugin)) {
            why_ = QStringLiteral("weston, Xvfb or Qt's Wayland platform is not installed: scripts/bootstrap installs them");
            return;
        }
        if (!runtime_.isValid()) {
            why_ = QStringLiteral("no runtime folder");
            return;
        }
        // The XDG rules require a runtime folder that only its owner can enter.
        QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // The X server is a member, so its constructor has already run when this body begins.
        if (xServer_.name().isEmpty()) {
            why_ = QStringLiteral("Xvfb did not start");
            return;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        environment.remove(QStringLiteral("DISPLAY"));
        weston_.setProcessEnvironment(environment);
        // Merged channels put weston's error output into the reason given below.
        weston_.setProcessChannelMode(QProcess::MergedChannels);
        weston_.start(weston, {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=") + socket(),
                               QStringLiteral("--idle-time=0")});
        // The socket file is the sign that weston is listening. 200 rounds of 50 ms allow it about
        // 10 seconds.
        for (int i = 0; i < 200 && !QFileInfo::exists(runtime_.filePath(socket())); ++i)
            QTest::qWait(50);
        if (!QFileInfo::exists(runtime_.filePath(socket())))
            why_ = QStringLiteral("weston did not start: ") + QString::fromLocal8Bit(weston_.readAll());
    }

    ~WaylandSession()
    {
        // Weston is asked to end and killed only after 5 seconds. This happens before the members
        // are destroyed, so its socket folder is still there while it shuts down.
        if (weston_.state() == QProcess::NotRunning)
            return;
        weston_.terminate();
        if (!weston_.waitForFinished(5000)) {
            weston_.kill();
            weston_.waitForFinished();
        }
    }

    QString why() const { return why_; }
    // A fixed name is enough, because the socket lies in a runtime folder of the session's own.
    QString socket() const { return QStringLiteral("orvane-test-wayland"); }

    QStringList environment() const
    {
        // The entries have the "NAME=value" form that runProgram takes as extraEnvironment.
        return {QStringLiteral("DISPLAY=") + xServer_.name(), QStringLiteral("WAYLAND_DISPLAY=") + socket(),
                QStringLiteral("XDG_RUNTIME_DIR=") + runtime_.path(), QStringLiteral("XDG_SESSION_TYPE=wayland")};
    }

private:
    // Members are destroyed in reverse order, so the runtime folder, declared first, goes last,
    // after weston and the X server.
    QTemporaryDir runtime_;
    OwnXServer xServer_{QStringLiteral("1920x1080x24")};
    QProcess weston_;
    QString why_;
};

} // namespace

// Each test removes its home folder as its last step. A failed check returns before that, so the
// log and settings of a failed run stay in the temporary folder.
class StartupTest : public QObject
{
    Q_OBJECT
private slots:
    void commandLineExitCodes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("outputFragment");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--open-project <path>";
        QTest::newRow("unknown option") << QStringList{"--nope"} << 1 << "nope";
        QTest::newRow("missing value") << QStringList{"--open-project"} << 1 << "open-project";
    }

    void commandLineExitCodes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, outputFragment);
        // This starts the orvane program and not the driver, so no scripted operator is there to
        // close a window: the command line alone has to end the run.
        const Run run = runProgram(orvane(), arguments, QString());
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.output.contains(outputFragment.toUtf8()), run.output.constData());
        // This holds for the help and for the error texts alike: the name wait-pid is not to show
        // up in either.
        QVERIFY(!run.output.contains("wait-pid"));
        if (exitCode == 0)
            QVERIFY2(run.output.contains("Media playout application\n") && !run.output.contains("Windows"),
                     run.output.constData());
        QDir(run.home).removeRecursively();
    }

    // No window system at all: help and a bad option must not need one.
    void commandLineWithoutDisplay_data()
    {
        commandLineExitCodes_data();
    }

    void commandLineWithoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, outputFragment);
        // runProgram sets the offscreen platform by default, which would hide a need for a
        // display, so that entry is removed along with both display names.
        const Run run = runProgram(orvane(), arguments, QString(), {},
                                   {QStringLiteral("-QT_QPA_PLATFORM"), QStringLiteral("-DISPLAY"),
                                    QStringLiteral("-WAYLAND_DISPLAY")});
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.output.contains(outputFragment.toUtf8()), run.output.constData());
        if (exitCode == 0)
            QVERIFY2(run.output.contains("Switch ON AIR GPU output to 3840x2160."), run.output.constData());
        QDir(run.home).removeRecursively();
    }

    void closingTheControllerEndsWithTheLoopCode_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("exitCode");
        // The second row shows that the code of the event loop is passed on, which a fixed 0 would
        // not reveal.
        QTest::newRow("close window") << "close" << 0;
        QTest::newRow("loop code") << "exit42" << 42;
    }

    void closingTheControllerEndsWithTheLoopCode()
    {
        QFETCH(QString, scenario);
        QFETCH(int, exitCode);
        const Run run = runProgram(driver(), {}, scenario);
        QCOMPARE(run.exitCode, exitCode);
        QDir(run.home).removeRecursively();
    }

    void firstLogRecordsAndRedaction()
    {
        const Run run = runProgram(driver(), {}, QStringLiteral("close"), [](const QString& dataDir) {
            // The store writes its values out when it is destroyed at the end of the callback,
            // which is before the program starts.
            QSettings store(dataDir + QStringLiteral("/user.ini"), QSettings::IniFormat);
            store.setValue(QStringLiteral("sync/key"), QStringLiteral("very-secret"));
            // The password sits in JSON text inside a single settings value, so hiding values by
            // the settings key alone is not the only case covered.
            store.setValue(QStringLiteral("switcher/roland/profiles"), QStringLiteral("[{\"password\":\"pw\"}]"));
            store.setValue(QStringLiteral("ui/language"), QStringLiteral("en"));
        });
        QCOMPARE(run.exitCode, 0);
        const QList<QJsonObject> records = firstLogPart(run.home);
        QVERIFY2(records.size() > 3, run.output.constData());
        QVERIFY(records.at(0).value(QStringLiteral("message")).toString().startsWith(QStringLiteral("Started Orvane; Qt ")));
        QCOMPARE(records.at(0).value(QStringLiteral("source")).toString(), QStringLiteral("SYSTEM"));
        // The message of the second record is itself a JSON document in text form, so it is parsed
        // once more.
        const QJsonObject process = QJsonDocument::fromJson(records.at(1).value(QStringLiteral("message")).toString().toUtf8()).object();
        QCOMPARE(process.value(QStringLiteral("kind")).toString(), QStringLiteral("process"));
        QCOMPARE(process.value(QStringLiteral("phase")).toString(), QStringLiteral("before-settings-initialization"));

        QFile whole;
        QDirIterator it(run.home + QStringLiteral("/.local/share/Orvane-Dev/logs"), {QStringLiteral("*.jsonl")});
        // The secrets could turn up in any part of the log, so all parts are joined, unlike in
        // firstLogPart.
        QByteArray everything;
        while (it.hasNext()) {
            QFile part(it.next());
            QVERIFY(part.open(QIODevice::ReadOnly));
            everything += part.readAll();
        }
        QVERIFY(!everything.contains("very-secret"));
        // JSON text inside a JSON string has its quotes escaped, so the password would stand in
        // the file as \"pw\". The quotes in the pattern keep other text that contains these two
        // letters from matching.
        QVERIFY(!everything.contains("\\\"pw\\\""));
        // These three show that settings were logged and that the log runs from start to end;
        // without them an empty log would satisfy the two checks above.
        QVERIFY(everything.contains("<redacted>"));
        QVERIFY(everything.contains("controller-ready"));
        QVERIFY(everything.contains("Shutdown complete"));
        QDir(run.home).removeRecursively();
    }

    // The process still ends through the exception, but only after the log has been shut down.
    void exceptionLeavingTheEventLoopStillShutsTheLogDown()
    {
        const Run run = runProgram(driver(), {}, QStringLiteral("throw"));
        QCOMPARE(run.exitCode, -2);
        QVERIFY2(run.output.contains("scripted failure"), run.output.constData()); // not some other crash
        const QList<QJsonObject> records = firstLogPart(run.home);
        QVERIFY2(!records.isEmpty(), run.output.constData());
        // The shutdown record has to be the last one, so nothing may be logged after it while the
        // exception ends the process.
        QCOMPARE(records.constLast().value(QStringLiteral("message")).toString(), QStringLiteral("Shutdown complete"));
        QDir(run.home).removeRecursively();
    }

    void missingRuntimeShowsTheReducedWindow()
    {
        QTemporaryDir emptyRuntime;
        // The variable points the search at an empty folder, so the runtime is missing even on a
        // machine that has it installed.
        const Run run = runProgram(driver(), {}, QStringLiteral("inspect"), {},
                                   {QStringLiteral("ORVANE_GSTREAMER_RUNTIME_DIR=") + emptyRuntime.path()});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.output.contains("MESSAGE The GStreamer runtime could not be found."), run.output.constData());
        // The driver prints true as 1 and false as 0. The first value says that the minimum width
        // equals the scaled design width, so the check does not depend on the screen's scale.
        QVERIFY2(run.output.contains("WINDOW minimumWidthMatches=1 deleteOnClose=0"), run.output.constData());
        QVERIFY(run.output.contains("PROGRAM exists=0"));
        QDir(run.home).removeRecursively();
    }

    // Start-up neither blocks on, spins on nor writes over a settings file that is a special
    // file or far too large; it names it in the log and on the window.
    void unusableSettingsFileIsNamedAndLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link to socket") << "link to socket";
        QTest::newRow("link to device") << "link to device";
        QTest::newRow("oversized") << "oversized";
    }

    void unusableSettingsFileIsNamedAndLeftAlone()
    {
        QFETCH(QString, kind);
        QTemporaryDir nodes;
        plovis::test::HostileFile chosen = plovis::test::hostileFileNamed(nodes.path(), kind);
        // The oversized file is an ordinary one that the callback below makes itself, so it does
        // not depend on which special files this system allows.
        if (kind != QLatin1String("oversized") && chosen.path.isEmpty())
            QSKIP("this special file cannot be made here");
        const Run run = runProgram(driver(), {}, QStringLiteral("inspect"), [&](const QString& dataDir) {
            const QString ini = dataDir + QStringLiteral("/user.ini");
            if (kind == QLatin1String("oversized")) {
                QFile file(ini);
                QVERIFY(file.open(QIODevice::WriteOnly));
                QVERIFY(file.resize(200LL * 1024 * 1024)); // sparse
            } else if (kind == QLatin1String("fifo")) {
                // The FIFO itself is moved to the place of user.ini, and node follows it so that
                // the last check looks there. In the link cases the node stays where it is and
                // only a link is planted.
                QVERIFY(QFile::rename(chosen.node, ini));
                chosen.node = ini;
            } else {
                QVERIFY(QFile::link(chosen.path, ini));
            }
        });
        const QString ini = run.home + QStringLiteral("/.local/share/Orvane-Dev/user.ini");
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.output.contains(("NOTICE The settings file cannot be used and is left as it is: " + ini).toUtf8()),
                 run.output.constData());
        QByteArray everything;
        for (const QJsonObject& record : firstLogPart(run.home))
            everything += record.value(QStringLiteral("message")).toString().toUtf8() + '\n';
        QVERIFY2(everything.contains(("Settings file is not read or written: " + ini).toUtf8()), everything.constData());
        // An unchanged size shows that the file was not cut or rewritten. For the special files
        // the check is that the node is still of its kind, which a regular file saved over it
        // would not be.
        if (kind == QLatin1String("oversized"))
            QCOMPARE(QFileInfo(ini).size(), 200LL * 1024 * 1024);
        else
            QVERIFY(plovis::test::isSameSpecialFile(chosen.node, plovis::test::hostileKind(chosen)));
        QDir(run.home).removeRecursively();
    }

    // A special file at the name of the GStreamer registry in the cache folder is not handed to
    // GStreamer, whose blocking open would hold start-up for ever; it is named in the log and
    // stays as it is.
    void specialRegistryFileIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link to fifo") << "link to fifo";
    }

    void specialRegistryFileIsLeftAlone()
    {
        QFETCH(QString, kind);
        QTemporaryDir nodes;
        plovis::test::HostileFile chosen = plovis::test::hostileFileNamed(nodes.path(), kind);
        if (chosen.path.isEmpty())
            QSKIP("this special file cannot be made here");
        QString registry;
        const Run run = runProgram(driver(), {}, QStringLiteral("close"), [&](const QString& dataDir) {
            // Three steps up from .local/share/Orvane-Dev lead to the home folder, so this is
            // .cache/Orvane-Dev in it, in line with the XDG_CACHE_HOME that runProgram sets.
            const QString cache = QDir::cleanPath(dataDir + QStringLiteral("/../../../.cache/Orvane-Dev"));
            QVERIFY(QDir().mkpath(cache));
            registry = cache + QStringLiteral("/gstreamer-registry.bin");
            // When path and node are the same, the special file itself was made and is moved into
            // place. Otherwise path is a link to the node, and the registry name becomes a link to
            // that.
            if (chosen.path == chosen.node) {
                QVERIFY(QFile::rename(chosen.node, registry));
                chosen.node = registry;
            } else {
                QVERIFY(QFile::link(chosen.path, registry));
            }
        });
        // Had the FIFO been opened in a blocking way, the run would have been killed after 60
        // seconds and given -2.
        QCOMPARE(run.exitCode, 0);
        QByteArray everything;
        for (const QJsonObject& record : firstLogPart(run.home))
            everything += record.value(QStringLiteral("message")).toString().toUtf8() + '\n';
        QVERIFY2(everything.contains(("GStreamer registry file is not used: " + registry + ": Not a regular file").toUtf8()),
                 everything.constData());
        QVERIFY(plovis::test::isSameSpecialFile(chosen.node, plovis::test::hostileKind(chosen)));
        QDir(run.home).removeRecursively();
    }

    void badUserFilesNeverCrash_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("corrupt user.ini") << "corrupt-ini";
        QTest::newRow("user.ini is a folder") << "ini-folder";
        QTest::newRow("log folder is a file") << "log-file";
    }

    void badUserFilesNeverCrash()
    {
        QFETCH(QString, damage);
        const Run run = runProgram(driver(), {}, QStringLiteral("close"), [damage](const QString& dataDir) {
            if (damage == QLatin1String("corrupt-ini")) {
                QFile file(dataDir + QStringLiteral("/user.ini"));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(QByteArray("\x00\xff[[[\n=\x01\x02 garbage [ui\n", 24));
            } else if (damage == QLatin1String("ini-folder")) {
                QDir().mkpath(dataDir + QStringLiteral("/user.ini"));
            } else {
                QFile file(dataDir + QStringLiteral("/logs"));
                // An empty file named logs stands where the folder should be made. The log cannot
                // be read back in that case, so the exit code is what this test judges by.
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        });
        QCOMPARE(run.exitCode, 0);
        QDir(run.home).removeRecursively();
    }

    // The outputs draw into X11 windows: in a Wayland session the program runs on XWayland.
    void aWaylandSessionRunsOnX11_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("logged");
        QTest::newRow("nothing asked") << QStringList{QStringLiteral("-QT_QPA_PLATFORM")} << "xcb"
                                       << "WINDOWING xcb through XWayland in place of wayland";
        // Even an explicit request for Wayland is overruled as long as an X server can be reached.
        QTest::newRow("wayland asked") << QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland")} << "xcb"
                                       << "WINDOWING xcb through XWayland in place of wayland";
        // Without an X server Qt's choice stays; this also shows the session itself works.
        QTest::newRow("no X server") << QStringList{QStringLiteral("-QT_QPA_PLATFORM"), QStringLiteral("-DISPLAY")}
                                     << "wayland" << QString();
    }

    void aWaylandSessionRunsOnX11()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, platform);
        QFETCH(QString, logged);
        const WaylandSession session;
        if (!session.why().isEmpty())
            QSKIP(qPrintable(session.why()));

        // The row's entries come after those of the session, so "-DISPLAY" removes the display
        // name that the session has just set.
        const Run run = runProgram(driver(), {}, QStringLiteral("platform"), {}, session.environment() + environment);
        QCOMPARE(run.exitCode, 0);
        // The line break in the pattern makes the platform name match as a whole, not as the
        // beginning of a longer one.
        QVERIFY2(run.output.contains("PLATFORM " + platform.toUtf8() + '\n'), run.output.constData());
        QString windowing;
        for (const QJsonObject& record : firstLogPart(run.home)) {
            const QString message = record.value(QStringLiteral("message")).toString();
            if (message.startsWith(QStringLiteral("WINDOWING")))
                windowing = message;
        }
        // A row without an expected text demands that no WINDOWING record exists at all. The
        // others compare only the beginning, so the message may go on after it.
        if (logged.isEmpty())
            QVERIFY2(windowing.isEmpty(), qPrintable(windowing));
        else
            QVERIFY2(windowing.startsWith(logged), qPrintable(windowing));
        QDir(run.home).removeRecursively();
    }
};

PLOVIS_TEST_GUILESS_MAIN(StartupTest)
#include "tst_startup.moc"
