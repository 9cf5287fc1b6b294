// A primary and a secondary coordinator, each on its fake host and link, through a split: both
// lose the other, an operator may act meanwhile, then the link returns and each evaluates the
// other's hello. What an operator chose during the split is never undone: the side whose
// operator acted leads, both keep their keys when both acted, and without an action the lead
// is decided as after any connection (a primary that failed or restarted recovers).

#include "coordinatorrig.h"

#include <QTest>

using namespace plovis::sync;
using namespace plovis::sync::test;

using Mode = SyncCoordinator::Mode;

namespace {

QJsonObject lastHello(const CoordinatorRig& rig)
{
    for (qsizetype i = rig.link.sent.size() - 1; i >= 0; --i) {
        if (rig.link.sent[i].value(QStringLiteral("type")) == QLatin1String("hello"))
            return rig.link.sent[i];
    }
    return {};
}

// The link comes back: both send their hello, then each receives the other's.
void relink(CoordinatorRig& primary, CoordinatorRig& secondary)
{
    primary.link.connected = true;
    secondary.link.connected = true;
    primary.c().sendHello();
    secondary.c().sendHello();
    const QJsonObject fromPrimary = lastHello(primary);
    const QJsonObject fromSecondary = lastHello(secondary);
    secondary.deliver(fromPrimary);
    primary.deliver(fromSecondary);
}

// Linked (the primary leads), then both lose the other.
void linkThenSplit(CoordinatorRig& primary, CoordinatorRig& secondary)
{
    primary.c().start(SyncRole::Primary);
    secondary.c().start(SyncRole::Secondary);
    relink(primary, secondary);
    QCOMPARE(primary.mode(), Mode::Leading);
    QCOMPARE(secondary.mode(), Mode::Following);
    primary.link.connected = false;
    secondary.link.connected = false;
    primary.c().handlePeerLost(QStringLiteral("no heartbeat for 500 ms"));
    secondary.c().handlePeerLost(QStringLiteral("no heartbeat for 500 ms"));
    QCOMPARE(secondary.c().hasTakenOver(), true);
}

void operatorRuns(CoordinatorRig& rig, const char* action)
{
    rig.c().sendOperation(QString::fromLatin1(action), {}, QJsonObject());
}

} // namespace

class TestSyncSplit : public QObject
{
    Q_OBJECT

private slots:
    void splitSettles_data();
    void splitSettles();
    void primaryOffAirDuringTheSplitStaysOffAir();
    void bothActedKeepsTheSplitAcrossReconnects();
};

void TestSyncSplit::splitSettles_data()
{
    QTest::addColumn<QString>("primaryAction");    // empty: the primary's operator does nothing
    QTest::addColumn<QString>("secondaryAction");
    QTest::addColumn<bool>("primaryRestarts");     // the primary's sync starts again during the split
    QTest::addColumn<int>("primaryMode");
    QTest::addColumn<int>("secondaryMode");

    QTest::newRow("nobody acted") << "" << "" << false << int(Mode::Recovering) << int(Mode::Leading);
    QTest::newRow("primary OFF AIR") << "OffAir" << "" << false << int(Mode::Leading) << int(Mode::Following);
    QTest::newRow("primary TAKE") << "TakeSelectedOnAir" << "" << false << int(Mode::Leading) << int(Mode::Following);
    QTest::newRow("primary only selected") << "SelectItem" << "" << false << int(Mode::Recovering) << int(Mode::Leading);
    QTest::newRow("secondary TAKE") << "" << "TakeSelectedOnAir" << false << int(Mode::Recovering) << int(Mode::Leading);
    QTest::newRow("both acted") << "OffAir" << "ProgramPause" << false << int(Mode::Standalone) << int(Mode::Standalone);
    QTest::newRow("primary restarted, then TAKE")
        << "TakeSelectedOnAir" << "" << true << int(Mode::Recovering) << int(Mode::Leading);
}

void TestSyncSplit::splitSettles()
{
    QFETCH(QString, primaryAction);
    QFETCH(QString, secondaryAction);
    QFETCH(bool, primaryRestarts);
    QFETCH(int, primaryMode);
    QFETCH(int, secondaryMode);

    CoordinatorRig primary, secondary;
    linkThenSplit(primary, secondary);
    if (primaryRestarts)
        primary.c().start(SyncRole::Primary);
    if (!primaryAction.isEmpty())
        operatorRuns(primary, primaryAction.toLatin1().constData());
    if (!secondaryAction.isEmpty())
        operatorRuns(secondary, secondaryAction.toLatin1().constData());
    primary.clearRecords();
    secondary.clearRecords();
    relink(primary, secondary);

    QCOMPARE(int(primary.mode()), primaryMode);
    QCOMPARE(int(secondary.mode()), secondaryMode);
    QCOMPARE(secondary.c().hasTakenOver(), secondaryMode != int(Mode::Following));
    // A machine that does not follow keeps its operator's keys.
    for (CoordinatorRig* rig : {&primary, &secondary}) {
        const bool follows = rig->mode() == Mode::Following || rig->mode() == Mode::Recovering;
        QCOMPARE(rig->c().allowsLocalOperation(QStringLiteral("TakeSelectedOnAir"), QStringLiteral("Shortcut")), !follows);
        QCOMPARE(rig->c().allowsLocalOperation(QStringLiteral("OffAir"), QStringLiteral("Shortcut")), !follows);
    }
    // The one that leads sends its project, so the other takes its ON AIR state.
    QCOMPARE(primary.link.sentTypes().contains("project"), primaryMode == int(Mode::Leading));
    QCOMPARE(secondary.link.sentTypes().contains("project"), secondaryMode == int(Mode::Leading));
    const bool bothActed = primaryMode == int(Mode::Standalone);
    QCOMPARE(primary.c().hasActedAlone(), bothActed);
    QCOMPARE(secondary.c().hasActedAlone(), bothActed);
}

// A short split: the primary plays ON AIR, the link is cut, its operator goes OFF AIR. When
// the link returns the primary leads with nothing ON AIR; the secondary, which played on, is
// told so by the heartbeat and follows to OFF AIR. The primary never airs a clip by itself.
void TestSyncSplit::primaryOffAirDuringTheSplitStaysOffAir()
{
    CoordinatorRig primary, secondary;
    primary.host.state.item = 5;
    primary.host.state.play = true;
    primary.host.state.pos = 20000;
    secondary.host.state = primary.host.state;
    linkThenSplit(primary, secondary);
    QVERIFY(secondary.notices.contains(
        "!PRIMARY LOST - the secondary continues on its own (no heartbeat for 500 ms)."));

    primary.host.state = SyncPlayState();
    operatorRuns(primary, "OffAir");
    primary.clearRecords();
    secondary.clearRecords();
    relink(primary, secondary);
    QCOMPARE(primary.mode(), Mode::Leading);
    QCOMPARE(secondary.mode(), Mode::Following);
    QVERIFY(primary.notices.contains(
        "The link is back. This PC's operator acted while it was down, so this PC keeps the lead and the other PC follows."));
    QVERIFY(secondary.notices.contains("The link is back. The other PC's operator acted while it was down, so the other "
                                       "PC leads and this PC takes its ON AIR state."));
    // The switcher shows the leader on both.
    QVERIFY(primary.host.called("selectSwitcherInput:0"));
    QVERIFY(secondary.host.called("selectSwitcherInput:0"));

    // Heartbeats for a few seconds: the secondary corrects to the leader's OFF AIR, the primary
    // rates its follower and changes nothing of its own.
    for (int i = 0; i < 40; ++i) {
        primary.clockMs += 100;
        secondary.clockMs += 100;
        secondary.c().handleHeartbeat(primary.c().heartbeatPayload(), primary.clockMs);
        primary.c().handleHeartbeat(secondary.c().heartbeatPayload(), secondary.clockMs);
    }
    QVERIFY(!primary.host.called("followState"));
    QVERIFY(!primary.host.calls.contains("runOperation:TakeSelectedOnAir"));
    QVERIFY(!secondary.host.followed.isEmpty());
    QCOMPARE(secondary.host.followed.first().item, quint64(0));
    QCOMPARE(primary.mode(), Mode::Leading);
}

void TestSyncSplit::bothActedKeepsTheSplitAcrossReconnects()
{
    CoordinatorRig primary, secondary;
    linkThenSplit(primary, secondary);
    operatorRuns(primary, "OffAir");
    operatorRuns(secondary, "TakeSelectedOnAir");
    QTest::ignoreMessage(QtWarningMsg, "SYNC both operators acted while the link was down: each PC keeps its own ON AIR");
    QTest::ignoreMessage(QtWarningMsg, "SYNC both operators acted while the link was down: each PC keeps its own ON AIR");
    relink(primary, secondary);
    QCOMPARE(primary.mode(), Mode::Standalone);
    QCOMPARE(secondary.mode(), Mode::Standalone);
    QCOMPARE(primary.c().currentStatusDetail(), QString("both operators acted while the link was down"));
    QVERIFY(primary.notices.last().startsWith("!The link is back, but both operators acted while it was down."));

    // Lost and back again: still nobody follows.
    primary.c().handlePeerLost(QStringLiteral("control channel: disconnected"));
    secondary.c().handlePeerLost(QStringLiteral("control channel: disconnected"));
    QTest::ignoreMessage(QtWarningMsg, "SYNC both operators acted while the link was down: each PC keeps its own ON AIR");
    QTest::ignoreMessage(QtWarningMsg, "SYNC both operators acted while the link was down: each PC keeps its own ON AIR");
    relink(primary, secondary);
    QCOMPARE(primary.mode(), Mode::Standalone);
    QCOMPARE(secondary.mode(), Mode::Standalone);

    // The secondary's sync started again: it reports nothing done alone and follows.
    secondary.c().start(SyncRole::Secondary);
    relink(primary, secondary);
    QCOMPARE(primary.mode(), Mode::Leading);
    QCOMPARE(secondary.mode(), Mode::Following);
    QVERIFY(!primary.c().hasActedAlone());
}

QTEST_GUILESS_MAIN(TestSyncSplit)
#include "tst_syncsplit.moc"
