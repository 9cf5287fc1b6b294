// Two coordinators over a real link pair on loopback, each on a fake host: they settle who
// leads, the follower takes over when the leader is lost, and the returning primary recovers,
// announces itself in step and is handed the lead back.

#include "fakesynchost.h"
#include "linkpair.h"
#include "syncports.h"

#include "sync/synccoordinator.h"

#include <QTest>

using namespace plovis::sync;
using namespace plovis::sync::test;

using Mode = SyncCoordinator::Mode;

namespace {

struct Machine
{
    FakeSyncHost host;
    SyncCoordinator coordinator;
    QList<Mode> modes;
    QStringList notices;

    explicit Machine(SyncLink* link)
        : coordinator(&host, link)
    {
        QObject::connect(&coordinator, &SyncCoordinator::modeChanged, [this](Mode mode) { modes << mode; });
        QObject::connect(&coordinator, &SyncCoordinator::notice,
                         [this](const QString& text, bool) { notices << text; });
    }
};

constexpr int kWaitMs = 15000;

} // namespace

class TestSyncCoordinatorLink : public QObject
{
    Q_OBJECT

private slots:
    void leadLossAndReturn();
};

void TestSyncCoordinatorLink::leadLossAndReturn()
{
    const quint16 base = freeSyncBasePort();
    QVERIFY(base != 0);
    LinkPair pair;
    Machine primary(&pair.primary.link);
    Machine secondary(&pair.secondary.link);
    primary.coordinator.start(SyncRole::Primary);
    secondary.coordinator.start(SyncRole::Secondary);
    QVERIFY(pair.start(base, base));

    QVERIFY(QTest::qWaitFor([&] { return primary.coordinator.mode() == Mode::Leading; }, kWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return secondary.coordinator.mode() == Mode::Following; }, kWaitMs));
    // The follower applies the leader's project and reports it back; the leader then rates it ready.
    QVERIFY(QTest::qWaitFor([&] { return secondary.coordinator.receivedProjectRevision() != 0; }, kWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return primary.coordinator.takeoverReadiness().isOk(); }, kWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return secondary.coordinator.takeoverReadiness().isOk(); }, kWaitMs));
    QVERIFY(secondary.host.called("setFollowing:true"));

    // The primary goes away: the secondary continues on its own and has taken over.
    pair.primary.link.stop();
    QVERIFY(QTest::qWaitFor([&] { return secondary.coordinator.mode() == Mode::Standalone; }, kWaitMs));
    QVERIFY(secondary.coordinator.hasTakenOver());
    QVERIFY(secondary.host.called("selectSwitcherInput:1"));
    QVERIFY2(!secondary.notices.filter("PRIMARY LOST - the secondary continues on its own (").isEmpty(),
             qPrintable(secondary.notices.join(" | ")));
    QCOMPARE(secondary.coordinator.takeoverReadiness(), (TakeoverReadiness{true, ReadinessPeer}));

    // It comes back: the secondary keeps the lead, the primary recovers, gets in step, says it is
    // ready, and nothing being ON AIR the lead is handed back at once.
    primary.modes.clear();
    secondary.modes.clear();
    QString error;
    QVERIFY2(pair.primary.link.start(linkConfig(SyncRole::Primary, base), &error), qPrintable(error));
    QVERIFY(QTest::qWaitFor([&] { return secondary.coordinator.mode() == Mode::Following; }, kWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return primary.coordinator.mode() == Mode::Leading; }, kWaitMs));

    QCOMPARE(primary.modes, (QList<Mode>{Mode::Recovering, Mode::Leading}));
    QCOMPARE(secondary.modes, (QList<Mode>{Mode::Leading, Mode::HandingOver, Mode::Following}));
    QVERIFY(!secondary.coordinator.hasTakenOver());
    QVERIFY(!primary.coordinator.isDemoted());
    QVERIFY(secondary.notices.contains("Primary is back and in step. It takes over when the secondary goes OFF AIR."));
    QVERIFY(secondary.notices.contains("The primary leads again. The secondary follows."));
    QVERIFY(primary.notices.contains("The primary leads again."));
    QVERIFY(primary.host.called("selectSwitcherInput:0"));
}

QTEST_GUILESS_MAIN(TestSyncCoordinatorLink)
#include "tst_synccoordinatorlink.moc"
