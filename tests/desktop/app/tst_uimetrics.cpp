/*
 * Checks the arithmetic that fits the controller's sizes, fonts and style sheets to the screen and
 * to the chosen text size. Two process-wide values drive most of it, a UI scale and a text size
 * level, which the tests set before calling the function under test and reset afterwards. The data
 * tables hold the rounding rules, the limits, and the results for zero, NaN, infinite and
 * overflowing input. Style sheet scaling is tested as text in, text out, first for lengths alone
 * and then with the text size added.
 */
#include "app/widgets/uimetrics.h"

#include "app/settingsstore.h"
#include "support/testmain.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QtTest>

#include <cmath>
#include <limits>

// Many slots share their name with the free function they test. Inside the class the plain name
// finds the slot, so those calls need the leading "::".
class TestUiMetrics : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and data row, also after a failed one. Tests that do not set
    // the scale or the level rely on finding 1.0 and 0 here.
    void cleanup()
    {
        ::setUiScale(1.0);
        ::setTextSizeLevel(0);
    }

    // Anything not finite or not above zero becomes 1.0, while 0.4 and 2.5 pass unchanged, so the
    // setter has no clamp between those values.
    void setUiScale_data()
    {
        QTest::addColumn<double>("input");
        QTest::addColumn<double>("stored");
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 1.0;
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity() << 1.0;
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << 1.0;
        QTest::newRow("zero") << 0.0 << 1.0;
        QTest::newRow("negative") << -1.0 << 1.0;
        QTest::newRow("small") << 0.4 << 0.4;
        QTest::newRow("large") << 2.5 << 2.5;
    }
    void setUiScale()
    {
        QFETCH(double, input);
        QFETCH(double, stored);
        ::setUiScale(0.7);
        ::setUiScale(input);
        // The scale was 0.7 just before, so 1.0 for a bad input shows a reset and not a kept old
        // value. QCOMPARE compares doubles with a small relative tolerance.
        QCOMPARE(uiScale(), stored);
    }

    // Levels are clamped to 0 to 2, and each step adds 0.2 to the factor: 5 becomes 2, which gives
    // 1.4.
    void textSizeLevel_data()
    {
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("stored");
        QTest::addColumn<double>("factor");
        QTest::newRow("0") << 0 << 0 << 1.0;
        QTest::newRow("1") << 1 << 1 << 1.2;
        QTest::newRow("2") << 2 << 2 << 1.4;
        QTest::newRow("5 clamps to 2") << 5 << 2 << 1.4;
        QTest::newRow("-3 clamps to 0") << -3 << 0 << 1.0;
        QTest::newRow("int min") << std::numeric_limits<int>::min() << 0 << 1.0;
    }
    void textSizeLevel()
    {
        QFETCH(int, input);
        QFETCH(int, stored);
        QFETCH(double, factor);
        ::setTextSizeLevel(input);
        QCOMPARE(::textSizeLevel(), stored);
        QCOMPARE(textScaleFactor(), factor);
    }

    // Halves round away from zero: 3 * 0.5 = 1.5 gives 2 and -1.5 gives -2. A nonzero size does
    // not vanish: 1 * 0.4 would round to 0 but stays 1, so thin lines remain visible. Only 0 gives
    // 0.
    void uiScaled_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("px");
        QTest::addColumn<int>("expected");
        QTest::newRow("1 at 0.4 stays 1") << 0.4 << 1 << 1;
        QTest::newRow("-1 at 0.4 stays -1") << 0.4 << -1 << -1;
        QTest::newRow("0 stays 0") << 0.4 << 0 << 0;
        QTest::newRow("3 at 0.5 rounds up") << 0.5 << 3 << 2;
        QTest::newRow("-3 at 0.5 rounds away") << 0.5 << -3 << -2;
        QTest::newRow("5 at 0.5") << 0.5 << 5 << 3;
        QTest::newRow("400 at 1.5") << 1.5 << 400 << 600;
        // Doubling the largest int does not fit into an int, so the result stops at the limit
        // instead of wrapping to the other sign.
        QTest::newRow("int max at 2 saturates") << 2.0 << std::numeric_limits<int>::max()
                                                << std::numeric_limits<int>::max();
        QTest::newRow("int min at 2 saturates") << 2.0 << std::numeric_limits<int>::min()
                                                << std::numeric_limits<int>::min();
        QTest::newRow("huge scale saturates") << 1e300 << 10 << std::numeric_limits<int>::max();
    }
    void uiScaled()
    {
        QFETCH(double, scale);
        QFETCH(int, px);
        QFETCH(int, expected);
        ::setUiScale(scale);
        QCOMPARE(::uiScaled(px), expected);
        // The zero height shows that the two sides are scaled separately and that the minimum of 1
        // is not forced on an empty side.
        QCOMPARE(uiScaledSize(px, 0), QSize(expected, 0));
    }

    // Scale and text factor are multiplied and then rounded: 13 * 1.2 = 15.6 gives 16, and 16 *
    // 0.5 * 1.4 = 11.2 gives 11. Unlike uiScaled(), zero and negative input give 1, since
    // QFont::setPixelSize needs a size above zero.
    void uiScaledFontPixels_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("px");
        QTest::addColumn<int>("expected");
        QTest::newRow("0 gives 1") << 1.0 << 0 << 0 << 1;
        QTest::newRow("negative gives 1") << 1.0 << 2 << -20 << 1;
        QTest::newRow("13 at level 1") << 1.0 << 1 << 13 << 16;
        QTest::newRow("16 at level 0") << 1.0 << 0 << 16 << 16;
        QTest::newRow("16 at 0.5 level 2") << 0.5 << 2 << 16 << 11;
        QTest::newRow("1 at 0.4") << 0.4 << 0 << 1 << 1;
    }
    void uiScaledFontPixels()
    {
        QFETCH(double, scale);
        QFETCH(int, level);
        QFETCH(int, px);
        QFETCH(int, expected);
        ::setUiScale(scale);
        ::setTextSizeLevel(level);
        QCOMPARE(::uiScaledFontPixels(px), expected);
    }

    // Without the resolution flag the result follows the work area and stops at 1.0, so 4k stays
    // at 1.0. With the flag it can grow: 2160 / 1080 = 2.0.
    void computeUiScale_data()
    {
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<QSizeF>("available");
        QTest::addColumn<bool>("withResolution");
        QTest::addColumn<double>("expected");
        QTest::newRow("1080p") << QSizeF(1920, 1080) << QSizeF(1920, 1040) << false << 1.0;
        QTest::newRow("1080p by resolution") << QSizeF(1920, 1080) << QSizeF(1920, 1040) << true << 1.0;
        // The width decides here: 1366 / 1886 is about 0.724. With the flag, the next row expects
        // 768 / 1080, about 0.7111, just below 1366 / 1920 at about 0.7115.
        QTest::newRow("1366x768") << QSizeF(1366, 768) << QSizeF(1366, 728) << false << 1366.0 / 1886.0;
        QTest::newRow("1366x768 by resolution") << QSizeF(1366, 768) << QSizeF(1366, 728) << true
                                                << 768.0 / 1080.0;
        QTest::newRow("4k") << QSizeF(3840, 2160) << QSizeF(3840, 2100) << false << 1.0;
        QTest::newRow("4k by resolution") << QSizeF(3840, 2160) << QSizeF(3840, 2100) << true << 2.0;
        // The width is that of a full 1080p screen, so the 0.8 comes from the low height: both
        // sides of the work area count.
        QTest::newRow("low work area") << QSizeF(1920, 1080) << QSizeF(1920, 644) << false << 0.8;
        // A zero, negative or NaN side gives 1.0 instead of a zero, negative or NaN scale.
        QTest::newRow("empty screen") << QSizeF(0, 1080) << QSizeF(1920, 1040) << true << 1.0;
        QTest::newRow("empty work area") << QSizeF(1920, 1080) << QSizeF(1920, -1) << false << 1.0;
        QTest::newRow("nan work area") << QSizeF(1920, 1080)
                                       << QSizeF(std::numeric_limits<double>::quiet_NaN(), 1000) << false
                                       << 1.0;
    }
    void computeUiScale()
    {
        QFETCH(QSizeF, screen);
        QFETCH(QSizeF, available);
        QFETCH(bool, withResolution);
        QFETCH(double, expected);
        const double actual = ::computeUiScale(screen, available, withResolution);
        // The expected ratios are not exact in binary, so a tiny difference is accepted, and a
        // failure prints the actual value.
        QVERIFY2(std::abs(actual - expected) < 1e-9, qPrintable(QString::number(actual, 'f', 6)));
    }

    void controllerScaleFromScreen()
    {
        // A null screen gives the neutral scale.
        QCOMPARE(::controllerScaleFromScreen(nullptr), 1.0);
        QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        for (const bool withResolution : {false, true}) {
            // The function takes no flag and follows this setting, so it has to be written before
            // the call.
            QVERIFY(writeSettingChecked(QStringLiteral("appearance/controllerScaleWithResolution"), withResolution));
            // The size of the screen depends on the machine and the Qt platform, so the expected
            // value is computed from that screen instead of being a fixed number.
            const double expected = ::computeUiScale(QSizeF(screen->geometry().size()),
                                                     QSizeF(screen->availableGeometry().size()), withResolution);
            QCOMPARE(::controllerScaleFromScreen(screen), expected);
        }
    }

    // Pixel lengths become whole numbers by the same rounding as uiScaled(): -5 * 0.5 = -2.5 gives
    // -3, and 1.25 * 2 = 2.5 gives 3. Point sizes keep their fraction with four decimals, as 9 *
    // 0.9 gives 8.1000.
    void scaleStyleSheetPixels_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1px at 0.5 stays 1") << 0.5 << "border: 1px solid;" << "border: 1px solid;";
        QTest::newRow("0px stays 0") << 0.5 << "margin: 0px;" << "margin: 0px;";
        QTest::newRow("3px rounds up") << 0.5 << "padding: 3px;" << "padding: 2px;";
        QTest::newRow("-1px stays -1") << 0.5 << "margin: -1px;" << "margin: -1px;";
        QTest::newRow("-5px") << 0.5 << "margin: -5px 0px;" << "margin: -3px 0px;";
        QTest::newRow("pt four decimals") << 0.9 << "font-size: 9pt;" << "font-size: 8.1000pt;";
        QTest::newRow("fraction") << 2.0 << "width: 1.25px;" << "width: 3px;";
        QTest::newRow("other units untouched") << 2.0 << "width: 50%; font-size: 2em; x: 7;"
                                               << "width: 50%; font-size: 2em; x: 7;";
        // The unit must end where the word ends: "4pxx" is left alone while "4px" doubles.
        QTest::newRow("no word boundary") << 2.0 << "a: 4pxx; b: 4px;" << "a: 4pxx; b: 8px;";
        // A factor of 1 returns the text untouched; otherwise 9pt would become 9.0000pt and 1.5px
        // would be rounded. NaN and zero factors also change nothing.
        QTest::newRow("factor 1 verbatim") << 1.0 << "font: 9pt; border: 1.5px;" << "font: 9pt; border: 1.5px;";
        QTest::newRow("nan factor verbatim") << std::numeric_limits<double>::quiet_NaN() << "a: 9pt;" << "a: 9pt;";
        QTest::newRow("zero factor verbatim") << 0.0 << "a: 9px;" << "a: 9px;";
        QTest::newRow("huge number saturates") << 10.0 << "a: 99999999999px;" << "a: 2147483647px;";
    }
    void scaleStyleSheetPixels()
    {
        QFETCH(double, factor);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(::scaleStyleSheetPixels(input, factor), expected);
    }

    // The text factor is applied to font-size first and the UI scale to all lengths after it. At
    // level 2, 9pt gives 12.600pt with three decimals; a second step at scale 0.9 writes four, as
    // 9 * 1.2 * 0.9 gives 9.7200pt.
    void scaleStyleSheetFonts_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("level 2 label px") << 2 << 1.0 << "QLabel { font-size: 12px; }" << "QLabel { font-size: 17px; }";
        QTest::newRow("level 2 button pt") << 2 << 1.0 << "QPushButton { font-size: 9pt; }"
                                           << "QPushButton { font-size: 12.600pt; }";
        // This label keeps its size at each text level; the audio delay box below is exempt too,
        // but still follows the UI scale, 40 * 0.5 = 20.
        QTest::newRow("level 2 remaining time exempt")
            << 2 << 1.0 << "QLabel#programRemainingTime { font-size: 40px; }"
            << "QLabel#programRemainingTime { font-size: 40px; }";
        QTest::newRow("level 2 audio delay exempt, ui scale applies")
            << 2 << 0.5 << "QSpinBox[audioDelayControl=\"true\"] { font-size: 40px; }"
            << "QSpinBox[audioDelayControl=\"true\"] { font-size: 20px; }";
        QTest::newRow("level 1 scale 0.9 pt") << 1 << 0.9 << "A { font-size: 9pt; }" << "A { font-size: 9.7200pt; }";
        // Either order of rounding passes: 13 * 1.2 = 15.6 rounds to 16 and 16 * 0.9 = 14.4 to 14,
        // while 13 * 1.08 = 14.04 gives 14 directly.
        QTest::newRow("level 1 scale 0.9 px") << 1 << 0.9 << "A { font-size: 13px; }" << "A { font-size: 14px; }";
        // The border stays at 10px while the font grows to 12px. The second rule checks that odd
        // spacing around the colon is accepted and kept.
        QTest::newRow("level 1 other properties get ui scale only")
            << 1 << 1.0 << "A { font-size:10px; border: 10px; }\nB{font-size : 5px}"
            << "A { font-size:12px; border: 10px; }\nB{font-size : 6px}";
        // The text factor is applied only inside braces, so a bare declaration list keeps its 10px
        // at level 1.
        QTest::newRow("level 1 declaration list without braces") << 1 << 1.0 << "font-size: 10px;"
                                                                 << "font-size: 10px;";
        QTest::newRow("level 1 invalid number counts as 0") << 1 << 1.0 << "A { font-size: 1.2.3px; }"
                                                            << "A { font-size: 0px; }";
        QTest::newRow("level 1 several font sizes") << 1 << 1.0 << "A { font-size: 10px; x: 1; font-size: 20pt; }"
                                                    << "A { font-size: 12px; x: 1; font-size: 24.000pt; }";
    }
    void scaleStyleSheetFonts()
    {
        QFETCH(int, level);
        QFETCH(double, scale);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        ::setTextSizeLevel(level);
        ::setUiScale(scale);
        QCOMPARE(::scaleStyleSheetFonts(input), expected);
    }

    // At level 0 the text factor is 1, so both functions must return the same string, character
    // for character.
    void scaleStyleSheetFontsAtLevelZeroEqualsPixels_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("0.5") << 0.5;
        QTest::newRow("0.9") << 0.9;
        QTest::newRow("1.0") << 1.0;
        QTest::newRow("1.75") << 1.75;
    }
    void scaleStyleSheetFontsAtLevelZeroEqualsPixels()
    {
        QFETCH(double, scale);
        // The sheet mixes a plain font-size, a font shorthand, a label exempt from the text
        // factor, and zero and negative lengths. The level is not set here; the test relies on it
        // being 0.
        const QString sheet = QStringLiteral(
            "QWidget#controllerWindow { font-size: 9pt; border: 1px solid #3E434C; }\n"
            "QLabel#programRemainingTime { font: bold 22pt; padding: 0px 8px 2px 8px; margin: -5px 0px; }");
        ::setUiScale(scale);
        QCOMPARE(::scaleStyleSheetFonts(sheet), ::scaleStyleSheetPixels(sheet, scale));
    }

    // Halves go away from zero, and infinities stop at the int limits. NaN gives the smallest int,
    // so callers that need another result for it have to test for NaN first.
    void nearestInt_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("2.5") << 2.5 << 3;
        QTest::newRow("-2.5") << -2.5 << -3;
        QTest::newRow("2.49") << 2.49 << 2;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << std::numeric_limits<int>::min();
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity() << std::numeric_limits<int>::max();
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << std::numeric_limits<int>::min();
    }
    void nearestInt()
    {
        QFETCH(double, value);
        QFETCH(int, expected);
        QCOMPARE(plovis::uimetrics::nearestInt(value), expected);
    }
};

// The screen test needs a GUI application, because QGuiApplication::primaryScreen() has no screen
// to return without one.
PLOVIS_TEST_GUI_MAIN(TestUiMetrics)
#include "tst_uimetrics.moc"
