// orvane-addon-runtime-probe as the controller runs it: the command line's rules, every status
// word from fake add-ons (one per export set, answers from the environment), the buffers'
// bounds, and the real add-on with the stand-in runtime.

#include "apps/addon-runtime-probe/runtimeprobe.h"

#include "support/testmain.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs a command-line probe as a child process and compares its exit code, standard output and
// standard error with fixed expectations. A case builds its arguments with fakeAddon and
// probeArguments, passes them through runProbe, and compares the resulting Run with expectedJson
// or parses it. Extra variables reach only the child, so cases do not influence each other.
// ORVANE_BIN_DIR and ORVANE_FAKE_PROBE_ADDONS have to be set for the paths to resolve. The last
// case calls the JSON function directly.
struct Run
{
    // Stays -1 when the program cannot start, crashes or runs past the time limit, so it matches
    // no exit code a case expects.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

QString probeProgram()
{
    return qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/orvane-addon-runtime-probe");
}

QString fakeAddon(const QString& variant)
{
    return qEnvironmentVariable("ORVANE_FAKE_PROBE_ADDONS") + QStringLiteral("/fake_probe_addon_%1.so").arg(variant);
}

Run runProbe(const QStringList& arguments, const QStringList& environment = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Each entry is split at its first equals sign: "FAKE_API_SIZE=200" gives the name
    // FAKE_API_SIZE and the value 200. Further equals signs stay in the value, and an inherited
    // variable of the same name is replaced.
    for (const QString& entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.start(probeProgram(), arguments);
    Run run;
    // After a timeout the early return destroys the QProcess, which kills a child that is still
    // running.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The probe's exact bytes; the detail is given as it stands in the JSON text (escaped).
QByteArray expectedJson(const QByteArray& detail, const char* status)
{
    // The comparison is byte for byte, so it also fixes the key order, the absence of spaces and
    // the absence of a final line feed.
    return QByteArray("{\"detail\":\"") + detail + "\",\"status\":\"" + status + "\"}";
}

QStringList probeArguments(const QString& path)
{
    return {QStringLiteral("--kind"), QStringLiteral("network-video"), QStringLiteral("--addon-file"), path};
}

} // namespace

// Qt Test runs the private slots in turn; a slot ending in _data supplies the rows for the slot it
// is named after, which then runs once per row.
class TestRuntimeProbe : public QObject
{
    Q_OBJECT

private slots:
    void aWrongCommandLinePrintsNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // The path names a library that the probe accepts in other cases, so a rejection here
        // comes from the number, order or spelling of the arguments.
        const QString path = fakeAddon(QStringLiteral("full"));
        QTest::newRow("none") << QStringList{};
        QTest::newRow("capital K") << QStringList{"--Kind", "network-video", "--addon-file", path};
        QTest::newRow("kind upper case") << QStringList{"--kind", "NETWORK-VIDEO", "--addon-file", path};
        QTest::newRow("fifth argument") << (probeArguments(path) << QStringLiteral("extra"));
        QTest::newRow("order swapped") << QStringList{"--addon-file", path, "--kind", "network-video"};
        QTest::newRow("no path") << QStringList{"--kind", "network-video", "--addon-file"};
    }
    void aWrongCommandLinePrintsNothing()
    {
        QFETCH(QStringList, arguments);
        const Run run = runProbe(arguments);
        // Exit code 1 with no output is kept for a wrong command line; a faulty add-on is a
        // result, reported as JSON with exit code 0.
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.isEmpty());
    }

    void statusWords_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray incompatible = expectedJson("Incompatible add-on interface.", "addon_error");
        QTest::newRow("ready") << "full" << QStringList{} << expectedJson("", "ready");
        // 200 is accepted and 103 is refused below, while the default is 104, so the size is a
        // minimum and not an exact match.
        QTest::newRow("table of size 200") << "full" << QStringList{"FAKE_API_SIZE=200"}
                                           << expectedJson("", "ready");
        QTest::newRow("version 3") << "full" << QStringList{"FAKE_API_VERSION=3"} << incompatible;
        QTest::newRow("size 103") << "full" << QStringList{"FAKE_API_SIZE=103"} << incompatible;
        QTest::newRow("null table") << "full" << QStringList{"FAKE_API_NULL=1"} << incompatible;
        // One extra character at the end shows that the identifier is compared whole and not as a
        // prefix.
        QTest::newRow("identifier one longer") << "full" << QStringList{"FAKE_API_ID=orvane-network-video-addonx"}
                                               << incompatible;
        // A working status export does not make up for the missing table: the answer is the same
        // as for a bad table.
        QTest::newRow("no table export, status export present") << "noapi" << QStringList{} << incompatible;
        QTest::newRow("no status export")
            << "nostatus" << QStringList{}
            << expectedJson("Update this add-on to enable runtime diagnostics.", "check_unavailable");
        QTest::newRow("status 1") << "full" << QStringList{"FAKE_STATUS=1", "FAKE_STATUS_TEXT=Runtime not installed."}
                                  << expectedJson("Runtime not installed.", "missing");
        QTest::newRow("status 2") << "full" << QStringList{"FAKE_STATUS=2", "FAKE_STATUS_TEXT=Too old."}
                                  << expectedJson("Too old.", "incompatible");
        QTest::newRow("status 3") << "full" << QStringList{"FAKE_STATUS=3", "FAKE_STATUS_TEXT=No start."}
                                  << expectedJson("No start.", "initialization_failed");
        // 7 and -4 have no status word of their own, so both become "error" and keep the add-on's
        // text.
        QTest::newRow("status 7") << "full" << QStringList{"FAKE_STATUS=7", "FAKE_STATUS_TEXT=Odd."}
                                  << expectedJson("Odd.", "error");
        QTest::newRow("negative status") << "full" << QStringList{"FAKE_STATUS=-4", "FAKE_STATUS_TEXT=Odd."}
                                         << expectedJson("Odd.", "error");
        // FAKE_STATUS is unset and reads as 0, so the probe goes on to create a context. The
        // status text and the create error are joined by a line feed, which JSON writes as a
        // backslash and an n.
        QTest::newRow("create fails, status text")
            << "full" << QStringList{"FAKE_STATUS_TEXT=Runtime 6.1", "FAKE_CREATE_ERROR=No network."}
            << expectedJson("Runtime 6.1\\nNo network.", "initialization_failed");
        // With no status text the joining line feed is left out too.
        QTest::newRow("create fails, no status text") << "full" << QStringList{"FAKE_CREATE_ERROR=No network."}
                                                      << expectedJson("No network.", "initialization_failed");
        // A null entry in the table is the add-on's fault and gives "addon_error", unlike a create
        // call that fails.
        QTest::newRow("null create entry") << "full" << QStringList{"FAKE_NO_CREATE=1", "FAKE_STATUS_TEXT=Runtime 6.1"}
                                           << expectedJson("Runtime 6.1", "addon_error");
        QTest::newRow("null create entry, no text") << "full" << QStringList{"FAKE_NO_CREATE=1"}
                                                    << expectedJson("", "addon_error");
        // Only the quotes gain a backslash; the angle brackets come out unchanged.
        QTest::newRow("markup and quotes pass as text")
            << "full" << QStringList{"FAKE_STATUS=1", "FAKE_STATUS_TEXT=<b>\"x\"</b>"}
            << expectedJson("<b>\\\"x\\\"</b>", "missing");
    }
    void statusWords()
    {
        QFETCH(QString, variant);
        QFETCH(QStringList, environment);
        QFETCH(QByteArray, expected);
        const Run run = runProbe(probeArguments(fakeAddon(variant)), environment);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, expected);
        QVERIFY(run.err.isEmpty());
    }

    void theContextIsDestroyedOnceCreated()
    {
        QTemporaryDir folder;
        const QString marker = folder.filePath(QStringLiteral("destroyed"));
        const Run run = runProbe(probeArguments(fakeAddon(QStringLiteral("full"))),
                                 {QStringLiteral("FAKE_DESTROYED_FILE=") + marker});
        QCOMPARE(run.out, expectedJson("", "ready"));
        // The fake add-on writes the marker only when it is handed the very context it created, so
        // the file shows that the probe gave that context back.
        QVERIFY(QFileInfo::exists(marker));
    }

    // The fill variable counts by being set, whatever its value. It leaves no terminating zero, so
    // the length expected here comes from the probe's own limit.
    void aStatusTextFillingTheBufferIsReadAs2047Bytes()
    {
        const Run run = runProbe(probeArguments(fakeAddon(QStringLiteral("full"))),
                                 {QStringLiteral("FAKE_STATUS=1"), QStringLiteral("FAKE_STATUS_FILL=1")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, expectedJson(QByteArray(2047, 'a'), "missing"));
    }

    void theDetailIsCutAt2048Characters()
    {
        // 2047 bytes of status text, a line feed and the create error: 2048 characters kept.
        const Run run = runProbe(probeArguments(fakeAddon(QStringLiteral("full"))),
                                 {QStringLiteral("FAKE_STATUS_FILL=1"), QStringLiteral("FAKE_CREATE_ERROR=cut")});
        // The limit counts the text before JSON escaping: the line feed is one character there and
        // two in the output. Nothing of "cut" remains.
        QCOMPARE(run.out, expectedJson(QByteArray(2047, 'a') + "\\n", "initialization_failed"));
    }

    void pathsThatAreNoLibrary()
    {
        QTemporaryDir folder;
        // A directory gives the same answer as an absent file, with an empty detail.
        QCOMPARE(runProbe(probeArguments(folder.path())).out, expectedJson("", "addon_missing"));
        QCOMPARE(runProbe(probeArguments(folder.filePath(QStringLiteral("absent.so")))).out,
                 expectedJson("", "addon_missing"));

        const QString text = folder.filePath(QStringLiteral("notes.so"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a library\n");
        file.close();
        const Run run = runProbe(probeArguments(text));
        QCOMPARE(run.exitCode, 0);
        const QJsonObject result = QJsonDocument::fromJson(run.out).object();
        // The loader's wording is not fixed, so the JSON is parsed and the detail is only searched
        // for the path.
        QCOMPARE(result.value(QStringLiteral("status")).toString(), QStringLiteral("addon_error"));
        // The loader's own words, naming the file.
        QVERIFY2(result.value(QStringLiteral("detail")).toString().contains(text), run.out.constData());
        QVERIFY(!run.out.endsWith('\n'));
    }

    void theRealAddonWithTheStandInRuntimeIsReady()
    {
        const QString addon = qEnvironmentVariable("ORVANE_BIN_DIR")
            + QStringLiteral("/network-video-addons/orvane-network-video-addon.so");
        // Checked first, so that an add-on that was not built fails here and not as a wrong status
        // word.
        QVERIFY(QFileInfo::exists(addon));
        const Run run = runProbe(probeArguments(addon));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QJsonDocument::fromJson(run.out).object().value(QStringLiteral("status")).toString(),
                 QStringLiteral("ready"));
    }

    void theJsonIsCompactAndSorted()
    {
        // The status is given first but the detail is printed first, which shows the sorting. The
        // quote and the line feed are both escaped.
        QCOMPARE(plovis::runtimeProbeJson({QStringLiteral("ready"), QStringLiteral("a\"b\nc")}),
                 expectedJson("a\\\"b\\nc", "ready"));
    }
};

PLOVIS_TEST_MAIN(TestRuntimeProbe)
#include "tst_runtimeprobe.moc"
