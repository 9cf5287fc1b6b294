// The ON AIR meter readings: level clamps (NaN and infinities to the floor), mono messages,
// clipping, the history released by running time, the reset generation, and the freshness of
// the 16-channel bus levels.

#include "video/deckleveltap.h"

#include "support/mediagenerator.h"
#include "support/testmain.h"

#include <QtTest>

#include <limits>

namespace {

// A "level" message from the element with peak (and rms) values as a GValueArray, the form
// the level element posts.
GstMessage* levelMessage(GstElement* source, std::initializer_list<double> peaks, guint64 runningTime)
{
    GValueArray* array = nullptr;
    // GLib marks GValueArray as deprecated, and these guards keep its use here free of warnings.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    array = g_value_array_new(guint(peaks.size()));
    for (double peak : peaks) {
        GValue value = G_VALUE_INIT;
        g_value_init(&value, G_TYPE_DOUBLE);
        g_value_set_double(&value, peak);
        // The array stores a copy, so the local value can be unset in each round.
        g_value_array_append(array, &value);
        g_value_unset(&value);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    GstStructure* structure = gst_structure_new("level", "running-time", G_TYPE_UINT64, runningTime, nullptr);
    GValue boxed = G_VALUE_INIT;
    g_value_init(&boxed, G_TYPE_VALUE_ARRAY);
    // The GValue takes over the array, and unsetting it below frees the array. It must not be
    // freed separately.
    g_value_take_boxed(&boxed, array);
    // The structure copies the value each time, so peak and rms hold separate arrays with the same
    // numbers.
    gst_structure_set_value(structure, "peak", &boxed);
    gst_structure_set_value(structure, "rms", &boxed);
    g_value_unset(&boxed);
    // The message takes over the structure, and the caller owns the message.
    return gst_message_new_element(GST_OBJECT(source), structure);
}

} // namespace

// The tap tells its inputs apart by the element that sent the message. Plain identity elements are
// therefore enough as senders, and no audio has to run.
class TestDeckLevelTap : public QObject
{
    Q_OBJECT

    GstElement* master_ = nullptr;
    GstElement* input_ = nullptr;
    GstElement* item_ = nullptr;

    // Hands one message to the tap as if the source had posted it. The reference stays with this
    // method, which releases it after the call.
    void feed(DeckLevelTap& tap, GstElement* source, std::initializer_list<double> peaks, guint64 time)
    {
        GstMessage* message = levelMessage(source, peaks, time);
        tap.handleLevelMessage(message);
        gst_message_unref(message);
    }

private slots:
    void initTestCase()
    {
        plovis::test::ensureGStreamer();
        // Sinking the floating references makes the test their owner until cleanupTestCase(), so
        // the same three senders serve all the cases.
        master_ = GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("identity", "program-audio-level")));
        input_ = GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("identity", "deck-a-input-audio-level")));
        item_ = GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("identity", "deck-a-item-audio-level")));
    }

    void cleanupTestCase()
    {
        gst_object_unref(master_);
        gst_object_unref(input_);
        gst_object_unref(item_);
    }

    void clampsToTheFloor_data()
    {
        QTest::addColumn<double>("db");
        QTest::addColumn<double>("expected");
        QTest::newRow("inside") << -12.5 << -12.5;
        QTest::newRow("above 0") << 0.5 << 0.0;
        QTest::newRow("below the floor") << -75.0 << -60.0;
        // NaN compares false with every number, so a clamp made of comparisons alone could let it
        // through.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << -60.0;
        QTest::newRow("-Inf") << -std::numeric_limits<double>::infinity() << -60.0;
        // Plus infinity goes to the floor and not to 0 as +0.5 does, because it is an invalid
        // reading and not a loud one.
        QTest::newRow("+Inf") << std::numeric_limits<double>::infinity() << -60.0;
    }

    void clampsToTheFloor()
    {
        QFETCH(double, db);
        QFETCH(double, expected);
        QCOMPARE(clampLevelDb(db), expected);
    }

    void aPeakAboveZeroIsClippedAndNaNIsNot_data()
    {
        QTest::addColumn<double>("peak");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("clipped");
        // The stored level is limited to 0, so it can no longer show the overshoot. Clipping has
        // to be judged on the raw peak.
        QTest::newRow("+0.5 dB") << 0.5 << 0.0 << true;
        QTest::newRow("-75 dB") << -75.0 << -60.0 << false;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << -60.0 << false;
        QTest::newRow("-Inf") << -std::numeric_limits<double>::infinity() << -60.0 << false;
    }

    void aPeakAboveZeroIsClippedAndNaNIsNot()
    {
        QFETCH(double, peak);
        QFETCH(double, stored);
        QFETCH(bool, clipped);
        DeckLevelTap tap;
        tap.setProgramLevel(master_);
        // reset(true) starts with an empty queue and recording on. With false the tap would ignore
        // the message.
        tap.reset(true);
        feed(tap, master_, {peak}, 1000);
        // The first argument is the deck's running time, with -1 for unknown, and the second is
        // the program's. An entry at 1000 is already due at exactly 1000.
        const StereoLevelReading reading = tap.advance(-1, 1000).master;
        QCOMPARE(reading.peakLeftDb, stored);
        QCOMPARE(reading.peakRightDb, stored);  // mono: both sides
        // levelMessage() writes the peaks as rms too, so the same expected value holds.
        QCOMPARE(reading.rmsLeftDb, stored);
        QCOMPARE(reading.clipped, clipped);
    }

    void entriesWaitForTheirRunningTime()
    {
        DeckLevelTap tap;
        tap.setProgramLevel(master_);
        tap.setElements(input_, item_, true);
        feed(tap, master_, {-10.0, -20.0}, 1000);
        feed(tap, master_, {-6.0, -7.0}, 2000);
        feed(tap, input_, {-3.0, -4.0}, 1500);
        feed(tap, item_, {-30.0, -31.0}, 500);
        // At program time 999 the master entry at 1000 is still one unit early and reads as the
        // floor, while the item's entry at 500 is due although the deck time is unknown.
        AudioLevelSnapshot snapshot = tap.advance(-1, 999);
        QCOMPARE(snapshot.master.peakLeftDb, -60.0);
        QCOMPARE(snapshot.deckInput.peakLeftDb, -60.0);  // deck time unknown: nothing moves
        QCOMPARE(snapshot.item.peakLeftDb, -30.0);
        // The deck time is now known and reaches 1500, which releases the deck input's entry. The
        // master moves to its entry at 1000, and the one at 2000 keeps waiting.
        snapshot = tap.advance(1500, 1500);
        QCOMPARE(snapshot.master.peakLeftDb, -10.0);
        QCOMPARE(snapshot.master.peakRightDb, -20.0);
        QCOMPARE(snapshot.deckInput.peakRightDb, -4.0);
        // The reading stays until a newer entry is due.
        snapshot = tap.advance(1600, 1999);
        QCOMPARE(snapshot.master.peakLeftDb, -10.0);
        // The newer entry replaces the reading at exactly its own time.
        QCOMPARE(tap.advance(-1, 2000).master.peakLeftDb, -6.0);
    }

    void aResetDropsQueuedEntriesAndRecordingOffIgnoresMessages()
    {
        DeckLevelTap tap;
        tap.setProgramLevel(master_);
        tap.reset(true);
        feed(tap, master_, {-10.0}, 1000);
        QCOMPARE(tap.queued(LevelHistory::Master), std::size_t(1));
        // The single count of zero below covers two rules: the reset dropped the entry already
        // queued, and the message that follows is not recorded.
        tap.reset(false);  // a park
        feed(tap, master_, {-10.0}, 1000);
        QCOMPARE(tap.queued(LevelHistory::Master), std::size_t(0));
        QCOMPARE(tap.advance(5000, 5000).master.peakLeftDb, -60.0);
        feed(tap, item_, {-10.0}, 1000);  // not one of the tap's elements
        QCOMPARE(tap.queued(LevelHistory::Item), std::size_t(0));
    }

    void theQueueIsBounded()
    {
        DeckLevelTap tap;
        tap.setProgramLevel(master_);
        tap.reset(true);
        // Nothing calls advance() here, so no entry leaves by being read. Ten messages more than
        // the limit must leave the count at the limit.
        for (guint64 t = 0; t < LevelHistory::kMaxEntries + 10; ++t)
            feed(tap, master_, {-10.0}, t);
        QCOMPARE(tap.queued(LevelHistory::Master), LevelHistory::kMaxEntries);
    }

    void busLevelsAreFreshForExactly300Ms_data()
    {
        QTest::addColumn<int>("ageMs");
        QTest::addColumn<double>("expected");
        QTest::newRow("new") << 0 << -12.0;
        // The limit itself still counts as fresh, and one millisecond more drops the channels to
        // the floor.
        QTest::newRow("exactly 300 ms") << 300 << -12.0;
        QTest::newRow("301 ms") << 301 << -60.0;
    }

    void busLevelsAreFreshForExactly300Ms()
    {
        QFETCH(int, ageMs);
        QFETCH(double, expected);
        DeckBusLevels levels;
        double peaks[16];
        for (double& peak : peaks)
            peak = -12.0;
        // The arrival is taken once and the reading time is computed from it. The age is therefore
        // exact, with no sleep that a busy machine could stretch past 300 ms.
        const auto arrival = DeckBusLevels::Clock::now();
        levels.store(1, peaks, arrival);
        const ChannelLevels read = levels.read(1, arrival + std::chrono::milliseconds(ageMs));
        for (double value : read)
            QCOMPARE(value, expected);
        // Only index 1 was stored. Index 0 has never had levels and -1 names no deck, so both must
        // give the floor and not the other deck's values.
        QCOMPARE(levels.read(0, arrival)[0], -60.0);  // nothing from deck A
        QCOMPARE(levels.read(-1, arrival)[0], -60.0); // no ON AIR deck
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestDeckLevelTap)
#include "tst_deckleveltap.moc"
