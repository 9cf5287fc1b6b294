// The serial port over a pseudo-terminal pair, and the resolution of "COMn" names.

#include "platform/serial/seriallink.h"
#include "support/testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using plovis::platform::SerialLink;

namespace {

struct Pty
{
    Pty()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            return;
        slave = QString::fromLocal8Bit(::ptsname(master));
        // Raw from the start, so the line discipline echoes nothing written before the open.
        hold = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        termios raw {};
        ::tcgetattr(hold, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(hold, TCSANOW, &raw);
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
        if (hold >= 0)
            ::close(hold);
    }
    QByteArray readMaster()
    {
        QByteArray out;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            out.append(buffer, int(n));
        }
        return out;
    }
    int master = -1;
    int hold = -1;
    QString slave;
};

} // namespace

class TestSerialLink : public QObject {
    Q_OBJECT

private slots:
    void exchangesBytesRaw()
    {
        Pty pty;
        QVERIFY(!pty.slave.isEmpty());
        // Stale bytes written before the open are discarded.
        ::write(pty.master, "stale", 5);
        SerialLink link;
        int code = -1;
        QCOMPARE(link.open(pty.slave, 38400, &code), SerialLink::OpenResult::Opened);
        QCOMPARE(code, 0);
        QVERIFY(link.isOpen());
        termios settings {};
        QCOMPARE(::tcgetattr(pty.hold, &settings), 0);
        QCOMPARE(settings.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
        QCOMPARE(settings.c_iflag & (IXON | IXOFF), tcflag_t(0));
        QCOMPARE(cfgetospeed(&settings), speed_t(B38400));

        QByteArray got;
        QVERIFY(link.readAvailable(got, 1024, &code));
        QVERIFY(got.isEmpty());
        const QByteArray binary("\x02VER;\xff\x00\r\n", 10);
        QVERIFY(::write(pty.master, binary.constData(), size_t(binary.size())) == binary.size());
        QVERIFY(QTest::qWaitFor([&] {
            link.readAvailable(got, 1024, &code);
            return got.size() >= binary.size();
        }, 10000));
        QCOMPARE(got, binary); // no translation, no echo
        QVERIFY(link.writeAll("\x02TLY;", 100, &code));
        QByteArray sent;
        QVERIFY(QTest::qWaitFor([&] { sent += pty.readMaster(); return sent.size() >= 5; }, 10000));
        QCOMPARE(sent, QByteArray("\x02TLY;"));
    }

    void readsAreBounded()
    {
        Pty pty;
        SerialLink link;
        int code = 0;
        QCOMPARE(link.open(pty.slave, 115200, &code), SerialLink::OpenResult::Opened);
        const QByteArray flood(3000, 'x');
        ::write(pty.master, flood.constData(), size_t(flood.size()));
        QByteArray got;
        QVERIFY(QTest::qWaitFor([&] {
            QByteArray part;
            link.readAvailable(part, 1024, &code);
            if (part.size() > 1024)
                return true;
            got += part;
            return got.size() >= flood.size();
        }, 10000));
        QCOMPARE(got.size(), flood.size());
    }

    void hangUpIsAReadFailureWithErrno()
    {
        Pty pty;
        SerialLink link;
        int code = 0;
        QCOMPARE(link.open(pty.slave, 38400, &code), SerialLink::OpenResult::Opened);
        ::close(pty.master);
        pty.master = -1;
        QByteArray got;
        QVERIFY(QTest::qWaitFor([&] { return !link.readAvailable(got, 1024, &code); }, 10000));
        QCOMPARE(code, EIO);
    }

    void openFailuresCarryErrno()
    {
        SerialLink link;
        int code = 0;
        QCOMPARE(link.open(QStringLiteral("/dev/orvane-no-such-port"), 38400, &code), SerialLink::OpenResult::OpenFailed);
        QCOMPARE(code, ENOENT);
        QVERIFY(!link.isOpen());
        QCOMPARE(link.open(QString(), 38400, &code), SerialLink::OpenResult::OpenFailed);
        QCOMPARE(code, ENOENT);
        QByteArray got;
        QVERIFY(!link.readAvailable(got, 1024, &code));
        QVERIFY(!link.writeAll("x", 100, &code));
    }

    void openIsExclusive()
    {
        Pty pty;
        SerialLink first;
        SerialLink second;
        int code = 0;
        QCOMPARE(first.open(pty.slave, 38400, &code), SerialLink::OpenResult::Opened);
        QCOMPARE(second.open(pty.slave, 38400, &code), SerialLink::OpenResult::OpenFailed);
        QVERIFY(code != 0);
        first.close();
        QCOMPARE(second.open(pty.slave, 38400, &code), SerialLink::OpenResult::Opened);
    }

    // A peer that stops reading: the write gives up at its bound and leaves nothing behind.
    void writeGivesUpAtItsBound()
    {
        Pty pty;
        SerialLink link;
        int code = 0;
        QCOMPARE(link.open(pty.slave, 38400, &code), SerialLink::OpenResult::Opened);
        const QByteArray block(4096, 'w');
        QElapsedTimer clock;
        bool failed = false;
        for (int i = 0; i < 1024 && !failed; ++i) {
            clock.start();
            failed = !link.writeAll(block, 100, &code);
        }
        QVERIFY(failed);
        QCOMPARE(code, ETIMEDOUT);
        QVERIFY(clock.elapsed() < 5000); // functional bound: it did give up
    }

    void resolvesComNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("map"); // empty: no map file
        QTest::addColumn<QString>("expected"); // relative to the device folder, "-" nothing
        QTest::newRow("COM1") << "COM1" << QByteArray() << "ttyS0";
        QTest::newRow("COM10") << "COM10" << QByteArray() << "ttyS9";
        QTest::newRow("not a COM name") << "ttyS0" << QByteArray() << "-";
        QTest::newRow("COM0") << "COM0" << QByteArray() << "-";
        QTest::newRow("mapped to a character device") << "COM9" << QByteArray(R"({"COM9": "chr"})") << "chr";
        QTest::newRow("other entries fall back") << "COM3" << QByteArray(R"({"COM9": "chr"})") << "ttyS2";
        QTest::newRow("mapped to a regular file") << "COM9" << QByteArray(R"({"COM9": "plain"})") << "-";
        QTest::newRow("mapped to a missing device") << "COM9" << QByteArray(R"({"COM9": "gone"})") << "-";
        QTest::newRow("mapped outside the folder") << "COM9" << QByteArray(R"({"COM9": "../chr"})") << "-";
        QTest::newRow("mapped to an absolute path") << "COM9" << QByteArray(R"({"COM9": "/dev/null"})") << "-";
        QTest::newRow("mapped to a number") << "COM9" << QByteArray(R"({"COM9": 5})") << "-";
        QTest::newRow("map is no JSON object") << "COM2" << QByteArray("[1,2]") << "ttyS1";
        // "@" stands for the device folder: a path typed as this system names its devices.
        QTest::newRow("device path") << "@/chr" << QByteArray() << "chr";
        QTest::newRow("device path beside a map") << "@/chr" << QByteArray(R"({"COM9": "plain"})") << "chr";
        QTest::newRow("device path to a regular file") << "@/plain" << QByteArray() << "-";
        QTest::newRow("device path to nothing") << "@/gone" << QByteArray() << "-";
        QTest::newRow("device path leaving the folder") << "@/../dev/chr" << QByteArray() << "-";
        QTest::newRow("path outside the device folder") << "/tmp/chr" << QByteArray() << "-";
        QTest::newRow("the device folder itself") << "@/" << QByteArray() << "-";
    }
    void resolvesComNames()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, map);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString devices = dir.filePath(QStringLiteral("dev"));
        QVERIFY(QDir().mkpath(devices));
        // A character device inside the folder: a link to /dev/null.
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), devices + QStringLiteral("/chr")));
        QFile plain(devices + QStringLiteral("/plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QString mapFile = dir.filePath(QStringLiteral("serial-ports.json"));
        if (!map.isEmpty()) {
            QFile file(mapFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(map);
        }
        if (name.startsWith(u'@'))
            name.replace(0, 1, devices);
        const QString got = plovis::platform::resolveSerialDevice(name, mapFile, devices);
        QCOMPARE(got, expected == u"-" ? QString() : QDir(devices).filePath(expected));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
