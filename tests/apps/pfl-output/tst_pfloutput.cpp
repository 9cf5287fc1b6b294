// orvane-pfl-output: the "--list" document from a private sound server, its failure without
// one, and the playback command line's argument rules and exit codes.

#include "apps/pfl-output/pfloutputmain.h"
#include "apps/pfl-output/pflrenderloop.h"

#include "support/privatepulseserver.h"
#include "support/testmain.h"

#include <QProcess>
#include <QtTest>

namespace {

// Runs the output program with various arguments and checks its exit codes and the exact bytes of
// its device list. runProgram sends the child to a chosen sound server through PULSE_SERVER;
// initTestCase starts one private server that the later cases share. Argument parsing, the choice
// of channel pair, the empty device list and the failure codes are checked by direct calls,
// without a child process.
struct Run
{
    // Keeps -1 if the program does not end normally within the time limit, a value no case
    // expects.
    int exitCode = -1;
    QByteArray out;
};

Run runProgram(const QStringList& arguments, const QString& server)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), server);
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/orvane-pfl-output"), arguments);
    Run run;
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    return run;
}

} // namespace

class TestPflOutput : public QObject
{
    Q_OBJECT

    plovis::test::PrivatePulseServer server;

private slots:
    void initTestCase()
    {
        QString error;
        // A failure here makes Qt Test skip the test functions, which would otherwise run without
        // a server.
        QVERIFY2(server.start(&error), qPrintable(error));
    }

    void listPrintsCompactJson()
    {
        const Run run = runProgram({QStringLiteral("--list")}, server.serverAddress());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray(R"({"default":"orvane_null_a","devices":[{"id":"orvane_null_a","name":"Orvane Null A"},)"
                                     R"({"id":"orvane_null_b","name":"Orvane Null B"}]})"));
    }

    void listWithoutAServerPrintsNothing()
    {
        // No socket exists at this path, so the connection fails. Exit code 1 and no output let a
        // caller tell this from a server without devices, which gives a valid document with an
        // empty array.
        const Run run = runProgram({QStringLiteral("--list")}, QStringLiteral("unix:/nonexistent/orvane/native"));
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
    }

    void emptyListIsAnEmptyArray()
    {
        plovis::platform::AudioRenderDeviceList list;
        list.ok = true;
        QCOMPARE(deviceListJson(list), QByteArray(R"({"default":"","devices":[]})"));
    }

    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        const QString self = QString::number(QCoreApplication::applicationPid());
        // No row creates this section, yet bad arguments give 2 and an ended parent gives 3. Both
        // checks therefore come before the section is opened, whose absence gives 4.
        const QString section = QStringLiteral("Local\\PLOVIS-EDIT-PFL-00000000-0000-0000-0000-000000000000");
        QTest::newRow("no arguments") << QStringList{} << 2;
        QTest::newRow("--list with another argument") << QStringList{QStringLiteral("--list"), QStringLiteral("x")} << 2;
        QTest::newRow("empty device") << QStringList{section, QString(), self} << 2;
        QTest::newRow("parent 0") << QStringList{section, QStringLiteral("@system-default"), QStringLiteral("0")} << 2;
        QTest::newRow("parent 12x") << QStringList{section, QStringLiteral("@system-default"), QStringLiteral("12x")} << 2;
        QTest::newRow("parent negative") << QStringList{section, QStringLiteral("@system-default"), QStringLiteral("-5")} << 2;
        // The fourth argument is a valid offset, so only the count of five is wrong.
        QTest::newRow("five arguments") << QStringList{section, QStringLiteral("d"), self, QStringLiteral("0"), QStringLiteral("x")} << 2;
        // Fits a 32-bit process id but lies above 4194304, the highest limit Linux allows, so no
        // process can have it.
        QTest::newRow("parent that has ended") << QStringList{section, QStringLiteral("@system-default"), QStringLiteral("2147483646")} << 3;
        // A live parent, but no section of that name.
        QTest::newRow("no such section") << QStringList{section, QStringLiteral("@system-default"), self, QStringLiteral("2")} << 4;
    }

    void exitCodes()
    {
        QFETCH(QStringList, arguments);
        QTEST(runProgram(arguments, server.serverAddress()).exitCode, "exitCode");
    }

    void offsets_data()
    {
        QTest::addColumn<QString>("offset");
        QTest::addColumn<int>("expected");
        // A pair starting at 14 ends on the sixteenth channel, so 20 is cut to 14. A negative
        // number or a word becomes 0, and parsing still succeeds.
        QTest::newRow("20") << QStringLiteral("20") << 14;
        QTest::newRow("-3") << QStringLiteral("-3") << 0;
        QTest::newRow("abc") << QStringLiteral("abc") << 0;
        QTest::newRow("6") << QStringLiteral("6") << 6;
    }

    void offsets()
    {
        QFETCH(QString, offset);
        PflPlaybackArguments parsed;
        QVERIFY(parsePflPlaybackArguments({QStringLiteral("s"), QStringLiteral("dev"), QStringLiteral("42"), offset}, &parsed));
        QTEST(parsed.channelOffset, "expected");
        QCOMPARE(parsed.parentProcessId, qint64(42));
        QCOMPARE(parsed.device, QStringLiteral("dev"));
    }

    void channelPairOnTheDevice_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("deviceChannels");
        QTest::addColumn<int>("expected");
        QTest::newRow("stereo device, offset 4") << 4 << 2 << 0;
        QTest::newRow("mono device, offset 2") << 2 << 1 << 0;
        // The last pair of a device starts at its channel count minus 2: with 8 channels, 10
        // becomes 6 while 2 stays. With 32 channels that bound would be 30, yet 20 becomes 14, so
        // the sixteen-channel limit applies as well.
        QTest::newRow("8 channels, offset 10") << 10 << 8 << 6;
        QTest::newRow("8 channels, offset 2") << 2 << 8 << 2;
        QTest::newRow("8 channels, offset 0") << 0 << 8 << 0;
        QTest::newRow("32 channels, offset 20") << 20 << 32 << 14;
    }

    void channelPairOnTheDevice()
    {
        QFETCH(int, offset);
        QFETCH(int, deviceChannels);
        QTEST(effectivePflChannelOffset(offset, deviceChannels), "expected");
    }

    void soundServerFailuresAreNegative()
    {
        QVERIFY(pflSoundServerFailure(5) < 0);
        // The set top bit makes the signed 32-bit value negative, and the low bits carry the
        // server's code, here 5.
        QCOMPARE(quint32(pflSoundServerFailure(5)), 0x80FA0005u);
        QCOMPARE(quint32(pflSoundServerFailure(0)), 0x80FA0001u); // never reads as success
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestPflOutput)
#include "tst_pfloutput.moc"
