// The VR-50HD MK II LAN driver against a loopback fake peer, compared as whole byte transcripts.

#include "switcher/rolandvr50hdlanswitcher.h"
#include "support/processmemory.h"
#include "support/testmain.h"
#include "vr50fakepeer.h"

#include <QSignalSpy>
#include <QTimer>

using plovis::RolandVr50HdLanSwitcher;
using plovis::SwitcherDevice;

namespace {

constexpr int kWaitMs = 15000;

struct Rig
{
    explicit Rig(bool follow = false) : driver(QStringLiteral("127.0.0.1"), peer.port(), follow) {}
    Vr50FakePeer peer;
    RolandVr50HdLanSwitcher driver;
    QSignalSpy opened{&driver, &SwitcherDevice::connectionOpened};
    QSignalSpy errors{&driver, &SwitcherDevice::errorOccurred};
    QSignalSpy inputs{&driver, &SwitcherDevice::programInputChanged};
    QSignalSpy diagnostics{&driver, &SwitcherDevice::diagnosticEvent};

    bool openAndWaitReady()
    {
        QString error;
        if (!driver.open(&error))
            return false;
        return QTest::qWaitFor([&] { return !opened.isEmpty(); }, kWaitMs) && opened.first().at(0).toBool();
    }
    QStringList diagnosticsOf(const QString& kind) const
    {
        QStringList out;
        for (const auto& row : diagnostics) {
            if (row.at(0).toString() == kind)
                out << row.at(1).toString();
        }
        return out;
    }
};

} // namespace

class TestRolandVr50HdLanSwitcher : public QObject {
    Q_OBJECT

private slots:
    void openRefusesUnusableAddresses_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("port 0") << "127.0.0.1" << 0;
        QTest::newRow("port 65536") << "127.0.0.1" << 65536;
        QTest::newRow("any") << "0.0.0.0" << 8023;
        QTest::newRow("broadcast") << "255.255.255.255" << 8023;
        QTest::newRow("multicast") << "224.0.0.1" << 8023;
        QTest::newRow("IPv6") << "::1" << 8023;
        QTest::newRow("host name") << "localhost" << 8023;
        QTest::newRow("empty") << "" << 8023;
    }
    void openRefusesUnusableAddresses()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        RolandVr50HdLanSwitcher driver(host, port, false);
        QSignalSpy opened(&driver, &SwitcherDevice::connectionOpened);
        QString error;
        QVERIFY(!driver.open(&error));
        QCOMPARE(error, QStringLiteral("Enter the VR-50HD MK II IPv4 address and TCP port (default 8023)."));
        QVERIFY(!driver.open(nullptr));
        QCoreApplication::processEvents();
        QVERIFY(opened.isEmpty());
    }

    // Start-up, both commands, and the refusals, as one transcript.
    void startupAndCommands()
    {
        Rig rig;
        QString error;
        QVERIFY(!rig.driver.selectProgramInput(1, &error));
        QCOMPARE(error, QStringLiteral("VR-50HD MK II requires a ready LAN connection and INPUT 1-4."));
        QVERIFY(!rig.driver.setFadeToBlack(true, &error));
        QCOMPARE(error, QStringLiteral("VR-50HD MK II LAN is not ready."));
        QVERIFY(rig.openAndWaitReady());
        QCOMPARE(rig.opened.first().at(1).toString(), QStringLiteral("VR-50HD MK II LAN 127.0.0.1:%1").arg(rig.peer.port()));
        QVERIFY(rig.inputs.isEmpty());
        QCOMPARE(rig.peer.transcript(), QByteArray("\x02VER;\x02QPG;"));

        QVERIFY(!rig.driver.selectProgramInput(0, &error));
        QVERIFY(!rig.driver.selectProgramInput(5, nullptr));
        QVERIFY(rig.driver.selectProgramInput(1, &error));
        QVERIFY(rig.driver.selectProgramInput(4, &error));
        QVERIFY(rig.driver.setFadeToBlack(true, &error));
        QVERIFY(rig.driver.setFadeToBlack(false, &error));
        QVERIFY(QTest::qWaitFor([&] { return rig.peer.commands().contains("FDE:0;"); }, kWaitMs));
        QByteArray commands = rig.peer.transcript();
        commands.replace("\x02QPG;", "");
        QCOMPARE(commands, QByteArray("\x02VER;\x02PGM:0;\x02PGM:3;\x02" "FDE:1;\x02" "FDE:0;"));
        QVERIFY(rig.errors.isEmpty());
        QVERIFY(rig.inputs.isEmpty());
        QVERIFY(rig.diagnosticsOf("RX").contains("ACK"));

        rig.driver.close();
        rig.driver.close();
        QVERIFY(rig.diagnosticsOf("TRANSPORT").size() == 1); // the one at readiness, none at close
        QCOMPARE(rig.opened.size(), 1);
    }

    void telnetNegotiation()
    {
        Rig rig;
        rig.peer.greeting = QByteArray("\xff\xfd\x03\xff\xfb\x03\xff\xfd\x01\xff\xfb\x18\xff\xfb\x03"
                                       "\xff\xfa\x18\x01\xff\xf0", 21);
        QVERIFY(rig.openAndWaitReady());
        QCOMPARE(rig.peer.transcript(), QByteArray("\xff\xfb\x03\xff\xfd\x03\xff\xfc\x01\xff\xfe\x18\x02VER;\x02QPG;"));
        const QStringList telnet = rig.diagnosticsOf("TELNET");
        QCOMPARE(telnet.size(), 5);
        QCOMPARE(telnet.first(), QStringLiteral("Received option 253/3; reply=<FF><FB><03>."));
        QCOMPARE(telnet.last(), QStringLiteral("Received option 251/3; reply=none."));
    }

    // IAC IAC inside a frame is one 0xFF byte of the text: a version with it is refused.
    void escapedIacInFrame()
    {
        Rig rig;
        rig.peer.answerVersion = false;
        rig.peer.hook = [&](const QByteArray& c) {
            if (c != "VER;")
                return false;
            rig.peer.send(QByteArray("\x02VER:VR-50HDMK2,1.0\xff\xff;", 22));
            return true;
        };
        QVERIFY(rig.driver.open(nullptr));
        QVERIFY(QTest::qWaitFor([&] { return !rig.errors.isEmpty(); }, kWaitMs));
        QCOMPARE(rig.errors.first().at(0).toString(), QStringLiteral("Invalid VR-50HD MK II version response."));
    }

    void failuresDropTheLink_data()
    {
        QTest::addColumn<QByteArray>("versionReply");
        QTest::addColumn<QByteArray>("programReply");
        QTest::addColumn<QString>("text");
        QTest::newRow("other model") << QByteArray("VER:VR-50HD,1.0") << QByteArray() << "The LAN device did not identify itself as VR-50HDMK2.";
        QTest::newRow("no comma") << QByteArray("VER:VR-50HDMK2") << QByteArray() << "Invalid VR-50HD MK II version response.";
        QTest::newRow("empty version") << QByteArray("VER:VR-50HDMK2, ") << QByteArray() << "Invalid VR-50HD MK II version response.";
        QTest::newRow("rejected") << QByteArray("ERR:0") << QByteArray() << "VR-50HD MK II rejected VER;: ERR:0";
        QTest::newRow("input 5") << QByteArray("VER:VR-50HDMK2,1.0") << QByteArray("QPG:5") << "Invalid VR-50HD MK II input status.";
        QTest::newRow("input 12") << QByteArray("VER:VR-50HDMK2,1.0") << QByteArray("QPG:12") << "Invalid VR-50HD MK II input status.";
        QTest::newRow("input empty") << QByteArray("VER:VR-50HDMK2,1.0") << QByteArray("QPG:") << "Invalid VR-50HD MK II input status.";
        QTest::newRow("frame limit") << QByteArray(1025, 'x') << QByteArray() << "VR-50HD MK II LAN response exceeded the frame limit.";
    }
    void failuresDropTheLink()
    {
        QFETCH(QByteArray, versionReply);
        QFETCH(QByteArray, programReply);
        Rig rig;
        rig.peer.hook = [&](const QByteArray& c) {
            if (c == "VER;" && rig.peer.connections == 1) {
                rig.peer.send("\x02" + versionReply + ";");
                return true;
            }
            if (c == "QPG;" && !programReply.isEmpty() && rig.peer.connections == 1) {
                rig.peer.send("\x02" + programReply + ";");
                return true;
            }
            return false;
        };
        QVERIFY(rig.driver.open(nullptr));
        QVERIFY(QTest::qWaitFor([&] { return !rig.errors.isEmpty(); }, kWaitMs));
        QFETCH(QString, text);
        QCOMPARE(rig.errors.first().at(0).toString(), text);
        QCOMPARE(rig.opened.first().at(0).toBool(), false);
        QCOMPARE(rig.opened.first().at(1).toString(), text);
        // The next connection, 3000 ms later, succeeds.
        QVERIFY(QTest::qWaitFor([&] { return rig.opened.size() >= 2; }, kWaitMs));
        QCOMPARE(rig.opened.at(1).at(0).toBool(), true);
        QCOMPARE(rig.peer.connections, 2);
        QCOMPARE(rig.errors.size(), 1);
    }

    void acceptedEdges_data()
    {
        QTest::addColumn<QByteArray>("versionReply");
        QTest::addColumn<QByteArray>("programReply");
        QTest::newRow("blanks around the input") << QByteArray("VER:VR-50HDMK2,1.0") << QByteArray("QPG: 2 ");
        QTest::newRow("1024-byte frame ignored") << QByteArray("VER:VR-50HDMK2,1." + QByteArray(1006, '0')) << QByteArray("QPG:1");
        QTest::newRow("frame of exactly 1024 bytes") << QByteArray("VER:VR-50HDMK2,1." + QByteArray(1007, '0')) << QByteArray("QPG:1");
    }
    void acceptedEdges()
    {
        QFETCH(QByteArray, versionReply);
        QFETCH(QByteArray, programReply);
        QCOMPARE(versionReply.size() <= 1024, true);
        Rig rig;
        rig.peer.hook = [&](const QByteArray& c) {
            if (c == "VER;")
                rig.peer.send("\x02" + versionReply + ";");
            else if (c == "QPG;")
                rig.peer.send("\x06\x02" + programReply + ";");
            else
                return false;
            return true;
        };
        QVERIFY(rig.openAndWaitReady());
        QVERIFY(rig.errors.isEmpty());
    }

    // A change on the switcher is reported once; the first reply and our own request are not;
    // other inputs within 5000 ms of our request are ignored, and after it an observation comes first.
    void followsProgramChanges()
    {
        Rig rig(true);
        rig.peer.program = 2;
        QVERIFY(rig.openAndWaitReady());
        QVERIFY(rig.inputs.isEmpty());
        rig.peer.setProgram(0);
        QVERIFY(QTest::qWaitFor([&] { return !rig.inputs.isEmpty(); }, kWaitMs));
        QCOMPARE(rig.inputs.first().at(0).toInt(), 1);

        // Our own selection: the device keeps showing input 4 (index 3) instead of 2.
        rig.peer.answerControls = false;
        rig.peer.hook = [&](const QByteArray& c) {
            if (!c.startsWith("PGM:"))
                return false;
            rig.peer.program = 3;
            rig.peer.send("\x06");
            return true;
        };
        QVERIFY(rig.driver.selectProgramInput(2, nullptr));
        QTest::qWait(2000);
        QCOMPARE(rig.inputs.size(), 1);
        QVERIFY(QTest::qWaitFor([&] { return rig.inputs.size() == 2; }, kWaitMs));
        QCOMPARE(rig.inputs.at(1).at(0).toInt(), 4);
        QCOMPARE(rig.diagnosticsOf("OBSERVATION"),
                 QStringList{"Requested input was not observed before another source became active."});
    }

    // Without the follow flag the driver polls every 2000 ms and reports no change.
    void noFollowNoReports()
    {
        Rig rig(false);
        QVERIFY(rig.openAndWaitReady());
        rig.peer.setProgram(3);
        QVERIFY(QTest::qWaitFor([&] { return rig.peer.commands().count("QPG;") >= 3; }, kWaitMs));
        QVERIFY(rig.inputs.isEmpty());
        QVERIFY(rig.diagnosticsOf("RX").contains("QPG:3"));
    }

    // A Telnet sequence cut in half holds "VER;" back until it is complete; a second STX before
    // ";" drops the partial frame.
    void halfTelnetSequenceAndRestartedFrame()
    {
        Rig rig;
        rig.peer.greeting = QByteArray("\xff\xfd", 2);
        rig.peer.answerVersion = false;
        rig.peer.hook = [&](const QByteArray& c) {
            if (c != "VER;")
                return false;
            rig.peer.send("\x02QPG:9\x02VER:VR-50HDMK2,1.0;");
            return true;
        };
        QVERIFY(rig.driver.open(nullptr));
        QVERIFY(QTest::qWaitFor([&] { return rig.peer.connections == 1; }, kWaitMs));
        QTest::qWait(700);
        QVERIFY(rig.peer.commands().isEmpty());
        rig.peer.send(QByteArray("\x03", 1));
        QVERIFY(QTest::qWaitFor([&] { return !rig.opened.isEmpty(); }, kWaitMs));
        QCOMPARE(rig.opened.first().at(0).toBool(), true);
        QCOMPARE(rig.peer.transcript(), QByteArray("\xff\xfb\x03\x02VER;\x02QPG;"));
    }

    void closeDuringInitialization()
    {
        Rig rig;
        rig.peer.answerVersion = false;
        QVERIFY(rig.driver.open(nullptr));
        QVERIFY(QTest::qWaitFor([&] { return rig.peer.commands().contains("VER;"); }, kWaitMs));
        rig.driver.close();
        QCOMPARE(rig.diagnosticsOf("TRANSPORT").size(), 1);
        QVERIFY(rig.opened.isEmpty());
        QVERIFY(rig.errors.isEmpty());
        QTest::qWait(300);
        QVERIFY(rig.errors.isEmpty());
    }

    void fullQueueDropsTheLink()
    {
        Rig rig;
        rig.peer.answerControls = false;
        QVERIFY(rig.openAndWaitReady());
        QString error;
        for (int i = 0; i < 32; ++i)
            QVERIFY(rig.driver.selectProgramInput(1 + i % 4, &error));
        QVERIFY(!rig.driver.selectProgramInput(1, &error));
        QCOMPARE(error, QStringLiteral("VR-50HD MK II LAN command queue is full."));
        QCOMPARE(rig.errors.size(), 1);
        QCOMPARE(rig.errors.first().at(0).toString(), error);
        QCOMPARE(rig.opened.last().at(0).toBool(), false);
    }

    void unansweredControlTimesOut()
    {
        Rig rig;
        rig.peer.answerControls = false;
        QVERIFY(rig.openAndWaitReady());
        QVERIFY(rig.driver.setFadeToBlack(true, nullptr));
        QVERIFY(QTest::qWaitFor([&] { return !rig.errors.isEmpty(); }, kWaitMs));
        QCOMPARE(rig.errors.first().at(0).toString(), QStringLiteral("VR-50HD MK II LAN response timed out (FDE:1;)."));
    }

    // No answer to "VER;": STX alone, then twice with CR LF, then the time-out; the next
    // connection starts without CR LF again.
    void versionRetries()
    {
        Rig rig;
        rig.peer.answerVersion = false;
        QVERIFY(rig.driver.open(nullptr));
        QVERIFY(QTest::qWaitFor([&] { return !rig.errors.isEmpty(); }, kWaitMs));
        QCOMPARE(rig.errors.first().at(0).toString(), QStringLiteral("VR-50HD MK II LAN response timed out (VER;)."));
        QCOMPARE(rig.peer.transcript(), QByteArray("\x02VER;\x02VER;\r\n\x02VER;\r\n"));
        QCOMPARE(rig.diagnosticsOf("QUERY_RETRY"),
                 (QStringList{"Retry 2/3 on the same TCP connection: VER; (STX, CRLF).",
                              "Retry 3/3 on the same TCP connection: VER; (STX, CRLF)."}));
        rig.peer.received.clear();
        rig.peer.answerVersion = true;
        QVERIFY(QTest::qWaitFor([&] { return rig.opened.size() >= 2; }, kWaitMs));
        QCOMPARE(rig.peer.transcript().left(5), QByteArray("\x02VER;"));
        QCOMPARE(rig.peer.transcript(), QByteArray("\x02VER;\x02QPG;"));
    }

    // A peer that toggles suppress go-ahead without end, never reads and still answers the polls
    // gets one answer per change, but what waits unsent is bounded: the link fails as lost.
    void peerThatStopsReadingFailsTheLink()
    {
        Rig rig;
        QVERIFY(rig.openAndWaitReady());
        plovis::test::PeakResidentGrowth growth;
        rig.peer.stopReading();
        QByteArray chunk;
        for (int i = 0; i < 8192; ++i)
            chunk += QByteArray("\xff\xfb\x03\xff\xfc\x03", 6);
        chunk += "\x02QPG:0;";
        qint64 flooded = 0;
        QTimer flood;
        flood.setInterval(1);
        connect(&flood, &QTimer::timeout, &rig.peer, [&] {
            if (rig.peer.unsentBytes() < 1024 * 1024) {
                rig.peer.send(chunk);
                flooded += chunk.size();
            }
        });
        flood.start();
        QVERIFY(QTest::qWaitFor([&] { return !rig.errors.isEmpty(); }, 60000));
        flood.stop();
        QCOMPARE(rig.errors.first().at(0).toString(),
                 QStringLiteral("VR-50HD MK II LAN stopped reading: more than 4096 bytes wait unsent."));
        QCOMPARE(rig.opened.last().at(0).toBool(), false);
        qInfo("peer sent %lld KiB of option changes before the link failed; peak resident memory grew %lld KiB",
              flooded / 1024, growth.bytes() / 1024);
        QVERIFY(growth.bytes() < 64 * 1024 * 1024);
    }

    // A repeated request of the same option is not answered again.
    void repeatedOptionRequestsAnsweredOnce()
    {
        Rig rig;
        QByteArray greeting;
        for (int i = 0; i < 50; ++i)
            greeting += QByteArray("\xff\xfb\x18\xff\xfd\x01\xff\xfb\x03", 9);
        rig.peer.greeting = greeting;
        QVERIFY(rig.openAndWaitReady());
        QCOMPARE(rig.peer.transcript(), QByteArray("\xff\xfe\x18\xff\xfc\x01\xff\xfd\x03\x02VER;\x02QPG;"));
    }

    void disconnectReportedOnce()
    {
        Rig rig;
        QVERIFY(rig.openAndWaitReady());
        rig.peer.dropClient();
        QVERIFY(QTest::qWaitFor([&] { return !rig.errors.isEmpty(); }, kWaitMs));
        QCOMPARE(rig.errors.first().at(0).toString(), QStringLiteral("VR-50HD MK II LAN disconnected."));
        QCoreApplication::processEvents();
        QCOMPARE(rig.errors.size(), 1);
    }

    void masking()
    {
        QCOMPARE(RolandVr50HdLanSwitcher::maskedForDiagnostics("host 10.1.2.3 peer 192.168.0.9 x", 200, "10.1.2.3"),
                 QStringLiteral("host [address omitted] peer [address omitted] x"));
        QCOMPARE(RolandVr50HdLanSwitcher::maskedForDiagnostics("QPG:3", 96, {}), QStringLiteral("QPG:[number fragment omitted]"));
        QCOMPARE(RolandVr50HdLanSwitcher::printableBytes(QByteArray("\x02Q\xff", 3)), QStringLiteral("<02>Q<FF>"));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestRolandVr50HdLanSwitcher)
#include "tst_rolandvr50hdlanswitcher.moc"
