/*
 * Tests how a main clip and the clips bound to its row on OUT2 and OUT3 merge into one row
 * timeline: which columns take part, how long each lasts and which of them sets the row length.
 * The tests fill a real playlist model through a small fixture, take a timing context from it and
 * compare the resulting timeline. Column 0 is the main clip, and deck index n of the context
 * belongs to column n + 1. Times are in milliseconds, and a length of -1 means unknown. The length
 * rule itself is also checked on a bare playlist item, without model or context.
 */
#include "multioutput/combinedtiming.h"
#include "tests/desktop/multioutput/rowclipspec.h"

#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using plovis::RowTimeline;
using plovis::RowTimingContext;

namespace {

using ClipSpec = RowClipSpec;

// A main playlist and the aux-output playlists of OUT2 and OUT3 in a real model.
struct Rows
{
    // Each call uses a new file name, so clips added here do not share a path. That matters where
    // a deck is matched to a clip by its source path.
    quint64 add(const ClipSpec& spec, int playlistNumber = 0)
    {
        return addRowClip(model, dir.filePath(QStringLiteral("clip%1.mp4").arg(++fileCount)), spec, playlistNumber);
    }
    // A clip on output 2 or 3 bound to the row of `mainId`.
    quint64 bind(int output, quint64 mainId, const ClipSpec& spec)
    {
        // The clip goes into the aux playlist of the output first, because the row link needs the
        // id that adding it returns.
        const quint64 id = add(spec, model.ensureAuxOutputPlaylist(output));
        model.setItemRowItem(id, mainId);
        return id;
    }
    // The length hook captures this fixture and reads the model when it is called. The fixture
    // must therefore outlive the context, and clips added after the context was made are still
    // found.
    RowTimingContext context()
    {
        RowTimingContext c;
        c.multiDeckActive = true;
        c.decks[0].follows = c.decks[1].follows = true;
        // The duration is passed as -1, so a clip without an Out point has no known length. An id
        // the model does not hold gives -1 as well.
        c.playableMs = [this](quint64 id) {
            const auto item = model.item(id);
            return item ? plovis::playableLengthMs(*item, -1) : -1;
        };
        return c;
    }

    // Declared before the model and so destroyed after it: the clip files outlast the model that
    // refers to them.
    QTemporaryDir dir;
    PlaylistModel model;
    int fileCount = 0;
};

// The In point stays 0, so the Out point equals the playable length.
ClipSpec lengthOf(qint64 ms)
{
    ClipSpec spec;
    spec.outMs = ms;
    return spec;
}

} // namespace

// Qt Test runs the private slots in order and feeds a slot with the rows of the slot of the same
// name plus _data. Because the Q_OBJECT class stands in a .cpp file, the generated .moc has to be
// included after it.
class TestCombinedTiming : public QObject
{
    Q_OBJECT

private slots:
    void emptyWithoutModeModelOrClip();
    void longerExtraClipSetsTheRow();
    void rowLength_data();
    void rowLength();
    void columnFlagsFromTheClip();
    void decksThatDoNotFollowTakeNoPart();
    void deckDurationStandsInForUnknownLength();
    void assignment();
    void playableLength_data();
    void playableLength();
};

void TestCombinedTiming::emptyWithoutModeModelOrClip()
{
    // With the mode on, this row would have an extra clip and a length of 30000, so the empty
    // results below come from the one input that each call changes.
    Rows rows;
    const quint64 main = rows.add(lengthOf(10000));
    rows.bind(2, main, lengthOf(30000));
    RowTimingContext inactive = rows.context();
    inactive.multiDeckActive = false;

    // The calls differ in one input each: mode off, no model, clip id 0, and an id beyond the
    // clips added here. An empty timeline still has longest column 0 and row starts of 0; only the
    // lengths use -1.
    for (const RowTimeline& t : {plovis::combinedTiming(&rows.model, main, inactive),
                                 plovis::combinedTiming(nullptr, main, rows.context()),
                                 plovis::combinedTiming(&rows.model, 0, rows.context()),
                                 plovis::combinedTiming(&rows.model, main + 100, rows.context())}) {
        QVERIFY(!t.hasExtraClips);
        QCOMPARE(t.rowLengthMs, -1);
        QCOMPARE(t.longestColumn, 0);
        QVERIFY(!t.out1Ends);
        for (const auto& column : t.columns) {
            QVERIFY(!column.present);
            QCOMPARE(column.lengthMs, -1);
            QCOMPARE(column.rowStartMs, 0);
        }
    }
}

void TestCombinedTiming::longerExtraClipSetsTheRow()
{
    Rows rows;
    const quint64 main = rows.add(lengthOf(10000));
    const quint64 other = rows.add(lengthOf(5000));
    rows.bind(2, main, lengthOf(30000));
    rows.bind(3, other, lengthOf(60000));  // another row's clip

    // If the clip bound to the other row leaked in, column 2 would be present and the row would
    // last 60000.
    const RowTimeline t = plovis::combinedTiming(&rows.model, main, rows.context());
    QVERIFY(t.hasExtraClips);
    QVERIFY(t.columns[0].present);
    QCOMPARE(t.columns[0].lengthMs, 10000);
    QVERIFY(t.columns[1].present);
    QCOMPARE(t.columns[1].lengthMs, 30000);
    QVERIFY(!t.columns[2].present);
    QCOMPARE(t.rowLengthMs, 30000);
    QCOMPARE(t.longestColumn, 1);

    // A row without bound clips is just its main clip.
    const RowTimeline alone = plovis::combinedTiming(&rows.model, rows.add(lengthOf(4000)), rows.context());
    QVERIFY(!alone.hasExtraClips);
    QCOMPARE(alone.rowLengthMs, 4000);
    QCOMPARE(alone.longestColumn, 0);
}

// The row lasts as long as its longest column, and the lower column wins a tie. When OUT1 ends the
// row, its length counts even if it is shorter: 1000 against 9000 gives 1000. With OUT1 unknown
// there is no such end, so the longest known length is used: -1, 9000 and 4000 give 9000 on column
// 1.
void TestCombinedTiming::rowLength_data()
{
    QTest::addColumn<qint64>("out1Ms");  // -1: no Out point, length unknown
    QTest::addColumn<qint64>("out2Ms");
    QTest::addColumn<qint64>("out3Ms");
    QTest::addColumn<bool>("out1Ends");
    QTest::addColumn<qint64>("rowMs");
    QTest::addColumn<int>("longest");

    QTest::newRow("OUT3 longest") << qint64(1000) << qint64(2000) << qint64(3000) << false << qint64(3000) << 2;
    QTest::newRow("tie: earlier wins") << qint64(2000) << qint64(2000) << qint64(2000) << false << qint64(2000) << 0;
    QTest::newRow("tie of extras") << qint64(1000) << qint64(2500) << qint64(2500) << false << qint64(2500) << 1;
    QTest::newRow("out1 ends the row") << qint64(1000) << qint64(9000) << qint64(-1) << true << qint64(1000) << 0;
    QTest::newRow("out1 unknown: longest") << qint64(-1) << qint64(9000) << qint64(4000) << true << qint64(9000) << 1;
    QTest::newRow("no length at all") << qint64(-1) << qint64(-1) << qint64(-1) << false << qint64(-1) << 0;
}

void TestCombinedTiming::rowLength()
{
    QFETCH(qint64, out1Ms);
    QFETCH(qint64, out2Ms);
    QFETCH(qint64, out3Ms);
    QFETCH(bool, out1Ends);
    QFETCH(qint64, rowMs);
    QFETCH(int, longest);

    Rows rows;
    auto spec = [](qint64 ms) {
        ClipSpec s;
        // A clip of -1 gets no Out point, which the fixture's length hook reports as unknown.
        if (ms >= 0)
            s.outMs = ms;
        return s;
    };
    ClipSpec mainSpec = spec(out1Ms);
    mainSpec.rowLength = out1Ends ? PlaylistRowLength::Out1 : PlaylistRowLength::Longest;
    const quint64 main = rows.add(mainSpec);
    rows.bind(2, main, spec(out2Ms));
    rows.bind(3, main, spec(out3Ms));

    const RowTimeline t = plovis::combinedTiming(&rows.model, main, rows.context());
    // The flag mirrors the main clip's setting, not its effect: it is also true in the row where
    // OUT1's length is unknown and OUT2 sets the row length.
    QCOMPARE(t.out1Ends, out1Ends);
    QCOMPARE(t.rowLengthMs, rowMs);
    QCOMPARE(t.longestColumn, longest);
    // Bound clips count as extra clips even when none of their lengths is known.
    QVERIFY(t.hasExtraClips);
}

void TestCombinedTiming::columnFlagsFromTheClip()
{
    Rows rows;
    ClipSpec mainSpec = lengthOf(10000);
    // The main clip has its flags set and the bound clip keeps the defaults, except for the still
    // type, which only the bound clip has. A flag read from the wrong clip fails one of the
    // checks.
    mainSpec.rowTiming = PlaylistRowTiming::Repeat;
    mainSpec.rowStartMs = 2500;
    mainSpec.startMode = PlaylistStartMode::Pause;
    mainSpec.endMode = PlaylistEndMode::Pause;
    const quint64 main = rows.add(mainSpec);
    ClipSpec still = lengthOf(6000);
    still.mediaType = PlaylistMediaType::StillImage;
    rows.bind(3, main, still);

    const RowTimeline t = plovis::combinedTiming(&rows.model, main, rows.context());
    QVERIFY(t.columns[0].repeat);
    QCOMPARE(t.columns[0].rowStartMs, 2500);
    QVERIFY(t.columns[0].startPaused);
    QVERIFY(t.columns[0].endPaused);
    QVERIFY(!t.columns[0].still);
    QVERIFY(t.columns[2].present);
    QVERIFY(t.columns[2].still);
    QVERIFY(!t.columns[2].repeat);
    QVERIFY(!t.columns[2].startPaused);  // Start Mode Play
    QVERIFY(!t.columns[2].endPaused);    // End Mode Next
}

void TestCombinedTiming::decksThatDoNotFollowTakeNoPart()
{
    Rows rows;
    const quint64 main = rows.add(lengthOf(10000));
    rows.bind(2, main, lengthOf(30000));
    RowTimingContext context = rows.context();
    // Deck 0 is OUT2. Its clip stays bound in the model, yet it must neither appear as a column
    // nor stretch the row to 30000.
    context.decks[0].follows = false;

    const RowTimeline t = plovis::combinedTiming(&rows.model, main, context);
    QVERIFY(!t.hasExtraClips);
    QVERIFY(!t.columns[1].present);
    QCOMPARE(t.rowLengthMs, 10000);
}

void TestCombinedTiming::deckDurationStandsInForUnknownLength()
{
    Rows rows;
    const quint64 main = rows.add(lengthOf(10000));
    ClipSpec open;
    open.inMs = 1000;
    const quint64 extra = rows.bind(2, main, open);
    const QString path = rows.model.item(extra)->filePath;
    RowTimingContext context = rows.context();
    // The deck's duration counts only while the deck has this very file loaded. The In point is
    // taken off: 25000 - 1000 = 24000, which then beats the main clip's 10000.
    context.decks[0].sourcePath = path;
    context.decks[0].durationMs = 25000;

    RowTimeline t = plovis::combinedTiming(&rows.model, main, context);
    QCOMPARE(t.columns[1].lengthMs, 24000);
    QCOMPARE(t.rowLengthMs, 24000);
    QCOMPARE(t.longestColumn, 1);

    // Another file, or no duration: the length stays unknown.
    context.decks[0].sourcePath = path + QStringLiteral(".other");
    QCOMPARE(plovis::combinedTiming(&rows.model, main, context).columns[1].lengthMs, -1);
    context.decks[0].sourcePath = path;
    context.decks[0].durationMs = 0;
    QCOMPARE(plovis::combinedTiming(&rows.model, main, context).columns[1].lengthMs, -1);
    // The deck does not override a length the model knows.
    context.decks[0].durationMs = 99000;
    // The hook now answers 7000 for any id, while the deck would give 99000 - 1000 = 98000.
    context.playableMs = [](quint64) { return qint64(7000); };
    QCOMPARE(plovis::combinedTiming(&rows.model, main, context).columns[1].lengthMs, 7000);
    // Without a length hook only the deck knows.
    context.playableMs = nullptr;
    // The main clip has no deck entry to fall back on, so its length is unknown despite its Out
    // point.
    t = plovis::combinedTiming(&rows.model, main, context);
    QCOMPARE(t.columns[0].lengthMs, -1);
    QCOMPARE(t.columns[1].lengthMs, 98000);
}

void TestCombinedTiming::assignment()
{
    Rows rows;
    const quint64 main = rows.add(lengthOf(10000));
    const quint64 first = rows.bind(2, main, lengthOf(3000));
    rows.bind(2, main, lengthOf(50000));  // a second binding of the same row is not used
    // The index counts extra outputs: 0 is OUT2 and 1 is OUT3. An index outside that range gives
    // 0, the same answer as for an output with nothing bound.
    QCOMPARE(plovis::assignedRowClip(rows.model, 0, main), first);
    QCOMPARE(plovis::assignedRowClip(rows.model, 1, main), quint64(0));
    QCOMPARE(plovis::assignedRowClip(rows.model, 2, main), quint64(0));
    QCOMPARE(plovis::assignedRowClip(rows.model, -1, main), quint64(0));
    // The timeline uses the same choice of clip: 3000, although the second binding is longer.
    QCOMPARE(plovis::combinedTiming(&rows.model, main, rows.context()).columns[1].lengthMs, 3000);

    // A main clip inside a dedicated playlist has no row.
    const quint64 auxMain = rows.bind(3, 0, lengthOf(1000));
    rows.bind(2, auxMain, lengthOf(9000));
    QCOMPARE(plovis::assignedRowClip(rows.model, 0, auxMain), quint64(0));
    QVERIFY(!plovis::combinedTiming(&rows.model, auxMain, rows.context()).hasExtraClips);

    // A bound clip that was removed leaves the column absent.
    QVERIFY(rows.model.removeItem(first));
    const RowTimeline t = plovis::combinedTiming(&rows.model, main, rows.context());
    QCOMPARE(t.columns[1].lengthMs, 50000);  // the next binding in row order
}

// An Out point decides before the duration does, and a result below zero becomes 0: 9000 - 9500
// gives 0. A duration of 0 counts as unknown, not as an empty clip. In the last row the difference
// does not fit in 64 bits, so the result must stop at the maximum instead of overflowing.
void TestCombinedTiming::playableLength_data()
{
    QTest::addColumn<qint64>("inMs");
    QTest::addColumn<qint64>("outMs");  // -1: none
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("out point") << qint64(1000) << qint64(4000) << qint64(-1) << qint64(3000);
    QTest::newRow("out point wins over duration") << qint64(0) << qint64(4000) << qint64(9000) << qint64(4000);
    QTest::newRow("duration") << qint64(1500) << qint64(-1) << qint64(9000) << qint64(7500);
    QTest::newRow("in past duration") << qint64(9500) << qint64(-1) << qint64(9000) << qint64(0);
    QTest::newRow("unknown") << qint64(0) << qint64(-1) << qint64(0) << qint64(-1);
    QTest::newRow("extremes") << std::numeric_limits<qint64>::min() << std::numeric_limits<qint64>::max()
                              << qint64(-1) << std::numeric_limits<qint64>::max();
}

void TestCombinedTiming::playableLength()
{
    QFETCH(qint64, inMs);
    QFETCH(qint64, outMs);
    QFETCH(qint64, durationMs);
    QFETCH(qint64, expected);
    PlaylistItem item;
    item.settings.inPointMs = inMs;
    // A negative value in the table stands for no Out point, so the optional stays empty.
    if (outMs >= 0)
        item.settings.outPointMs = outMs;
    QCOMPARE(plovis::playableLengthMs(item, durationMs), expected);
}

PLOVIS_TEST_GUILESS_MAIN(TestCombinedTiming)
#include "tst_combinedtiming.moc"
