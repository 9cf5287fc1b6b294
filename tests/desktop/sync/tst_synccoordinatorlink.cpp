// Two coordinators over a real link pair on loopback, each on a fake host: they settle who
// leads, the follower takes over when the leader is lost, and the returning primary recovers,
// announces itself in step and is handed the lead back. Then, on a fake playout that runs on the
// sync clock, the follower keeps up with a leader that plays, pauses, seeks and changes rate.

#include "fakesynchost.h"
#include "linkpair.h"
#include "syncports.h"

#include "sync/syncclock.h"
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

// A playout whose position runs on the sync clock; it obeys mirrored operations and follows
// targets at once.
class FakePlayout : public FakeSyncHost
{
public:
    quint64 item = 0;
    bool playing = false;
    double rate = 1.0;
    qint64 basePos = 0;
    qint64 baseAt = 0;

    qint64 position() const
    {
        if (item == 0)
            return -1;
        return playing ? basePos + std::llround(double(syncClockMs() - baseAt) * rate) : basePos;
    }
    void rebase(qint64 pos)
    {
        basePos = pos;
        baseAt = syncClockMs();
    }
    void take(quint64 clip) { item = clip, playing = true, rate = 1.0, rebase(0); }
    void setPlaying(bool play) { rebase(position()), playing = play; }
    void seek(qint64 pos) { rebase(pos); }
    void setRate(double newRate) { rebase(position()), rate = newRate; }

    SyncPlayState currentState() override
    {
        SyncPlayState s;
        s.item = item;
        s.pos = position();
        s.play = item != 0 && playing;
        s.rate = rate;
        return s;
    }
    bool runOperation(const QString& action, const QVariantList& arguments, const QJsonObject& context) override
    {
        if (action == "TakeSelectedOnAir")
            take(context.value("item").toString().toULongLong());
        else if (action == "ProgramPlay")
            setPlaying(true);
        else if (action == "ProgramPause")
            setPlaying(false);
        else if (action == "ProgramSeek" && !arguments.isEmpty())
            seek(arguments.first().toLongLong());
        else if (action == "ProgramPlaybackRate" && !arguments.isEmpty())
            setRate(arguments.first().toDouble());
        else
            return false;
        return true;
    }
    void followState(const SyncPlayState& target) override
    {
        FakeSyncHost::followState(target);
        item = target.item;
        playing = target.play;
        rate = target.rate;
        rebase(target.pos);
    }
};

} // namespace

class TestSyncCoordinatorLink : public QObject
{
    Q_OBJECT

private slots:
    void leadLossAndReturn();
    void followerKeepsUpWithThePlayout();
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

void TestSyncCoordinatorLink::followerKeepsUpWithThePlayout()
{
    const quint16 base = freeSyncBasePort();
    QVERIFY(base != 0);
    LinkPair pair;
    FakePlayout leaderPlayout, followerPlayout;
    SyncCoordinator leader(&leaderPlayout, &pair.primary.link);
    SyncCoordinator follower(&followerPlayout, &pair.secondary.link);
    leader.start(SyncRole::Primary);
    follower.start(SyncRole::Secondary);
    QVERIFY(pair.start(base, base));
    QVERIFY(QTest::qWaitFor([&] { return leader.mode() == Mode::Leading && follower.mode() == Mode::Following; }, kWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return follower.receivedProjectRevision() != 0; }, kWaitMs));

    // What the operator does on the leader, second by second; each action is mirrored as the
    // runtime mirrors it.
    const auto run = [&](const QString& action, const QVariantList& arguments) {
        QJsonObject context;
        if (action == "TakeSelectedOnAir") {
            leaderPlayout.take(arguments.first().toULongLong());
            context.insert("item", QString::number(leaderPlayout.item));
            leader.sendOperation(action, {}, context);
            return;
        }
        leaderPlayout.runOperation(action, arguments, context);
        leader.sendOperation(action, arguments, context);
    };
    const QList<QPair<int, QPair<QString, QVariantList>>> script = {
        {0, {"TakeSelectedOnAir", {quint64(1)}}},
        {30, {"ProgramPause", {}}},
        {50, {"ProgramPlay", {}}},
        {80, {"ProgramSeek", {qint64(60000)}}},
        {120, {"ProgramPlaybackRate", {1.5}}},
        {160, {"ProgramSeek", {qint64(10000)}}},
        {200, {"ProgramPlaybackRate", {0.75}}},
        {240, {"ProgramPause", {}}},
        {255, {"ProgramSeek", {qint64(5000)}}},
        {270, {"ProgramPlay", {}}},
        {280, {"ProgramPlaybackRate", {1.0}}},
    };

    qint64 worstOffsetMs = 0;
    int samples = 0;
    for (int tick = 0; tick < 300; ++tick) {
        for (const auto& step : script) {
            if (step.first == tick)
                run(step.second.first, step.second.second);
        }
        QTest::qWait(100);
        QCOMPARE(follower.mode(), Mode::Following);
        QCOMPARE(followerPlayout.item, leaderPlayout.item);
        worstOffsetMs = std::max(worstOffsetMs, std::abs(followerPlayout.position() - leaderPlayout.position()));
        ++samples;
    }
    qInfo("worst follower offset over %d samples: %lld ms", samples, static_cast<long long>(worstOffsetMs));
    QVERIFY2(worstOffsetMs <= SyncCoordinator::kPlayingToleranceMs, qPrintable(QString::number(worstOffsetMs)));
}

QTEST_GUILESS_MAIN(TestSyncCoordinatorLink)
#include "tst_synccoordinatorlink.moc"
