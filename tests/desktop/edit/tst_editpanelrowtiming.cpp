// The EDIT panel's MULTI ROW module: shown only with a row context, the row and clip lengths,
// who sets the row length, what the operator may change, and the information line.

#include "edit/widgets/editpanel.h"

#include "support/testmain.h"
#include "editpaneltest.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Without an Out point the clip runs to the end of the file, so its length is known only once the
// panel has a duration. The defaults describe a clip that plays once from the start of a row whose
// length is set by the longest clip.
PlaylistItemSettings clip(qint64 inMs, std::optional<qint64> outMs, PlaylistRowTiming timing = PlaylistRowTiming::Once,
                          qint64 rowStartMs = 0, PlaylistRowLength length = PlaylistRowLength::Longest)
{
    PlaylistItemSettings settings;
    settings.inPointMs = inMs;
    settings.outPointMs = outMs;
    settings.rowTiming = timing;
    settings.rowStartMs = rowStartMs;
    settings.rowLength = length;
    return settings;
}

// The first value leaves out the clip in the panel, which adds its own length: the row is the
// longer of the two unless it ends with OUT 1. The last value matters for a clip that is not on
// OUT 1 itself, which cannot know that length otherwise.
MultiRowContext context(qint64 longestOtherMs, bool isOut1, bool rowEndsWithOut1 = false, qint64 out1LengthMs = 0)
{
    return {longestOtherMs, isOut1, rowEndsWithOut1, out1LengthMs};
}

} // namespace

// Test data columns need both types known to Qt's meta-type system, and the macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<PlaylistItemSettings>)
Q_DECLARE_METATYPE(MultiRowContext)

class TestEditPanelRowTiming : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QTranslator english;

private slots:
    void initTestCase() { QVERIFY(useEnglishTexts(english, folder)); }

    void theModuleFollowsTheContext()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        auto* module = child(&panel, "editRowTimingModule");
        QVERIFY(module);
        // The panel is never shown here, so isVisible would be false throughout. isVisibleTo tells
        // whether the module would appear if the panel did.
        QVERIFY(!module->isVisibleTo(&panel));
        panel.setMultiRowContext(context(30000, false));
        QVERIFY(module->isVisibleTo(&panel));
        // Taking the context away hides the module again, so it does not stay behind for a clip
        // outside a multi row.
        panel.setMultiRowContext(std::nullopt);
        QVERIFY(!module->isVisibleTo(&panel));
    }

    void theSameContextTwiceChangesNothing()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        panel.setSessionState(clip(0, 20000), true, true, {}, {});
        panel.setMultiRowContext(context(30000, false));
        auto* info = child<QLabel>(&panel, "editRowInfoLabel");
        // A foreign text works as a marker: it stays as long as the panel does not write the line
        // again.
        info->setText(QStringLiteral("untouched"));
        panel.setMultiRowContext(context(30000, false));
        QCOMPARE(info->text(), QStringLiteral("untouched"));
        // One millisecond more is a new context although the time still reads 00:00:30.00, so the
        // comparison is made on the values and not on the displayed text.
        panel.setMultiRowContext(context(30001, false));
        QVERIFY(info->text() != QLatin1String("untouched"));
    }

    void rowTiming_data()
    {
        QTest::addColumn<MultiRowContext>("ctx");
        QTest::addColumn<std::optional<PlaylistItemSettings>>("settings");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<QString>("info");
        QTest::addColumn<bool>("selectorShown");
        QTest::addColumn<bool>("out1Checked");
        QTest::addColumn<bool>("timingEnabled");
        QTest::addColumn<QString>("startText");

        // The row ends with OUT 1 at 30 s. The clip has no Out point and runs its full 40 s, so
        // the last 10 s are cut. The length selector is hidden for this output, yet its OUT 1
        // button still follows the row's setting.
        QTest::newRow("OUT 2 of a row ending with a 30 s OUT 1, 40 s clip")
            << context(30000, false, true, 30000) << std::optional(clip(0, std::nullopt)) << qint64(40000)
            << "Row 00:00:30.00 / this clip 00:00:40.00\nplays 00:00:00.00 - 00:00:30.00, cut at the end of the row"
            << false << true << true << "00:00:00.00";
        // The clip's 50 s beat the 30 s of the others, so the clip itself sets the row length.
        // Repeating or moving it inside a row of its own length has no meaning, so the timing
        // controls are off.
        QTest::newRow("OUT 1, LONGEST, longer than every other clip")
            << context(30000, true) << std::optional(clip(0, 50000)) << qint64(60000)
            << "Row 00:00:50.00 / this clip 00:00:50.00\n(longest: sets the row length)" << true << false << false
            << "00:00:00.00";
        // Out minus In is 25 - 5 = 20 s, so the latest start that still fits is 60 - 20 = 40 s.
        // The line shows the clamped time, while the start field keeps the stored 50 s.
        QTest::newRow("start 50 s of a 20 s clip in a 60 s row is clamped to 40 s")
            << context(60000, false) << std::optional(clip(5000, 25000, PlaylistRowTiming::Once, 50000))
            << qint64(90000) << "Row 00:01:00.00 / this clip 00:00:20.00\nplays 00:00:40.00 - 00:01:00.00, black before and after"
            << false << false << true << "00:00:50.00";
        // The 90 s of another clip do not count: with row length OUT 1 the row is as long as this
        // clip, 20 s.
        QTest::newRow("OUT 1 with row length OUT 1")
            << context(90000, true) << std::optional(clip(0, 20000, PlaylistRowTiming::Once, 0, PlaylistRowLength::Out1))
            << qint64(60000) << "Row 00:00:20.00 / this clip 00:00:20.00\n(the row ends with OUT 1)" << true << true
            << false << "00:00:00.00";
        // A repeating clip fills the row, so no start and end are given and the start field is
        // disabled, while the two timing buttons stay usable.
        QTest::newRow("REPEAT") << context(60000, false) << std::optional(clip(0, 20000, PlaylistRowTiming::Repeat))
                                << qint64(60000) << "Row 00:01:00.00 / this clip 00:00:20.00\nrepeats until the row ends"
                                << false << false << true << "00:00:00.00";
        // The length cannot be worked out, so dashes stand for it and the second line is left out.
        // The timing can still be chosen.
        QTest::newRow("unknown duration, no Out point")
            << context(30000, false) << std::optional(clip(0, std::nullopt)) << qint64(-1)
            << "Row 00:00:30.00 / this clip --" << false << false << true << "00:00:00.00";
        // The same line as for an unknown length, but without a clip there is nothing to set, so
        // the timing controls are disabled.
        QTest::newRow("no clip") << context(30000, false) << std::optional<PlaylistItemSettings>() << qint64(-1)
                                 << "Row 00:00:30.00 / this clip --" << false << false << false << "00:00:00.00";
    }
    void rowTiming()
    {
        QFETCH(MultiRowContext, ctx);
        QFETCH(std::optional<PlaylistItemSettings>, settings);
        QFETCH(qint64, durationMs);
        QFETCH(QString, info);
        QFETCH(bool, selectorShown);
        QFETCH(bool, out1Checked);
        QFETCH(bool, timingEnabled);
        QFETCH(QString, startText);

        EditPanel panel(nullptr, nullptr, nullptr);
        // Created before the setters run, so that requests sent while the state is filled in would
        // be counted at the end.
        QSignalSpy timing(&panel, &EditPanel::rowTimingRequested);
        QSignalSpy length(&panel, &EditPanel::rowLengthRequested);
        QSignalSpy start(&panel, &EditPanel::rowStartRequested);
        panel.setDuration(durationMs);
        panel.setSessionState(settings, true, true, {}, {});
        panel.setMultiRowContext(ctx);

        QCOMPARE(child<QLabel>(&panel, "editRowInfoLabel")->text(), info);
        // Buttons are grouped in a parent widget, and that whole group is shown or hidden;
        // checking the parent covers both buttons.
        QCOMPARE(child(&panel, "editRowLengthLongestButton")->parentWidget()->isVisibleTo(&panel), selectorShown);
        QCOMPARE(child<QPushButton>(&panel, "editRowLengthOut1Button")->isChecked(), out1Checked);
        QCOMPARE(child<QPushButton>(&panel, "editRowLengthLongestButton")->isChecked(), !out1Checked);
        QCOMPARE(child(&panel, "editRowOnceButton")->isEnabled(), timingEnabled);
        QCOMPARE(child(&panel, "editRowRepeatButton")->isEnabled(), timingEnabled);
        // Without a clip the module falls back to Once.
        const bool once = !settings || settings->rowTiming == PlaylistRowTiming::Once;
        QCOMPARE(child<QPushButton>(&panel, "editRowOnceButton")->isChecked(), once);
        // A start time applies only to a clip that plays once, so the field needs both conditions.
        QCOMPARE(child(&panel, "editRowStartEdit")->isEnabled(), timingEnabled && once);
        QCOMPARE(child<QLineEdit>(&panel, "editRowStartEdit")->text(), startText);
        // Only the operator's input becomes a request.
        QCOMPARE(timing.count() + length.count() + start.count(), 0);
    }

    void aReadOnlyClipShowsButDoesNotOfferChanges()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        // The clip is there but may not be edited. The context makes it OUT 1, so that the length
        // selector is part of the module as well.
        panel.setSessionState(clip(0, 20000), false, false, {}, {});
        panel.setMultiRowContext(context(60000, true));
        for (const char* name : {"editRowLengthLongestButton", "editRowLengthOut1Button", "editRowOnceButton",
                                 "editRowRepeatButton", "editRowStartEdit"})
            QVERIFY2(!child(&panel, name)->isEnabled(), name);
        // The information stays up to date in this state: the row is 60 s, as the other clip is
        // longer than this one's 20 s.
        QVERIFY(child<QLabel>(&panel, "editRowInfoLabel")->text().startsWith(QLatin1String("Row 00:01:00.00")));
    }

    // The duration may arrive after the clip and the context. Having no Out point, the clip
    // changes from an unknown length to 10 s, and the line has to be written again without a new
    // context.
    void aLongerDurationIsTakenUp()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        panel.setSessionState(clip(0, std::nullopt), true, true, {}, {});
        panel.setMultiRowContext(context(30000, false));
        QCOMPARE(child<QLabel>(&panel, "editRowInfoLabel")->text(), QStringLiteral("Row 00:00:30.00 / this clip --"));
        panel.setDuration(10000);
        QCOMPARE(child<QLabel>(&panel, "editRowInfoLabel")->text(),
                 QStringLiteral("Row 00:00:30.00 / this clip 00:00:10.00\nplays 00:00:00.00 - 00:00:10.00, black before and after"));
    }
};

PLOVIS_TEST_MAIN(TestEditPanelRowTiming)
#include "tst_editpanelrowtiming.moc"
