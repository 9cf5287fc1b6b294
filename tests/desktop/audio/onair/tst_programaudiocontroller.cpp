// ProgramAudioController between a fake ON AIR panel and a fake backend, ticked by hand on a
// fake clock: push rules, holds, loudness pace and the panel controls.

#include "audio/onair/programaudiocontroller.h"

#include "audiolevels/leveldisplaynotifier.h"
#include "audiolevels/leveldisplaysettings.h"

#include "support/testmain.h"

#include <QStringList>
#include <QtTest>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>

namespace {

// Runs a ProgramAudioController between two recording fakes. On the way out, tick() sets the
// backend's snapshot and calls poll(), and the controller pushes levels, lamps and loudness to
// FakePanel. On the way back, the panel's signals reach the controller, which calls the backend
// setters recorded here. Both fakes turn calls into short strings, so tests compare content and
// order in one step. Panel state that matters at construction has to be set before make(), because
// the constructor already reads it.
class FakeBackend : public ProgramAudioBackend
{
public:
    AudioLevelSnapshot pollAudioLevels() override
    {
        ++polls;
        // The same snapshot is returned until a test replaces it, which is how a steady level is
        // made.
        return snapshot;
    }
    LoudnessReading loudness() override
    {
        ++loudnessReads;
        // Fixed values, seen on the panel as "-23/-18".
        return {-23.0, -18.0};
    }
    // All setters write to one list, so a test also checks the order between different setters.
    // Numbers are formatted in short form: 0.5 gives "0.5" and 0.0 gives "0".
    void setOnAirItemDelay(int frames) override { calls << QStringLiteral("itemDelay %1").arg(frames); }
    void setMasterDelay(int frames) override { calls << QStringLiteral("masterDelay %1").arg(frames); }
    void setMasterVolume(double gain) override { calls << QStringLiteral("masterVolume %1").arg(gain); }
    void setItemVolume(double gain) override { calls << QStringLiteral("itemVolume %1").arg(gain); }
    void setMasterMuted(bool muted) override { calls << QStringLiteral("masterMuted %1").arg(int(muted)); }

    AudioLevelSnapshot snapshot;
    int polls = 0;
    int loudnessReads = 0;
    QStringList calls;
};

// It inherits just QObject, so the controller finds these methods and signals by name and
// signature; renaming one here breaks the build or the connection.
class FakePanel : public QObject
{
    Q_OBJECT

public:
    // The item mute is folded into the gain: muted gives 0 whatever the fader shows. The master
    // has no such folding, since its mute goes to the backend through a setter of its own.
    double itemGain() const { return itemMuted ? 0.0 : itemFaderGain; }
    double masterGain() const { return masterFaderGain; }
    bool isMasterFaderAtMinimum() const { return masterAtMinimum; }
    bool setItemMeterLevels(double peakL, double, bool, double, double)
    {
        // Recording the left peak is enough, because reading() gives both channels the same
        // values.
        itemPushes << peakL;
        return takeMore(itemMore);
    }
    bool setMasterMeterLevels(double peakL, double, bool, double, double)
    {
        masterPushes << peakL;
        return takeMore(masterMore);
    }
    void setMeterLoudness(double item, double master) { loudness << QStringLiteral("%1/%2").arg(item).arg(master); }
    void resetMeters() { ++resets; }
    void setInputSignal(bool active, bool clipped)
    {
        // Signal, clip and clock time in one string, such as "10@1000". The clock pointer must be
        // set before the first push; init does that.
        indicator << QStringLiteral("%1%2@%3").arg(int(active)).arg(int(clipped)).arg(*now);
    }
    void setMasterMuteState(bool explicitly, bool effectively)
    {
        // Two digits, explicit then effective mute: "01" is a master that is silent without its
        // mute button being on.
        muteStates << QStringLiteral("%1%2").arg(int(explicitly)).arg(int(effectively));
    }

    // Takes one prepared answer per push. True means that the meter is still moving and wants
    // another push on the next tick; with no answers left the meter counts as settled.
    static bool takeMore(std::deque<bool>& answers)
    {
        if (answers.empty())
            return false;
        const bool more = answers.front();
        answers.pop_front();
        return more;
    }

    double itemFaderGain = 0.5;
    double masterFaderGain = 0.8;
    bool itemMuted = false;
    bool masterAtMinimum = false;
    std::deque<bool> itemMore;
    std::deque<bool> masterMore;
    QList<double> itemPushes;
    QList<double> masterPushes;
    QStringList loudness;
    QStringList indicator;
    QStringList muteStates;
    int resets = 0;
    // Borrowed from the test class, which outlives the panel.
    const qint64* now = nullptr;

signals:
    void itemDelayChanged(int frames);
    void masterDelayChanged(int frames);
    void masterVolumeChanged(double linearGain);
    void itemVolumeChanged(double linearGain);
    void itemMuteChanged(bool muted);
    void masterMuteChanged(bool muted);
};

StereoLevelReading reading(double peakDb, bool clipped = false)
{
    StereoLevelReading r;
    r.peakLeftDb = peakDb;
    r.peakRightDb = peakDb;
    // RMS is 3 dB under the peak but not below the floor: -20 gives -23, while -59.9 gives -62.9
    // and is raised to -60. NaN needs its own branch, because std::max(-60.0, NaN) returns -60 and
    // would hide it.
    r.rmsLeftDb = std::isnan(peakDb) ? peakDb : std::max(-60.0, peakDb - 3.0);
    r.rmsRightDb = r.rmsLeftDb;
    r.clipped = clipped;
    return r;
}

void setMeterUnit(int unit)
{
    // Starts from the current settings so that just the unit changes. The settings outlast a test,
    // which is why init puts the unit back to dBFS.
    LevelDisplaySettings settings = plovis::LevelDisplayNotifier::instance().settings();
    settings.unit = unit;
    QVERIFY(saveLevelDisplaySettings(settings));
}

} // namespace

class TestProgramAudioController : public QObject
{
    Q_OBJECT

    FakeBackend backend;
    std::unique_ptr<FakePanel> panel;
    // Declared after the backend and the panel, so it is destroyed before them.
    std::unique_ptr<ProgramAudioController> controller;
    qint64 now = 1000; // the fake clock: the hold clock counts from the first indicator update

    // Kept apart from init so that a test can first prepare the panel, the answers or the meter
    // unit.
    void make()
    {
        controller = std::make_unique<ProgramAudioController>(&backend, panel.get(), nullptr, [this] { return now; });
    }

    // One tick at the current fake time, then the clock moves on by 16 ms.
    void tick(const AudioLevelSnapshot& snapshot)
    {
        backend.snapshot = snapshot;
        // poll() is called directly and works with metering off, so most tests need no timer. The
        // clock moves after the poll, so the first tick is stamped 1000 and the second 1016.
        controller->poll();
        now += ProgramAudioController::kPollIntervalMs;
    }

private slots:
    void init()
    {
        // Assigning a fresh value clears the records but keeps the address that is handed to the
        // controller.
        backend = FakeBackend();
        panel = std::make_unique<FakePanel>();
        panel->now = &now;
        now = 1000;
        setMeterUnit(MeterUnitDbfs);
    }

    void cleanup()
    {
        // The controller goes first because it still refers to the panel.
        controller.reset();
        panel.reset();
    }

    void constructionBringsTheBackendInLineWithThePanel()
    {
        panel->masterAtMinimum = true;
        make();
        // The gains and the explicit mute are sent at construction; delays are not. The fader at
        // minimum does not turn into "masterMuted 1", it just shows as the effective mute "01" on
        // the panel.
        QCOMPARE(backend.calls, QStringList({"itemVolume 0.5", "masterVolume 0.8", "masterMuted 0"}));
        QCOMPARE(panel->muteStates, QStringList({"01"}));
        QCOMPARE(panel->resets, 1);
        QVERIFY(!controller->isMetering());
        // The timer is found by its object name among the controller's children, so the name is
        // part of what this test relies on.
        const auto* timer = controller->findChild<QTimer*>(QStringLiteral("programAudioPollTimer"));
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 16);
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
        QVERIFY(!timer->isSingleShot());
    }

    // Ticks of 16 ms with the deck input's peak per tick (the rest at the floor): the indicator
    // pushes as "<signal><clip>@<clock ms>".
    void indicatorHolds_data()
    {
        QTest::addColumn<QList<double>>("peaks");
        QTest::addColumn<QList<bool>>("clips");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QStringList>("pushes");

        // Twenty ticks cover 1000 to 1304, yet there is one push: the indicator is pushed on the
        // first tick and then on changes.
        QTest::newRow("silence is pushed once as off") << QList<double>{-60.0} << QList<bool>{false} << 20
                                                      << QStringList{"00@1000"};
        // 1000 + 250 = 1250: on at 1240, off on the next tick.
        QTest::newRow("one peak holds the signal lamp 250 ms")
            << QList<double>{-20.0} << QList<bool>{false} << 20 << QStringList{"10@1000", "00@1256"};
        // The lamps end separately. Signal: 1000 + 250, so off at 1256. Clip: 1000 + 500 = 1500,
        // so still on at 1496 and off at 1512.
        QTest::newRow("one clipped reading holds the clip lamp 500 ms")
            << QList<double>{-0.1} << QList<bool>{true} << 40 << QStringList{"11@1000", "01@1256", "00@1512"};
        QTest::newRow("a peak just above the floor counts")
            << QList<double>{-59.9} << QList<bool>{false} << 20 << QStringList{"10@1000", "00@1256"};
        // The peak comes on the fourth tick, 1000 + 3 * 16 = 1048. The hold ends at 1298, so the
        // lamp is still on at 1288 and off at 1304.
        QTest::newRow("a later peak renews the hold")
            << QList<double>{-60.0, -60.0, -60.0, -12.0} << QList<bool>{false, false, false, false} << 25
            << QStringList{"00@1000", "10@1048", "00@1304"};
        // NaN compares false with the floor, so it must not light the lamp.
        QTest::newRow("a NaN reading is no signal")
            << QList<double>{std::numeric_limits<double>::quiet_NaN()} << QList<bool>{false} << 10
            << QStringList{"00@1000"};
    }

    void indicatorHolds()
    {
        QFETCH(QList<double>, peaks);
        QFETCH(QList<bool>, clips);
        QFETCH(int, ticks);
        QFETCH(QStringList, pushes);
        make();
        for (int i = 0; i < ticks; ++i) {
            AudioLevelSnapshot snapshot;
            // Past the end of the list the default snapshot is used, which stands for silence.
            if (i < peaks.size())
                snapshot.deckInput = reading(peaks.at(i), clips.at(i));
            tick(snapshot);
        }
        QCOMPARE(panel->indicator, pushes);
    }

    // The item meter answers "more" per push from the list; the level per tick from levels
    // (the last one repeats).
    void meterPushRules_data()
    {
        QTest::addColumn<QList<double>>("levels");
        QTest::addColumn<QList<bool>>("more");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("pushes");

        QTest::newRow("steady level: first tick only") << QList<double>{-20.0} << QList<bool>{} << 10 << 1;
        // The first push is due to the new level, the next three to the answer true before them.
        // The fourth push answers false, so the remaining six ticks push nothing.
        QTest::newRow("meter still moving: pushed until it settles")
            << QList<double>{-20.0} << QList<bool>{true, true, true, false} << 10 << 4;
        QTest::newRow("changing level: every tick") << QList<double>{-20.0, -19.0, -18.0, -17.0, -16.0}
                                                    << QList<bool>{} << 5 << 5;
        // Pushes at the first tick (-20) and the fourth (-10); the last four ticks repeat -10 and
        // add none.
        QTest::newRow("change after a steady stretch") << QList<double>{-20.0, -20.0, -20.0, -10.0}
                                                       << QList<bool>{} << 8 << 2;
        // NaN != NaN holds, so the comparison with the last pushed level sees a change on every
        // tick.
        QTest::newRow("NaN differs from itself: pushed each tick")
            << QList<double>{std::numeric_limits<double>::quiet_NaN()} << QList<bool>{} << 4 << 4;
    }

    void meterPushRules()
    {
        QFETCH(QList<double>, levels);
        QFETCH(QList<bool>, more);
        QFETCH(int, ticks);
        QFETCH(int, pushes);
        // Both meters get their own copy of the answers and the same levels, so their push counts
        // must agree.
        panel->itemMore.assign(more.begin(), more.end());
        panel->masterMore.assign(more.begin(), more.end());
        make();
        for (int i = 0; i < ticks; ++i) {
            AudioLevelSnapshot snapshot;
            // The index stops at the last level. The explicit type is needed because the int
            // counter and the list size differ in type.
            snapshot.item = reading(levels.at(std::min<qsizetype>(i, levels.size() - 1)));
            snapshot.master = snapshot.item;
            tick(snapshot);
        }
        QCOMPARE(panel->itemPushes.size(), pushes);
        QCOMPARE(panel->masterPushes.size(), pushes);
        // The backend is polled on every tick, also when nothing is pushed.
        QCOMPARE(backend.polls, ticks);
    }

    void meteringOnTwiceKeepsTheTimerRunning()
    {
        make();
        controller->setMetering(true);
        const auto* timer = controller->findChild<QTimer*>(QStringLiteral("programAudioPollTimer"));
        QVERIFY(timer->isActive());
        // qSleep runs no event loop, so the timer cannot fire and start a new period. About 10 of
        // the 16 ms remain, clearly less than after a restart.
        QTest::qSleep(6);
        const int before = timer->remainingTime();
        controller->setMetering(true);
        QVERIFY(timer->isActive());
        // A restart would have put the full 16 ms back.
        QVERIFY2(timer->remainingTime() <= before, qPrintable(QString::number(timer->remainingTime())));
    }

    void meteringOffClearsMetersAndIndicatorsAtOnce()
    {
        make();
        // The real timer is active here, but no events are processed, so the ticks made by hand
        // are the only polls.
        controller->setMetering(true);
        AudioLevelSnapshot loud;
        loud.deckInput = reading(-6.0, true);
        loud.item = reading(-6.0);
        tick(loud);
        QCOMPARE(panel->indicator, QStringList({"11@1000"}));
        // Construction has already reset the meters once, so the test compares with this count and
        // not with 0.
        const int resetsBefore = panel->resets;
        controller->setMetering(false);
        QVERIFY(!controller->isMetering());
        QCOMPARE(panel->resets, resetsBefore + 1);
        // After the reset everything is pushed again on the first tick, holds cleared.
        controller->setMetering(true);
        AudioLevelSnapshot quiet;
        tick(quiet);
        // At 1016 both holds of the loud tick (to 1250 and 1500) would still be running; "00"
        // shows that switching off cleared them.
        QCOMPARE(panel->indicator.last(), QStringLiteral("00@1016"));
        QCOMPARE(panel->itemPushes.size(), 2);
    }

    void realTimerDrivesThePoll()
    {
        // Built without a clock argument, so the controller uses its default clock, and QTRY
        // processes the events that let the timer fire.
        controller = std::make_unique<ProgramAudioController>(&backend, panel.get());
        controller->setMetering(true);
        QTRY_VERIFY_WITH_TIMEOUT(backend.polls >= 3, 20000);
        controller->setMetering(false);
        const int polls = backend.polls;
        // 50 ms is about three timer periods, enough to notice a timer that was left running.
        QTest::qWait(50);
        QCOMPARE(backend.polls, polls);
    }

    void itemMuteSendsZeroWhateverTheFaderShows()
    {
        make();
        backend.calls.clear();
        // The state is set before the signal because the controller reads itemGain() while
        // handling it.
        panel->itemMuted = true;
        emit panel->itemMuteChanged(true);
        panel->itemFaderGain = 0.25;
        // The signal carries 0.25 but the backend gets 0, since the item is muted. After unmuting,
        // the fader position 0.25 is sent without another fader move.
        emit panel->itemVolumeChanged(0.25);
        panel->itemMuted = false;
        emit panel->itemMuteChanged(false);
        QCOMPARE(backend.calls, QStringList({"itemVolume 0", "itemVolume 0", "itemVolume 0.25"}));
    }

    void masterFaderAtMinimumLooksMutedButIsNotExplicitlyMuted()
    {
        make();
        backend.calls.clear();
        panel->muteStates.clear();
        panel->masterAtMinimum = true;
        // The panel's own gain stays at 0.8, so the 0 in the backend comes from the signal's
        // argument.
        emit panel->masterVolumeChanged(0.0);
        QCOMPARE(backend.calls, QStringList({"masterVolume 0"}));
        QCOMPARE(panel->muteStates, QStringList({"01"}));
        emit panel->masterMuteChanged(true);
        panel->masterAtMinimum = false;
        emit panel->masterVolumeChanged(1.0);
        emit panel->masterMuteChanged(false);
        QCOMPARE(backend.calls, QStringList({"masterVolume 0", "masterMuted 1", "masterVolume 1", "masterMuted 0"}));
        // In order: fader at minimum, mute pressed, fader raised while still muted, mute released.
        // The state is pushed on each of these events, even when it stays "11".
        QCOMPARE(panel->muteStates, QStringList({"01", "11", "11", "00"}));
    }

    void delaysGoToTheBackend()
    {
        make();
        backend.calls.clear();
        emit panel->itemDelayChanged(3);
        emit panel->masterDelayChanged(6);
        QCOMPARE(backend.calls, QStringList({"itemDelay 3", "masterDelay 6"}));
    }

    void loudnessIsReadEvery100MsOnlyInTheLoudnessUnit()
    {
        // The unit is set before make(), so loudness is read from the first tick on.
        setMeterUnit(MeterUnitLoudness);
        make();
        AudioLevelSnapshot snapshot;
        // Ticks at 1000, 1016, ..., 1224: reads at 1000, 1112 and 1224.
        for (int i = 0; i < 15; ++i)
            tick(snapshot);
        // The second read is due from 1100 on: 1096 is too early, 1112 is the first tick past it.
        // From there it is due at 1212, which gives 1224.
        QCOMPARE(backend.loudnessReads, 3);
        QCOMPARE(panel->loudness.first(), QStringLiteral("-23/-18"));
        // The change reaches the existing controller. The twenty ticks from 1240 to 1544 would
        // have had room for reads at 1336 and 1448, but the counts stay at 3.
        setMeterUnit(MeterUnitDbfs);
        for (int i = 0; i < 20; ++i)
            tick(snapshot);
        QCOMPARE(backend.loudnessReads, 3);
        QCOMPARE(panel->loudness.size(), 3);
    }

    void aPanelThatIsGoneStopsThePoll()
    {
        make();
        controller->setMetering(true);
        // The panel is destroyed while the controller still exists and is metering.
        panel.reset();
        controller->poll();
        QVERIFY(!controller->isMetering());
        // The check for the panel comes before the backend is polled, so poll() ends with metering
        // off and no read.
        QCOMPARE(backend.polls, 0);
        // Nothing else to reach; the calls stay safe.
        controller->setMetering(false);
        controller->resetMeters();
    }
};

// The moc output included below covers FakePanel as well as the test class, as both carry Q_OBJECT
// in this .cpp.
PLOVIS_TEST_GUILESS_MAIN(TestProgramAudioController)
#include "tst_programaudiocontroller.moc"
