// Folding of records repeated at a high rate, on a clock the test sets: the first records of a
// shape in each window are written, the rest counted into one summary that leads the next
// window or is taken once the window has ended; shapes ignore numbers, not letters, levels or
// sources; an outside origin is bounded as a whole; the program's own trail never folds; the
// table of shapes stays bounded without losing a count.

#include "app/logrepeatfolding.h"

#include "support/testmain.h"

#include <QtTest>

namespace {

// Level, source and the last field are fixed. Tests vary the message and the time, which they read
// back as Summary::last.message and Summary::since.
LogRecordFields record(const QString& message, const QString& time = QStringLiteral("T"))
{
    return {time, QStringLiteral("INFO"), QStringLiteral("default"), message, QStringLiteral("1")};
}

// Uses the same level and source as record(), so the key passed to admit() fits the record passed
// with it.
QString shape(const QString& message)
{
    return LogRepeatFolding::shapeOf(QStringLiteral("INFO"), QStringLiteral("default"), message);
}

} // namespace

// Time is a plain number passed to admit() and takeEnded(), so no case has to wait for a window to
// pass. Each case that admits records builds its own LogRepeatFolding, so no counts carry over.
class TestLogRepeatFolding : public QObject
{
    Q_OBJECT

private slots:
    void shapesIgnoreNumbersOnly_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("ids and times") << "OP request id=12 at 10:00:01.250" << "OP request id=9981 at 10:00:07.001" << true;
        // 3 and 14 differ in length yet give the same shape: a run of digits counts as one place,
        // however long it is.
        QTest::newRow("keys") << "STREAMDECK key 3 page 1" << "STREAMDECK key 14 page 2" << true;
        QTest::newRow("other words") << "STREAMDECK key 3 page 1 Take" << "STREAMDECK key 3 page 1 OffAir" << false;
        // A number must be there to match a number; the place left by the digits is not the same
        // as nothing.
        QTest::newRow("a number against none") << "fill 1" << "fill " << false;
        QTest::newRow("letters") << "fill a" << "fill b" << false;
    }

    void shapesIgnoreNumbersOnly()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(shape(a) == shape(b), same);
    }

    void levelAndSourceAreOfTheShape()
    {
        // The message is the same in all four shapes, so a difference can come from the level or
        // the source alone.
        const QString message = QStringLiteral("GST_BUS error 5");
        QVERIFY(LogRepeatFolding::shapeOf(QStringLiteral("WARN"), QStringLiteral("a"), message)
                != LogRepeatFolding::shapeOf(QStringLiteral("ERROR"), QStringLiteral("a"), message));
        QVERIFY(LogRepeatFolding::shapeOf(QStringLiteral("WARN"), QStringLiteral("a"), message)
                != LogRepeatFolding::shapeOf(QStringLiteral("WARN"), QStringLiteral("b"), message));
    }

    void aBurstIsWrittenThenCounted()
    {
        LogRepeatFolding folding;
        const QString key = shape(QStringLiteral("key 1"));
        int written = 0;
        for (int i = 0; i < 50; ++i) {
            // No origin is passed here, so the shape's own bound alone decides what is written.
            const LogRepeatFolding::Admission admission =
                folding.admit(key, 1000 + i, record(QStringLiteral("key %1").arg(i), QStringLiteral("t%1").arg(i)));
            QVERIFY(admission.summaries.isEmpty());
            written += admission.write;
        }
        // The limit is 20: records t0 to t19 are written, and t20 to t49 are the 30 counted ones.
        QCOMPARE(written, LogRepeatFolding::kRecordsPerWindow);
        // Within the window nothing has ended yet.
        QVERIFY(folding.takeEnded(1000 + LogRepeatFolding::kWindowMs - 1).isEmpty());
        // The next record of the shape after the window: the summary first, then it is written.
        const LogRepeatFolding::Admission next =
            folding.admit(key, 1000 + LogRepeatFolding::kWindowMs, record(QStringLiteral("key 50")));
        // The window runs from its first record, at 1000, and not from the latest one. It is still
        // open at 1000 + kWindowMs - 1 and over at 1000 + kWindowMs, so this record opens a new
        // window and carries the old one's summary.
        QVERIFY(next.write);
        QCOMPARE(next.summaries.size(), 1);
        QCOMPARE(next.summaries.first().count, qint64(50 - LogRepeatFolding::kRecordsPerWindow));
        // since is the time of the first record that was folded, not of the first in the window.
        // Counting from 0, that is the record whose index equals the limit.
        QCOMPARE(next.summaries.first().since, QStringLiteral("t%1").arg(LogRepeatFolding::kRecordsPerWindow));
        QCOMPARE(next.summaries.first().last.message, QStringLiteral("key 49"));
        // The 30 and t20 are written out here, so this line has to change along with
        // kRecordsPerWindow or the 50 records above.
        QCOMPARE(LogRepeatFolding::summaryMessage(next.summaries.first(), 8192),
                 QStringLiteral("key 49 [30 more like this since t20]"));
    }

    // No later record of the shape arrives to carry the summary out, so takeEnded() has to deliver
    // it; without that call the three folded records would stay uncounted in the log.
    void aFloodThatStopsIsCountedWhenItsWindowEnds()
    {
        LogRepeatFolding folding;
        const QString key = shape(QStringLiteral("key 1"));
        for (int i = 0; i < LogRepeatFolding::kRecordsPerWindow + 3; ++i)
            folding.admit(key, 0, record(QStringLiteral("key 1")));
        // All records came at time 0, so the window is over exactly at kWindowMs.
        const QList<LogRepeatFolding::Summary> ended = folding.takeEnded(LogRepeatFolding::kWindowMs);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().count, qint64(3));
        // A count is handed out once: what takeEnded() returned must not come back from takeAll().
        QVERIFY(folding.takeAll().isEmpty());
        // Forgotten: the shape starts afresh.
        QVERIFY(folding.admit(key, LogRepeatFolding::kWindowMs + 1, record(QStringLiteral("key 1"))).write);
    }

    // takeAll() is given no time and returns counts whose window is still open, here the one begun
    // at 5. At shutdown nothing would come later to deliver them.
    void theEndOfTheLogTakesEveryCount()
    {
        LogRepeatFolding folding;
        for (const char* message : {"a 1", "b 1"}) {
            for (int i = 0; i < LogRepeatFolding::kRecordsPerWindow + 2; ++i)
                folding.admit(shape(QLatin1String(message)), 5, record(QLatin1String(message)));
        }
        const QList<LogRepeatFolding::Summary> all = folding.takeAll();
        QCOMPARE(all.size(), 2);
        // Two folded records for each of two shapes make 4. Comparing the sum leaves the order of
        // the summaries open.
        QCOMPARE(all.at(0).count + all.at(1).count, qint64(4));
    }

    void manyShapesStayBoundedAndKeepTheirCounts()
    {
        LogRepeatFolding folding;
        qint64 folded = 0, written = 0, counted = 0;
        // Three times as many shapes as the table may hold, so entries have to be pushed out while
        // they still carry a count.
        const int shapes = LogRepeatFolding::kMaxShapes * 3;
        for (int s = 0; s < shapes; ++s) {
            QString letters;
            // Spells s in base 26 with letters: 0 gives "a", 25 "z", 26 "ba". Digits would not do,
            // since shapes ignore them and all the records would fall into one. The isEmpty() test
            // lets 0 produce a letter too.
            for (int n = s; n > 0 || letters.isEmpty(); n /= 26)
                letters.prepend(QChar(u'a' + n % 26));
            // One record over the limit, so each shape folds exactly one record and the total
            // folded equals the number of shapes.
            for (int i = 0; i < LogRepeatFolding::kRecordsPerWindow + 1; ++i) {
                const LogRepeatFolding::Admission admission = folding.admit(shape(letters), 10, record(letters));
                written += admission.write;
                folded += !admission.write;
                // All records carry time 10, so no window ends inside the loop. A summary that
                // appears here comes from a shape that had to make room, and it travels with the
                // admission of an unrelated one.
                for (const LogRepeatFolding::Summary& summary : admission.summaries)
                    counted += summary.count;
            }
        }
        for (const LogRepeatFolding::Summary& summary : folding.takeAll())
            counted += summary.count;
        QCOMPARE(folded, qint64(shapes));
        // Counts handed out on the way and those left for takeAll() must together match the
        // refused records; dropping an entry without its summary would make this fall short.
        QCOMPARE(counted, folded);
        QCOMPARE(written, qint64(shapes) * LogRepeatFolding::kRecordsPerWindow);
    }

    // The program's own trail is written whole; floods from outside are folded.
    void onlyOutsideRecordsFold_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("foldable");
        const QString info = QStringLiteral("INFO");
        const QString program = QStringLiteral("default");
        QTest::newRow("clip record") << info << program << "ITEM 12 \"/show/clip12.mp4\" \"Clip 12\" playlist= 1" << false;
        QTest::newRow("clip added") << info << program << "ITEM added 12 \"/show/clip12.mp4\" playlist= 1" << false;
        QTest::newRow("clip removed") << info << program << "ITEM removed 12 row= 11" << false;
        QTest::newRow("state") << info << program << "STATE ON_AIR previous= 0 current= 12 cueState= 3" << false;
        QTest::newRow("menu") << info << program << "MENU \"takeAction\" \"Take\" checked= false" << false;
        QTest::newRow("settings") << info << program << "SETTINGS {\"audio/volume\":3}" << false;
        QTest::newRow("debug snapshot") << info << program << "DEBUG snapshot onAir=12 cue=13 edit=12 dsk=0" << false;
        QTest::newRow("output line") << info << program << "OUTPUT device= \"x\" status= \"ok\"" << false;
        // A source other than "default" is still the program's own, and SYNC MULTI is kept whole
        // while the SYNC peer row further down folds. The first word alone does not decide.
        QTest::newRow("sync multi") << info << "plovis.controller" << "SYNC MULTI mode from the primary: true" << false;
        QTest::newRow("operation request") << info << program
                                           << "OP request id=7 action=TakeSelectedOnAir source=STREAMDECK context=playlist=1"
                                           << false;
        // A WARN level does not make a record foldable: this one stays whole, while the WARN from
        // a peer folds.
        QTest::newRow("operation refused") << "WARN" << program << "OP result id=7 status=Rejected elapsedMs=0" << false;
        QTest::newRow("notice") << "WARN" << program << "NOTICE SYSTEM Log save/open failed: disk full" << false;
        QTest::newRow("macro line") << info << program << "MACRO a b 2026-06-01T09:50:00.000 [Show] #1 item=3" << false;
        QTest::newRow("stall report") << "WARN" << program << "GUI_STALL thread 4711 (GUI)\n  orvane+0x1f" << false;
        QTest::newRow("system source") << info << "SYSTEM" << "GStreamer 1.22.0" << false;
        // The same kind of message as the panel key row below, which folds at INFO; at DEBUG it is
        // kept whole.
        QTest::newRow("debug level") << "DEBUG" << program << "STREAMDECK key 3 page 1 Take" << false;
        QTest::newRow("panel key") << info << program << "STREAMDECK key 3 page 1 TakeSelectedOnAir" << true;
        QTest::newRow("midi") << info << program << "MIDI note 60 velocity 127" << true;
        QTest::newRow("peer") << "WARN" << program << "SYNC peer 10.0.0.2 sent a bad frame" << true;
        // ITEM opens a protected record when the program writes it. Here the source is the media
        // framework's, and that outweighs the tag.
        QTest::newRow("media framework") << "WARN" << "GST/decodebin" << "ITEM 3 could not link" << true;
        QTest::newRow("glib") << "WARN" << "GLib" << "OP 3" << true;
    }

    void onlyOutsideRecordsFold()
    {
        QFETCH(QString, level);
        QFETCH(QString, source);
        QFETCH(QString, message);
        QFETCH(bool, foldable);
        QCOMPARE(LogRepeatFolding::isFoldable(level, source, message), foldable);
    }

    // The origin is the key under which different shapes share one bound. It comes from the source
    // for the media libraries and otherwise from the tag that opens the message; an empty result
    // means the record has no origin.
    void originsOfRecords_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("origin");
        QTest::newRow("panel") << "default" << "STREAMDECK key 3 page 1 Take" << "STREAMDECK";
        // The tag ends at the equals sign as it would at a space, so "GST_BUS=error" and "GST_BUS
        // error" share an origin.
        QTest::newRow("tag with an equals sign") << "default" << "GST_BUS=error 5" << "GST_BUS";
        QTest::newRow("untagged") << "default" << "could not open" << "";
        // The part after the slash is dropped, so all elements of the framework draw on one bound
        // instead of one each.
        QTest::newRow("media framework") << "GST/decodebin" << "no decoder" << "GST";
        QTest::newRow("glib") << "GLib" << "g_object_unref: assertion failed" << "GLib";
        QTest::newRow("tag under a category") << "orvane.controller" << "MIDI note 60" << "MIDI";
        // "QXcbConnection:" is in mixed case and not taken for a tag, and the category is not used
        // in its place.
        QTest::newRow("untagged under a category") << "qt.qpa.xcb" << "QXcbConnection: XCB error 3" << "";
    }

    void originsOfRecords()
    {
        QFETCH(QString, source);
        QFETCH(QString, message);
        QFETCH(QString, origin);
        QCOMPARE(LogRepeatFolding::originOf(source, message), origin);
    }

    // A panel's keys bound to many actions: each shape stays below its own bound, the origin as a
    // whole does not pass its own, and every record is counted.
    void anOriginIsBoundedAsAWhole()
    {
        LogRepeatFolding folding;
        // 40 shapes with 5 records each make 200. Five is well below the 20 a shape may write, so
        // whatever is folded here is folded by the origin's bound.
        constexpr int kShapes = 40, kEach = 5;
        int written = 0;
        qint64 counted = 0;
        // The key number changes with i % 15 but is ignored by the shape. The character after
        // "Action" tells the shapes apart: 40 code points from 'A' to 'h', none of them a digit.
        for (int i = 0; i < kShapes * kEach; ++i) {
            const QString message = QStringLiteral("STREAMDECK key %1 page 1 Action%2").arg(i % 15).arg(QChar(u'A' + i % kShapes));
            const LogRepeatFolding::Admission admission =
                folding.admit(shape(message), QStringLiteral("STREAMDECK"), 10 + i, record(message, QStringLiteral("t%1").arg(i)));
            written += admission.write;
            for (const LogRepeatFolding::Summary& summary : admission.summaries)
                counted += summary.count;
        }
        QCOMPARE(written, LogRepeatFolding::kOriginRecordsPerWindow);
        // The origin's window began with the first record, at 10, so its summary is due one window
        // length after that.
        QCOMPARE(folding.nextSummaryDueMs(), 10 + LogRepeatFolding::kWindowMs);
        const QList<LogRepeatFolding::Summary> ended = folding.takeEnded(10 + LogRepeatFolding::kWindowMs);
        // One summary stands for the whole origin, not one for each of the 40 shapes.
        QCOMPARE(ended.size(), 1);
        counted += ended.first().count;
        // With a limit of 60, 200 records leave 140 counted.
        QCOMPARE(counted, qint64(kShapes * kEach - LogRepeatFolding::kOriginRecordsPerWindow));
        QCOMPARE(ended.first().since, QStringLiteral("t%1").arg(LogRepeatFolding::kOriginRecordsPerWindow));
        // The wording names the origin, since the counted records differ in shape and "like this"
        // would not be true of them. The "t60" is fixed text and depends on the limit of 60.
        QVERIFY(LogRepeatFolding::summaryMessage(ended.first(), 8192)
                    .endsWith(QStringLiteral(" [%1 more from STREAMDECK since t60]").arg(ended.first().count)));
        // Once the summary is taken nothing is pending, and a caller that waits for the due time
        // gets the marker value instead of a time already past.
        QCOMPARE(folding.nextSummaryDueMs(), LogRepeatFolding::kNothingDue);
    }

    // A child's output logged chunk by chunk comes in records of full length: the origin's
    // characters are bounded too, or 60 such records a second would push the earlier shows' log
    // files out of the ten kept within minutes. Every folded record is still counted.
    void anOriginIsBoundedByItsCharacters_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("written");
        // 100 records of 100 characters stay under the character bound, so the bound on the number
        // of records acts first.
        QTest::newRow("ordinary lines") << 100 << LogRepeatFolding::kOriginRecordsPerWindow;
        QTest::newRow("chunks cut at the message limit") << 8192 << 2;
        // The first record of a window is written even if it alone exceeds the bound; otherwise an
        // origin with such long records would not show up at all.
        QTest::newRow("one chunk longer than the bound") << 65536 << 1;
    }

    void anOriginIsBoundedByItsCharacters()
    {
        QFETCH(int, length);
        QFETCH(int, written);
        constexpr int kRecords = 100;
        LogRepeatFolding folding;
        int writtenNow = 0;
        qint64 counted = 0;
        // The filler is length - 13 because "PFL stdout " has 11 characters and the two letters
        // make 13, so the message is exactly as long as the row says. The letters run from "aa" to
        // "dv" over the 100 records.
        for (int i = 0; i < kRecords; ++i) {
            // Each of its own shape, so that only the origin's bound can fold them.
            const QString message = QStringLiteral("PFL stdout ") + QChar(u'a' + i / 26) + QChar(u'a' + i % 26)
                + QString(length - 13, QLatin1Char('x'));
            const LogRepeatFolding::Admission admission =
                folding.admit(shape(message), QStringLiteral("PFL"), 10 + i, record(message));
            writtenNow += admission.write;
            for (const LogRepeatFolding::Summary& summary : admission.summaries)
                counted += summary.count;
        }
        QCOMPARE(writtenNow, written);
        for (const LogRepeatFolding::Summary& summary : folding.takeEnded(10 + LogRepeatFolding::kWindowMs))
            counted += summary.count;
        // For chunks of 8192 characters this is 100 - 2 = 98 folded records.
        QCOMPARE(counted, qint64(kRecords - written));
        // The next window lets the origin through again.
        const QString next = QStringLiteral("PFL stdout next ") + QString(length, QLatin1Char('y'));
        QVERIFY(folding.admit(shape(next), QStringLiteral("PFL"), 20 + LogRepeatFolding::kWindowMs, record(next)).write);
    }

    // The cut of a summary's message never leaves half a character.
    void theCutKeepsSurrogatePairsWhole_data()
    {
        QTest::addColumn<int>("before");  // code units before the pair
        QTest::addColumn<bool>("pairKept");
        const QString tail = QStringLiteral(" [7 more like this since S]");
        const int room = 8192 - int(tail.size());
        // The tail takes 27 code units, which leaves 8165 for the message. With 8164 before it,
        // the pair's first half would fit and its second would not, so both go; with 8163 the pair
        // ends exactly at the cut and stays.
        QTest::newRow("pair across the cut") << room - 1 << false;
        QTest::newRow("pair just before the cut") << room - 2 << true;
    }

    void theCutKeepsSurrogatePairsWhole()
    {
        QFETCH(int, before);
        QFETCH(bool, pairKept);
        LogRepeatFolding::Summary summary;
        // The 100 trailing letters push the message over the limit in both rows, so a cut is made
        // either way. The emoji is one character stored as two UTF-16 code units.
        summary.last = record(QString(before, QLatin1Char('m')) + QStringLiteral("\U0001F600") + QString(100, QLatin1Char('z')));
        summary.count = 7;
        summary.since = QStringLiteral("S");
        const QString message = LogRepeatFolding::summaryMessage(summary, 8192);
        QVERIFY(message.endsWith(QStringLiteral(" [7 more like this since S]")));
        const QString kept = message.chopped(int(QStringLiteral(" [7 more like this since S]").size()));
        for (qsizetype i = 0; i < kept.size(); ++i) {
            // Each high surrogate must be followed by a low one, and the next line checks the
            // reverse, so half a pair at any position is found.
            QVERIFY(!kept.at(i).isHighSurrogate() || (i + 1 < kept.size() && kept.at(i + 1).isLowSurrogate()));
            QVERIFY(!kept.at(i).isLowSurrogate() || (i > 0 && kept.at(i - 1).isHighSurrogate()));
        }
        QCOMPARE(kept.endsWith(QStringLiteral("\U0001F600")), pairKept);
    }

    void theCountSurvivesALongMessage()
    {
        LogRepeatFolding::Summary summary;
        summary.last = record(QString(9000, QLatin1Char('m')));
        summary.count = 7;
        summary.since = QStringLiteral("S");
        const QString message = LogRepeatFolding::summaryMessage(summary, 8192);
        // The limit covers message and tail together: 8165 code units of the message plus 27 of
        // the tail. Adding the tail before cutting would lose the count.
        QCOMPARE(message.size(), 8192);
        QVERIFY(message.endsWith(QStringLiteral("m [7 more like this since S]")));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestLogRepeatFolding)
#include "tst_logrepeatfolding.moc"
