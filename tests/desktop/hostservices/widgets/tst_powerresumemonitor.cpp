// The power and display monitor with stepped clocks and a changeable display text, and with a
// private bus daemon (dbus-daemon --session, named as the system bus) on which the test plays
// logind; the display line format and the display scale check.

#include "hostservices/widgets/powerresumemonitor.h"

#include "support/testmain.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

using namespace plovis;

namespace {

struct FakeSources
{
    qint64 bootMs = 100000;
    qint64 awakeMs = 50000;
    QString displays = QStringLiteral("HDMI-1 1920x1080 (1920x1080 at 0,0) 60Hz");

    PowerMonitorSources sources()
    {
        return PowerMonitorSources{[this] { return bootMs; }, [this] { return awakeMs; }, [this] { return displays; }};
    }
    // Awake time passes (both clocks move).
    void awake(qint64 ms)
    {
        bootMs += ms;
        awakeMs += ms;
    }
    // A sleep: only the boot-time clock moves.
    void asleep(qint64 ms) { bootMs += ms; }
};

const QString kLogind = QStringLiteral("org.freedesktop.login1");

QDBusMessage prepareForSleep(bool start)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
    signal << start;
    return signal;
}

} // namespace

class TestPowerResumeMonitor : public QObject
{
    Q_OBJECT

    QTranslator english;
    QProcess daemon;
    QString busAddress;

private slots:
    void initTestCase()
    {
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);
        if (qEnvironmentVariableIsSet("ORVANE_TEST_NO_SYSTEM_BUS"))
            return;
        // A private daemon stands in for the system bus; the first use of the system bus
        // connection reads the variable, so it is set before any monitor exists.
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty())
            return;
        daemon.start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(daemon.waitForStarted(10000));
        QVERIFY(QTest::qWaitFor([&] { return daemon.canReadLine(); }, 10000));
        busAddress = QString::fromUtf8(daemon.readLine()).trimmed();
        QVERIFY(!busAddress.isEmpty());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress.toUtf8());
    }

    void cleanupTestCase()
    {
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            daemon.waitForFinished(5000);
        }
    }

    void suspendGap_data()
    {
        QTest::addColumn<qint64>("sleepMs");
        QTest::addColumn<bool>("reported");
        QTest::newRow("3 s is no sleep") << qint64(3000) << false;
        QTest::newRow("exactly 4 s is not") << qint64(4000) << false;
        QTest::newRow("4001 ms is") << qint64(4001) << true;
        QTest::newRow("an hour") << qint64(3600000) << true;
    }

    void suspendGap()
    {
        QFETCH(qint64, sleepMs);
        QFETCH(bool, reported);
        FakeSources fake;
        PowerResumeMonitor monitor(nullptr, nullptr, fake.sources());
        QSignalSpy resumed(&monitor, &PowerResumeMonitor::resumed);
        fake.awake(2000);
        fake.asleep(sleepMs);
        if (reported) {
            QTest::ignoreMessage(QtInfoMsg, QStringLiteral("POWER suspended for about %1 s").arg(sleepMs / 1000).toUtf8().constData());
            QTest::ignoreMessage(QtInfoMsg, "POWER resume detected: suspend-gap");
        }
        monitor.checkSuspendGap();
        QCOMPARE(resumed.count(), reported ? 1 : 0);
        if (reported)
            QCOMPARE(resumed.first().at(0).toString(), QStringLiteral("suspend-gap"));
        // The readings moved on: the same gap is not found twice.
        fake.awake(2000);
        monitor.checkSuspendGap();
        QCOMPARE(resumed.count(), reported ? 1 : 0);
        QCOMPARE(monitor.suspendGapTimer()->interval(), 2000);
        QVERIFY(monitor.suspendGapTimer()->isActive());
    }

    // One resumed per 60 s, whichever way found it first; a later gap check still logs the sleep.
    void oneResumePerMinute()
    {
        FakeSources fake;
        PowerResumeMonitor monitor(nullptr, nullptr, fake.sources());
        QSignalSpy resumed(&monitor, &PowerResumeMonitor::resumed);
        fake.asleep(10000);
        monitor.reportResume(QStringLiteral("power-broadcast"));
        monitor.reportResume(QStringLiteral("power-broadcast"));
        fake.awake(2000);
        QTest::ignoreMessage(QtInfoMsg, "POWER suspended for about 10 s");
        monitor.checkSuspendGap();
        QCOMPARE(resumed.count(), 1);
        QCOMPARE(resumed.first().at(0).toString(), QStringLiteral("power-broadcast"));
        fake.awake(57000); // 59 s after the report
        monitor.reportResume(QStringLiteral("power-broadcast"));
        QCOMPARE(resumed.count(), 1);
        fake.awake(1000);
        monitor.reportResume(QStringLiteral("power-broadcast"));
        QCOMPARE(resumed.count(), 2);
    }

    // Within 60 s of a reported resume a display change is logged but not signalled.
    void displayChangeAfterResume_data()
    {
        QTest::addColumn<qint64>("afterMs");
        QTest::addColumn<bool>("signalled");
        QTest::newRow("30 s after") << qint64(30000) << false;
        QTest::newRow("61 s after") << qint64(61000) << true;
    }

    void displayChangeAfterResume()
    {
        QFETCH(qint64, afterMs);
        QFETCH(bool, signalled);
        FakeSources fake;
        PowerResumeMonitor monitor(nullptr, nullptr, fake.sources());
        QSignalSpy changed(&monitor, &PowerResumeMonitor::displayChanged);
        monitor.reportResume(QStringLiteral("suspend-gap"));
        fake.awake(afterMs);
        const QString before = fake.displays;
        fake.displays += QStringLiteral("\nHDMI-2 1280x720 (1280x720 at 1920,0) 60Hz");
        QTest::ignoreMessage(QtInfoMsg, QStringLiteral("DISPLAY configuration changed\n  before: %1\n  after: %2")
                                            .arg(before, fake.displays).toUtf8().constData());
        monitor.reportDisplayChange();
        QCOMPARE(changed.count(), signalled ? 1 : 0);
        // Stored either way: the same text again is no change.
        monitor.reportDisplayChange();
        QCOMPARE(changed.count(), signalled ? 1 : 0);
    }

    // A burst of screen events gives one check 2 s after the last; a change undone meanwhile
    // gives nothing.
    void displayChangesDebounced()
    {
        FakeSources fake;
        PowerResumeMonitor monitor(nullptr, nullptr, fake.sources());
        QSignalSpy changed(&monitor, &PowerResumeMonitor::displayChanged);
        QVERIFY(monitor.displayCheckTimer()->isSingleShot());
        QCOMPARE(monitor.displayCheckTimer()->interval(), 2000);
        const QString original = fake.displays;
        fake.displays = QStringLiteral("HDMI-1 1280x720 (1280x720 at 0,0) 60Hz");
        for (int i = 0; i < 3; ++i)
            monitor.scheduleDisplayCheck();
        QVERIFY(changed.wait(10000));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toString(), fake.displays);
        QVERIFY(!monitor.displayCheckTimer()->isActive());

        fake.displays = QStringLiteral("HDMI-1 800x600 (800x600 at 0,0) 60Hz");
        monitor.scheduleDisplayCheck();
        fake.displays = QStringLiteral("HDMI-1 1280x720 (1280x720 at 0,0) 60Hz"); // undone
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.displayCheckTimer()->isActive(), 10000);
        QCOMPARE(changed.count(), 1);
        Q_UNUSED(original);
    }

    void displayLine()
    {
        QCOMPARE(displayConfigurationLine(QStringLiteral("DP-1"), QRect(0, 0, 2560, 1440), 1.5, 59.94),
                 QStringLiteral("DP-1 3840x2160 (2560x1440 at 0,0) 60Hz"));
        QCOMPARE(displayConfigurationLine(QStringLiteral("B"), QRect(-1280, 10, 1280, 1024), 1.0, 74.5),
                 QStringLiteral("B 1280x1024 (1280x1024 at -1280,10) 75Hz"));
        // The offscreen platform's one screen, in the same form.
        QVERIFY(displayConfigurationText().contains(QRegularExpression(QStringLiteral("^.*\\d+x\\d+ \\(\\d+x\\d+ at -?\\d+,-?\\d+\\) \\d+Hz$"))));
    }

    void displayScaleTable_data()
    {
        QTest::addColumn<QSizeF>("geometry");
        QTest::addColumn<QSizeF>("available");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSize>("devicePixels");
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("fits");
        QTest::newRow("1920x1080, task bar") << QSizeF(1920, 1080) << QSizeF(1920, 1040) << 1.0 << QSize(1920, 1080) << 100 << true;
        QTest::newRow("1920x1080 at 125 %") << QSizeF(1536, 864) << QSizeF(1536, 824) << 1.25 << QSize(1920, 1080) << 125 << false;
        QTest::newRow("1886x805 exactly") << QSizeF(1920, 845) << QSizeF(1886, 805) << 1.0 << QSize(1920, 845) << 100 << true;
        QTest::newRow("six pixels short") << QSizeF(1920, 845) << QSizeF(1880, 805) << 1.0 << QSize(1920, 845) << 100 << false;
        QTest::newRow("4K at 150 %") << QSizeF(2560, 1440) << QSizeF(2560, 1400) << 1.5 << QSize(3840, 2160) << 150 << true;
    }

    void displayScaleTable()
    {
        QFETCH(QSizeF, geometry);
        QFETCH(QSizeF, available);
        QFETCH(double, ratio);
        QFETCH(QSize, devicePixels);
        QFETCH(int, scale);
        QFETCH(bool, fits);
        const ControllerDisplayInfo info = controllerDisplayInfoFor(geometry, available, ratio);
        QCOMPARE(info.devicePixels, devicePixels);
        QCOMPARE(info.scalePercent, scale);
        QCOMPARE(info.fits, fits);
    }

    void noScreenFitsAndLogs()
    {
        const ControllerDisplayInfo info = controllerDisplayInfo(nullptr);
        QCOMPARE(info.devicePixels, QSize(-1, -1));
        QCOMPARE(info.scalePercent, 100);
        QVERIFY(info.fits);
        // Offscreen (800 x 600 does not fit): logged, but no dialog without an operator display.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^CONTROLLER_DISPLAY \\d+ x \\d+ scale=100 recommended=false$")));
        showDisplayScaleRecommendation(nullptr);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void recommendationDialog()
    {
        ControllerDisplayInfo info;
        info.devicePixels = QSize(1920, 1080);
        info.scalePercent = 125;
        info.fits = false;
        QString text;
        QString objectName;
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget(), 10000);
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            text = box->text() + QLatin1Char('\n') + box->informativeText();
            objectName = box->objectName();
            box->accept();
        });
        showDisplayScaleDialog(nullptr, info);
        QCOMPARE(objectName, QStringLiteral("displayRecommendationDialog"));
        QVERIFY2(text.startsWith(QStringLiteral("The operation display is 1920 x 1080 at 125 % scale.")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("then restart Orvane.")));
    }

    // The test owns "org.freedesktop.login1" on the private bus and sends PrepareForSleep: a
    // sleep is logged, the wake-up is one resumed; the same signal from a sender that does not
    // own the name is ignored.
    void logindOnAPrivateBus()
    {
        if (busAddress.isEmpty())
            QFAIL("dbus-daemon is not installed: scripts/bootstrap installs it");
        FakeSources fake;
        PowerResumeMonitor monitor(nullptr, nullptr, fake.sources());
        QVERIFY(monitor.isListeningToLogind());
        QSignalSpy resumed(&monitor, &PowerResumeMonitor::resumed);

        QDBusConnection impostor = QDBusConnection::connectToBus(busAddress, QStringLiteral("impostor"));
        QVERIFY(impostor.isConnected());
        impostor.send(prepareForSleep(false));

        QDBusConnection logind = QDBusConnection::connectToBus(busAddress, QStringLiteral("fake-logind"));
        QVERIFY(logind.isConnected());
        QVERIFY(logind.registerService(kLogind));
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::systemBus().interface()->isServiceRegistered(kLogind).value(), 10000);
        QTest::ignoreMessage(QtInfoMsg, "POWER suspend");
        QTest::ignoreMessage(QtInfoMsg, "POWER resume detected: power-broadcast");
        logind.send(prepareForSleep(true));
        logind.send(prepareForSleep(false));
        QTRY_COMPARE_WITH_TIMEOUT(resumed.count(), 1, 10000);
        QCOMPARE(resumed.first().at(0).toString(), QStringLiteral("power-broadcast"));
        logind.send(prepareForSleep(false)); // the same wake-up told twice
        impostor.send(prepareForSleep(false));
        QTest::qWait(300);
        QCOMPARE(resumed.count(), 1);
        logind.unregisterService(kLogind);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
        QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
    }

    // Run as its own CTest entry with a system bus address that leads nowhere.
    void noSystemBusIsALoggedFact()
    {
        if (!qEnvironmentVariableIsSet("ORVANE_TEST_NO_SYSTEM_BUS"))
            QSKIP("runs in the no-bus CTest entry");
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^POWER no system bus")));
        FakeSources fake;
        PowerResumeMonitor monitor(nullptr, nullptr, fake.sources());
        QVERIFY(!monitor.isListeningToLogind());
        QSignalSpy resumed(&monitor, &PowerResumeMonitor::resumed);
        fake.asleep(5000);
        QTest::ignoreMessage(QtInfoMsg, "POWER suspended for about 5 s");
        QTest::ignoreMessage(QtInfoMsg, "POWER resume detected: suspend-gap");
        monitor.checkSuspendGap();
        QCOMPARE(resumed.count(), 1);
    }
};

PLOVIS_TEST_MAIN(TestPowerResumeMonitor)
#include "tst_powerresumemonitor.moc"
