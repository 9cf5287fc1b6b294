// Clip IDs: raising the next-ID counter over a document and its macros, issuing IDs without
// overflow, and the number of a new playlist.

#include "playlist/clipids.h"

#include "support/testmain.h"

#include <QTest>

#include <limits>

namespace {

// This value is only a counter state, the one that means no ID is left. The largest ID that can be
// issued is therefore kMax - 1, and a clip or macro step naming kMax itself is refused.
constexpr quint64 kMax = std::numeric_limits<quint64>::max();
const QString kExhausted = QStringLiteral("The playlist clip ID range is exhausted.");

// The counter is stored exactly as given, even when it lies below or on one of the IDs, because
// raising it is what the tests check. Rows count up from 1 in list order, so {40, 2, 17} becomes
// rows 1, 2 and 3 whatever the ID order.
PlaylistDocument documentWithClips(quint64 nextItemId, const QList<quint64>& ids)
{
    PlaylistDocument document;
    document.nextItemId = nextItemId;
    PlaylistInfo info;
    info.number = 1;
    document.playlists = {info};
    int row = 0;
    for (quint64 id : ids) {
        PlaylistItem item;
        item.id = id;
        item.playlistNumber = 1;
        item.row = ++row;
        document.items.append(item);
    }
    return document;
}

// An itemId of 0 stands for a step that names no clip directly, which lets a row exercise the GOTO
// target in the patch alone.
MacroStep stepNaming(quint64 itemId, const QString& documentId, const QJsonObject& patch = {})
{
    MacroStep step;
    step.type = MacroStepType::ItemSettings;
    step.itemId = itemId;
    step.documentId = documentId;
    step.settingsPatch = patch;
    return step;
}

QList<MacroDefinition> macrosOf(const QList<MacroStep>& steps)
{
    MacroDefinition macro;
    macro.steps = steps;
    return {macro};
}

} // namespace

// Qt Test runs each _data function before the test function of the same name, then calls that test
// once per row. Column names and types must match the QFETCH calls exactly, or the fetch fails at
// run time.
class TestClipIds : public QObject {
    Q_OBJECT

private slots:
    void raise_data();
    void raise();
    void computeFromClips_data();
    void computeFromClips();
    void computeFromMacros_data();
    void computeFromMacros();
    void zeroCounterFailsFirst();
    void macroExhaustion();
    void raiseForMacrosKeepsErrorTextOnSuccess();
    void issue_data();
    void issue();
    void playlistNumber_data();
    void playlistNumber();
};

// The counter must end above every clip ID seen: clip 9 lifts 5 to 10, and clip 5 lifts 5 to 6
// because ID 5 is taken. Clip 3 leaves 5 alone, since a counter is never lowered. A refused row
// expects the counter it started with.
void TestClipIds::raise_data()
{
    QTest::addColumn<quint64>("clipId");
    QTest::addColumn<quint64>("next");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<quint64>("expected");
    QTest::newRow("above") << quint64(9) << quint64(5) << true << quint64(10);
    QTest::newRow("below") << quint64(3) << quint64(5) << true << quint64(5);
    QTest::newRow("equal to next") << quint64(5) << quint64(5) << true << quint64(6);
    QTest::newRow("zero") << quint64(0) << quint64(1) << true << quint64(1);
    QTest::newRow("max-1 exhausts") << kMax - 1 << quint64(1) << true << kMax;
    QTest::newRow("max refused") << kMax << quint64(7) << false << quint64(7);
    QTest::newRow("max refused on exhausted") << kMax << kMax << false << kMax;
}

void TestClipIds::raise()
{
    QFETCH(quint64, clipId);
    QFETCH(quint64, next);
    QFETCH(bool, accepted);
    QFETCH(quint64, expected);
    QString error;
    QCOMPARE(raiseNextClipId(clipId, next, &error), accepted);
    QCOMPARE(next, expected);
    QCOMPARE(error, accepted ? QString() : kExhausted);
    // Acceptance depends on the clip ID alone, so a counter restarted at 1 must give the same
    // answer as the row's own counter.
    quint64 again = 1;
    QCOMPARE(raiseNextClipId(clipId, again), accepted);  // no error text needed
}

void TestClipIds::computeFromClips_data()
{
    QTest::addColumn<quint64>("stored");
    QTest::addColumn<QList<quint64>>("ids");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<quint64>("expected");
    const QList<quint64> oneToNine = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("raised over clips") << quint64(5) << oneToNine << true << quint64(10);
    QTest::newRow("stored counter kept") << quint64(50) << oneToNine << true << quint64(50);
    QTest::newRow("no clips") << quint64(1) << QList<quint64>() << true << quint64(1);
    QTest::newRow("unordered clips") << quint64(1) << QList<quint64>{40, 2, 17} << true << quint64(41);
    QTest::newRow("max-1 exhausts the range") << quint64(1) << QList<quint64>{kMax - 1} << true << kMax;
    QTest::newRow("stored exhausted counter") << kMax << QList<quint64>{3} << true << kMax;
    // The expected value of a refused row is a filler and is not compared. Clip 4 comes first and
    // is acceptable, so the row also shows that one bad ID refuses the whole document.
    QTest::newRow("max is no clip ID") << quint64(1) << QList<quint64>{4, kMax} << false << quint64(0);
}

void TestClipIds::computeFromClips()
{
    QFETCH(quint64, stored);
    QFETCH(QList<quint64>, ids);
    QFETCH(bool, accepted);
    QFETCH(quint64, expected);
    // The text is filled beforehand so that a success has something to clear: computeNextClipId
    // must leave it empty, unlike raiseNextClipIdForMacros, which does not touch it.
    QString error = QStringLiteral("stale");
    const std::optional<quint64> next = computeNextClipId(documentWithClips(stored, ids), &error);
    QCOMPARE(next.has_value(), accepted);
    if (accepted) {
        QCOMPARE(*next, expected);
        QVERIFY(error.isEmpty());
    } else {
        QCOMPARE(error, kExhausted);
    }
}

// The test's document has counter 10 and clips 1 and 9, so an expected 10 means the step was
// ignored. A target counts only as decimal text within 64 bits: "300" gives 301, while the JSON
// number 300 and "3x0" are passed over without an error.
void TestClipIds::computeFromMacros_data()
{
    QTest::addColumn<QList<MacroStep>>("steps");
    QTest::addColumn<bool>("sameDocument");
    QTest::addColumn<quint64>("expected");
    const auto patch = [](const QJsonValue& target) {
        return QJsonObject{{QStringLiteral("gotoTargetItemId"), target}};
    };
    // The document's own ID is filled in by the test function for "same document" rows.
    QTest::newRow("step item") << QList<MacroStep>{stepNaming(120, {})} << true << quint64(121);
    QTest::newRow("other document") << QList<MacroStep>{stepNaming(120, {})} << false << quint64(10);
    QTest::newRow("patch target text") << QList<MacroStep>{stepNaming(0, {}, patch(QStringLiteral("300")))}
                                       << true << quint64(301);
    QTest::newRow("patch target not decimal") << QList<MacroStep>{stepNaming(0, {}, patch(QStringLiteral("3x0")))}
                                              << true << quint64(10);
    QTest::newRow("patch target number") << QList<MacroStep>{stepNaming(0, {}, patch(300))} << true << quint64(10);
    // This is kMax + 1, which does not fit in quint64, so it is ignored like other unreadable
    // text. One less does fit, and is refused as exhaustion in macroExhaustion.
    QTest::newRow("patch target too big") << QList<MacroStep>{stepNaming(0, {}, patch(QStringLiteral("18446744073709551616")))}
                                          << true << quint64(10);
    QTest::newRow("patch target of other document")
        << QList<MacroStep>{stepNaming(0, {}, patch(QStringLiteral("300")))} << false << quint64(10);
    // Neither the enabled flag nor the step type filters a step out. A disabled step still holds
    // its reference, so ID 200 must not be issued to another clip.
    MacroStep disabled = stepNaming(200, {});
    disabled.enabled = false;
    disabled.type = MacroStepType::Note;
    QTest::newRow("disabled note counts") << QList<MacroStep>{disabled} << true << quint64(201);
    QTest::newRow("largest of several") << QList<MacroStep>{stepNaming(15, {}), stepNaming(0, {}, patch(QStringLiteral("12")))}
                                        << true << quint64(16);
}

void TestClipIds::computeFromMacros()
{
    QFETCH(QList<MacroStep>, steps);
    QFETCH(bool, sameDocument);
    QFETCH(quint64, expected);
    PlaylistDocument document = documentWithClips(10, {1, 9});
    // A step counts only if its document ID matches. A freshly built PlaylistDocument supplies the
    // foreign ID for the other rows.
    for (MacroStep& step : steps)
        step.documentId = sameDocument ? document.documentId : PlaylistDocument().documentId;
    document.macros = macrosOf(steps);
    QCOMPARE(computeNextClipId(document), std::optional<quint64>(expected));

    // Document IDs compare as exact text: the same UUID in upper case is another document.
    for (MacroStep& step : steps)
        step.documentId = document.documentId.toUpper();
    document.macros = macrosOf(steps);
    // An ID without lower-case letters is unchanged by toUpper() and would still match, so the
    // comparison is made only when the two texts differ.
    if (document.documentId != document.documentId.toUpper())
        QCOMPARE(computeNextClipId(document), std::optional<quint64>(10));
}

void TestClipIds::zeroCounterFailsFirst()
{
    // Refused before any clip is looked at, so the exhaustion message never shows.
    QString error;
    QVERIFY(!computeNextClipId(documentWithClips(0, {kMax}), &error));
    QCOMPARE(error, QStringLiteral("The next playlist clip ID must be positive."));
    // Passing no error pointer must be accepted on the failing path too.
    QVERIFY(!computeNextClipId(documentWithClips(0, {}), nullptr));
}

void TestClipIds::macroExhaustion()
{
    // There are no clips and the counter is 1, so the refusals can come only from the macro step:
    // first from its itemId, then from the target text in its patch, which is kMax in decimal.
    PlaylistDocument document = documentWithClips(1, {});
    document.macros = macrosOf({stepNaming(kMax, document.documentId)});
    QString error;
    QVERIFY(!computeNextClipId(document, &error));
    QCOMPARE(error, kExhausted);

    document.macros = macrosOf({stepNaming(0, document.documentId,
                                           {{QStringLiteral("gotoTargetItemId"), QStringLiteral("18446744073709551615")}})});
    QVERIFY(!computeNextClipId(document, &error));
    QCOMPARE(error, kExhausted);

    // The counter is passed by reference, and a refusal must leave it at 5.
    quint64 next = 5;
    QVERIFY(!raiseNextClipIdForMacros(document.macros, document.documentId, next, &error));
    QCOMPARE(next, 5u);
}

void TestClipIds::raiseForMacrosKeepsErrorTextOnSuccess()
{
    const QString documentId = PlaylistDocument().documentId;
    QString error = QStringLiteral("earlier");
    quint64 next = 3;
    QVERIFY(raiseNextClipIdForMacros(macrosOf({stepNaming(8, documentId)}), documentId, next, &error));
    QCOMPARE(next, 9u);
    QCOMPARE(error, QStringLiteral("earlier"));
}

// An issue succeeds when count is at most kMax - next. From kMax - 3 there are three IDs left:
// asking for 3 moves the counter to kMax, asking for 4 changes nothing. A count of 0 succeeds even
// on an exhausted counter.
void TestClipIds::issue_data()
{
    QTest::addColumn<quint64>("next");
    QTest::addColumn<quint64>("count");
    QTest::addColumn<bool>("issued");
    QTest::addColumn<quint64>("first");
    QTest::addColumn<quint64>("nextAfter");
    QTest::newRow("one") << quint64(1) << quint64(1) << true << quint64(1) << quint64(2);
    QTest::newRow("none") << quint64(7) << quint64(0) << true << quint64(7) << quint64(7);
    QTest::newRow("three") << quint64(7) << quint64(3) << true << quint64(7) << quint64(10);
    QTest::newRow("last usable ID") << kMax - 1 << quint64(1) << true << kMax - 1 << kMax;
    QTest::newRow("exhausted") << kMax << quint64(1) << false << quint64(0) << kMax;
    QTest::newRow("none when exhausted") << kMax << quint64(0) << true << kMax << kMax;
    QTest::newRow("exactly what is left") << kMax - 3 << quint64(3) << true << kMax - 3 << kMax;
    QTest::newRow("one more than left") << kMax - 3 << quint64(4) << false << quint64(0) << kMax - 3;
    // Counts that would wrap next + count around zero.
    QTest::newRow("count max") << quint64(1) << kMax << false << quint64(0) << quint64(1);
    QTest::newRow("count max-1") << quint64(1) << kMax - 1 << true << quint64(1) << kMax;
    // The sum 10 + (kMax - 5) wraps to 4, which would look like a valid counter. Comparing the
    // count with the kMax - 10 IDs left refuses it.
    QTest::newRow("wrapping count") << quint64(10) << kMax - 5 << false << quint64(0) << quint64(10);
}

void TestClipIds::issue()
{
    QFETCH(quint64, next);
    QFETCH(quint64, count);
    QFETCH(bool, issued);
    QFETCH(quint64, first);
    QFETCH(quint64, nextAfter);
    QCOMPARE(clipIdsLeft(next), kMax - next);
    const std::optional<quint64> result = issueClipIds(next, count);
    QCOMPARE(result.has_value(), issued);
    if (issued)
        QCOMPARE(*result, first);
    QCOMPARE(next, nextAfter);
    QVERIFY(next <= kMax);
}

// The result is one more than the largest number in use, counting the deleted playlist held by the
// undo snapshot, so 7 stays free for that playlist and the next is 8. Gaps are not filled. A
// result of 0 means no number: the order is empty or the largest int is taken.
void TestClipIds::playlistNumber_data()
{
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<int>("deletedNumber");  // 0 = snapshot without a deleted playlist, -1 = none
    QTest::addColumn<int>("expected");
    constexpr int kIntMax = std::numeric_limits<int>::max();
    QTest::newRow("largest plus one") << QList<int>{1, 3, 2} << -1 << 4;
    QTest::newRow("snapshot keeps 7 free") << QList<int>{1, 3, 2} << 7 << 8;
    QTest::newRow("snapshot below the largest") << QList<int>{1, 3, 2} << 2 << 4;
    QTest::newRow("snapshot without deleted playlist") << QList<int>{1, 3, 2} << 0 << 4;
    QTest::newRow("no playlists") << QList<int>{} << 7 << 0;
    QTest::newRow("numbers used up") << QList<int>{kIntMax} << -1 << 0;
    QTest::newRow("snapshot uses the last number") << QList<int>{1} << kIntMax << 0;
    QTest::newRow("one below the top") << QList<int>{kIntMax - 1} << -1 << kIntMax;
}

void TestClipIds::playlistNumber()
{
    QFETCH(QList<int>, order);
    QFETCH(int, deletedNumber);
    QFETCH(int, expected);
    // Three states are built from one column: no snapshot for -1, a snapshot without a deleted
    // playlist for 0, and one with that playlist for a positive number.
    std::optional<BulkUndoSnapshot> snapshot;
    if (deletedNumber >= 0) {
        snapshot.emplace();
        if (deletedNumber > 0) {
            PlaylistInfo deleted;
            deleted.number = deletedNumber;
            snapshot->deletedPlaylist = deleted;
        }
    }
    QCOMPARE(newPlaylistNumber(order, snapshot), expected);
}

// The moc output is included at the end because a class with Q_OBJECT declared in a .cpp file
// needs its generated code in the same translation unit, after the class definition.
PLOVIS_TEST_GUILESS_MAIN(TestClipIds)
#include "tst_clipids.moc"
