// ProgramAudioRest on a live pipeline of its own, with a clock the test moves: the hold before a
// rest, a take gate opened while resting (it wakes at once and the hold starts again from it),
// and a device change that took the pipeline over (forget: awake again, a fresh hold).

#include "audio/programaudiorest.h"

#include "support/testmain.h"

#include <QtTest>

#include <gst/gst.h>

namespace {

GstState currentState(GstElement* pipeline)
{
    GstState state = GST_STATE_VOID_PENDING;
    gst_element_get_state(pipeline, &state, nullptr, 0);
    return state;
}

// A live pipeline that plays, and the rest attached to it with the test's clock.
struct Rig
{
    qint64 nowMs = 100000;
    GstElement* pipeline = nullptr;
    ProgramAudioRest rest{[this] { return nowMs; }};

    Rig()
    {
        pipeline = gst_parse_launch("audiotestsrc is-live=true ! fakesink sync=true", nullptr);
        if (pipeline) {
            gst_object_ref_sink(pipeline);
            gst_element_set_state(pipeline, GST_STATE_PLAYING);
            rest.attach(pipeline);
        }
    }
    ~Rig()
    {
        rest.shutDown();
        (void)QTest::qWaitFor([this] { return !rest.isSwitching(); }, 10000);
        rest.release();
        if (pipeline) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        }
    }
    bool settledIn(GstState state)
    {
        return QTest::qWaitFor([&] { return !rest.isSwitching() && currentState(pipeline) == state; }, 10000);
    }
    // The clock moves on by ms, then a quiet service tick.
    void quietFor(qint64 ms)
    {
        nowMs += ms;
        rest.service(true, false);
    }
    bool restAfterHold()
    {
        rest.service(true, false);
        quietFor(ProgramAudioRest::kHoldMs);
        return rest.isResting() && settledIn(GST_STATE_PAUSED);
    }
    // From a quiet tick now: still playing a millisecond before the hold ends, resting at its end.
    bool restsExactlyAfterAHold()
    {
        quietFor(0);
        quietFor(ProgramAudioRest::kHoldMs - 1);
        if (rest.isResting() || currentState(pipeline) != GST_STATE_PLAYING)
            return false;
        quietFor(1);
        return rest.isResting() && settledIn(GST_STATE_PAUSED);
    }
};

} // namespace

class ProgramAudioRestTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { gst_init(nullptr, nullptr); }

    void restsOnlyOnceTheHoldHasPassed()
    {
        Rig rig;
        QVERIFY(rig.pipeline && rig.settledIn(GST_STATE_PLAYING));
        QVERIFY(rig.restsExactlyAfterAHold());
    }

    // Opened and closed again between two service ticks: awake at once, and the hold counts
    // from the gate, not from the quiet before it.
    void aGateOpenedWhileRestingWakesAndStartsTheHoldAgain_data()
    {
        QTest::addColumn<int>("deck");
        QTest::newRow("deck A") << 0;
        QTest::newRow("deck B") << 1;
    }

    void aGateOpenedWhileRestingWakesAndStartsTheHoldAgain()
    {
        QFETCH(int, deck);
        Rig rig;
        QVERIFY(rig.pipeline && rig.settledIn(GST_STATE_PLAYING));
        QVERIFY(rig.restAfterHold());
        rig.nowMs += 10 * ProgramAudioRest::kHoldMs;
        rig.rest.setGateOpen(deck, true);
        QVERIFY(!rig.rest.isResting());  // not at the next tick
        QVERIFY(rig.settledIn(GST_STATE_PLAYING));
        rig.rest.setGateOpen(deck, false);
        QVERIFY(rig.restsExactlyAfterAHold());
    }

    // A gate that closes wakes nothing.
    void aClosingGateLeavesTheRest()
    {
        Rig rig;
        QVERIFY(rig.pipeline && rig.settledIn(GST_STATE_PLAYING));
        QVERIFY(rig.restAfterHold());
        rig.rest.setGateOpen(0, false);
        QVERIFY(rig.rest.isResting());
        QVERIFY(rig.settledIn(GST_STATE_PAUSED));
    }

    // A device change ends in PLAYING: forgotten, the rest is awake and waits a whole hold again
    // before it rests once more (it does not take itself for resting, nor count the old quiet).
    void forgettingTheRestWaitsAFreshHold()
    {
        Rig rig;
        QVERIFY(rig.pipeline && rig.settledIn(GST_STATE_PLAYING));
        QVERIFY(rig.restAfterHold());
        rig.nowMs += 10 * ProgramAudioRest::kHoldMs;
        gst_element_set_state(rig.pipeline, GST_STATE_PLAYING);  // what the device change leaves
        QVERIFY(rig.settledIn(GST_STATE_PLAYING));
        rig.rest.forget();
        QVERIFY(!rig.rest.isResting());
        QVERIFY(rig.restsExactlyAfterAHold());
    }

    // Not allowed to rest (no device, a device change set): the quiet does not count.
    void quietWhileRestIsNotAllowedDoesNotCount()
    {
        Rig rig;
        QVERIFY(rig.pipeline && rig.settledIn(GST_STATE_PLAYING));
        rig.rest.service(true, false);
        rig.nowMs += 10 * ProgramAudioRest::kHoldMs;
        rig.rest.service(false, false);
        QVERIFY(rig.restsExactlyAfterAHold());
    }
};

PLOVIS_TEST_GUILESS_MAIN(ProgramAudioRestTest)
#include "tst_programaudiorest.moc"
