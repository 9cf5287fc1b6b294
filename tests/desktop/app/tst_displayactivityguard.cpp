/*
 * Checks that a guard object asks for display wakefulness when built and gives it back when
 * destroyed, and that a refusal ends in exactly one warning. Two routes are driven: a fake screen
 * saver service on a private session bus, and an injected double that answers at once. The double
 * reports through the global g_double, because the guard takes ownership of the inhibitor and
 * destroys it before the counts are read. Bus cases wait with timeouts since their replies come
 * through the event loop; cases with the double compare directly.
 */
#include "app/displayactivityguard.h"

#include "fakescreensaver.h"
#include "platform/displayawake/displayawake.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QDBusConnection>

using plovis::test::FakeScreenSaver;
using plovis::test::FakeScreenSaverService;
using plovis::test::LogCapture;

namespace {

// Compared for equality, so a changed wording makes the expected warnings count as 0.
const QString kWarning = QStringLiteral("DISPLAY_ACTIVITY failed to request display/system wakefulness");

// Type and text must both match; other warnings logged meanwhile do not disturb the count.
int warningCount(const LogCapture& log)
{
    int n = 0;
    for (const LogCapture::Message& message : log.messages())
        n += message.type == QtWarningMsg && message.text == kWarning ? 1 : 0;
    return n;
}

// An inhibitor double that counts what the guard asks of it.
struct DoubleRecord
{
    bool accept = true;
    int inhibits = 0;
    int releases = 0;
};
// Lives outside the double so that releases can still be read once the guard and its inhibitor are
// gone.
DoubleRecord g_double;

class DoubleInhibitor final : public plovis::platform::DisplayAwakeInhibitor
{
public:
    // The outcome is called before inhibit returns, so a test needs no event loop to see the
    // answer.
    void inhibit(const QString&, const QString&, Outcome outcome) override
    {
        ++g_double.inhibits;
        m_held = g_double.accept;
        outcome(m_held, m_held ? QString() : QStringLiteral("refused by the double"));
    }
    // Only a held request counts. After a refusal releases stays 0 even when release is called,
    // and a second release adds nothing.
    void release() override
    {
        if (m_held)
            ++g_double.releases;
        m_held = false;
    }
    bool isHeld() const override { return m_held; }

private:
    bool m_held = false;
};

std::unique_ptr<plovis::platform::DisplayAwakeInhibitor> makeDouble()
{
    return std::make_unique<DoubleInhibitor>();
}

} // namespace

// The bus cases run inside dbus-run-session; noSessionBusGivesTheWarning runs as its own CTest
// entry with the session bus address pointing nowhere.
class TestDisplayActivityGuard : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void guardInhibitsWhileItLives();
    void refusedInhibitGivesTheWarning();
    void noSessionBusGivesTheWarning();
    void injectedInhibitor_data();
    void injectedInhibitor();
    void filterPassesEveryEvent_data();
    void filterPassesEveryEvent();

private:
    // Decides which cases skip themselves: with the variable set only the no-bus case runs its
    // checks, without it that case is the one skipped.
    static bool onPrivateBus() { return !qEnvironmentVariableIsSet("ORVANE_TEST_NO_SESSION_BUS"); }
};

void TestDisplayActivityGuard::cleanup()
{
    // Runs after each data row too. Without the reset the second row of injectedInhibitor would
    // start with inhibits at 1 and fail its first comparison.
    plovis::platform::setDisplayAwakeInhibitorFactory(nullptr);
    g_double = {};
}

void TestDisplayActivityGuard::guardInhibitsWhileItLives()
{
    if (!onPrivateBus())
        QSKIP("needs the private session bus");
    FakeScreenSaverService service;
    QVERIFY(service.isRegistered());
    LogCapture log;
    {
        DisplayActivityGuard guard(QCoreApplication::instance());
        QTRY_COMPARE_WITH_TIMEOUT(service.screenSaver().count(QStringLiteral("Inhibit")), 1, 20000);
        QCOMPARE(service.screenSaver().count(QStringLiteral("UnInhibit")), 0);
    }
    // Two calls in total, so index 1 is the last one and no second Inhibit was slipped in.
    QTRY_COMPARE_WITH_TIMEOUT(service.screenSaver().calls().size(), 2, 20000);
    const QList<FakeScreenSaver::Call> calls = service.screenSaver().calls();
    QCOMPARE(calls.at(1).method, QStringLiteral("UnInhibit"));
    QCOMPARE(calls.at(1).arguments, QStringList{QString::number(FakeScreenSaver::kCookie)});
    QCOMPARE(warningCount(log), 0);
}

void TestDisplayActivityGuard::refusedInhibitGivesTheWarning()
{
    if (!onPrivateBus())
        QSKIP("needs the private session bus");
    FakeScreenSaverService service;
    QVERIFY(service.isRegistered());
    service.screenSaver().setRefusing(true);
    LogCapture log;
    {
        // No event loop is run by the test inside this scope, so the refusal may arrive after the
        // guard is gone; the warning is still expected.
        DisplayActivityGuard guard(QCoreApplication::instance());
    }
    QTRY_COMPARE_WITH_TIMEOUT(warningCount(log), 1, 20000);
    // Gives a stray UnInhibit time to arrive before its absence is checked.
    QTest::qWait(100);
    QCOMPARE(service.screenSaver().count(QStringLiteral("UnInhibit")), 0); // nothing to give back
}

void TestDisplayActivityGuard::noSessionBusGivesTheWarning()
{
    if (onPrivateBus())
        QSKIP("runs as the no-bus CTest entry");
    QVERIFY(!QDBusConnection::sessionBus().isConnected());
    LogCapture log;
    {
        DisplayActivityGuard guard(QCoreApplication::instance());
    }
    QTRY_COMPARE_WITH_TIMEOUT(warningCount(log), 1, 20000);
}

void TestDisplayActivityGuard::injectedInhibitor_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<int>("releases");
    // An accepted request gives no warning and one release, a refused one the reverse.
    QTest::newRow("accepted") << true << 0 << 1;
    QTest::newRow("refused") << false << 1 << 0;
}

void TestDisplayActivityGuard::injectedInhibitor()
{
    QFETCH(bool, accept);
    QFETCH(int, warnings);
    QFETCH(int, releases);
    plovis::platform::setDisplayAwakeInhibitorFactory(makeDouble);
    g_double.accept = accept;
    LogCapture log;
    {
        DisplayActivityGuard guard(QCoreApplication::instance());
        QCOMPARE(g_double.inhibits, 1);
        QCOMPARE(g_double.releases, 0);
    }
    QCOMPARE(g_double.releases, releases);
    QCOMPARE(warningCount(log), warnings);
}

void TestDisplayActivityGuard::filterPassesEveryEvent_data()
{
    QTest::addColumn<QByteArray>("eventType");
    QTest::newRow("xcb") << QByteArray("xcb_generic_event_t");
    QTest::newRow("windows message") << QByteArray("windows_generic_MSG");
    QTest::newRow("unknown") << QByteArray("something_else");
}

void TestDisplayActivityGuard::filterPassesEveryEvent()
{
    QFETCH(QByteArray, eventType);
    plovis::platform::setDisplayAwakeInhibitorFactory(makeDouble);
    DisplayActivityGuard guard(QCoreApplication::instance());
    unsigned char message[64] = {};
    qintptr result = 7;
    // False tells Qt that the event was not consumed. The value 7 is a marker: it shows that the
    // filter left the result untouched as well.
    QVERIFY(!guard.nativeEventFilter(eventType, message, &result));
    QCOMPARE(result, qintptr(7));
    // Null message and result pointers must be tolerated, not just ignored types.
    QVERIFY(!guard.nativeEventFilter(eventType, nullptr, nullptr));
}

PLOVIS_TEST_GUILESS_MAIN(TestDisplayActivityGuard)
#include "tst_displayactivityguard.moc"
