/*
 * Checks the EDIT time functions by value, without building a widget. Time texts are formatted and
 * parsed against tables and then against each other with random times; the ShowTime range and the
 * deck counter are computed from settings that clipSettings() builds. Each test runs once per row
 * of its _data function, and the column names and types there must match the QFETCH lines. The
 * tests share no state, so rows can be added or run alone.
 */
#include "edit/editdecktime.h"
#include "edit/edittime.h"

#include "support/testmain.h"

#include <QRandomGenerator>
#include <QtTest>

#include <optional>

using OptionalMs = std::optional<qint64>;
// Test columns carry their values through QMetaType, which this registers the type with. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(OptionalMs)

namespace {

// Sets four fields and leaves the rest at their defaults; an empty optional means that the point
// is not set. The three optionals share one type, so swapped arguments would still compile: the
// order is Out, ShowTime start, ShowTime end.
PlaylistItemSettings clipSettings(qint64 inMs, OptionalMs outMs, OptionalMs showStartMs, OptionalMs showEndMs)
{
    PlaylistItemSettings settings;
    settings.inPointMs = inMs;
    settings.outPointMs = outMs;
    settings.showStartMs = showStartMs;
    settings.showEndMs = showEndMs;
    return settings;
}

} // namespace

class TestEditTime : public QObject
{
    Q_OBJECT

private slots:
    void formatsTruncatedHundredthsWithUnwrappedHours_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        // Times below zero are written as zero, without a sign.
        QTest::newRow("negative") << qint64(-5) << QStringLiteral("00:00:00.00");
        // 1239 ms is 123 whole hundredths and 9 ms over; rounding would give 01.24.
        QTest::newRow("truncated, not rounded") << qint64(1239) << QStringLiteral("00:00:01.23");
        QTest::newRow("last of the first hour") << qint64(3599999) << QStringLiteral("00:59:59.99");
        // 360000000 / 3600000 = 100 hours: the hours grow a third digit and do not wrap into days.
        QTest::newRow("one hundred hours") << qint64(360000000) << QStringLiteral("100:00:00.00");
        QTest::newRow("six hour digits") << qint64(3599999999990) << QStringLiteral("999999:59:59.99");
    }
    void formatsTruncatedHundredthsWithUnwrappedHours()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(formatEditTime(ms), text);
    }

    void parsesOnlyTheStrictForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalMs>("ms");
        // 3600000 + 120000 + 3000 + 40 = 3723040. White space around the text is dropped and a
        // single hour digit is enough.
        QTest::newRow("spaces around") << QStringLiteral("  1:02:03.04\t") << OptionalMs(3723040);
        QTest::newRow("largest") << QStringLiteral("999999:59:59.99") << OptionalMs(3599999999990);
        // A parsed zero differs from a refused text: comparing optionals compares whether there is
        // a value as well as the value.
        QTest::newRow("zero") << QStringLiteral("00:00:00.00") << OptionalMs(0);
        // From here on the expected result is the empty optional. Minutes and seconds stop at 59;
        // 60 is refused, not carried over.
        QTest::newRow("minutes 60") << QStringLiteral("01:60:00.00") << OptionalMs();
        QTest::newRow("seconds 60") << QStringLiteral("00:00:60.00") << OptionalMs();
        // Exactly two digits are required, so ".5" is not read as 50 hundredths.
        QTest::newRow("one hundredths digit") << QStringLiteral("00:00:00.5") << OptionalMs();
        QTest::newRow("three hundredths digits") << QStringLiteral("00:00:00.500") << OptionalMs();
        // Hours take one to six digits, which makes 999999:59:59.99 the largest time that can be
        // typed.
        QTest::newRow("seven hour digits") << QStringLiteral("1234567:00:00.00") << OptionalMs();
        QTest::newRow("no hours") << QStringLiteral(":00:00.00") << OptionalMs();
        QTest::newRow("one minute digit") << QStringLiteral("00:1:00.00") << OptionalMs();
        QTest::newRow("comma") << QStringLiteral("00:00:01,00") << OptionalMs();
        QTest::newRow("negative") << QStringLiteral("-00:00:01.00") << OptionalMs();
        QTest::newRow("space inside") << QStringLiteral("00: 00:01.00") << OptionalMs();
        QTest::newRow("empty") << QString() << OptionalMs();
        QTest::newRow("only spaces") << QStringLiteral("   ") << OptionalMs();
        // Arabic-Indic digits are digits to Unicode, not to the operator's keyboard.
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("\u0661:02:03.04") << OptionalMs();
        QTest::newRow("full-width digits") << QString::fromUtf8("\uff11:02:03.04") << OptionalMs();
        QTest::newRow("trailing text") << QStringLiteral("00:00:01.00x") << OptionalMs();
    }
    void parsesOnlyTheStrictForm()
    {
        QFETCH(QString, text);
        QFETCH(OptionalMs, ms);
        QCOMPARE(parseEditTime(text), ms);
    }

    // Every time the formatter writes reads back as the same time truncated to hundredths, and
    // every parsed text formats back to itself once hours have two digits.
    void formatAndParseRoundTrip()
    {
        // The fixed seed gives the same times on every run, so a failure can be repeated.
        QRandomGenerator random(45);
        for (int i = 0; i < 20000; ++i) {
            // Odd rounds stay below 100 hours, where hours have two digits; even rounds span the
            // range up to six digits. Drawn from the long range alone, times under 100 hours would
            // hardly ever come up.
            const qint64 limit = i % 2 ? 360000000 : 3599999999999;
            // The larger limit does not fit in 32 bits. A double holds whole numbers of this size
            // exactly, and the cast drops the fraction; the limit itself is never drawn.
            const qint64 ms = qint64(random.bounded(double(limit)));
            const QString text = formatEditTime(ms);
            const OptionalMs back = parseEditTime(text);
            QVERIFY2(back, qPrintable(text));
            // The last digit of the milliseconds is lost in the text: 1239 comes back as 1230.
            QCOMPARE(*back, ms - ms % 10);
            QCOMPARE(formatEditTime(*back), text);
        }
    }

    void showTimeRangeClampsIntoInAndLimit_data()
    {
        QTest::addColumn<qint64>("inMs");
        QTest::addColumn<OptionalMs>("showStartMs");
        QTest::addColumn<OptionalMs>("showEndMs");
        QTest::addColumn<qint64>("limitMs");
        QTest::addColumn<qint64>("startMs");
        QTest::addColumn<qint64>("endMs");
        QTest::newRow("follows In and the limit") << qint64(1000) << OptionalMs() << OptionalMs() << qint64(9000)
                                                  << qint64(1000) << qint64(9000);
        QTest::newRow("only an end: start is In") << qint64(1000) << OptionalMs() << OptionalMs(5000) << qint64(9000)
                                                  << qint64(1000) << qint64(5000);
        // In is raised from -400 to 0 before it serves as the start.
        QTest::newRow("negative In counts as 0") << qint64(-400) << OptionalMs() << OptionalMs(5000) << qint64(9000)
                                                 << qint64(0) << qint64(5000);
        QTest::newRow("start before In") << qint64(1000) << OptionalMs(200) << OptionalMs() << qint64(9000)
                                         << qint64(1000) << qint64(9000);
        QTest::newRow("end past the limit") << qint64(0) << OptionalMs(2000) << OptionalMs(12000) << qint64(9000)
                                            << qint64(2000) << qint64(9000);
        // An end of 3000 before a start of 6000 is moved up to the start, which leaves an empty
        // range, not a reversed one.
        QTest::newRow("end before start") << qint64(0) << OptionalMs(6000) << OptionalMs(3000) << qint64(9000)
                                          << qint64(6000) << qint64(6000);
        // In wins over the limit: the start of 7000 comes down to 5000, not to 100, and the end
        // follows it. The range never begins before In.
        QTest::newRow("limit below In") << qint64(5000) << OptionalMs(7000) << OptionalMs() << qint64(100)
                                        << qint64(5000) << qint64(5000);
    }
    void showTimeRangeClampsIntoInAndLimit()
    {
        QFETCH(qint64, inMs);
        QFETCH(OptionalMs, showStartMs);
        QFETCH(OptionalMs, showEndMs);
        QFETCH(qint64, limitMs);
        QFETCH(qint64, startMs);
        QFETCH(qint64, endMs);
        // The Out point is left unset, so the upper bound in these rows comes from `limitMs`
        // alone.
        const auto range = showTimeRangeFor(clipSettings(inMs, std::nullopt, showStartMs, showEndMs), limitMs);
        QCOMPARE(range.first, startMs);
        QCOMPARE(range.second, endMs);
    }

    // A position of 9000 against a ShowTime end of 8000 is what sets `pastEnd` in these rows;
    // running past the Out point does not.
    void deckCounterInEveryMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<bool>("withClip");
        QTest::addColumn<OptionalMs>("outMs");
        QTest::addColumn<OptionalMs>("showStartMs");
        QTest::addColumn<OptionalMs>("showEndMs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pastEnd");
        // A typed empty value: the type streamed into a row must be exactly that of the column, so
        // a bare std::nullopt would not do.
        const OptionalMs none;
        QTest::newRow("no file") << int(DeckTimeElapsed) << false << qint64(10000) << qint64(0) << false << none
                                 << none << none << QStringLiteral("--:--:--:--") << false;
        // A duration of -1 gives the same dashes as no file, although a file is set.
        QTest::newRow("unknown duration") << int(DeckTimeRemaining) << true << qint64(-1) << qint64(0) << false
                                          << none << none << none << QStringLiteral("--:--:--:--") << false;
        QTest::newRow("elapsed from the media start") << int(DeckTimeElapsed) << true << qint64(10000) << qint64(2500)
                                                      << true << none << none << none
                                                      << QStringLiteral("00:00:02.50") << false;
        QTest::newRow("remain to the end") << int(DeckTimeRemaining) << true << qint64(10000) << qint64(2500)
                                           << true << none << none << none << QStringLiteral("00:00:07.50")
                                           << false;
        // 6000 - 2500 = 3500: the Out point, when it comes before the end of the media, is where
        // the remaining time runs out.
        QTest::newRow("remain to the Out point") << int(DeckTimeRemaining) << true << qint64(10000) << qint64(2500)
                                                 << true << OptionalMs(6000) << none << none
                                                 << QStringLiteral("00:00:03.50") << false;
        // At 8000, past the Out point of 6000, the counter stays at zero instead of going
        // negative.
        QTest::newRow("remain past the Out point") << int(DeckTimeRemaining) << true << qint64(10000)
                                                   << qint64(8000) << true << OptionalMs(6000) << none << none
                                                   << QStringLiteral("00:00:00.00") << false;
        // An Out point of 60000 is cut to the duration: 10000 - 2500 = 7500.
        QTest::newRow("remain, Out beyond the media") << int(DeckTimeRemaining) << true << qint64(10000)
                                                      << qint64(2500) << true << OptionalMs(60000) << none << none
                                                      << QStringLiteral("00:00:07.50") << false;
        // The position of -300 counts as 0, so the full 10 seconds remain, not 10.3.
        QTest::newRow("remain, no clip loaded") << int(DeckTimeRemaining) << true << qint64(10000) << qint64(-300)
                                                << false << none << none << none << QStringLiteral("00:00:10.00")
                                                << false;
        // With a ShowTime start, elapsed time counts from there: 1000 - 3000 = -2000, shown with a
        // minus sign and not held at zero.
        QTest::newRow("ShowTime: before the start") << int(DeckTimeElapsed) << true << qint64(10000)
                                                    << qint64(1000) << true << none << OptionalMs(3000)
                                                    << OptionalMs(8000) << QStringLiteral("-00:00:02.00") << false;
        QTest::newRow("ShowTime: remain inside") << int(DeckTimeRemaining) << true << qint64(10000) << qint64(5000)
                                                 << true << none << OptionalMs(3000) << OptionalMs(8000)
                                                 << QStringLiteral("00:00:03.00") << false;
        QTest::newRow("ShowTime: elapsed inside") << int(DeckTimeElapsed) << true << qint64(10000) << qint64(5000)
                                                  << true << none << OptionalMs(3000) << OptionalMs(8000)
                                                  << QStringLiteral("00:00:02.00") << false;
        // Past the ShowTime end, remaining time turns into overrun with a plus sign: 9000 - 8000 =
        // 1000. An end without a start is enough for this.
        QTest::newRow("only an end: remain past it") << int(DeckTimeRemaining) << true << qint64(10000)
                                                     << qint64(9000) << true << none << none << OptionalMs(8000)
                                                     << QStringLiteral("+00:00:01.00") << true;
        // Elapsed time keeps counting from the start, 9000 - 3000 = 6000, and gets no plus sign;
        // only the flag tells that the end has passed.
        QTest::newRow("ShowTime: elapsed past the end") << int(DeckTimeElapsed) << true << qint64(10000)
                                                        << qint64(9000) << true << none << OptionalMs(3000)
                                                        << OptionalMs(8000) << QStringLiteral("00:00:06.00") << true;
        // This mode shows the position itself, with nothing taken off for ShowTime, yet the flag
        // is still set.
        QTest::newRow("source timecode past the end") << int(DeckTimeSourceTimecode) << true << qint64(10000)
                                                      << qint64(9000) << true << none << none << OptionalMs(8000)
                                                      << QStringLiteral("00:00:09.00") << true;
        QTest::newRow("source timecode without ShowTime") << int(DeckTimeSourceTimecode) << true << qint64(10000)
                                                          << qint64(9000) << true << none << none << none
                                                          << QStringLiteral("00:00:09.00") << false;
    }
    void deckCounterInEveryMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, withFile);
        QFETCH(qint64, durationMs);
        QFETCH(qint64, positionMs);
        QFETCH(bool, withClip);
        QFETCH(OptionalMs, outMs);
        QFETCH(OptionalMs, showStartMs);
        QFETCH(OptionalMs, showEndMs);
        QFETCH(QString, text);
        QFETCH(bool, pastEnd);
        EditDeckTimeState state;
        state.mode = mode;
        // An empty path is how the state says that there is no file.
        state.filePath = withFile ? QStringLiteral("/media/clip.mp4") : QString();
        state.durationMs = durationMs;
        state.positionMs = positionMs;
        // Without a clip the settings stay as the state was constructed. In is 0 in each row that
        // has a clip, so these rows do not cover a later In point.
        if (withClip)
            state.settings = clipSettings(0, outMs, showStartMs, showEndMs);
        const EditDeckTimeText shown = editDeckTimeText(state);
        QCOMPARE(shown.text, text);
        QCOMPARE(shown.pastEnd, pastEnd);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestEditTime)
#include "tst_edittime.moc"
