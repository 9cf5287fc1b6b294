/*
 * Checks a volume fader widget through its public calls, synthetic mouse, key and wheel events,
 * and grabbed pixels. Most tests call makeFader first, which puts a fresh fader in a KeyRecorder
 * host, then send it input and compare its value with the list of requests its handler received.
 * With a handler installed, user input ends as a request and the value stays put; without one the
 * fader moves itself. Qt Test runs the private slots, feeds those with a matching _data slot one
 * row at a time, and calls cleanup after each run, so only the language carries over between
 * tests.
 */
#include "audio/widgets/audiofaderwidget.h"

#include "app/uilanguagemanager.h"
#include "app/widgets/uimetrics.h"
#include "support/testmain.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// Records the keys that reach it from the fader.
class KeyRecorder : public QWidget
{
public:
    // Keys in arrival order. Only keys the fader ignores get here, because Qt passes an ignored
    // key event on to the parent widget.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

// True if at least one pixel of the area has exactly this colour. Antialiased glyph edges blend
// with the background, so one solid pixel is enough to prove that a text colour was used.
bool imageHasColour(const QImage& image, const QRect& area, const QColor& colour)
{
    // The area is clipped to the image, so pixelColor is not called with coordinates outside it.
    // QRect's bottom and right are inclusive, hence the <= here.
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y) {
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
        }
    }
    return false;
}

} // namespace

// Values are tenths of a decibel: -125 is shown as -12.50 dB, and the range -960 to 60 ends at +6
// dB. The minimum stands for silence.
class TestAudioFaderWidget : public QObject
{
    Q_OBJECT

private:
    // Shared by the whole run, so a test that switches language has to switch back.
    std::unique_ptr<plovis::UiLanguageManager> language;
    std::unique_ptr<KeyRecorder> host;
    // Owned by host as its Qt child, so it is valid only between makeFader and cleanup.
    AudioFaderWidget* fader = nullptr;
    // Values passed to the handler, oldest first. Stays empty when makeFader was called without
    // one.
    QList<int> requests;

    // Replaces any earlier host, which also deletes that host's fader. The host is not shown here,
    // so the fader gets its 400 pixel height by an explicit resize rather than from the layout;
    // the pixel numbers in the tests rest on that height.
    void makeFader(int kind, bool withHandler)
    {
        host = std::make_unique<KeyRecorder>();
        auto* layout = new QVBoxLayout(host.get());
        fader = new AudioFaderWidget(kind, host.get());
        layout->addWidget(fader);
        host->resize(fader->width() + 20, 400);
        fader->resize(fader->width(), 400);
        requests.clear();
        if (withHandler)
            fader->setValueHandler([this](int value) { requests.append(value); });
    }

    // Turns a fraction of the groove into a y coordinate, 0 being the bottom and 1 the top. With a
    // groove from 43 to 345 the height is 303, so 302 steps: 0.8 gives 345 - 242 = 103 and 0.5
    // gives 345 - 151 = 194.
    int yForTravel(double travel) const
    {
        const QRect groove = fader->grooveRect();
        return groove.bottom() - int(std::lround((groove.height() - 1) * travel));
    }

    // A point on the groove's centre line, in fader coordinates.
    QPoint atY(int y) const { return QPoint(fader->grooveRect().center().x(), y); }

private slots:
    void initTestCase()
    {
        // The text tests compare literal English strings, so the language is fixed before the
        // first of them runs.
        language = std::make_unique<plovis::UiLanguageManager>(qApp);
        QVERIFY(language->setLanguage(plovis::UiLanguage::English));
    }

    void cleanup()
    {
        host.reset();
        // The scale is global, so a row that ran at 1.5 must not leak into tests that count pixels
        // at 1.0.
        setUiScale(1.0);
    }

    void constructionSettings_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("minimumHeight");
        // The width is rounded to whole pixels: 61 * 1.5 = 91.5 becomes 92, while 250 * 1.5 is
        // exactly 375.
        QTest::newRow("1.0") << 1.0 << 61 << 250;
        QTest::newRow("1.5") << 1.5 << 92 << 375;
    }

    void constructionSettings()
    {
        QFETCH(double, scale);
        QFETCH(int, width);
        QFETCH(int, minimumHeight);
        setUiScale(scale);
        // A local fader that hides the member of the same name. It is built after setUiScale so
        // that its constructor sees the row's scale.
        AudioFaderWidget fader;
        QCOMPARE(fader.kind(), int(AudioFaderMaster));
        QCOMPARE(fader.orientation(), Qt::Vertical);
        QCOMPARE(fader.minimum(), -960);
        QCOMPARE(fader.maximum(), 60);
        QCOMPARE(fader.value(), 0);
        QCOMPARE(fader.singleStep(), 10);
        QCOMPARE(fader.pageStep(), 50);
        QVERIFY(fader.hasTracking());
        QCOMPARE(fader.minimumWidth(), width);
        QCOMPARE(fader.maximumWidth(), width);
        QCOMPARE(fader.minimumHeight(), minimumHeight);
        QCOMPARE(fader.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(fader.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(fader.focusPolicy(), Qt::StrongFocus);
    }

    void newFaderSitsAtEightyPercent()
    {
        makeFader(AudioFaderMaster, false);
        const QRect groove = fader->grooveRect();
        QCOMPARE(groove.top(), 43);
        QCOMPARE(groove.bottom(), 400 - 55);
        QCOMPARE(fader->pixelForValue(0), yForTravel(0.8));
        QCOMPARE(fader->pixelForValue(-960), groove.bottom());
        QCOMPARE(fader->pixelForValue(60), groove.top());
        fader->setCompactTop(true);
        QCOMPARE(fader->grooveRect().top(), 22);
    }

    void pressOutsideTheCapRequestsThatPosition_data()
    {
        QTest::addColumn<double>("travel");
        QTest::addColumn<int>("requested");
        // Travel is not linear over the whole range: the lower half covers -960 to -163. Between
        // 0.8 and 1.0 the value goes from 0 to 60, so 0.9 falls on 30.
        QTest::newRow("half") << 0.5 << -163;
        QTest::newRow("0.9") << 0.9 << 30;
        QTest::newRow("top") << 1.0 << 60;
        QTest::newRow("bottom") << 0.0 << -960;
    }

    void pressOutsideTheCapRequestsThatPosition()
    {
        QFETCH(double, travel);
        QFETCH(int, requested);
        makeFader(AudioFaderItem, true);
        QTest::mousePress(fader, Qt::LeftButton, {}, atY(yForTravel(travel)));
        // Compared before the release, so the single request comes from the press alone.
        QCOMPARE(requests, QList<int>{requested});
        QCOMPARE(fader->value(), 0); // the owner sets it
        QTest::mouseRelease(fader, Qt::LeftButton, {}, atY(yForTravel(travel)));
    }

    void withoutHandlerTheFaderMovesItself()
    {
        makeFader(AudioFaderMaster, false);
        QTest::mousePress(fader, Qt::LeftButton, {}, atY(yForTravel(0.5)));
        QCOMPARE(fader->value(), -163);
        QTest::mouseRelease(fader, Qt::LeftButton, {}, atY(yForTravel(0.5)));
    }

    void detentCatchesWithinTwoAndReleasesBeyondFour()
    {
        makeFader(AudioFaderMaster, false);
        // Moves the cap off zero so that the drag can approach the detent from below.
        fader->setValue(-100);
        const int zeroY = fader->pixelForValue(0);
        QTest::mousePress(fader, Qt::LeftButton, {}, atY(zeroY + 40));
        QVERIFY(fader->value() < 0);
        const auto moveTo = [this](int y) {
            // Built by hand so that the move carries the held left button in buttons() while
            // button() is NoButton, as Qt reports a move during a drag.
            QMouseEvent event(QEvent::MouseMove, atY(y), fader->mapToGlobal(atY(y)), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(fader, &event);
        };
        moveTo(zeroY + 3);
        QVERIFY(fader->value() != 0); // 3 px away: not caught yet
        moveTo(zeroY + 2);
        QCOMPARE(fader->value(), 0); // caught
        moveTo(zeroY - 4);
        QCOMPARE(fader->value(), 0); // held up to 4 px
        moveTo(zeroY + 4);
        QCOMPARE(fader->value(), 0);
        // One pixel past the hold range ends the catch. The next move, back to 3 pixels, lies
        // inside the hold range but outside the catch range, which shows that the two limits
        // differ.
        moveTo(zeroY - 5);
        QVERIFY(fader->value() > 0); // released beyond 4 px
        moveTo(zeroY - 3);
        QVERIFY(fader->value() > 0); // released: 3 px does not catch again
        QTest::mouseRelease(fader, Qt::LeftButton, {}, atY(zeroY - 3));
    }

    void dragFromTheCapKeepsTheGrip()
    {
        makeFader(AudioFaderMaster, false);
        fader->setValue(-200);
        const int capY = fader->pixelForValue(-200);
        // Six pixels below the cap's centre but still on the cap, so the fader has to remember
        // that offset.
        QTest::mousePress(fader, Qt::LeftButton, {}, atY(capY + 6));
        QCOMPARE(fader->value(), -200); // no jump
        QMouseEvent event(QEvent::MouseMove, atY(capY + 6), fader->mapToGlobal(atY(capY + 6)), Qt::NoButton,
                          Qt::LeftButton, {});
        QApplication::sendEvent(fader, &event);
        // One pixel spans more than one value, so going from value to pixel and back may be off by
        // a few tenths of a decibel.
        QVERIFY2(std::abs(fader->value() + 200) <= 3, qPrintable(QString::number(fader->value())));
        QTest::mouseRelease(fader, Qt::LeftButton, {}, atY(capY + 6));
    }

    void dragWithHandlerLeavesTheValue()
    {
        makeFader(AudioFaderItem, true);
        const int start = fader->pixelForValue(0);
        QTest::mousePress(fader, Qt::LeftButton, {}, atY(start));
        for (int y = start + 10; y <= start + 60; y += 10) {
            QMouseEvent event(QEvent::MouseMove, atY(y), fader->mapToGlobal(atY(y)), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(fader, &event);
        }
        // One request for each of the six moves and none for the press, since pressing on the cap
        // asks for no change.
        QCOMPARE(requests.size(), 6);
        QVERIFY(requests.last() < -30);
        QCOMPARE(fader->value(), 0);
    }

    void doubleClickRequestsZeroEvenAtZero()
    {
        makeFader(AudioFaderNominal, true);
        QTest::mouseDClick(fader, Qt::LeftButton, {}, atY(fader->pixelForValue(0)));
        // Also guards the next line, because last() must not be called on an empty list.
        QVERIFY(requests.contains(0));
        QCOMPARE(requests.last(), 0);
    }

    void keys()
    {
        makeFader(AudioFaderMaster, true);
        host->show();
        // Keyboard focus needs a visible window. Showing the host lets the layout resize the
        // fader, so the positions below are read from its current geometry.
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        QTest::mousePress(fader, Qt::LeftButton, {}, atY(fader->pixelForValue(0)));
        QTest::mouseRelease(fader, Qt::LeftButton, {}, atY(fader->pixelForValue(0)));
        QVERIFY(fader->hasFocus()); // a press takes the keyboard focus
        requests.clear();
        for (const int key : {int(Qt::Key_Up), int(Qt::Key_Down), int(Qt::Key_PageUp), int(Qt::Key_PageDown),
                              int(Qt::Key_Left), int(Qt::Key_Right)})
            QTest::keyClick(fader, Qt::Key(key));
        QCOMPARE(fader->value(), 0);
        QVERIFY(requests.isEmpty());
        // Up and Down are missing because the fader consumes them without acting; the other four
        // pass through to the host.
        QCOMPARE(host->keys, (QList<int>{Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Left, Qt::Key_Right}));
        // Other keys go to the slider, whose actions end as requests.
        QTest::keyClick(fader, Qt::Key_Home);
        QCOMPARE(requests, QList<int>{-960});
        QCOMPARE(fader->value(), 0);
        // The slider position must return along with the value, or the cap would stay at the
        // bottom although the request was not applied.
        QCOMPARE(fader->sliderPosition(), 0);
    }

    void wheelDoesNothing()
    {
        makeFader(AudioFaderMaster, false);
        // An angle delta of 120 is one ordinary wheel notch.
        QWheelEvent wheel(QPointF(10, 100), fader->mapToGlobal(QPointF(10, 100)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(fader, &wheel);
        // An accepted event does not travel on to a parent, so the wheel has no effect there
        // either.
        QVERIFY(wheel.isAccepted());
        QCOMPARE(fader->value(), 0);
    }

    void gains_data()
    {
        QTest::addColumn<double>("gain");
        QTest::addColumn<int>("value");
        QTest::newRow("1.0") << 1.0 << 0;
        // 20 * log10(0.5) is about -6.02 dB, stored as -60. A gain of 4.0 is about +12 dB and is
        // held at 60.
        QTest::newRow("0.5") << 0.5 << -60;
        QTest::newRow("0") << 0.0 << -960;
        QTest::newRow("4 clamps") << 4.0 << 60;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << -960;
    }

    void gains()
    {
        QFETCH(double, gain);
        QFETCH(int, value);
        makeFader(AudioFaderMaster, true);
        fader->setFaderGain(gain);
        QCOMPARE(fader->value(), value);
        // Setting the gain from code changes the value directly and bypasses the handler, unlike
        // user input.
        QVERIFY(requests.isEmpty());
        // The gain is read back from the rounded value, so 0.5 returns 10^(-60/200), about 0.501.
        // The minimum gives exactly 0.
        QCOMPARE(fader->faderGain(), value == -960 ? 0.0 : std::pow(10.0, value / 200.0));
        QCOMPARE(faderGain(fader), fader->faderGain());
        setFaderGain(fader, 1.0);
        QCOMPARE(fader->value(), 0);
        // The free functions accept null: setting does nothing and reading gives 0.
        setFaderGain(nullptr, 1.0);
        QCOMPARE(faderGain(nullptr), 0.0);
    }

    void textsFollowKindAndValue_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("master") << int(AudioFaderMaster) << "ON AIR master volume fader"
                                << "ON AIR master volume: -12.50 dB\nDouble-click to reset to 0 dB";
        QTest::newRow("item") << int(AudioFaderItem) << "Current clip volume fader"
                              << "Current clip volume: -12.50 dB\nNot carried over to the next clip\n"
                                 "Double-click to reset to 0 dB";
        QTest::newRow("nominal") << int(AudioFaderNominal) << "Selected clip nominal volume fader"
                                 << "Selected clip's nominal volume: -12.50 dB\nCLIP reference level at ON AIR "
                                    "start\nDouble-click to reset to 0 dB";
    }

    void textsFollowKindAndValue()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, toolTip);
        makeFader(kind, false);
        QCOMPARE(fader->accessibleName(), name);
        QVERIFY(fader->toolTip().contains(QStringLiteral("+0.00 dB")));
        fader->setValue(-125);
        QCOMPARE(fader->toolTip(), toolTip);
        QVERIFY(fader->accessibleDescription().contains(QStringLiteral("-12.50 dB")));
        fader->setValue(-960);
        QVERIFY(fader->toolTip().contains(QStringLiteral("\u2212\u221E dB")));
    }

    void languageChangeRetranslates()
    {
        makeFader(AudioFaderMaster, false);
        QVERIFY(language->setLanguage(plovis::UiLanguage::Japanese));
        // Delivers posted events now, as no event loop runs between the switch and the comparison.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(fader->accessibleName(), QStringLiteral("オンエアマスター音量フェーダー"));
        QVERIFY(fader->toolTip().startsWith(QStringLiteral("オンエア Outマスター音量: +0.00 dB")));
        QVERIFY(language->setLanguage(plovis::UiLanguage::English));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(fader->accessibleName(), QStringLiteral("ON AIR master volume fader"));
    }

    void grabShowsCapAndValueColours_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("blue");
        QTest::addColumn<int>("value");
        QTest::addColumn<QColor>("cap");
        QTest::addColumn<QColor>("text");
        const QColor master("#E0A43A");
        const QColor clip("#2BD1BE");
        QTest::newRow("master at 0") << int(AudioFaderMaster) << false << 0 << master << QColor("#E3E2E8");
        // Text is neutral at 0 and a lighter shade of the cap colour elsewhere.
        QTest::newRow("master at -6") << int(AudioFaderMaster) << false << -60 << master << master.lighter(115);
        QTest::newRow("item at -6") << int(AudioFaderItem) << false << -60 << clip << clip.lighter(115);
        QTest::newRow("blue nominal") << int(AudioFaderNominal) << true << 30 << QColor("#5AA9E6")
                                      << QColor("#5AA9E6").lighter(115);
    }

    void grabShowsCapAndValueColours()
    {
        QFETCH(int, kind);
        QFETCH(bool, blue);
        QFETCH(int, value);
        QFETCH(QColor, cap);
        QFETCH(QColor, text);
        makeFader(kind, false);
        fader->setProperty("blueFaderCap", blue);
        fader->setValue(value);
        const QImage image = fader->grab().toImage();
        // Read after the grab, because rendering a hidden widget can activate its layout and
        // change the fader's height.
        const QPoint capCentre(fader->grooveRect().center().x() - 6, fader->pixelForValue(value));
        QCOMPARE(image.pixelColor(capCentre).rgb(), cap.rgb());
        const QRect valueBox(fader->grooveRect().center().x() - 22, fader->height() - 31, 44, 22);
        QVERIFY(imageHasColour(image, valueBox, text));
        // The colour of the opposite state, which must be absent: the tinted one at 0, the neutral
        // one otherwise.
        const QColor other = text == QColor("#E3E2E8") ? cap.lighter(115) : QColor("#E3E2E8");
        QVERIFY(!imageHasColour(image, valueBox, other));
    }
};

// The test class uses Q_OBJECT inside a .cpp file, so the moc output has to be included after it.
PLOVIS_TEST_MAIN(TestAudioFaderWidget)
#include "tst_audiofaderwidget.moc"
