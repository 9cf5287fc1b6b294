// The RS-232 model (V-1HD+) over a pseudo-terminal: the same handshake as on LAN with STX
// framing, the tally replies, and the ways the port fails.

#include "remotefakepeer.h"
#include "support/testmain.h"
#include "switcher/rolandremoteswitcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using plovis::RolandRemoteSwitcher;
using plovis::SwitcherDevice;

namespace {

constexpr int kWaitMs = 20000;

void mapCom9(const QString& target)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("serial-ports.json")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QStringLiteral("{\"COM9\": \"%1\"}").arg(target).toUtf8());
}

struct Rig
{
    explicit Rig(int sourceNumber = 1, bool follow = false, const QString& port = QStringLiteral("COM9"))
        : peer(RemotePeerProfile::forModel("v1hd-plus"))
    {
        mapCom9(peer.deviceName());
        SwitcherConnectionSettings c;
        c.serialPort = port;
        c.baudRate = 38400;
        c.sourceNumber = sourceNumber;
        driver = std::make_unique<RolandRemoteSwitcher>(SwitcherModel::V1HdPlus, c, follow);
        spies = std::make_unique<DeviceSpies>(driver.get());
    }
    bool waitOpened(int count = 1) { return spies->waitOpened(count); }
    bool openAndWaitReady() { return driver->open(nullptr) && waitOpened() && spies->opened.last().at(0).toBool(); }
    QString firstError() const { return spies->firstError(); }

    RemoteSerialPeer peer;
    std::unique_ptr<RolandRemoteSwitcher> driver;
    std::unique_ptr<DeviceSpies> spies;
};

// Bytes waiting in the terminal's queue toward the driver, read through a descriptor of our own
// on the same device; -1 when it cannot be read.
int queuedBytes(int fd)
{
    int queued = -1;
    return ::ioctl(fd, FIONREAD, &queued) == 0 ? queued : -1;
}

// The driver's port poll: the one timer of 10 ms.
QTimer* serialReadTimer(QObject* driver)
{
    for (QTimer* timer : driver->findChildren<QTimer*>()) {
        if (timer->interval() == 10)
            return timer;
    }
    return nullptr;
}

} // namespace

class TestRolandRemoteSwitcherSerial : public QObject {
    Q_OBJECT

private slots:
    void handshakeAndCommands()
    {
        Rig rig(2);
        rig.peer.core.program = 1;
        QVERIFY(rig.openAndWaitReady());
        QCOMPARE(rig.spies->opened.first().at(1).toString(), QStringLiteral("V-1HD+ / RS-232 / USB–RS-232"));
        QCOMPARE(rig.peer.core.transcript, QByteArray("\x02VER;\x02TLY;"));
        QVERIFY(rig.driver->selectProgramInput(3, nullptr));
        QVERIFY(rig.driver->setFadeToBlack(true, nullptr));
        QVERIFY(QTest::qWaitFor([&] { return rig.peer.core.faded; }, kWaitMs));
        QVERIFY(rig.driver->setFadeToBlack(false, nullptr));
        QVERIFY(QTest::qWaitFor([&] { return rig.peer.core.commands.contains("OFD:0;"); }, kWaitMs));
        QByteArray after = rig.peer.core.transcript;
        after.replace("\x02TLY;", "");
        QCOMPARE(after, QByteArray("\x02VER;\x02PGM:2;\x02OFD:-63;\x02OFD:0;"));
        QCOMPARE(rig.peer.core.program, 2);
        QVERIFY(rig.spies->errors.isEmpty());
        QVERIFY(rig.spies->inputs.isEmpty());
    }

    // The first tally reply of a connection, and what it leads to.
    void tallyReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("failure");
        QTest::newRow("configured source on program") << QByteArray("TLY:0,1,0,0") << "";
        QTest::newRow("another source") << QByteArray("TLY:1,0,2,0") << "";
        QTest::newRow("no source on program") << QByteArray("TLY:0,0,2,0") << "";
        QTest::newRow("three fields") << QByteArray("TLY:0,1,0") << "V-1HD+: Invalid tally response.";
        QTest::newRow("five fields") << QByteArray("TLY:0,1,0,0,0") << "V-1HD+: Invalid tally response.";
        QTest::newRow("value 3") << QByteArray("TLY:0,3,0,0") << "V-1HD+: Invalid tally value.";
        QTest::newRow("empty field") << QByteArray("TLY:0,,0,0") << "V-1HD+: Invalid tally value.";
        QTest::newRow("0xFF is frame data") << QByteArray("TLY:0,1,0,0\xff") << "V-1HD+: Invalid tally value.";
        QTest::newRow("name V-1HD+ is refused") << QByteArray() << "V-1HD+: Connected device does not match the selected model.";
    }
    void tallyReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, failure);
        Rig rig(2);
        rig.peer.core.hook = [&](const QByteArray& c, QByteArray& out) {
            if (reply.isEmpty() && c == "VER;") {
                out += "\x02VER:V-1HD+,1.00;";
                return true;
            }
            if (c != "TLY;")
                return false;
            out += "\x02" + reply + ";";
            return true;
        };
        QVERIFY(rig.driver->open(nullptr));
        QVERIFY(rig.waitOpened());
        if (failure.isEmpty()) {
            QCOMPARE(rig.spies->opened.first().at(0).toBool(), true);
            return;
        }
        QCOMPARE(rig.spies->opened.first().at(1).toString(), failure);
        QCOMPARE(rig.firstError(), failure);
    }

    void followsTallyChanges()
    {
        Rig rig(2, true);
        QByteArray tally = "TLY:0,1,0,0";
        rig.peer.core.hook = [&](const QByteArray& c, QByteArray& out) {
            if (c != "TLY;")
                return false;
            out += "\x02" + tally + ";";
            return true;
        };
        QVERIFY(rig.openAndWaitReady());
        tally = "TLY:0,0,2,0"; // no source on program: nothing changes
        QTest::qWait(800);
        QVERIFY(rig.spies->inputs.isEmpty());
        tally = "TLY:1,0,0,0";
        QVERIFY(QTest::qWaitFor([&] { return !rig.spies->inputs.isEmpty(); }, kWaitMs));
        QCOMPARE(rig.spies->inputs.first().at(0).toInt(), 0);
        tally = "TLY:0,1,2,0";
        QVERIFY(QTest::qWaitFor([&] { return rig.spies->inputs.size() == 2; }, kWaitMs));
        QCOMPARE(rig.spies->inputs.at(1).at(0).toInt(), 2);
    }

    // One poll of the port hands the driver at most 1024 bytes: a tally reply whose closing ";"
    // is the burst's byte frameEnd is handled by the first read only up to that limit, else by
    // the next one.
    void onePollReadsAtMost1024Bytes_data()
    {
        QTest::addColumn<int>("frameEnd");
        QTest::addColumn<bool>("firstRead");
        QTest::newRow("frame ends at byte 1023") << 1023 << true;
        QTest::newRow("frame ends at byte 1024") << 1024 << true;
        QTest::newRow("frame ends at byte 1025") << 1025 << false;
    }
    void onePollReadsAtMost1024Bytes()
    {
        QFETCH(int, frameEnd);
        QFETCH(bool, firstRead);
        Rig rig(2, true);
        bool answer = true;
        rig.peer.core.hook = [&](const QByteArray& c, QByteArray& out) {
            if (c != "TLY;")
                return false;
            if (answer)
                out += "\x02TLY:0,1,0,0;";  // the configured source 2 on program
            return true;
        };
        QVERIFY(rig.openAndWaitReady());
        // The next tally poll goes unanswered: the burst below carries its reply.
        answer = false;
        const qsizetype polls = rig.peer.core.commands.count("TLY;");
        QVERIFY(QTest::qWaitFor([&] { return rig.peer.core.commands.count("TLY;") > polls; }, kWaitMs));
        QTimer* reads = serialReadTimer(rig.driver.get());
        QVERIFY(reads);
        reads->stop();

        const QByteArray frame = "\x02TLY:1,0,0,0;";  // source 1 on program: the input changes
        const QByteArray burst = QByteArray(frameEnd - frame.size(), '\n') + frame;  // line ends outside a frame are dropped
        QCOMPARE(burst.size(), frameEnd);
        const int device = ::open(("/dev/" + rig.peer.deviceName()).toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        QVERIFY(device >= 0);
        rig.peer.send(burst);
        // The whole burst in the terminal's queue (no events run meanwhile, so the port cannot take
        // a part of it), then all of it in the port's own buffer.
        QElapsedTimer arriving;
        arriving.start();
        while (queuedBytes(device) != burst.size() && arriving.elapsed() < kWaitMs)
            ::usleep(1000);
        QCOMPARE(queuedBytes(device), int(burst.size()));
        QVERIFY(QTest::qWaitFor([&] { return queuedBytes(device) == 0; }, kWaitMs));
        ::close(device);
        QVERIFY(rig.spies->inputs.isEmpty());

        QMetaObject::invokeMethod(reads, "timeout");
        QCOMPARE(rig.spies->inputs.size(), firstRead ? 1 : 0);
        QMetaObject::invokeMethod(reads, "timeout");
        QCOMPARE(rig.spies->inputs.size(), 1);
        QCOMPARE(rig.spies->inputs.first().at(0).toInt(), 0);
        QVERIFY(rig.spies->errors.isEmpty());
    }

    // The device going away: the read failure with its errno, then a new attempt 3000 ms later.
    // Noise that reads as XOFF every 300 ms, and no reply: the link fails as lost once the silence
    // limit has passed, instead of staying ready for ever.
    void repeatedXoffCannotHoldTheLinkForEver()
    {
        Rig rig;
        rig.driver->setReplySilenceLimitForTesting(2000);
        QVERIFY(rig.openAndWaitReady());
        rig.peer.paused = true;
        QTimer xoff;
        xoff.setInterval(300);
        connect(&xoff, &QTimer::timeout, &rig.peer, [&] { rig.peer.send("\x13"); });
        xoff.start();
        QVERIFY(rig.spies->waitError());
        QCOMPARE(rig.firstError(), QStringLiteral("V-1HD+: No valid reply for 2 s while the device paused the link."));
        xoff.stop();
        rig.peer.paused = false;
        QVERIFY(rig.waitOpened(3));
        QVERIFY(rig.spies->opened.last().at(0).toBool());
    }

    void hangUpFailsTheReadAndReconnects()
    {
        Rig rig;
        QVERIFY(rig.openAndWaitReady());
        QElapsedTimer clock;
        clock.start();
        rig.peer.hangUp();
        // Pseudo-terminal numbers are reused at once by other processes: the name goes with it.
        mapCom9(QStringLiteral("pts/orvane-gone"));
        QVERIFY(QTest::qWaitFor([&] { return !rig.spies->errors.isEmpty(); }, kWaitMs));
        QCOMPARE(rig.firstError(), QStringLiteral("V-1HD+: RS-232 read failed (5)."));
        QVERIFY(QTest::qWaitFor([&] { return rig.spies->errors.size() == 2; }, kWaitMs));
        QVERIFY(clock.elapsed() >= 2900);
        QCOMPARE(rig.spies->errors.at(1).at(0).toString(), QStringLiteral("V-1HD+: Could not open RS-232 port (2)."));
    }

    void missingDeviceFailsTheOpen()
    {
        Rig rig;
        mapCom9(QStringLiteral("pts/orvane-missing"));
        QVERIFY(rig.driver->open(nullptr)); // the settings are valid; the port fails later
        QVERIFY(rig.waitOpened());
        QCOMPARE(rig.firstError(), QStringLiteral("V-1HD+: Could not open RS-232 port (2)."));
        QCOMPARE(rig.spies->opened.first().at(0).toBool(), false);
    }

    // A peer that stops reading: the command write gives up at its bound, the link is rebuilt,
    // and the thread keeps running its events meanwhile.
    void stalledPeerEndsTheWrite()
    {
        Rig rig;
        QVERIFY(rig.openAndWaitReady());
        rig.peer.stopReadingAndFill();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(rig.driver->selectProgramInput(2, nullptr));
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(5);
        QVERIFY(QTest::qWaitFor([&] { return !rig.spies->errors.isEmpty(); }, kWaitMs));
        QCOMPARE(rig.firstError(), QStringLiteral("V-1HD+: Command send failed."));
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(QTest::qWaitFor([&] { return ticks > 3; }, kWaitMs));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestRolandRemoteSwitcherSerial)
#include "tst_rolandremoteswitcherserial.moc"
