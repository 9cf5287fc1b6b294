#include "platform/displayawake/displayawake.h"

#include "fakescreensaver.h"
#include "support/testmain.h"

#include <QDBusConnection>

using plovis::test::FakeScreenSaver;
using plovis::test::FakeScreenSaverService;

// Runs under dbus-run-session: a private session bus with no real screen saver on it.
class TestDisplayAwake : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void inhibitKeepsTheCookieAndReleaseHandsItBack_data();
    void inhibitKeepsTheCookieAndReleaseHandsItBack();
    void destructionReleases();
    void refusalIsAnError();
    void missingServiceIsAnError();
};

void TestDisplayAwake::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run this test under dbus-run-session");
}

void TestDisplayAwake::inhibitKeepsTheCookieAndReleaseHandsItBack_data()
{
    QTest::addColumn<QString>("objectPath");
    QTest::newRow("freedesktop path") << QStringLiteral("/org/freedesktop/ScreenSaver");
    QTest::newRow("short path only") << QStringLiteral("/ScreenSaver");
}

void TestDisplayAwake::inhibitKeepsTheCookieAndReleaseHandsItBack()
{
    QFETCH(QString, objectPath);
    FakeScreenSaverService service(objectPath);
    QVERIFY(service.isRegistered());
    auto inhibitor = plovis::platform::createDisplayAwakeInhibitor();
    QString error;
    QVERIFY2(inhibitor->inhibit(QStringLiteral("Orvane"), QStringLiteral("testing"), &error), qPrintable(error));
    QVERIFY(inhibitor->isHeld());
    QCOMPARE(service.screenSaver().count(QStringLiteral("Inhibit")), 1);
    QCOMPARE(service.screenSaver().calls().constLast().arguments,
             (QStringList{QStringLiteral("Orvane"), QStringLiteral("testing")}));
    inhibitor->release();
    QVERIFY(!inhibitor->isHeld());
    const QList<FakeScreenSaver::Call> calls = service.screenSaver().calls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(1).method, QStringLiteral("UnInhibit"));
    QCOMPARE(calls.at(1).arguments, QStringList{QString::number(FakeScreenSaver::kCookie)});
    inhibitor->release(); // nothing more to hand back
    QCOMPARE(service.screenSaver().calls().size(), 2);
}

void TestDisplayAwake::destructionReleases()
{
    FakeScreenSaverService service;
    QVERIFY(service.isRegistered());
    {
        auto inhibitor = plovis::platform::createDisplayAwakeInhibitor();
        QVERIFY(inhibitor->inhibit(QStringLiteral("Orvane"), QStringLiteral("testing"), nullptr));
    }
    QCOMPARE(service.screenSaver().count(QStringLiteral("UnInhibit")), 1);
}

void TestDisplayAwake::refusalIsAnError()
{
    FakeScreenSaverService service;
    QVERIFY(service.isRegistered());
    service.screenSaver().setRefusing(true);
    auto inhibitor = plovis::platform::createDisplayAwakeInhibitor();
    QString error;
    QVERIFY(!inhibitor->inhibit(QStringLiteral("Orvane"), QStringLiteral("testing"), &error));
    QVERIFY(!inhibitor->isHeld());
    QVERIFY2(error.contains(QStringLiteral("AccessDenied")), qPrintable(error));
    inhibitor.reset();
    QCOMPARE(service.screenSaver().count(QStringLiteral("UnInhibit")), 0);
}

void TestDisplayAwake::missingServiceIsAnError()
{
    auto inhibitor = plovis::platform::createDisplayAwakeInhibitor();
    QString error;
    QVERIFY(!inhibitor->inhibit(QStringLiteral("Orvane"), QStringLiteral("testing"), &error));
    QVERIFY(!error.isEmpty());
}

PLOVIS_TEST_GUILESS_MAIN(TestDisplayAwake)
#include "tst_displayawake.moc"
