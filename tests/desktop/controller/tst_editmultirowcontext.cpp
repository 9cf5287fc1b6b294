// The EDIT clip's MULTI row as the EDIT panel gets it: the longest of the row's other clips,
// whether the EDIT clip is the row's OUT 1 clip, and the OUT 1 clip's row length and length.

#include "controller/multioutputintegration.h"

#include "support/testmain.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<MultiRowContext>)

namespace {

plovis::RowColumnTiming column(qint64 lengthMs)
{
    plovis::RowColumnTiming timing;
    timing.present = lengthMs >= 0;
    timing.lengthMs = lengthMs;
    return timing;
}

} // namespace

class EditMultiRowContextTest : public QObject
{
    Q_OBJECT

private slots:
    void contextFollowsTheRow_data()
    {
        QTest::addColumn<quint64>("editRowItem");  // 0: the EDIT clip (id 1) is the OUT 1 clip
        QTest::addColumn<QList<qint64>>("lengths"); // OUT 1, OUT 2, OUT 3; -1: empty cell
        QTest::addColumn<bool>("out1Ends");
        QTest::addColumn<std::optional<MultiRowContext>>("expected");
        QTest::newRow("no extra clip") << quint64(0) << QList<qint64>{20000, -1, -1} << false
                                       << std::optional<MultiRowContext>();
        QTest::newRow("OUT 2 of a row that ends with a 30 s OUT 1")
            << quint64(5) << QList<qint64>{30000, 40000, -1} << true
            << std::optional(MultiRowContext{30000, false, true, 30000});
        QTest::newRow("OUT 1 beside two others") << quint64(0) << QList<qint64>{50000, 20000, 35000} << false
                                                 << std::optional(MultiRowContext{35000, true, false, 50000});
        QTest::newRow("OUT 3 with an empty OUT 2") << quint64(5) << QList<qint64>{10000, -1, 60000} << false
                                                   << std::optional(MultiRowContext{10000, false, false, 10000});
    }

    void contextFollowsTheRow()
    {
        QFETCH(quint64, editRowItem);
        QFETCH(QList<qint64>, lengths);
        QFETCH(bool, out1Ends);
        QFETCH(std::optional<MultiRowContext>, expected);
        PlaylistItem edit;
        edit.id = 1;
        edit.rowItem = editRowItem;
        plovis::RowTimeline timeline;
        timeline.hasExtraClips = lengths[1] >= 0 || lengths[2] >= 0;
        timeline.out1Ends = out1Ends;
        for (int i = 0; i < 3; ++i)
            timeline.columns[std::size_t(i)] = column(lengths[i]);
        // The EDIT clip sits in OUT 1 when it has no row clip, else in the first filled extra cell.
        std::array<quint64, 3> clips{editRowItem != 0 ? editRowItem : 1, 0, 0};
        for (int i = 1; i < 3; ++i) {
            if (lengths[i] >= 0)
                clips[std::size_t(i)] = quint64(10 + i);
        }
        if (editRowItem != 0)
            clips[lengths[1] >= 0 ? 1 : 2] = 1;
        const std::optional<MultiRowContext> context = editMultiRowContext(edit, timeline, clips);
        QCOMPARE(context.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(context->longestOtherMs, expected->longestOtherMs);
            QCOMPARE(context->isOut1, expected->isOut1);
            QCOMPARE(context->rowEndsWithOut1, expected->rowEndsWithOut1);
            QCOMPARE(context->out1LengthMs, expected->out1LengthMs);
        }
    }
};

PLOVIS_TEST_MAIN(EditMultiRowContextTest)
#include "tst_editmultirowcontext.moc"
