// The LAN text-command driver against a loopback peer with one profile per model: the password
// login, the handshake and the commands compared as whole transcripts, and every way a link
// breaks, each reported once.

#include "remotefakepeer.h"
#include "support/testmain.h"
#include "switcher/rolandremoteswitcher.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QScopeGuard>
#include <QSignalSpy>

using plovis::RolandRemoteSwitcher;
using plovis::SwitcherDevice;

namespace {

constexpr int kWaitMs = 20000;

struct Rig
{
    Rig(const QByteArray& id, int sourceNumber = 1, bool follow = false,
        const std::function<void(RemotePeerProfile&)>& tweak = {})
        : peer(profile(id, tweak))
    {
        SwitcherConnectionSettings c;
        c.host = QStringLiteral("127.0.0.1");
        c.port = peer.port();
        c.password = QString::fromLatin1(peer.core.profile.password);
        c.sourceNumber = sourceNumber;
        driver = std::make_unique<RolandRemoteSwitcher>(switcherModelFromId(QString::fromLatin1(id)), c, follow);
        spies = std::make_unique<DeviceSpies>(driver.get());
    }
    static RemotePeerProfile profile(const QByteArray& id, const std::function<void(RemotePeerProfile&)>& tweak)
    {
        RemotePeerProfile p = RemotePeerProfile::forModel(id);
        if (tweak)
            tweak(p);
        return p;
    }

    bool openAndWaitReady()
    {
        return driver->open(nullptr) && waitOpened() && spies->opened.last().at(0).toBool();
    }
    bool waitOpened(int count = 1) { return spies->waitOpened(count); }
    bool waitError() { return spies->waitError(); }
    QString firstError() const { return spies->firstError(); }
    QStringList diagnosticsOf(const QString& kind) const { return spies->diagnosticsOf(kind); }
    bool waitCommand(const QByteArray& command)
    {
        return QTest::qWaitFor([&] { return peer.core.commands.contains(command); }, kWaitMs);
    }
    // No second connection within the reconnect delay and a margin.
    bool staysClosed()
    {
        QTest::qWait(3600);
        return peer.connections == 1;
    }

    RemoteLanPeer peer;
    std::unique_ptr<RolandRemoteSwitcher> driver;
    std::unique_ptr<DeviceSpies> spies;
};

} // namespace

class TestRolandRemoteSwitcher : public QObject {
    Q_OBJECT

private slots:
    void openRefusesBadSettings_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("serialPort");
        QTest::addColumn<QString>("error");
        const QString address = QStringLiteral("Enter a valid IPv4 address.");
        const QString password4 = QStringLiteral("Enter the 4-character network password configured on the switcher.");
        const QString password8 = QStringLiteral("Enter the 8-character network password configured on the switcher.");
        const QString com = QStringLiteral("Enter the RS-232 adapter's COM port (for example COM3).");
        QTest::newRow("broadcast") << QByteArray("v160hd") << "255.255.255.255" << "abcd" << "" << address;
        QTest::newRow("any") << QByteArray("v160hd") << "0.0.0.0" << "abcd" << "" << address;
        QTest::newRow("multicast") << QByteArray("v160hd") << "224.0.0.1" << "abcd" << "" << address;
        QTest::newRow("IPv6") << QByteArray("v160hd") << "::1" << "abcd" << "" << address;
        QTest::newRow("host name") << QByteArray("v160hd") << "localhost" << "abcd" << "" << address;
        QTest::newRow("empty host") << QByteArray("vr6hd") << "" << "abcd" << "" << address;
        QTest::newRow("address before password") << QByteArray("v160hd") << "localhost" << "" << "" << address;
        QTest::newRow("password too short") << QByteArray("v160hd") << "127.0.0.1" << "abc" << "" << password4;
        QTest::newRow("password too long") << QByteArray("v600uhd") << "127.0.0.1" << "abcde" << "" << password4;
        QTest::newRow("password empty") << QByteArray("vr120hd") << "127.0.0.1" << "" << "" << password4;
        QTest::newRow("password with a tab") << QByteArray("v160hd") << "127.0.0.1" << "ab\tc" << "" << password4;
        QTest::newRow("password beyond ~") << QByteArray("v160hd") << "127.0.0.1" << QString::fromUtf8("abc\u00e9") << ""
                                           << password4;
        QTest::newRow("8 characters on the V-80HD") << QByteArray("v80hd") << "127.0.0.1" << "abcd" << "" << password8;
        QTest::newRow("8 characters on the V-1-4K") << QByteArray("v1-4k") << "127.0.0.1" << "abcdefghi" << "" << password8;
        QTest::newRow("no COM port") << QByteArray("v1hd-plus") << "" << "" << "" << com;
        QTest::newRow("COM0") << QByteArray("v1hd-plus") << "" << "" << "COM0" << com;
        QTest::newRow("COM with five digits") << QByteArray("v1hd-plus") << "" << "" << "COM12345" << com;
        QTest::newRow("device path") << QByteArray("v1hd-plus") << "" << "" << "/dev/ttyS0" << com;
    }
    void openRefusesBadSettings()
    {
        QFETCH(QByteArray, id);
        QFETCH(QString, host);
        QFETCH(QString, password);
        QFETCH(QString, serialPort);
        QFETCH(QString, error);
        RemoteLanPeer peer(RemotePeerProfile::forModel("v160hd"));
        SwitcherConnectionSettings c;
        c.host = host;
        c.port = peer.port();
        c.password = password;
        c.serialPort = serialPort;
        RolandRemoteSwitcher driver(switcherModelFromId(QString::fromLatin1(id)), c, false);
        QSignalSpy opened(&driver, &SwitcherDevice::connectionOpened);
        QSignalSpy errors(&driver, &SwitcherDevice::errorOccurred);
        QString text;
        QVERIFY(!driver.open(&text));
        QCOMPARE(text, error);
        QVERIFY(!driver.open(nullptr));
        QTest::qWait(50);
        QVERIFY(opened.isEmpty());
        QVERIFY(errors.isEmpty());
        QCOMPARE(peer.connections, 0);
    }

    void firmwareNumbers_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("number");
        QTest::newRow("3.30") << "3.30" << 330;
        QTest::newRow("3.3") << "3.3" << 330;
        QTest::newRow("3.05") << "3.05" << 305;
        QTest::newRow("1.10") << "1.10" << 110;
        QTest::newRow("10.2") << "10.2" << 1020;
        QTest::newRow("3.123 is not cut") << "3.123" << 423;
        QTest::newRow("suffix ignored") << "2.10b" << 210;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("no dot") << "3" << -1;
        QTest::newRow("leading blank") << " 3.30" << -1;
        QTest::newRow("huge") << "99999999999.1" << -1;
    }
    void firmwareNumbers()
    {
        QFETCH(QString, version);
        QFETCH(int, number);
        QCOMPARE(RolandRemoteSwitcher::firmwareNumber(version), number);
    }

    // Each LAN model's login, identification, first read and commands, byte for byte.
    void transcripts_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QByteArray>("handshake");
        QTest::addColumn<QByteArray>("poll");
        QTest::addColumn<QByteArray>("commands");
        QTest::addColumn<QString>("status");
        QTest::newRow("V-600UHD") << QByteArray("v600uhd") << QByteArray("ab12\nVER;\r\n") << QByteArray("VER;\r\n")
                                  << QByteArray("PGM:1;\r\nFDE:1;\r\nFDE:0;\r\n") << "V-600UHD / LAN";
        QTest::newRow("V-160HD") << QByteArray("v160hd") << QByteArray("s3cr\nVER;\nRQH:002100,000001;\n")
                                 << QByteArray("RQH:002100,000001;\n") << QByteArray("DTH:002100,01;\nFTB:ON;\nFTB:OFF;\n")
                                 << "V-160HD / LAN";
        QTest::newRow("V-80HD") << QByteArray("v80hd") << QByteArray("pass8chr\r\nVER;\r\nRQH:001500,000001;\r\n")
                                << QByteArray("RQH:001500,000001;\r\n")
                                << QByteArray("DTH:001500,01;\r\nFTB:ON;\r\nFTB:OFF;\r\n") << "V-80HD / LAN";
        QTest::newRow("V-1-4K") << QByteArray("v1-4k") << QByteArray("k8chars!\nVER;\nRQH:001200,000001;\n")
                                << QByteArray("RQH:001200,000001;\n") << QByteArray("DTH:001200,01;\nFTB:ON;\nFTB:OFF;\n")
                                << "V-1-4K / LAN";
        QTest::newRow("VR-6HD") << QByteArray("vr6hd") << QByteArray("vr6p\nVER;\nRQH:000F00,000001;\n")
                                << QByteArray("RQH:000F00,000001;\n") << QByteArray("DTH:000F00,01;\nFTB:ON;\nFTB:OFF;\n")
                                << "VR-6HD / LAN";
        QTest::newRow("VR-120HD") << QByteArray("vr120hd") << QByteArray("v120\r\nVER;\r\nRQH:001B00,000001;\r\n")
                                  << QByteArray("RQH:001B00,000001;\r\n")
                                  << QByteArray("DTH:001B00,01;\r\nFTB:ON;\r\nFTB:OFF;\r\n") << "VR-120HD / LAN";
    }
    void transcripts()
    {
        QFETCH(QByteArray, id);
        QFETCH(QByteArray, handshake);
        QFETCH(QByteArray, poll);
        QFETCH(QByteArray, commands);
        QFETCH(QString, status);
        Rig rig(id);
        QString error;
        QVERIFY(!rig.driver->selectProgramInput(1, &error));
        QCOMPARE(error, QStringLiteral("Switcher is not ready or input is out of range."));
        QVERIFY(!rig.driver->setFadeToBlack(true, &error));
        QCOMPARE(error, QStringLiteral("FTB is unavailable for this model or connection."));
        QVERIFY(rig.openAndWaitReady());
        QCOMPARE(rig.spies->opened.first().at(1).toString(), status);
        QCOMPARE(rig.driver->statusText(), status);
        QVERIFY(QTest::qWaitFor([&] { return rig.peer.core.transcript.size() >= handshake.size(); }, kWaitMs));
        QCOMPARE(rig.peer.core.transcript.left(handshake.size()), handshake);
        QCOMPARE(rig.peer.core.passwordLines.size(), 1);

        QVERIFY(!rig.driver->selectProgramInput(0, &error));
        QVERIFY(!rig.driver->selectProgramInput(switcherModelInfo(switcherModelFromId(QString::fromLatin1(id))).inputCount + 1,
                                                &error));
        QVERIFY(rig.driver->selectProgramInput(2, &error));
        QVERIFY(rig.driver->setFadeToBlack(true, &error));
        QVERIFY(rig.driver->setFadeToBlack(false, &error));
        QVERIFY(QTest::qWaitFor([&] { return rig.diagnosticsOf("RX").count("ACK") == 3; }, kWaitMs));
        QByteArray after = rig.peer.core.transcript.mid(handshake.size());
        after.replace(poll, "");
        QCOMPARE(after, commands);
        QVERIFY(rig.spies->errors.isEmpty());
        QCOMPARE(rig.peer.core.faded, false);
        const QStringList auth = rig.diagnosticsOf("AUTH");
        QCOMPARE(auth, (QStringList{"Password sent (omitted).", "Authentication accepted."}));
        const QString password = QString::fromLatin1(rig.peer.core.profile.password);
        for (const auto& row : rig.spies->diagnostics)
            QVERIFY2(!row.at(1).toString().contains(password), qPrintable(row.at(1).toString()));
        QCOMPARE(rig.diagnosticsOf("TX").first(), QStringLiteral("VER;"));
        QVERIFY(rig.diagnosticsOf("VERSION").first().startsWith(QStringLiteral("VER:")));
        rig.driver->close();
        QTest::qWait(50);
        QCOMPARE(rig.spies->opened.size(), 1);
    }

    // Login texts: accepted ones reach readiness; the others fail with their text, and those
    // that need the operator never connect again.
    void login_data()
    {
        QTest::addColumn<QByteArray>("banner");
        QTest::addColumn<QByteArray>("prompt");
        QTest::addColumn<bool>("echo");
        QTest::addColumn<QByteArray>("welcome");
        QTest::addColumn<bool>("wrongPassword");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("reconnects");
        const QByteArray banner = "Roland V-160HD remote\r\n";
        const QString rejected = QStringLiteral("V-160HD: Network password was rejected. Check the password and reconnect manually.");
        QTest::newRow("Password:") << banner << QByteArray("Password:") << false << QByteArray("Welcome to V-160HD.\r\n") << false
                                   << "" << false;
        QTest::newRow("Enter password :") << banner << QByteArray("Enter password :") << false
                                          << QByteArray("Welcome to V-160HD.\r\n") << false << "" << false;
        QTest::newRow("PASSWORD: without banner") << QByteArray() << QByteArray("PASSWORD:") << false
                                                  << QByteArray("Welcome to V-160HD.\r\n") << false << "" << false;
        // Banner and prompt: 1014 + 1 + 9 bytes, the limit itself, and one byte less.
        QTest::newRow("prompt at 1024 bytes") << QByteArray(1014, 'b') + "\n" << QByteArray("Password:") << false
                                              << QByteArray("Welcome to V-160HD.\r\n") << false << "" << false;
        QTest::newRow("prompt at 1023 bytes") << QByteArray(1013, 'b') + "\n" << QByteArray("Password:") << false
                                              << QByteArray("Welcome to V-160HD.\r\n") << false << "" << false;
        QTest::newRow("echo, then welcome") << banner << QByteArray("Password:") << true << QByteArray("Welcome to V-160HD.\r\n")
                                            << false << "" << false;
        QTest::newRow("welcome in upper case") << banner << QByteArray("Password:") << false
                                               << QByteArray("WELCOME TO V-160HD.\r\n") << false << "" << false;
        QTest::newRow("Welcome to Roland") << banner << QByteArray("Password:") << false
                                           << QByteArray("Welcome to Roland V-160HD.\r\n") << false << "" << false;
        QTest::newRow("welcome without the dot, then a version") << banner << QByteArray("Password:") << false
                                                                 << QByteArray("Welcome to V-160HD\r\nVER:V-160HD,3.30;\r\n")
                                                                 << false << "" << false;
        QTest::newRow("welcome without the dot only")
            << banner << QByteArray("Password:") << false << QByteArray("Welcome to V-160HD\r\n") << false
            << "V-160HD: No authentication result after sending the password. Check the password and reconnect manually." << false;
        QTest::newRow("wrong password") << banner << QByteArray("Password:") << false << QByteArray() << true << rejected << false;
        QTest::newRow("second prompt") << banner << QByteArray("Password:") << false << QByteArray("\r\nPassword:") << false
                                       << rejected << false;
        QTest::newRow("lockout") << QByteArray("Please wait a moment.\r\n") << QByteArray() << false << QByteArray() << false
                                 << "V-160HD: Device authentication lockout is active. Wait for it to clear, then reconnect manually."
                                 << false;
        QTest::newRow("login text over the limit") << QByteArray(1025, 'b') << QByteArray() << false << QByteArray() << false
                                                   << "V-160HD: Authentication response exceeded the limit." << false;
        QTest::newRow("prompt inside a line is none")
            << banner << QByteArray("xPassword:") << false << QByteArray() << false
            << "V-160HD: No authentication prompt received. Another controller may hold the LAN session." << true;
    }
    void login()
    {
        QFETCH(QByteArray, banner);
        QFETCH(QByteArray, prompt);
        QFETCH(bool, echo);
        QFETCH(QByteArray, welcome);
        QFETCH(bool, wrongPassword);
        QFETCH(QString, failure);
        QFETCH(bool, reconnects);
        Rig rig("v160hd", 1, false, [&](RemotePeerProfile& p) {
            p.banner = banner;
            p.prompt = prompt;
            p.echo = echo;
            p.welcome = welcome;
        });
        if (wrongPassword)
            rig.peer.core.profile.password = "nope";
        QVERIFY(rig.driver->open(nullptr));
        QVERIFY(rig.waitOpened());
        if (failure.isEmpty()) {
            QCOMPARE(rig.spies->opened.first().at(0).toBool(), true);
            QVERIFY(rig.spies->errors.isEmpty());
            QCOMPARE(rig.peer.core.passwordLines, QList<QByteArray>{"s3cr"});
            return;
        }
        QCOMPARE(rig.spies->opened.first().at(0).toBool(), false);
        QCOMPARE(rig.spies->opened.first().at(1).toString(), failure);
        QCOMPARE(rig.firstError(), failure);
        if (reconnects) {
            QVERIFY(rig.waitOpened(2));
            QCOMPARE(rig.peer.connections, 2);
        } else {
            QVERIFY(rig.staysClosed());
            QCOMPARE(rig.spies->errors.size(), 1);
            QString error;
            QVERIFY(!rig.driver->selectProgramInput(1, &error));
            QCOMPARE(error, QStringLiteral("Switcher is not ready or input is out of range."));
        }
    }

    // Replies to the version query and the first read, and what they lead to.
    void replies_data()
    {
        QTest::addColumn<QByteArray>("versionReply");
        QTest::addColumn<QByteArray>("readReply");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("fadeError"); // "" fading is accepted
        const QString firmware = QStringLiteral("LAN FTB requires firmware 3.30 or later (reported: %1).");
        QTest::newRow("blanks trimmed") << QByteArray("  VER: V-160HD , 3.30 ;") << QByteArray() << "" << "";
        QTest::newRow("3.3 is 330") << QByteArray("VER:V-160HD,3.3;") << QByteArray() << "" << "";
        QTest::newRow("3.29 refuses fading") << QByteArray("VER:V-160HD,3.29;") << QByteArray() << "" << firmware.arg("3.29");
        QTest::newRow("no version refuses fading") << QByteArray("VER:V-160HD;") << QByteArray() << "" << firmware.arg("");
        QTest::newRow("other device") << QByteArray("VER:V-160HD MK2,3.30;") << QByteArray()
                                      << "V-160HD: Connected device does not match the selected model." << "";
        QTest::newRow("name case matters") << QByteArray("VER:v-160hd,3.30;") << QByteArray()
                                           << "V-160HD: Connected device does not match the selected model." << "";
        QTest::newRow("ERR") << QByteArray("ERR:0;") << QByteArray() << "V-160HD: Device rejected command: ERR:0" << "";
        QTest::newRow("ERR cut to 16 bytes") << QByteArray("ERR:0123456789ABCDEF;") << QByteArray()
                                             << "V-160HD: Device rejected command: ERR:0123456789AB" << "";
        QTest::newRow("1024-byte frame dropped") << QByteArray(1024, 'x') + ";VER:V-160HD,3.30;" << QByteArray() << "" << "";
        QTest::newRow("1025-byte frame") << QByteArray(1025, 'x') + ";" << QByteArray()
                                         << "V-160HD: Response frame exceeded the limit." << "";
        QTest::newRow("STX drops a partial frame") << QByteArray("VER:junk\x02VER:V-160HD,3.30;") << QByteArray() << "" << "";
        QTest::newRow("echo of the command dropped") << QByteArray("VER;\r\nVER:V-160HD,3.30;") << QByteArray() << "" << "";
        QTest::newRow("IAC IAC is a data byte") << QByteArray("VER:V-160HD\xff\xff,3.30;") << QByteArray()
                                                << "V-160HD: Connected device does not match the selected model." << "";
        QTest::newRow("subnegotiation skipped") << QByteArray("VER:V-160\xff\xfa\x18;x\xff\xf0HD,3.30;") << QByteArray() << "" << "";
        QTest::newRow("read value in lower case") << QByteArray("VER:V-160HD,3.30;") << QByteArray("dth:002100,0a;") << "" << "";
        QTest::newRow("read value with three digits") << QByteArray("VER:V-160HD,3.30;") << QByteArray("DTH:002100,00A;")
                                                      << "V-160HD: Invalid parameter response." << "";
        QTest::newRow("read value not hex") << QByteArray("VER:V-160HD,3.30;") << QByteArray("DTH:002100,0G;")
                                            << "V-160HD: Invalid parameter response." << "";
        QTest::newRow("read of another address dropped, then answered")
            << QByteArray("VER:V-160HD,3.30;") << QByteArray("DTH:001500,01;DTH:002100,01;") << "" << "";
        QTest::newRow("source above the highest") << QByteArray("VER:V-160HD,3.30;") << QByteArray("DTH:002100,34;")
                                                  << "V-160HD: Invalid PGM source or INPUT assignment response." << "";
    }
    void replies()
    {
        QFETCH(QByteArray, versionReply);
        QFETCH(QByteArray, readReply);
        QFETCH(QString, failure);
        QFETCH(QString, fadeError);
        Rig rig("v160hd");
        rig.peer.core.hook = [&](const QByteArray& c, QByteArray& out) {
            if (rig.peer.connections != 1)
                return false;
            if (c == "VER;")
                out += versionReply;
            else if (c.startsWith("RQH:") && !readReply.isEmpty())
                out += readReply;
            else
                return false;
            return true;
        };
        QVERIFY(rig.driver->open(nullptr));
        QVERIFY(rig.waitOpened());
        if (!failure.isEmpty()) {
            QCOMPARE(rig.spies->opened.first().at(0).toBool(), false);
            QCOMPARE(rig.firstError(), failure);
            QVERIFY(rig.waitOpened(2));
            QCOMPARE(rig.spies->opened.at(1).at(0).toBool(), true);
            QCOMPARE(rig.spies->errors.size(), 1);
            return;
        }
        QCOMPARE(rig.spies->opened.first().at(0).toBool(), true);
        QString error;
        QCOMPARE(rig.driver->setFadeToBlack(true, &error), fadeError.isEmpty());
        QCOMPARE(error, fadeError);
        QVERIFY(rig.spies->errors.isEmpty());
    }

    void telnetOptionsAreRefused()
    {
        Rig rig("v160hd");
        rig.peer.mute = true;
        QVERIFY(rig.driver->open(nullptr));
        QVERIFY(QTest::qWaitFor([&] { return rig.peer.connections == 1; }, kWaitMs));
        rig.peer.send(QByteArray("\xff\xfb\x01\xff\xfd\x03\xff\xfc\x05\xff\xfe\x06\xff\xf1", 14) + "Password:");
        QVERIFY(QTest::qWaitFor([&] { return !rig.peer.core.passwordLines.isEmpty(); }, kWaitMs));
        QCOMPARE(rig.peer.core.transcript.left(6), QByteArray("\xff\xfe\x01\xff\xfc\x03", 6));
        QCOMPARE(rig.peer.core.transcript.mid(6), QByteArray("s3cr\n"));
    }

    // Every option and direction is refused once per connection: a peer that repeats its
    // requests cannot make the driver write in step with it.
    void telnetOptionsAreRefusedOnce()
    {
        Rig rig("v160hd");
        rig.peer.mute = true;
        QVERIFY(rig.driver->open(nullptr));
        QVERIFY(QTest::qWaitFor([&] { return rig.peer.connections == 1; }, kWaitMs));
        QByteArray requests;
        for (int round = 0; round < 3; ++round) {
            for (int option = 0; option < 256; ++option)
                requests += QByteArray("\xff\xfb") + char(option) + QByteArray("\xff\xfd") + char(option);
        }
        rig.peer.send(requests + "Password:");
        QVERIFY(QTest::qWaitFor([&] { return !rig.peer.core.passwordLines.isEmpty(); }, kWaitMs));
        QByteArray answers;
        for (int option = 0; option < 256; ++option)
            answers += QByteArray("\xff\xfe") + char(option) + QByteArray("\xff\xfc") + char(option);
        QCOMPARE(rig.peer.core.transcript, answers + "s3cr\n");
    }

    // V-80HD and V-1-4K: a query is finished by its data and a separate ACK in either order.
    void replyPairs_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<bool>("ackFirst");
        QTest::newRow("V-80HD data then ACK") << QByteArray("v80hd") << false;
        QTest::newRow("V-80HD ACK then data") << QByteArray("v80hd") << true;
        QTest::newRow("V-1-4K data then ACK") << QByteArray("v1-4k") << false;
        QTest::newRow("V-1-4K ACK then data") << QByteArray("v1-4k") << true;
    }
    void replyPairs()
    {
        QFETCH(QByteArray, id);
        QFETCH(bool, ackFirst);
        Rig rig(id, 6, false, [&](RemotePeerProfile& p) { p.ackFirst = ackFirst; });
        rig.peer.core.memory[rig.peer.core.profile.programAddress] = 5;
        QVERIFY(rig.openAndWaitReady());
        QVERIFY(rig.diagnosticsOf("RX").contains(QString::fromLatin1("DTH:" + rig.peer.core.profile.programAddress + ",05")));
        QVERIFY(rig.diagnosticsOf("RETRY").isEmpty());
    }

    void pairedQueryWithoutAckIsNotFinished()
    {
        Rig rig("v1-4k");
        rig.peer.core.hook = [&](const QByteArray& c, QByteArray& out) {
            if (c != "VER;")
                return false;
            out += "VER:V-1-4K,1.00;";
            return true;
        };
        QVERIFY(rig.driver->open(nullptr));
        QVERIFY(rig.waitError());
        QCOMPARE(rig.firstError(), QStringLiteral("V-1-4K: No response to VER;"));
        QVERIFY(rig.diagnosticsOf("RETRY").isEmpty());
    }

    // Only the V-80HD resends an unanswered query, once.
    void v80HdRetriesOnce_data()
    {
        QTest::addColumn<QByteArray>("silentOn");
        QTest::addColumn<QString>("failure");
        QTest::newRow("version query") << QByteArray("VER;") << "V-80HD: No response to VER;";
        QTest::newRow("parameter read") << QByteArray("RQH:001500,000001;") << "V-80HD: No response to RQH:001500,000001;";
    }
    void v80HdRetriesOnce()
    {
        QFETCH(QByteArray, silentOn);
        QFETCH(QString, failure);
        Rig rig("v80hd");
        rig.peer.core.hook = [&](const QByteArray& c, QByteArray&) { return c == silentOn; };
        QElapsedTimer clock;
        clock.start();
        QVERIFY(rig.driver->open(nullptr));
        QVERIFY(rig.waitError());
        QVERIFY(clock.elapsed() >= 7900);
        QCOMPARE(rig.firstError(), failure);
        QCOMPARE(rig.diagnosticsOf("RETRY"), QStringList{QString::fromLatin1(silentOn)});
        QCOMPARE(rig.peer.core.commands.count(silentOn), 2);
        QVERIFY(rig.peer.core.transcript.endsWith(silentOn + "\r\n" + silentOn + "\r\n"));
    }

    void parameterReadsThroughAssignments_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("assignment");
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::newRow("input 11 directly") << 10 << 0 << QList<QByteArray>{"RQH:002100,000001;"};
        QTest::newRow("assignable source 3") << 35 << 4
                                             << QList<QByteArray>{"RQH:002100,000001;", "RQH:000003,000001;", "RQH:002100,000001;"};
        QTest::newRow("assignable source 12") << 44 << 4
                                              << QList<QByteArray>{"RQH:002100,000001;", "RQH:000026,000001;", "RQH:002100,000001;"};
    }
    void parameterReadsThroughAssignments()
    {
        QFETCH(int, source);
        QFETCH(int, assignment);
        QFETCH(QList<QByteArray>, reads);
        Rig rig("v160hd", 5);
        rig.peer.core.memory["002100"] = source;
        rig.peer.core.memory[QByteArray("0000") + QByteArray::number(source - 32 >= 10 ? source - 32 + 26 : source - 32, 16)
                                                       .rightJustified(2, '0').toUpper()] = assignment;
        QVERIFY(rig.openAndWaitReady());
        QCOMPARE(rig.peer.core.commands.mid(1, reads.size()), reads);
        QVERIFY(rig.spies->errors.isEmpty());
    }

    // With following on, program changes made on the switcher are reported, not the first one.
    void followsProgramChanges()
    {
        Rig rig("v160hd", 2, true);
        rig.peer.core.memory["002100"] = 1; // input 2, the configured source, on program
        QVERIFY(rig.openAndWaitReady());
        QTest::qWait(600);
        QVERIFY(rig.spies->inputs.isEmpty());
        rig.peer.core.memory["002100"] = 3;
        QVERIFY(QTest::qWaitFor([&] { return rig.spies->inputs.size() == 1; }, kWaitMs));
        QCOMPARE(rig.spies->inputs.at(0).at(0).toInt(), 0);
        rig.peer.core.memory["002100"] = 40; // assignable source 8 ...
        rig.peer.core.memory["000008"] = 1;  // ... carrying input 2
        QVERIFY(QTest::qWaitFor([&] { return rig.spies->inputs.size() == 2; }, kWaitMs));
        QCOMPARE(rig.spies->inputs.at(1).at(0).toInt(), 2);
        QTest::qWait(600);
        QCOMPARE(rig.spies->inputs.size(), 2);
        QVERIFY(rig.spies->errors.isEmpty());
    }

    void withoutFollowingNothingIsReported()
    {
        Rig rig("v160hd", 2, false);
        rig.peer.core.memory["002100"] = 1;
        QVERIFY(rig.openAndWaitReady());
        rig.peer.core.memory["002100"] = 3;
        QVERIFY(QTest::qWaitFor([&] { return rig.peer.core.commands.count("RQH:002100,000001;") >= 3; }, kWaitMs));
        QVERIFY(rig.spies->inputs.isEmpty());
    }

    // A selected configured source that the polls do not show is waited for 5000 ms.
    void requestedInputIsWaitedFor()
    {
        Rig rig("v160hd", 2, true);
        rig.peer.core.memory["002100"] = 3;
        rig.peer.core.hook = [&](const QByteArray& c, QByteArray& out) {
            if (!c.startsWith("DTH:"))
                return false;
            out += "\x06"; // acknowledged, but the switcher stays on input 4
            return true;
        };
        QVERIFY(rig.openAndWaitReady());
        QElapsedTimer clock;
        QVERIFY(rig.driver->selectProgramInput(2, nullptr));
        QVERIFY(QTest::qWaitFor([&] { return rig.diagnosticsOf("RX").contains("ACK"); }, kWaitMs));
        clock.start();
        QVERIFY(QTest::qWaitFor([&] { return !rig.spies->inputs.isEmpty(); }, kWaitMs));
        QVERIFY(clock.elapsed() >= 4500);
        QCOMPARE(rig.spies->inputs.first().at(0).toInt(), 0);
        QCOMPARE(rig.diagnosticsOf("OBSERVATION"),
                 QStringList{"Requested input was not observed before another source became active."});
    }

    void selectingAnotherInputReportsTheOtherSource()
    {
        Rig rig("v160hd", 2, true);
        rig.peer.core.memory["002100"] = 1;
        QVERIFY(rig.openAndWaitReady());
        QVERIFY(rig.driver->selectProgramInput(5, nullptr));
        QVERIFY(QTest::qWaitFor([&] { return rig.spies->inputs.size() == 1; }, kWaitMs));
        QCOMPARE(rig.spies->inputs.first().at(0).toInt(), 0);
        QCOMPARE(rig.peer.core.memory.value("002100"), 4);
    }

    void queueHoldsThirtyTwo()
    {
        Rig rig("v160hd");
        QVERIFY(rig.openAndWaitReady());
        rig.peer.paused = true;
        QVERIFY(rig.driver->selectProgramInput(1, nullptr));
        QVERIFY(QTest::qWaitFor([&] { return rig.diagnosticsOf("TX").contains("DTH:002100,00;"); }, kWaitMs));
        for (int i = 0; i < 32; ++i)
            QVERIFY(rig.driver->selectProgramInput(1 + i % 16, nullptr));
        QString error;
        QVERIFY(!rig.driver->selectProgramInput(1, &error));
        QCOMPARE(error, QStringLiteral("Command queue full."));
        QCOMPARE(rig.firstError(), QStringLiteral("V-160HD: Command queue full."));
        // Nothing of the lost commands leaves after the reconnect.
        rig.peer.paused = false;
        QVERIFY(rig.waitOpened(3));
        QTest::qWait(500);
        QVERIFY(std::none_of(rig.peer.core.commands.begin(), rig.peer.core.commands.end(),
                             [](const QByteArray& c) { return c.startsWith("DTH:"); }));
        QCOMPARE(rig.spies->errors.size(), 1);
    }

    void xoffHoldsCommandsUntilXon()
    {
        Rig rig("vr120hd");
        QVERIFY(rig.openAndWaitReady());
        rig.peer.send("\x13");
        QTest::qWait(100);
        QVERIFY(rig.driver->setFadeToBlack(true, nullptr));
        QTest::qWait(300);
        QVERIFY(!rig.peer.core.commands.contains("FTB:ON;"));
        rig.peer.send("\x11");
        QVERIFY(rig.waitCommand("FTB:ON;"));
        QVERIFY(QTest::qWaitFor([&] { return rig.peer.core.faded; }, kWaitMs));
        QVERIFY(rig.spies->errors.isEmpty());
    }

    void xoffOutlastingTheResponseTimeFails()
    {
        Rig rig("v80hd");
        QVERIFY(rig.openAndWaitReady());
        rig.peer.paused = true;
        rig.peer.send("\x13");
        QVERIFY(rig.waitError());
        QVERIFY(rig.firstError() == QStringLiteral("V-80HD: Transport response timed out.")
                || rig.firstError().startsWith(QStringLiteral("V-80HD: No response to ")));
        QVERIFY(rig.diagnosticsOf("RETRY").isEmpty());
    }

    // XOFF restarts the response time, but a device that keeps pausing and never replies fails
    // the link as lost once the silence limit has passed; the link then comes back as usual.
    void repeatedXoffCannotHoldTheLinkForEver()
    {
        Rig rig("vr120hd");
        rig.driver->setReplySilenceLimitForTesting(2000);
        QVERIFY(rig.openAndWaitReady());
        rig.peer.paused = true;
        QTimer xoff;
        xoff.setInterval(300);
        connect(&xoff, &QTimer::timeout, &rig.peer, [&] { rig.peer.send("\x13"); });
        xoff.start();
        QVERIFY(rig.waitError());
        QCOMPARE(rig.firstError(), QStringLiteral("VR-120HD: No valid reply for 2 s while the device paused the link."));
        xoff.stop();
        rig.peer.paused = false;
        QVERIFY(rig.waitOpened(3));
        QVERIFY(rig.spies->opened.last().at(0).toBool());
    }

    void ackByteEdges()
    {
        Rig rig("v160hd");
        rig.peer.core.hook = [&](const QByteArray& c, QByteArray& out) {
            if (c == "VER;") {
                out += "VER:V-1\x06" "60HD,3.30;"; // an ACK inside a frame is dropped
                return true;
            }
            if (c == "FTB:ON;") {
                out += "ACK;"; // the frame text acknowledges like the byte
                return true;
            }
            return false;
        };
        QVERIFY(rig.openAndWaitReady());
        QVERIFY(rig.driver->setFadeToBlack(true, nullptr));
        QVERIFY(rig.driver->setFadeToBlack(false, nullptr));
        QVERIFY(rig.waitCommand("FTB:OFF;"));
        QVERIFY(QTest::qWaitFor([&] { return rig.diagnosticsOf("RX").count("ACK") == 2; }, kWaitMs));
        QVERIFY(rig.spies->errors.isEmpty());
    }

    void errFrameWithNothingOutstandingFails()
    {
        Rig rig("v600uhd");
        QVERIFY(rig.openAndWaitReady());
        QTest::qWait(100);
        rig.peer.send("ERR:5;");
        QVERIFY(rig.waitError());
        QCOMPARE(rig.firstError(), QStringLiteral("V-600UHD: Device rejected command: ERR:5"));
    }

    // One report per broken link, the driver's own abort included, and a new connection 3000 ms
    // later; the peer that never answers the TCP connect fails by the response time.
    void brokenLinkIsReportedOnce()
    {
        Rig rig("vr6hd");
        QVERIFY(rig.openAndWaitReady());
        QElapsedTimer clock;
        clock.start();
        rig.peer.dropClient();
        QVERIFY(rig.waitError());
        QCOMPARE(rig.firstError(), QStringLiteral("VR-6HD: Transport disconnected."));
        QVERIFY(rig.waitOpened(3));
        QVERIFY(clock.elapsed() >= 2900);
        QCOMPARE(rig.spies->opened.at(1).at(0).toBool(), false);
        QCOMPARE(rig.spies->opened.at(2).at(0).toBool(), true);
        QCOMPARE(rig.spies->errors.size(), 1);
        QCOMPARE(rig.peer.connections, 2);
    }

    void peerThatNeverSpeaks()
    {
        Rig rig("v600uhd");
        rig.peer.core.silent = true;
        QVERIFY(rig.driver->open(nullptr));
        QVERIFY(rig.waitError());
        QCOMPARE(rig.firstError(),
                 QStringLiteral("V-600UHD: No authentication prompt received. Another controller may hold the LAN session."));
        QVERIFY(rig.waitOpened(2)); // the second attempt's failure
        QCOMPARE(rig.spies->errors.size(), 2);
        QCOMPARE(rig.peer.connections, 2);
    }

    // A listener whose accept queue is full: the TCP connect never completes.
    void peerThatNeverAccepts()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(listener >= 0);
        const auto closeAll = qScopeGuard([&] { ::close(listener); });
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        QCOMPARE(::listen(listener, 0), 0);
        socklen_t length = sizeof address;
        QCOMPARE(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        QList<int> fillers;
        const auto closeFillers = qScopeGuard([&] {
            for (const int fd : fillers)
                ::close(fd);
        });
        for (int i = 0; i < 3; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers << fd;
        }
        SwitcherConnectionSettings c;
        c.host = QStringLiteral("127.0.0.1");
        c.port = ntohs(address.sin_port);
        c.password = QStringLiteral("ab12");
        RolandRemoteSwitcher driver(SwitcherModel::V600Uhd, c, false);
        DeviceSpies spies(&driver);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(driver.open(nullptr));
        QVERIFY(spies.waitError());
        QVERIFY(clock.elapsed() >= 4000);
        QCOMPARE(spies.firstError(), QStringLiteral("V-600UHD: TCP connection timed out."));
        QVERIFY(spies.waitOpened(2)); // the next attempt 3000 ms later fails the same way
        QCOMPARE(spies.errors.size(), 2);
        QVERIFY(clock.elapsed() >= 11000);
    }

    void closedPeerRecovers()
    {
        Rig rig("v160hd");
        QVERIFY(rig.openAndWaitReady());
        const quint16 port = rig.peer.port();
        rig.peer.stop();
        QVERIFY(rig.waitError());
        QCOMPARE(rig.firstError(), QStringLiteral("V-160HD: Transport disconnected."));
        QVERIFY(QTest::qWaitFor([&] { return rig.spies->errors.size() >= 2; }, kWaitMs)); // connection refused
        QVERIFY(rig.peer.listen(port));
        QVERIFY(QTest::qWaitFor([&] { return rig.spies->opened.last().at(0).toBool(); }, kWaitMs));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestRolandRemoteSwitcher)
#include "tst_rolandremoteswitcher.moc"
