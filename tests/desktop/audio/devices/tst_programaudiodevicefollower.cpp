// ProgramAudioDeviceFollower with hand-made device lists and a fake clock.

#include "audio/devices/programaudiodevicefollower.h"

#include "support/logcapture.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Feeds a ProgramAudioDeviceFollower with default changes, losses and device lists, and checks
// what it returns, emits, logs and which state it is in. A test usually starts with startOnA, so
// that A is the known default. A change or loss then puts the follower in a waiting state, and a
// later handleDevicesRefreshed decides: true means the output goes on with the listed default,
// false that nothing was settled or no usable device remains. Time passes when a test adds to the
// shared clock value, and the three spies count the signals.
const AudioOutputDevice kA{QStringLiteral("sink-a"), QStringLiteral("Speakers")};
const AudioOutputDevice kB{QStringLiteral("sink-b"), QStringLiteral("Headphones")};
const AudioOutputDevice kC{QStringLiteral("sink-c"), QStringLiteral("Monitor")};

// The first value is the selected device id, where empty means the Windows default; the second is
// the follow switch.
const ProgramOutputSettings kFollow{QString(), true};
const ProgramOutputSettings kFollowOff{QString(), false};
// The switch is on here too, so the tests with this value show that a selected device outranks
// following.
const ProgramOutputSettings kSelectedA{QStringLiteral("sink-a"), true};

} // namespace

// One object serves all tests, so init has to replace the follower and the spies before each of
// them; otherwise signal counts would carry over.
class TestProgramAudioDeviceFollower : public QObject
{
    Q_OBJECT

    qint64 now = 0;
    std::unique_ptr<ProgramAudioDeviceFollower> follower;
    std::unique_ptr<QSignalSpy> reopen;
    // Arguments: the name of the device now in use, then true if it is the same device as before.
    std::unique_ptr<QSignalSpy> switched;
    // The argument is true when audio goes on with a device and a restart is just advised, false
    // when ON AIR audio has no usable output.
    std::unique_ptr<QSignalSpy> restart;

    // The follower has seen a list with A as default.
    void startOnA(const QList<AudioOutputDevice>& list = {kA, kB})
    {
        // The first list returns false because no change or loss is waiting; it just teaches the
        // follower the names and the default.
        QVERIFY(!follower->handleDevicesRefreshed(list, kA.id, kFollow));
    }

private slots:
    void init()
    {
        now = 0;
        // The lambda reads the member at each call, so a later "now +=" is seen at once. Replacing
        // the follower deletes the previous one while its spies still exist; Qt drops those
        // connections with the sender, and the spies are replaced next.
        follower = std::make_unique<ProgramAudioDeviceFollower>(nullptr, [this] { return now; });
        reopen = std::make_unique<QSignalSpy>(follower.get(), &ProgramAudioDeviceFollower::reopenRequested);
        switched = std::make_unique<QSignalSpy>(follower.get(), &ProgramAudioDeviceFollower::switchedToDefault);
        restart = std::make_unique<QSignalSpy>(follower.get(), &ProgramAudioDeviceFollower::restartRecommended);
    }

    void deviceLabels()
    {
        QCOMPARE(follower->deviceLabel(QString()), QStringLiteral("(none)"));
        // No list has been seen yet, so the id itself serves as the label.
        QCOMPARE(follower->deviceLabel(kA.id), kA.id);
        // Two entries share one id: the first one gives the label. Ids are compared with case, so
        // "SINK-A" is unknown and comes back unchanged.
        follower->handleDevicesRefreshed({kA, {kA.id, QStringLiteral("Second")}}, kA.id, kFollow);
        QCOMPARE(follower->deviceLabel(kA.id), kA.name);
        QCOMPARE(follower->deviceLabel(QStringLiteral("SINK-A")), QStringLiteral("SINK-A"));
    }

    void defaultChangeFollowed_data()
    {
        QTest::addColumn<QList<AudioOutputDevice>>("list");
        QTest::addColumn<bool>("restartFollowed");
        QTest::newRow("old default still listed") << QList<AudioOutputDevice>{kA, kB} << false;
        // The old default is missing from the new list, which is what makes the follower recommend
        // a restart on top of the switch.
        QTest::newRow("old default removed") << QList<AudioOutputDevice>{kB} << true;
    }

    void defaultChangeFollowed()
    {
        QFETCH(QList<AudioOutputDevice>, list);
        QFETCH(bool, restartFollowed);
        startOnA();
        plovis::test::LogCapture log;
        // The notification alone requests the reopen, but the switch is announced when a list
        // confirms the new default. Until then the state is DefaultChanged.
        follower->handleDefaultDeviceChanged(kB.id, kFollow);
        QCOMPARE(reopen->count(), 1);
        QCOMPARE(follower->state(), ProgramAudioDeviceFollower::DefaultChanged);
        QVERIFY(log.contains(QStringLiteral("AUDIO_DEVICE Windows default changed old= Speakers sink-a new= Headphones sink-b")));
        QVERIFY(follower->handleDevicesRefreshed(list, kB.id, kFollow));
        // Still 1: the confirming list must not request a second reopen.
        QCOMPARE(reopen->count(), 1);
        QCOMPARE(follower->state(), ProgramAudioDeviceFollower::Idle);
        QCOMPARE(switched->count(), 1);
        QCOMPARE(switched->at(0).at(0).toString(), kB.name);
        QCOMPARE(switched->at(0).at(1).toBool(), false);
        QCOMPARE(restart->count(), restartFollowed ? 1 : 0);
        // Without this check at(0) would read from an empty spy in the row where no restart is
        // recommended.
        if (restartFollowed)
            QCOMPARE(restart->at(0).at(0).toBool(), true);
        const QString moved = QStringLiteral("AUDIO_DEVICE ON AIR audio moved old= Speakers sink-a new= Headphones sink-b "
                                             "reason= Windows default device changed oldRemoved= %1")
                                  .arg(restartFollowed ? "true" : "false");
        QVERIFY2(log.contains(moved), qPrintable(moved));
    }

    void listsThatStillShowTheOldDefaultWaitFourTimes()
    {
        startOnA();
        follower->handleDefaultDeviceChanged(kB.id, kFollow);
        // Lists may lag behind the notification. Four lists that still name A return false and
        // keep the change waiting; the fifth ends the wait.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(!follower->handleDevicesRefreshed({kA, kB}, kA.id, kFollow));
            QCOMPARE(follower->state(), ProgramAudioDeviceFollower::DefaultChanged);
        }
        QVERIFY(follower->handleDevicesRefreshed({kA, kB}, kA.id, kFollow));
        QCOMPARE(follower->state(), ProgramAudioDeviceFollower::Idle);
        QCOMPARE(switched->count(), 1);
        // The follower settles on what the list says, A, and not on the notified B. The second
        // argument is therefore true: same device as before.
        QCOMPARE(switched->at(0).at(0).toString(), kA.name);
        QCOMPARE(switched->at(0).at(1).toBool(), true);
        QCOMPARE(restart->count(), 0);
    }

    void aSeriesOfChangesKeepsTheFirstOldDevice()
    {
        startOnA({kA, kB, kC});
        plovis::test::LogCapture log;
        // Each notification requests its own reopen, but one list answers both. The move is logged
        // as A to C, without the step over B, because the old device is kept from the first
        // change.
        follower->handleDefaultDeviceChanged(kB.id, kFollow);
        follower->handleDefaultDeviceChanged(kC.id, kFollow);
        QCOMPARE(reopen->count(), 2);
        QVERIFY(follower->handleDevicesRefreshed({kA, kB, kC}, kC.id, kFollow));
        QCOMPARE(switched->count(), 1);
        QCOMPARE(switched->at(0).at(0).toString(), kC.name);
        QCOMPARE(switched->at(0).at(1).toBool(), false);
        QVERIFY(log.contains(QStringLiteral("moved old= Speakers sink-a new= Monitor sink-c")));
    }

    void noDefaultAnywhere()
    {
        startOnA();
        plovis::test::LogCapture log;
        // An empty id means that there is no default, so there is nothing to reopen. The next
        // list, also without a default, turns this into a restart recommendation with false.
        follower->handleDefaultDeviceChanged(QString(), kFollow);
        QCOMPARE(reopen->count(), 0);
        QVERIFY(!follower->handleDevicesRefreshed({kA, kB}, QString(), kFollow));
        QVERIFY(log.contains(QStringLiteral("AUDIO_DEVICE no Windows default device; ON AIR audio is unavailable old= Speakers")));
        QCOMPARE(restart->count(), 1);
        QCOMPARE(restart->at(0).at(0).toBool(), false);
        QCOMPARE(switched->count(), 0);
    }

    void aDefaultThatIsNotListedCountsAsNone()
    {
        startOnA();
        // C is named as the default but is not in the list {A, B}. The outcome is the same as with
        // an empty default id.
        follower->handleDefaultDeviceChanged(kC.id, kFollow);
        QVERIFY(!follower->handleDevicesRefreshed({kA, kB}, kC.id, kFollow));
        QCOMPARE(restart->count(), 1);
        QCOMPARE(restart->at(0).at(0).toBool(), false);
    }

    void aSelectedDeviceIsNeverMoved()
    {
        startOnA();
        plovis::test::LogCapture log;
        // With a selected device a new Windows default is logged and then dropped: no waiting
        // state and no reopen.
        follower->handleDefaultDeviceChanged(kB.id, kSelectedA);
        QVERIFY(log.contains(QStringLiteral("AUDIO_DEVICE ON AIR uses a selected device; it stays on Speakers")));
        QCOMPARE(follower->state(), ProgramAudioDeviceFollower::Idle);
        QCOMPARE(reopen->count(), 0);
        // The lost device is passed by its id, so the log shows the plain name; an empty id would
        // be logged as "Windows default".
        follower->handleDeviceLost(QStringLiteral("device gone"), kA.id, kSelectedA);
        QVERIFY(log.contains(QStringLiteral("AUDIO_DEVICE lost device= \"Speakers\" reason= device gone follow= selected-device")));
        // B is present and is the default, yet the follower does not fall back to it. It reports
        // the missing output instead.
        QVERIFY(!follower->handleDevicesRefreshed({kB}, kB.id, kSelectedA));
        QCOMPARE(restart->count(), 1);
        QCOMPARE(restart->at(0).at(0).toBool(), false);
        QCOMPARE(reopen->count(), 0);
        QCOMPARE(switched->count(), 0);
    }

    void followingOff()
    {
        startOnA();
        plovis::test::LogCapture log;
        follower->handleDefaultDeviceChanged(kB.id, kFollowOff);
        QVERIFY(log.contains(QStringLiteral("AUDIO_DEVICE following the default device is off; ON AIR audio is not moved")));
        QCOMPARE(follower->state(), ProgramAudioDeviceFollower::Idle);
        // The empty id stands for the Windows default, and the log adds the name known from the
        // last list.
        follower->handleDeviceLost(QStringLiteral("x"), QString(), kFollowOff);
        QVERIFY(log.contains(QStringLiteral("AUDIO_DEVICE lost device= Windows default \"Speakers\" reason= x follow= off")));
        // A is still listed and still the default, but with following off a loss is not answered
        // by a reopen, so the result is false.
        QVERIFY(!follower->handleDevicesRefreshed({kA, kB}, kA.id, kFollowOff));
        QCOMPARE(restart->count(), 1);
        QCOMPARE(restart->at(0).at(0).toBool(), false);
    }

    void anErrorOnTheDefaultReopensOnceWithinTenSeconds()
    {
        startOnA();
        plovis::test::LogCapture log;
        follower->handleDeviceLost(QStringLiteral("stream error"), QString(), kFollow);
        QVERIFY(log.contains(QStringLiteral("AUDIO_DEVICE lost device= Windows default \"Speakers\" reason= stream error follow= yes")));
        // The default is still A, so the answer to the error is one reopen of the same device,
        // announced with true as second argument.
        QVERIFY(follower->handleDevicesRefreshed({kA, kB}, kA.id, kFollow));
        QCOMPARE(reopen->count(), 1);
        QVERIFY(log.contains(QStringLiteral("reason= device error: stream error oldRemoved= false")));
        QCOMPARE(switched->count(), 1);
        QCOMPARE(switched->at(0).at(0).toString(), kA.name);
        QCOMPARE(switched->at(0).at(1).toBool(), true);
        QCOMPARE(restart->count(), 1);
        QCOMPARE(restart->at(0).at(0).toBool(), true);

        // The reopen was at 0, so 9999 is the last millisecond inside the ten seconds. A second
        // failure there must not reopen again, or a broken device would be reopened in a loop.
        now += 9999;
        follower->handleDeviceLost(QStringLiteral("stream error"), QString(), kFollow);
        QVERIFY(!follower->handleDevicesRefreshed({kA, kB}, kA.id, kFollow));
        QVERIFY(log.contains(QStringLiteral(
            "AUDIO_DEVICE the default device failed again after a reopen; ON AIR audio is unavailable Speakers")));
        QCOMPARE(reopen->count(), 1);
        QCOMPARE(restart->count(), 2);
        QCOMPARE(restart->at(1).at(0).toBool(), false);

        // Once the window has passed the same default is tried again.
        now += 10001;
        follower->handleDeviceLost(QStringLiteral("stream error"), QString(), kFollow);
        QVERIFY(follower->handleDevicesRefreshed({kA, kB}, kA.id, kFollow));
        // The clock stands at 9999 + 10001 = 20000, more than ten seconds after both the first
        // reopen and the refused one. The refused attempt added no reopen and no switch, so both
        // counts go from 1 to 2.
        QCOMPARE(reopen->count(), 2);
        QCOMPARE(switched->count(), 2);
    }

    void anAnswerToALossIsNotAnnouncedTwiceForTheSameDefault()
    {
        startOnA();
        follower->handleDeviceLost(QStringLiteral("e1"), QString(), kFollow);
        QVERIFY(follower->handleDevicesRefreshed({kA, kB}, kA.id, kFollow));
        QCOMPARE(switched->count(), 1);
        // 3000 ms is inside the ten seconds, so a loss on its own would be refused here as a
        // repeated failure.
        now += 3000;
        // A loss that a default change (to the same device) answered: no second reopen check.
        follower->handleDeviceLost(QStringLiteral("e2"), QString(), kFollow);
        follower->handleDefaultDeviceChanged(kA.id, kFollow);
        // The notification does not replace the waiting loss. It has requested its reopen already,
        // which is why the count is 2 before the list arrives.
        QCOMPARE(follower->state(), ProgramAudioDeviceFollower::DeviceLost);
        QCOMPARE(reopen->count(), 2);
        QVERIFY(follower->handleDevicesRefreshed({kA, kB}, kA.id, kFollow));
        // Same default as at the last announcement, so neither a switch nor a restart is signalled
        // again, although the list returns true.
        QCOMPARE(switched->count(), 1);
        QCOMPARE(restart->count(), 1);
    }

    void aLossWaitingWhileTheDefaultChangesDecidesOnTheNextList()
    {
        startOnA();
        follower->handleDeviceLost(QStringLiteral("gone"), QString(), kFollow);
        follower->handleDefaultDeviceChanged(kB.id, kFollow);
        QCOMPARE(follower->state(), ProgramAudioDeviceFollower::DeviceLost);
        // The list does not show the notified default yet, but a loss decides at once.
        QVERIFY(follower->handleDevicesRefreshed({kB}, kB.id, kFollow));
        // The switch goes to the default of the list. The restart argument is true because B can
        // take over.
        QCOMPARE(switched->at(0).at(0).toString(), kB.name);
        QCOMPARE(restart->count(), 1);
        QCOMPARE(restart->at(0).at(0).toBool(), true);
    }

    void aFailedListForgetsAWaitingChangeSilently()
    {
        startOnA();
        follower->handleDefaultDeviceChanged(kB.id, kFollow);
        // The waiting change is dropped and not kept for later: the next good list, which names B,
        // returns false and signals nothing.
        follower->handleDeviceListFailed();
        QCOMPARE(follower->state(), ProgramAudioDeviceFollower::Idle);
        QVERIFY(!follower->handleDevicesRefreshed({kA, kB}, kB.id, kFollow));
        QCOMPARE(switched->count(), 0);
        QCOMPARE(restart->count(), 0);
    }

    void aFailedListAfterALossRecommendsARestart()
    {
        startOnA();
        follower->handleDeviceLost(QStringLiteral("gone"), QString(), kFollow);
        // Unlike a waiting default change, a loss means that the output is already broken, so a
        // failed list has to be reported, with false.
        follower->handleDeviceListFailed();
        QCOMPARE(restart->count(), 1);
        QCOMPARE(restart->at(0).at(0).toBool(), false);
        QCOMPARE(follower->state(), ProgramAudioDeviceFollower::Idle);
    }
};

// The Q_OBJECT class lives in this .cpp, so its moc output has to be included below; without it
// the meta-object code would be missing at link time.
PLOVIS_TEST_GUILESS_MAIN(TestProgramAudioDeviceFollower)
#include "tst_programaudiodevicefollower.moc"
