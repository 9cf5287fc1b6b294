// Two sync runtimes on the fake playout engine, the secondary behind the TCP proxy and UDP
// relay of proxiednetwork.h so that the link between them can be cut and restored: the primary
// plays ON AIR, the link is cut for five seconds, and meanwhile the primary's operator goes OFF
// AIR. When the link returns, the primary keeps the lead and its keys and never airs a clip by itself; the
// secondary, which played on alone, follows it OFF AIR. The report line gives who leads, what
// is ON AIR on each and how long the relink took.

#include "sync/runtime/syncruntime.h"

#include "runtimepair.h"
#include "../proxiednetwork.h"

#include "support/testmain.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace plovis::sync;
using namespace plovis::sync::test;
using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;
using Mode = SyncCoordinator::Mode;

namespace {

constexpr int kCutMs = 5000;

// The leader's operator selects and takes the clip; it is ON AIR on both.
void takeOnBoth(Machine& leader, Machine& follower, quint64 clip)
{
    leader.selection.select(clip);
    leader.playout->pollOnAir();
    QCOMPARE(leader.operations.executeFrom("Shortcut", Action::TakeSelectedOnAir).status, Status::Invoked);
    QTRY_COMPARE(leader.model.onAirItemId(), clip);
    QTRY_COMPARE_WITH_TIMEOUT(follower.model.onAirItemId(), clip, 10000);
}

} // namespace

class TestSyncRuntimeSplit : public QObject
{
    Q_OBJECT

private slots:
    void offAirDuringASplitIsKept();
};

void TestSyncRuntimeSplit::offAirDuringASplitIsKept()
{
    ProxiedNetwork net;
    QVERIFY(net.build(114));
    Pair pair(net.base, net.secondaryBase());
    QVERIFY(pair.connect());
    Machine& primary = pair.primary;
    Machine& secondary = pair.secondary;

    const quint64 clip = primary.show.at(0);
    takeOnBoth(primary, secondary, clip);
    if (QTest::currentTestFailed())
        return;

    QElapsedTimer sinceCut;
    sinceCut.start();
    net.cut();
    QTRY_VERIFY_WITH_TIMEOUT(primary.runtime->coordinator().mode() == Mode::Standalone
                                 && secondary.runtime->coordinator().mode() == Mode::Standalone,
                             10000);
    QVERIFY(secondary.runtime->coordinator().hasTakenOver());
    QCOMPARE(secondary.model.onAirItemId(), clip);

    // The primary's operator goes OFF AIR while the link is down; from then on nothing may air
    // on the primary but what its operator takes.
    QCOMPARE(primary.operations.executeFrom("Shortcut", Action::OffAir).status, Status::Invoked);
    QTRY_COMPARE(primary.model.onAirItemId(), quint64(0));
    int primaryAired = 0;
    QObject::connect(primary.playout.get(), &ProgramPlayoutController::onAirChanged, primary.playout.get(),
                     [&primaryAired](bool onAir) { primaryAired += onAir ? 1 : 0; });
    primary.executed.clear();

    QTest::qWait(int(std::max<qint64>(0, kCutMs - sinceCut.elapsed())));
    QElapsedTimer sinceRestore;
    sinceRestore.start();
    net.restore();
    QTRY_VERIFY_WITH_TIMEOUT(primary.runtime->coordinator().mode() != Mode::Standalone
                                 && secondary.runtime->coordinator().mode() != Mode::Standalone,
                             15000);
    const qint64 relinkMs = sinceRestore.elapsed();
    // Longer than the 3.5 s after which the primary used to air the clip again by itself.
    QTest::qWait(5000);

    const Mode primaryMode = primary.runtime->coordinator().mode();
    const Mode secondaryMode = secondary.runtime->coordinator().mode();
    const quint64 secondaryOnAir = secondary.model.onAirItemId();
    qInfo().noquote() << QStringLiteral("SYNCSPLIT cut-ms=%1 relink-ms=%2 primary=%3 secondary=%4 primary-onair=%5 "
                                        "primary-aired=%6 secondary-onair=%7")
                             .arg(kCutMs)
                             .arg(relinkMs)
                             .arg(syncModeName(primaryMode), syncModeName(secondaryMode))
                             .arg(primary.model.onAirItemId())
                             .arg(primaryAired)
                             .arg(secondaryOnAir);
    QCOMPARE(primaryMode, Mode::Leading);
    QCOMPARE(secondaryMode, Mode::Following);
    QCOMPARE(primary.model.onAirItemId(), quint64(0));
    QCOMPARE(primaryAired, 0);
    QVERIFY2(!primary.executed.join(' ').contains("/Sync"), qPrintable(primary.executed.join(' ')));
    QTRY_COMPARE_WITH_TIMEOUT(secondary.model.onAirItemId(), quint64(0), 10000);

    // The primary's keys work and lead the secondary again.
    takeOnBoth(primary, secondary, primary.show.at(1));
}

PLOVIS_TEST_MAIN(TestSyncRuntimeSplit)
#include "tst_syncruntimesplit.moc"
