/*
 * Checks the stereo level meter through what it exposes: the return value of setLevels, the
 * reading text, the scale marks, the layout and the pixels of a grabbed image. Time-dependent
 * tests give the meter a time source that reads a shared fake clock, then alternate between
 * advancing that clock and passing in levels, so falls and holds need no real waiting. Unit and
 * alignment reach a meter through saved settings, not through calls on it, so initTestCase first
 * points the settings at a temporary folder. After each test, cleanup restores scale and unit,
 * while the clock simply runs on.
 */
#include "audio/widgets/audiometerwidget.h"

#include "app/widgets/controllerskin.h"
#include "audio/widgets/audiofaderwidget.h"

#include "app/uilanguagemanager.h"
#include "app/widgets/uimetrics.h"
#include "support/testmain.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// One millisecond on the fake clock, which counts in nanoseconds.
constexpr qint64 kMs = 1000000;

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on, so the widget still paints while it is being
        // counted.
        return false;
    }
};

} // namespace

class TestAudioMeterWidget : public QObject
{
    Q_OBJECT

private:
    // Kept for the whole run: one test switches the language, the others compare English text.
    std::unique_ptr<plovis::UiLanguageManager> language;
    // Deleted together with the test object. Its user.ini receives every unit change the tests
    // save.
    QTemporaryDir folder;
    // Read by each meter that has the fake time source. It moves forward only and is not reset
    // between tests, so expectations must rest on elapsed time, never on absolute values.
    qint64 now = 1000 * kMs;

    // The mode is set before the size because a fixed meter has equal minimum and maximum widths
    // and would not accept 61 pixels. In fixed mode the current width is passed back, so just the
    // height changes.
    std::unique_ptr<AudioMeterWidget> makeMeter(bool expanding, int height = 300)
    {
        auto meter = std::make_unique<AudioMeterWidget>();
        // The member is read at each call, so advancing the clock reaches meters that already
        // exist. The captured pointer means a meter must not outlive the test object.
        meter->setTimeSource([this] { return now; });
        meter->setExpanding(expanding);
        meter->resize(expanding ? 61 : meter->width(), height);
        return meter;
    }

    // Goes through the real save path, so existing meters are notified as well as new ones. A
    // failing QVERIFY marks the test as failed but returns from this helper only; the calling test
    // carries on.
    void useUnit(int unit, int alignment = 0)
    {
        LevelDisplaySettings settings;
        settings.unit = unit;
        settings.alignment = alignment;
        QVERIFY(saveLevelDisplaySettings(settings));
    }

private slots:
    void initTestCase()
    {
        // Must come before anything loads or saves settings, or the tests would work on a
        // different file.
        qApp->setProperty("plovis.settingsFile", folder.filePath(QStringLiteral("user.ini")));
        language = std::make_unique<plovis::UiLanguageManager>(qApp);
        QVERIFY(language->setLanguage(plovis::UiLanguage::English));
    }

    // Runs after every test and every data row, also after a failed one, so a scale of 1.5 or a
    // dBu unit cannot shift the pixels and texts expected later. The first test runs before any
    // cleanup and relies on the defaults of a settings file that does not exist yet.
    void cleanup()
    {
        setUiScale(1.0);
        useUnit(0);
    }

    // Widths grow with the UI scale and are rounded to whole pixels: 64 * 1.5 = 96, and 25 * 1.5 =
    // 37.5 becomes 38.
    void construction_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("stripMinimum");
        QTest::newRow("1.0") << 1.0 << 64 << 25;
        QTest::newRow("1.5") << 1.5 << 96 << 38;
    }

    void construction()
    {
        QFETCH(double, scale);
        QFETCH(int, width);
        QFETCH(int, stripMinimum);
        // Set before the meter is built, so that its initial widths already use this scale.
        setUiScale(scale);
        AudioMeterWidget meter;
        QCOMPARE(meter.accessibleName(), QStringLiteral("Stereo audio level meter"));
        QCOMPARE(meter.toolTip(), QStringLiteral("dBFS"));
        QCOMPARE(meter.minimumWidth(), width);
        QCOMPARE(meter.maximumWidth(), width);
        QCOMPARE(meter.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(meter.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        // Before any input the levels rest at the floor of the scale, -60 for the bars and -70 for
        // loudness.
        QCOMPARE(meter.ballistics().leftLevel(), -60.0);
        QCOMPARE(meter.loudness(), -70.0);
        meter.setExpanding(true);
        QCOMPARE(meter.minimumWidth(), stripMinimum);
        // QWIDGETSIZE_MAX is Qt's value for no upper limit, so a layout may stretch the strip.
        QCOMPARE(meter.maximumWidth(), QWIDGETSIZE_MAX);
        // Setting the same mode twice must change nothing, and going back must restore both fixed
        // limits.
        meter.setExpanding(true);
        QCOMPARE(meter.minimumWidth(), stripMinimum);
        meter.setExpanding(false);
        QCOMPARE(meter.minimumWidth(), width);
        QCOMPARE(meter.maximumWidth(), width);
    }

    void toolTipFollowsTheSettings()
    {
        AudioMeterWidget meter;
        // The meter already exists and is not touched between save and check, so the new text can
        // only arrive through the settings notification. Alignment 1 is what makes unit 5 read
        // LUFS; with alignment 0 it is LKFS.
        useUnit(5, 1);
        QCOMPARE(meter.toolTip(), QStringLiteral("LUFS"));
        useUnit(1);
        QCOMPARE(meter.toolTip(), QStringLiteral("dBu"));
    }

    // setLevels returns true while the bars are still moving, which tells the caller to keep
    // calling even if the input stays the same. It returns false once they have settled.
    void fallingBarsKeepTheCallerCalling()
    {
        auto meter = makeMeter(true);
        meter->reset();
        // A rise is shown at once, so nothing is left to animate and the result is false.
        QVERIFY(!meter->setLevels(-6, -6, false, -60, -60));
        now += 16 * kMs;
        QVERIFY(meter->setLevels(-60, -60, false, -60, -60));
        // The first lower input leaves the bar at -6; the fall shows from the next call on.
        QCOMPARE(meter->ballistics().leftLevel(), -6.0);
        now += 500 * kMs;
        QVERIFY(meter->setLevels(-60, -60, false, -60, -60));
        // 36 dB in 500 ms is a rate of 72 dB per second.
        QCOMPARE(meter->ballistics().leftLevel(), -42.0);
        now += 250 * kMs;
        // Another 250 ms takes off the remaining 18 dB, from -42 to exactly the floor, so the
        // movement ends here.
        QVERIFY(!meter->setLevels(-60, -60, false, -60, -60));
        QCOMPARE(meter->ballistics().rightLevel(), -60.0);
    }

    // Covers the conversion to the chosen unit, the rounding to one decimal, the sign and the
    // dashes for no signal. The withLoudness column separates a loudness that was never set from
    // one that was set to some value.
    void readings_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<double>("peak");
        QTest::addColumn<double>("loudness");
        QTest::addColumn<bool>("withLoudness");
        QTest::addColumn<QString>("reading");
        QTest::newRow("dBFS silent") << 0 << 0 << -60.0 << 0.0 << false << "--";
        QTest::newRow("dBFS -12.34") << 0 << 0 << -12.34 << 0.0 << false << "-12.3";
        QTest::newRow("dBFS over") << 0 << 0 << 1.0 << 0.0 << false << "+1.0";
        // With alignment 0 the offset to dBu is 24, so -20 reads +4.0; with alignment 1 it is 18,
        // so -18 reads 0.0. Zero itself carries no plus sign.
        QTest::newRow("dBu at SMPTE reference") << 1 << 0 << -20.0 << 0.0 << false << "+4.0";
        QTest::newRow("dBu at EBU reference") << 1 << 1 << -18.0 << 0.0 << false << "0.0";
        // -18.04 + 18 = -0.04 rounds to zero but keeps its minus sign.
        QTest::newRow("dBu just below the plus") << 1 << 1 << -18.04 << 0.0 << false << "-0.0";
        QTest::newRow("SPL") << 4 << 0 << -20.0 << 0.0 << false << "+85.0";
        // In LUFS the peak of -20 is ignored: without a loudness value there are dashes, and
        // -69.6, close to the -70 floor, gives dashes too.
        QTest::newRow("LUFS without loudness") << 5 << 1 << -20.0 << 0.0 << false << "--";
        QTest::newRow("LUFS -69.6") << 5 << 1 << -20.0 << -69.6 << true << "--";
        QTest::newRow("LUFS -23.04") << 5 << 1 << -20.0 << -23.04 << true << "-23.0";
    }

    void readings()
    {
        QFETCH(int, unit);
        QFETCH(int, alignment);
        QFETCH(double, peak);
        QFETCH(double, loudness);
        QFETCH(bool, withLoudness);
        QFETCH(QString, reading);
        useUnit(unit, alignment);
        auto meter = makeMeter(true);
        // The right channel stays 3 dB lower, so a reading taken from the quieter side would not
        // match.
        meter->setLevels(peak, peak - 3, false, -60, -60);
        if (withLoudness)
            meter->setLoudness(loudness);
        QCOMPARE(meter->readingText(), reading);
    }

    // The VU reading needs time to settle, so the meter is fed a constant level until setLevels
    // reports no more movement. The reading is then -20 + 20 = 0.
    void vuReadsZeroAtTheReference()
    {
        useUnit(6);
        auto meter = makeMeter(false);
        QCOMPARE(meter->readingText(), QStringLiteral("--"));
        bool moving = true;
        // The limit of 200 steps, 3.2 seconds on the fake clock, turns a reading that never
        // settles into a failure instead of an endless loop.
        for (int i = 0; i < 200 && moving; ++i) {
            moving = meter->setLevels(-20, -20, false, -20, -20);
            now += 16 * kMs;
        }
        QVERIFY(!moving);
        QCOMPARE(meter->readingText(), QStringLiteral("0.0"));
    }

    void scaleLabels()
    {
        LevelDisplaySettings dbu;
        dbu.unit = 1;
        const QList<AudioMeterWidget::ScaleMark> marks = AudioMeterWidget::scaleMarks(dbu);
        QCOMPARE(marks.size(), 9);
        QCOMPARE(marks[0].levelDb, 0.0);
        QCOMPARE(marks[0].label, QStringLiteral("24"));
        // Looks up the mark at -24 dBFS, which reads 0 in dBu because the offset is 24.
        const auto minus20 = std::find_if(marks.begin(), marks.end(), [](const auto& m) { return m.levelDb == -24.0; });
        QCOMPARE(minus20->label, QStringLiteral("0"));
        LevelDisplaySettings dbv;
        dbv.unit = 2;
        // dBV lies 2.218 below dBu, so full scale is 24 - 2.218 = 21.782.
        QCOMPARE(AudioMeterWidget::scaleMarks(dbv)[0].label, QStringLiteral("22")); // 21.782 rounds up
        LevelDisplaySettings vu;
        vu.unit = 6;
        vu.alignment = 1;
        const QList<AudioMeterWidget::ScaleMark> vuMarks = AudioMeterWidget::scaleMarks(vu);
        QCOMPARE(vuMarks.size(), 7);
        QCOMPARE(vuMarks[0].label, QStringLiteral("+3"));
        QVERIFY(vuMarks[0].highlighted);
        // With alignment 1, 0 VU sits at -18 dBFS, which puts +3 VU at -15.
        QCOMPARE(vuMarks[0].levelDb, -15.0);
        QCOMPARE(vuMarks[6].label, QStringLiteral("-20"));
    }

    void dbuScaleOfAPaintedMeter()
    {
        // The standalone scale labels 0 dBFS as 24 and -20 dBFS as 4 in dBu with SMPTE.
        LevelDisplaySettings dbu;
        dbu.unit = 1;
        QStringList labels;
        for (const auto& mark : AudioMeterWidget::scaleMarks(dbu))
            labels << mark.label;
        // Taking off the offset of 24 gives the marked levels: 0 to -30 in steps of 6, then -40,
        // -50 and -60.
        QCOMPARE(labels, (QStringList{"24", "18", "12", "6", "0", "-6", "-16", "-26", "-36"}));
    }

    // Samples single pixels at positions taken from the meter's own layout. These match image
    // coordinates only at a device pixel ratio of 1, since a grab is made in device pixels.
    void stripGrabShowsZonesPeakAndLamp()
    {
        auto meter = makeMeter(true, 400);
        meter->setLevels(-3.0, -30.0, true, -60, -60);
        const AudioMeterWidget::Layout l = meter->layout();
        QImage image = meter->grab().toImage();
        const int leftX = l.leftX + l.barWidth / 2;
        const int rightX = l.rightX + l.barWidth / 2;
        QCOMPARE(image.pixelColor(leftX, l.barBottom - 2).rgb(), QColor(22, 199, 51).rgb());
        QCOMPARE(image.pixelColor(leftX, meter->pixelForLevel(-15.0)).rgb(), QColor(245, 229, 0).rgb());
        // y grows downwards, so one pixel more lies just inside the top end of the bar.
        QCOMPARE(image.pixelColor(leftX, meter->pixelForLevel(-3.0) + 1).rgb(), QColor(240, 25, 36).rgb());
        // The right bar ends at -30, so -25 must show the empty track.
        QCOMPARE(image.pixelColor(rightX, meter->pixelForLevel(-25.0)).rgb(), QColor("#0B0D10").rgb());
        const QPoint lampCentre(meter->width() / 2, 29 + 3);
        QCOMPARE(image.pixelColor(lampCentre).rgb(), QColor("#85252b").rgb());

        // Later, the bars fall below the held peaks: white hold marks appear and the lamp goes out.
        now += 600 * kMs;
        meter->setLevels(-40.0, -40.0, false, -60, -60);
        now += 300 * kMs;
        meter->setLevels(-40.0, -40.0, false, -60, -60);
        // Makes sure the bar has left the -3 position, so the bright pixel checked next can only
        // be the hold mark.
        QVERIFY(meter->ballistics().leftLevel() < -3.5);
        image = meter->grab().toImage();
        const QColor hold = image.pixelColor(leftX, meter->pixelForLevel(-3.0));
        // A threshold instead of an exact colour leaves room for blending at the edge of the thin
        // mark.
        QVERIFY2(hold.red() > 200 && hold.green() > 200 && hold.blue() > 200, qPrintable(hold.name()));
        QCOMPARE(image.pixelColor(lampCentre).rgb(), QColor("#292c2e").rgb());
    }

    // The fixed-width form has its own geometry and palette. The level of -1 fills the bar past
    // all three sampled heights, so each pixel shows the colour of its zone.
    void standaloneGrabUsesItsOwnColours()
    {
        auto meter = makeMeter(false, 300);
        meter->setLevels(-1.0, -1.0, false, -60, -60);
        const AudioMeterWidget::Layout l = meter->layout();
        QCOMPARE(l.top, 10);
        QCOMPARE(l.leftX, 9);
        QCOMPARE(l.rightX, 21);
        const QImage image = meter->grab().toImage();
        QCOMPARE(image.pixelColor(l.leftX + 4, l.barBottom - 2).rgb(), QColor(90, 130, 90).rgb());
        QCOMPARE(image.pixelColor(l.leftX + 4, meter->pixelForLevel(-15.0)).rgb(), QColor(210, 160, 120).rgb());
        QCOMPARE(image.pixelColor(l.leftX + 4, meter->pixelForLevel(-5.0)).rgb(), QColor(192, 80, 80).rgb());
        // Column 1 lies left of the first bar, which starts at 9, so this is the widget
        // background.
        QCOMPARE(image.pixelColor(1, l.barBottom - 2).rgb(), QColor("#101214").rgb());
    }

    void repaintsOnlyWhenSomethingMoved()
    {
        auto meter = makeMeter(true, 300);
        PaintCounter counter;
        meter->installEventFilter(&counter);
        meter->show();
        QVERIFY(QTest::qWaitForWindowExposed(meter.get()));
        meter->setLevels(-20, -20, false, -60, -60);
        QApplication::processEvents();
        // The baseline is taken after the window is exposed and pending events are handled, so the
        // paints caused by showing it are not counted against the loop.
        const int afterFirst = counter.paints;
        for (int i = 0; i < 20; ++i) {
            now += 16 * kMs;
            // A change of 0.05 dB is too small to be visible. Events are processed in each round,
            // because Qt merges pending updates and several unwanted repaints could otherwise
            // count as one.
            meter->setLevels(-20.05, -20.0, false, -60, -60);
            meter->setLoudness(-23.0); // not shown in dBFS: no repaint
            QApplication::processEvents();
        }
        QCOMPARE(counter.paints, afterFirst);
        meter->setLevels(-10, -10, false, -60, -60);
        QApplication::processEvents();
        // Both bars moved, yet a single call may cost one paint at most.
        QCOMPARE(counter.paints, afterFirst + 1);
    }

    void resetClearsEverything()
    {
        auto meter = makeMeter(true);
        // Gives levels, hold, lamp and loudness values away from their defaults, so that each
        // check after the reset proves something.
        meter->setLevels(-6, -6, true, -60, -60);
        meter->setLoudness(-20);
        meter->reset();
        QCOMPARE(meter->ballistics().leftLevel(), -60.0);
        QCOMPARE(meter->ballistics().maxHoldLevel(), -60.0);
        QVERIFY(!meter->ballistics().lampLit());
        QVERIFY(!meter->hasLoudness());
        QCOMPARE(meter->loudness(), -70.0);
        QCOMPARE(meter->readingText(), QStringLiteral("--"));
    }

    void languageChangeRenamesTheMeter()
    {
        AudioMeterWidget meter;
        QVERIFY(language->setLanguage(plovis::UiLanguage::Japanese));
        // No event loop is running here, so the posted language change events have to be delivered
        // by hand.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(meter.accessibleName(), QStringLiteral("ステレオ音声レベルメーター"));
        // cleanup does not restore the language, so it is done here for the tests that follow.
        QVERIFY(language->setLanguage(plovis::UiLanguage::English));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(meter.accessibleName(), QStringLiteral("Stereo audio level meter"));
    }

    // Faders and meters side by side in the controller skin, written to
    // tests/artifacts/audiowidgets-<platform>.png (run under xvfb-run by its own CTest entry).
    void sampler()
    {
        QString error;
        QVERIFY2(applyControllerSkin(qApp, defaultControllerSkinKey(), &error), qPrintable(error));
        QWidget window;
        window.setObjectName(QStringLiteral("controllerWindow"));
        auto* row = new QHBoxLayout(&window);
        // The window is the parent of all the widgets below and deletes them when it goes out of
        // scope.
        auto* master = new AudioFaderWidget(AudioFaderMaster, &window);
        master->setValue(-60);
        auto* item = new AudioFaderWidget(AudioFaderItem, &window);
        item->setCompactTop(true);
        auto* nominal = new AudioFaderWidget(AudioFaderNominal, &window);
        nominal->setProperty("blueFaderCap", true);
        nominal->setValue(-960);
        QList<AudioMeterWidget*> meters;
        for (int i = 0; i < 4; ++i) {
            auto* meter = new AudioMeterWidget(&window);
            meter->setTimeSource([this] { return now; });
            // Meters 0 and 1 keep the fixed form, 2 and 3 become strips.
            meter->setExpanding(i >= 2);
            meters.append(meter);
        }
        // The casts give the list one element type. The row pairs each of the first two faders
        // with a strip and puts the two fixed meters last.
        for (QWidget* widget : {static_cast<QWidget*>(master), static_cast<QWidget*>(meters[2]),
                                static_cast<QWidget*>(item), static_cast<QWidget*>(meters[3]),
                                static_cast<QWidget*>(nominal), static_cast<QWidget*>(meters[0]),
                                static_cast<QWidget*>(meters[1])})
            row->addWidget(widget);
        meters[0]->setLevels(-12, -30, false, -20, -35);
        meters[1]->setLevels(-4, -8, true, -10, -14);
        meters[2]->setLevels(-6, -18, false, -20, -30);
        meters[3]->setLevels(1, -2, true, -6, -8);
        now += 400 * kMs;
        for (AudioMeterWidget* meter : meters)
            meter->setLevels(-24, -36, false, -30, -40); // falling, with holds above
        window.resize(window.sizeHint().width(), 420);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        const QImage image = window.grab().toImage();
        QVERIFY(!image.isNull());
        // The artifacts folder is created next to the test executable, wherever that was built.
        const QString folderPath = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
        QVERIFY(QDir().mkpath(folderPath));
        // The platform name keeps runs on different Qt platforms from overwriting each other's
        // image.
        const QString file = folderPath + QStringLiteral("/audiowidgets-%1.png").arg(QGuiApplication::platformName());
        QVERIFY(image.save(file));
        qInfo().noquote() << "audio widgets written to" << file;
    }
};

PLOVIS_TEST_MAIN(TestAudioMeterWidget)
#include "tst_audiometerwidget.moc"
