// The footer's status items with injected readings and clocks: the word clock lamp (hysteresis,
// blink phases, the settling bar, a width that does not jump, NaN readings), the settings gear
// following its action, and the log-failure check reporting each new error once.
#include "controller/footerstatus.h"

#include "app/widgets/userinfocenter.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "support/testmain.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTranslator>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// An aggregate, so that a table row can write a reading as {7.9, 0}.
struct Reading
{
    double errorMs = 0.0;
    double ppm = 0.0;
};

// Sets all three flags, which together with finite figures leads updateWordClockStatus to the dot
// and its hysteresis. The non-finite tests pass NaN and infinity through here as well.
DriftFollowStatus synced(double errorMs, double ppm)
{
    DriftFollowStatus status;
    status.valid = true;
    status.active = true;
    status.synced = true;
    status.errorMs = errorMs;
    status.ppm = ppm;
    status.progress = 1.0;
    return status;
}

// Leaves synced at its default, which selects the bar. The fixed 30 ms and 120 ppm come back in
// the tooltip that settlingFillsARedBar expects.
DriftFollowStatus settling(double progress)
{
    DriftFollowStatus status;
    status.valid = true;
    status.active = true;
    status.progress = progress;
    status.errorMs = 30.0;
    status.ppm = 120.0;
    return status;
}

// The dot's colour in a synced label's text, empty without one.
QString dotColour(const QLabel& label)
{
    const QString text = label.text();
    const qsizetype at = text.indexOf(QLatin1String("color:"));
    // "color:" is six characters long, so the text from at + 6 is the seven characters of a value
    // such as #ff3b30.
    return at < 0 ? QString() : text.mid(at + 6, 7);
}

// The count of whole seconds, 1'700'000'000, is even as well. Green changes phase every second, so
// an odd second would start the blink tests in the dark half.
constexpr qint64 kEvenSecond = 1'700'000'000'000;  // a multiple of 1000 ms

// count video clips of one existing file in model.
QList<quint64> addVideoClips(PlaylistModel& model, const QTemporaryFile& file, int count)
{
    // The file must be open already, since a QTemporaryFile has no name before that.
    PlaylistItemRequest request;
    request.filePath = file.fileName();
    request.mediaType = PlaylistMediaType::Video;
    // The same request count times over: the clips share one path but get ids of their own.
    // Callers check the size of the returned list before they index it.
    return model.addItems(QList<PlaylistItemRequest>(count, request));
}

} // namespace

// Lets a whole sequence of readings be one table column.
Q_DECLARE_METATYPE(QList<Reading>)

class TestFooterStatus : public QObject
{
    Q_OBJECT

    QTranslator english;

private slots:
    void initTestCase()
    {
        // The expected texts are the English ones. The application keeps only a pointer to the
        // translator, which is why it is a member that lasts through all the tests.
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);
    }

    void lampKeepsItsColourUntilTheLowerThreshold_data();
    void lampKeepsItsColourUntilTheLowerThreshold();
    void lampBlinksInStepWithTheWallClock_data();
    void lampBlinksInStepWithTheWallClock();
    void settlingFillsARedBar_data();
    void settlingFillsARedBar();
    void widthHoldsWhileNotSyncedAndNarrowsWhenSynced();
    void notAvailableHidesAndKeepsTheLamp();
    void nonFiniteReadingsAreNotSynced_data();
    void nonFiniteReadingsAreNotSynced();
    void gearFollowsTheSettingsAction();
    void eachNewLogErrorIsReportedOnce();
    void avStateFromTheTapInfo_data();
    void avStateFromTheTapInfo();
    void droppedFramesCountFromTheClipOnAir();
    void avShowsNoFigureWithNothingOnAir();
    void loadIndicatorsSitBeforeTheGear();
};

void TestFooterStatus::lampKeepsItsColourUntilTheLowerThreshold_data()
{
    // The readings of a row are applied in order to one lamp. The lamps column holds the expected
    // state after each (0 green, 1 yellow, 2 red), and statusText belongs to the last reading.
    QTest::addColumn<QList<Reading>>("readings");
    QTest::addColumn<QList<int>>("lamps");
    QTest::addColumn<QString>("statusText");
    // 7.9 is still green and 8.0 turns yellow. 6.5 is below the entry limit but not below 6, so
    // yellow stays; 5.9 with 399 ppm is under both lower limits and gives green.
    QTest::newRow("yellow from 8 ms, held to 6 ms, green below 6 ms and 400 ppm")
        << QList<Reading>{{7.9, 0}, {8.0, 0}, {6.5, 0}, {5.9, 399}} << QList<int>{0, 1, 1, 0}
        << "Word clock synced (399.0 ppm, error 5.90 ms)";
    // 12.5 is below 15 but not below 12, so red holds. 11.9 with 799 ppm releases red, yet both
    // figures are above the yellow entry limits of 8 ms and 500 ppm, so the lamp stops at yellow.
    QTest::newRow("red from 15 ms, held to 12 ms, then yellow, not green")
        << QList<Reading>{{15, 0}, {12.5, 0}, {11.9, 799}} << QList<int>{2, 2, 1}
        << "Word clock: the error is growing (799.0 ppm, error 11.90 ms). Still in sync.";
    // The size of the rate counts, not its sign: -500 turns yellow and -800 holds red. Leaving red
    // takes less than 800, so 799 falls back to yellow.
    QTest::newRow("the rate alone: 500 ppm yellow, 900 red, 800 held, negative counts")
        << QList<Reading>{{0, 499.9}, {0, -500}, {0, 900}, {0, -800}, {0, 799}} << QList<int>{0, 1, 2, 2, 1}
        << "Word clock: the error is growing (799.0 ppm, error 0.00 ms). Still in sync.";
    // A first reading of -15 ms goes from green to red with no yellow step. The sign plays no part
    // in the limits but is kept in the text.
    QTest::newRow("red straight from green, status names the limit")
        << QList<Reading>{{0, 0}, {-15, 0}} << QList<int>{0, 2}
        << "Word clock: close to the limit (0.0 ppm, error -15.00 ms). Beyond 25 ms it pulls in again, and the sound "
           "may click once.";
}

void TestFooterStatus::lampKeepsItsColourUntilTheLowerThreshold()
{
    QFETCH(QList<Reading>, readings);
    QFETCH(QList<int>, lamps);
    QFETCH(QString, statusText);
    QLabel label;
    // The caller owns the lamp state and passes it by reference. A new lamp per reading would lose
    // the hysteresis, since the held colours depend on the one before.
    WordClockLamp lamp = WordClockLamp::Green;
    for (qsizetype i = 0; i < readings.size(); ++i) {
        updateWordClockStatus(&label, lamp, synced(readings[i].errorMs, readings[i].ppm), kEvenSecond);
        QCOMPARE(int(lamp), lamps[i]);
    }
    // A label without a parent starts hidden, so this shows that the update itself made it
    // visible.
    QVERIFY(!label.isHidden());
    QVERIFY(label.text().startsWith(QLatin1String("WC <span")));
    // The tooltip holds its text HTML-escaped, so the expected sentence is escaped the same way
    // before the search.
    QVERIFY2(label.toolTip().contains(statusText.toHtmlEscaped()), qPrintable(label.toolTip()));
    QVERIFY(label.toolTip().contains(QLatin1String("Word clock")));
    QVERIFY(label.styleSheet().contains(QLatin1String("color: #c8ccd2")));
}

void TestFooterStatus::lampBlinksInStepWithTheWallClock_data()
{
    QTest::addColumn<double>("errorMs");
    QTest::addColumn<QStringList>("colours");  // at +0, +499, +500, +999, +1000 ms
    QTest::newRow("red steady") << 20.0
                                << QStringList{"#ff3b30", "#ff3b30", "#ff3b30", "#ff3b30", "#ff3b30"};
    // Lit from 0 to 499 ms, dark from 500 to 999, lit again at 1000: a full cycle takes one
    // second.
    QTest::newRow("yellow every 500 ms") << 9.0
                                         << QStringList{"#ffd60a", "#ffd60a", "#6b5a00", "#6b5a00", "#ffd60a"};
    // Lit through 999 ms and dark from 1000, so the full cycle is two seconds and the phase
    // depends on whether the second is even or odd.
    QTest::newRow("green every 1000 ms") << 1.0
                                         << QStringList{"#3ddc68", "#3ddc68", "#3ddc68", "#3ddc68", "#1f5f33"};
}

void TestFooterStatus::lampBlinksInStepWithTheWallClock()
{
    QFETCH(double, errorMs);
    QFETCH(QStringList, colours);
    QLabel label;
    WordClockLamp lamp = WordClockLamp::Green;
    // The offsets lie on both sides of each phase change, so a blink that switches one millisecond
    // early or late fails.
    const QList<qint64> offsets{0, 499, 500, 999, 1000};
    for (qsizetype i = 0; i < offsets.size(); ++i) {
        // The phase comes from the time passed in, not from a timer or the number of calls, so the
        // same clock value gives the same phase.
        updateWordClockStatus(&label, lamp, synced(errorMs, 0), kEvenSecond + offsets[i]);
        QCOMPARE(dotColour(label), colours[i]);
    }
}

void TestFooterStatus::settlingFillsARedBar_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stops");
    // The text cuts the fraction off, 42.6 to 42, while the gradient keeps three decimals. The
    // second stop lies 0.001 behind the first, which makes a hard edge between the two reds.
    QTest::newRow("42 percent") << 0.426 << "WC Syncing 42%" << "stop:0.426 #c62828, stop:0.427 #5c1a1a";
    // The text reaches 100%, but the first stop is held at 0.990 so that the second, at 0.991,
    // stays inside the gradient's range of 0 to 1.
    QTest::newRow("done: the stop clamped") << 1.0 << "WC Syncing 100%" << "stop:0.990 #c62828, stop:0.991 #5c1a1a";
    QTest::newRow("nothing yet") << 0.0 << "WC Syncing 0%" << "stop:0.000 #c62828, stop:0.001 #5c1a1a";
    // NaN must reach neither the percentage nor the style sheet, where it would print as "nan";
    // both take 0 instead.
    QTest::newRow("NaN counts as nothing") << std::numeric_limits<double>::quiet_NaN() << "WC Syncing 0%"
                                           << "stop:0.000 #c62828, stop:0.001 #5c1a1a";
}

void TestFooterStatus::settlingFillsARedBar()
{
    QFETCH(double, progress);
    QFETCH(QString, text);
    QFETCH(QString, stops);
    QLabel label;
    // Starts red so that the reset to green at the end can be seen.
    WordClockLamp lamp = WordClockLamp::Red;
    updateWordClockStatus(&label, lamp, settling(progress), kEvenSecond);
    QCOMPARE(label.text(), text);
    QVERIFY2(label.styleSheet().contains(stops), qPrintable(label.styleSheet()));
    QVERIFY(label.toolTip().contains(QLatin1String("Word clock syncing... up to 3 min (120.0 ppm, error 30.00 ms)")));
    // Not synced resets the lamp.
    QCOMPARE(lamp, WordClockLamp::Green);
}

void TestFooterStatus::widthHoldsWhileNotSyncedAndNarrowsWhenSynced()
{
    QLabel label;
    WordClockLamp lamp = WordClockLamp::Green;
    updateWordClockStatus(&label, lamp, settling(0.05), kEvenSecond);
    const int settlingWidth = label.width();
    // Equal minimum and maximum fix the width, so a layout can neither stretch nor squeeze the
    // label as the percentage changes.
    QCOMPARE(label.minimumWidth(), label.maximumWidth());
    // "99%" is a character longer than the "5%" that set the width, and the label must still not
    // move.
    updateWordClockStatus(&label, lamp, settling(0.99), kEvenSecond);
    QCOMPARE(label.minimumWidth(), settlingWidth);
    // Valid but neither active nor synced: this combination gives the cross instead of the bar.
    DriftFollowStatus failed;
    failed.valid = true;
    updateWordClockStatus(&label, lamp, failed, kEvenSecond);
    QCOMPARE(label.text(), QStringLiteral("WC \u2716"));
    QVERIFY(label.styleSheet().contains(QLatin1String("background: #c62828;")));
    QVERIFY(label.toolTip().contains(QLatin1String("Word clock not synced: check the audio output device")));
    QCOMPARE(label.minimumWidth(), settlingWidth);
    // Only the synced state lets the reserved width go; the short dot text then gets a smaller
    // fixed width of its own.
    updateWordClockStatus(&label, lamp, synced(1, 1), kEvenSecond);
    QVERIFY(label.minimumWidth() < settlingWidth);
    QCOMPARE(label.minimumWidth(), label.maximumWidth());
}

void TestFooterStatus::notAvailableHidesAndKeepsTheLamp()
{
    QLabel label;
    // Shown first, so that the hiding further down is a real change of state.
    label.show();
    WordClockLamp lamp = WordClockLamp::Green;
    updateWordClockStatus(&label, lamp, synced(20, 0), kEvenSecond);
    QCOMPARE(lamp, WordClockLamp::Red);
    QVERIFY(label.isVisible());
    // A status that is not valid hides the label and leaves the lamp alone, unlike the settling
    // state, which resets it to green.
    updateWordClockStatus(&label, lamp, DriftFollowStatus{}, kEvenSecond);
    QVERIFY(!label.isVisible());
    QCOMPARE(lamp, WordClockLamp::Red);
    // The engine gone (shutdown).
    label.show();
    updateWordClockStatus(&label, lamp, std::nullopt, kEvenSecond);
    QVERIFY(!label.isVisible());
    // Back again: the kept red holds at 12.5 ms.
    updateWordClockStatus(&label, lamp, synced(12.5, 0), kEvenSecond);
    QVERIFY(label.isVisible());
    // From green, 12.5 ms would only give yellow, as it lies between 8 and 15. Red here proves
    // that the lamp outlived both gaps.
    QCOMPARE(lamp, WordClockLamp::Red);
}

void TestFooterStatus::nonFiniteReadingsAreNotSynced_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::addColumn<double>("errorMs");
    QTest::addColumn<double>("ppm");
    QTest::newRow("NaN error") << nan << 0.0;
    QTest::newRow("NaN ppm") << 0.0 << nan;
    QTest::newRow("infinite error") << infinity << 0.0;
    QTest::newRow("negative infinite ppm") << 0.0 << -infinity;
}

void TestFooterStatus::nonFiniteReadingsAreNotSynced()
{
    QFETCH(double, errorMs);
    QFETCH(double, ppm);
    const DriftFollowStatus status = synced(errorMs, ppm);
    // The synced flag is set in this status, so the flag alone does not decide: both figures must
    // be finite too. A NaN compares false with every limit and could otherwise pass for a small
    // error.
    QVERIFY(!isDriftFollowSynced(status));
    QLabel label;
    // Starts yellow, so the green at the end shows a reset and not an untouched lamp.
    WordClockLamp lamp = WordClockLamp::Yellow;
    updateWordClockStatus(&label, lamp, status, kEvenSecond);
    // Never the green dot of "in step": the settling look, red.
    QVERIFY2(!label.text().contains(QChar(0x25CF)), qPrintable(label.text()));
    QVERIFY(label.text().startsWith(QLatin1String("WC Syncing")));
    QVERIFY(label.styleSheet().contains(QLatin1String("#c62828")));
    QCOMPARE(lamp, WordClockLamp::Green);
}

void TestFooterStatus::gearFollowsTheSettingsAction()
{
    QWidget footer;
    // Qt shows the part after the tab as the shortcut. The button's accessible name must leave it
    // out and read just "Settings...".
    QAction settings(QStringLiteral("Settings...\tCtrl+,"), &footer);
    QPushButton* gear = createSettingsButton(&footer, &settings);
    footer.show();
    QCOMPARE(gear->objectName(), QStringLiteral("controllerSettingsButton"));
    // With neither text nor icon the gear is painted by hand, so its colour can only be checked on
    // pixels of a grabbed image.
    QVERIFY(gear->text().isEmpty() && gear->icon().isNull());
    QCOMPARE(gear->accessibleName(), QStringLiteral("Settings..."));
    QVERIFY(gear->toolTip().contains(QLatin1String("Opens the settings.")));
    QSignalSpy triggered(&settings, &QAction::triggered);
    QTest::mouseClick(gear, Qt::LeftButton);
    QCOMPARE(triggered.size(), 1);

    // A point inside the gear's body (between the hole and the tooth roots) right of the centre.
    const QPoint body = gear->rect().center() + QPoint(5, 0);
    const QColor enabledGlyph = gear->grab().toImage().pixelColor(body);
    settings.setEnabled(false);
    QVERIFY(!gear->isEnabled());
    const QColor disabledGlyph = gear->grab().toImage().pixelColor(body);
    const QColor disabledText = gear->palette().color(QPalette::Disabled, QPalette::ButtonText);
    // Guards the next check: if the style used one colour for both states, a match with the
    // disabled colour would prove nothing.
    QVERIFY(disabledText != gear->palette().color(QPalette::Active, QPalette::ButtonText));
    QCOMPARE(disabledGlyph.rgb(), disabledText.rgb());
    QVERIFY(enabledGlyph.rgb() != disabledGlyph.rgb());
    // The count stays at 1 because a disabled button passes no click on to the action.
    QTest::mouseClick(gear, Qt::LeftButton);
    QCOMPARE(triggered.size(), 1);

    // The button already exists, so the new name can only arrive by following the action's change.
    settings.setText(QStringLiteral("Preferences"));
    QCOMPARE(gear->accessibleName(), QStringLiteral("Preferences"));
    settings.setEnabled(true);
    QVERIFY(gear->isEnabled());

    // Without the action: an empty title, the description, the enabled state left alone.
    QPushButton* lone = createSettingsButton(&footer, nullptr);
    QVERIFY(lone->accessibleName().isEmpty());
    QVERIFY(lone->toolTip().contains(QLatin1String("Opens the settings.")));
    QVERIFY(lone->isEnabled());
}

void TestFooterStatus::eachNewLogErrorIsReportedOnce()
{
    // Declared before the check, which keeps a pointer to it, so that it is destroyed after it.
    UserInfoCenter center;
    // Shown or waiting behind the one shown: every warning posted so far.
    const auto warnings = [&center] {
        QStringList texts;
        // The message on display is not part of the queue, so it is put in front to give the texts
        // in posting order.
        QList<UserInfoMessage> all = center.queuedMessages();
        all.prepend(center.currentMessage());
        for (const UserInfoMessage& message : all) {
            if (message.severity == UserInfoSeverity::Warning && message.source == QLatin1String("SYSTEM"))
                texts << message.text.text();
        }
        return texts;
    };
    QString error;
    // The lambda captures error by reference, so each assignment below is what the next check()
    // reads.
    LogFailureCheck check(&center, [&] { return error; });
    check();
    QVERIFY(warnings().isEmpty());
    error = QStringLiteral("disk full");
    // The check runs repeatedly while the failure lasts; five runs with the same text must post
    // one warning.
    for (int tick = 0; tick < 5; ++tick)
        check();
    QCOMPARE(warnings(), QStringList{QStringLiteral("Log save/open failed: disk full")});
    // Gone and back with the same text: not again; a new text: once more.
    error.clear();
    // An empty reading does not make the check forget the last text it reported, so the same "disk
    // full" afterwards stays silent.
    check();
    error = QStringLiteral("disk full");
    check();
    QCOMPARE(warnings().size(), 1);
    error = QStringLiteral("folder removed");
    check();
    check();
    QCOMPARE(warnings(), (QStringList{QStringLiteral("Log save/open failed: disk full"),
                                      QStringLiteral("Log save/open failed: folder removed")}));
}

void TestFooterStatus::avStateFromTheTapInfo_data()
{
    QTest::addColumn<qint64>("latency");
    QTest::addColumn<qint64>("pictureDelay");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QList<int>>("extraDelays");
    // The columns are plain ints, so -9999 marks a value that the state leaves unset.
    QTest::addColumn<int>("offset");   // -9999: none
    QTest::addColumn<int>("spread");   // -9999: none
    // The offset is latency plus programme delay, less the picture delay and 25 ms for the video
    // path: 40 + 0 - 0 - 25 = 15.
    QTest::newRow("40 ms pipeline, no delay") << qint64(40) << qint64(0) << 0 << QList<int>{} << 15 << -9999;
    // A negative latency means that it is not known. That suppresses the spread too, although two
    // extra delays are given.
    QTest::newRow("no latency: no offset, no IO") << qint64(-1) << qint64(0) << 33 << QList<int>{0, 66} << -9999 << -9999;
    // The offset is 40 + 33 - 25 = 48. The spread runs from the smallest delay to the largest, 66
    // - 0 = 66, with the programme's 33 in between.
    QTest::newRow("extras 0 and 66 around 33") << qint64(40) << qint64(0) << 33 << QList<int>{0, 66} << 48 << 66;
    QTest::newRow("latency beyond int") << qint64(1) << qint64(0) << 0 << QList<int>{} << -24 << -9999;
    // The decks hold the pictures back by the output's latency: that share is on both paths.
    QTest::newRow("151 ms output, pictures 151 ms late") << qint64(151) << qint64(151) << 0 << QList<int>{} << -25 << -9999;
    // Only the part the pictures really wait is taken off: 151 + 40 - 120 - 25 = 46.
    QTest::newRow("pictures waiting part of it, 40 ms delay") << qint64(151) << qint64(120) << 40 << QList<int>{} << 46 << -9999;
}

void TestFooterStatus::avStateFromTheTapInfo()
{
    QFETCH(qint64, latency);
    QFETCH(qint64, pictureDelay);
    QFETCH(int, delay);
    QFETCH(QList<int>, extraDelays);
    QFETCH(int, offset);
    QFETCH(int, spread);
    ProgramOutputTapInfo info;
    // The overflow row is picked out by its tag and gets 2^40 ms here, so its table columns for
    // latency and offset are not used.
    info.audioLatencyMs = QByteArray(QTest::currentDataTag()) == "latency beyond int" ? qint64(1) << 40 : latency;
    info.pictureDelayMs = pictureDelay;
    info.programAudioDelayMs = delay;
    for (const int extra : extraDelays)
        info.extraOutputDelaysMs << extra;
    const AvIndicatorState state = avIndicatorState(info, true, 3);
    QVERIFY(state.onAir);
    QCOMPARE(state.droppedFrames, qint64(3));
    if (QByteArray(QTest::currentDataTag()) == "latency beyond int") {
        // The sum does not fit an int, so it is held at the largest one. A plain narrowing could
        // wrap to a small, plausible offset.
        QCOMPARE(*state.avOffsetMs, std::numeric_limits<int>::max());
        return;
    }
    QCOMPARE(state.avOffsetMs.value_or(-9999), offset);
    QCOMPARE(state.ioSpreadMs.value_or(-9999), spread);
    // The detail text names the latency, so without one it has to be empty. Its video figure is
    // the picture delay plus the fixed 25 ms.
    if (latency >= 0)
        QCOMPARE(state.avDetail, QStringLiteral("Audio pipeline %1 ms + delays %2 ms, video path about %3 ms")
                                     .arg(latency)
                                     .arg(delay)
                                     .arg(pictureDelay + 25));
    else
        QVERIFY(state.avDetail.isEmpty());
}

// Drops count from the moment the ON AIR clip was first seen; a new clip (or none) starts again,
// and a counter that goes backwards shows 0.
void TestFooterStatus::droppedFramesCountFromTheClipOnAir()
{
    PlaylistModel model;
    QTemporaryFile clipFile;
    QVERIFY(clipFile.open());
    const QList<quint64> clips = addVideoClips(model, clipFile, 2);
    QCOMPARE(clips.size(), 2);
    ProgramOutputTapInfo info;
    info.outputSize = QSize(1920, 1080);
    // The tap info is captured by reference, so every detail() call below sees the counters as
    // last edited.
    SystemLoadDetail detail({[&info] { return std::optional<ProgramOutputTapInfo>(info); }, [] { return quint64(0); }, &model});
    SystemLoadWidget widget(nullptr, [] { return plovis::SystemLoadSample{}; });
    QLabel* drop = widget.findChild<QLabel*>(QStringLiteral("frameDropStatus"));
    // Two counters are added up: 5 gaps and 2 missed presents make 7 before any clip is ON AIR.
    // With no clip the label shows dashes, not 7.
    info.deckFrameGaps = 5;
    info.missedPresentCount = 2;
    detail(&widget);
    QCOMPARE(drop->text(), QStringLiteral("Drop --"));
    // The first update with this clip takes the 7 as its baseline, so the earlier drops are not
    // charged to it.
    model.setOnAirItem(clips.at(0));
    detail(&widget);
    QCOMPARE(drop->text(), QStringLiteral("Drop 0"));
    // The sum is now 6 + 2 = 8, one above the baseline of 7.
    info.deckFrameGaps = 6;
    detail(&widget);
    QCOMPARE(drop->text(), QStringLiteral("Drop 1"));
    QCOMPARE(drop->property("healthState").toByteArray(), QByteArray("bad"));
    model.setOnAirItem(clips.at(1));
    // Raised together with the clip change: the new baseline is 6 + 3 = 9, so this miss is not
    // counted against the new clip.
    info.missedPresentCount = 3;
    detail(&widget);
    QCOMPARE(drop->text(), QStringLiteral("Drop 0"));
    // The sum falls to 0 + 3 = 3, below the baseline of 9. The label shows 0 and not -6.
    info.deckFrameGaps = 0; // the engine was rebuilt
    detail(&widget);
    QCOMPARE(drop->text(), QStringLiteral("Drop 0"));
    // The playout gone: no output, no offset.
    SystemLoadDetail gone({[] { return std::optional<ProgramOutputTapInfo>(); }, {}, &model});
    // The second clip is still ON AIR in the model, so the dashes come from the missing tap info
    // alone.
    gone(&widget);
    QCOMPARE(widget.findChild<QLabel*>(QStringLiteral("fullscreenOutputStatus"))->text(), QStringLiteral("OUT -- fps"));
    QCOMPARE(widget.findChild<QLabel*>(QStringLiteral("avSyncStatus"))->text(), QStringLiteral("A/V -- ms"));
}

// The output reports its latency also while nothing plays; with nothing ON AIR there is no
// picture to measure it against, so the footer shows no figure and no warning colour.
void TestFooterStatus::avShowsNoFigureWithNothingOnAir()
{
    PlaylistModel model;
    QTemporaryFile clipFile;
    QVERIFY(clipFile.open());
    const QList<quint64> clips = addVideoClips(model, clipFile, 1);
    QCOMPARE(clips.size(), 1);
    ProgramOutputTapInfo info;
    info.outputSize = QSize(1920, 1080);
    // Less the 25 ms of the video path this gives 151 - 25 = +126 ms, the figure expected once a
    // clip is ON AIR.
    info.audioLatencyMs = 151;
    SystemLoadDetail detail({[&info] { return std::optional<ProgramOutputTapInfo>(info); }, [] { return quint64(0); }, &model});
    SystemLoadWidget widget(nullptr, [] { return plovis::SystemLoadSample{}; });
    QLabel* av = widget.findChild<QLabel*>(QStringLiteral("avSyncStatus"));
    QVERIFY(av);
    detail(&widget);
    QCOMPARE(av->text(), QStringLiteral("A/V -- ms"));
    QCOMPARE(av->property("healthState").toByteArray(), QByteArray("idle"));
    // The rule sits in avIndicatorState itself: the same info that later gives +126 has no offset
    // when onAir is false.
    QVERIFY(!avIndicatorState(info, false, 0).avOffsetMs);
    model.setOnAirItem(clips.at(0));
    detail(&widget);
    QCOMPARE(av->text(), QStringLiteral("A/V +126 ms"));
    QCOMPARE(av->property("healthState").toByteArray(), QByteArray("warn"));
    // Item 0 means no clip. The figure and its warning colour must both go, although the reported
    // latency has not changed.
    model.setOnAirItem(0);
    detail(&widget);
    QCOMPARE(av->text(), QStringLiteral("A/V -- ms"));
    QCOMPARE(av->property("healthState").toByteArray(), QByteArray("idle"));
}

void TestFooterStatus::loadIndicatorsSitBeforeTheGear()
{
    QWidget footer;
    auto* layout = new QHBoxLayout(&footer);
    layout->addWidget(new QWidget(&footer));
    QAction settings(QStringLiteral("Settings"));
    // Runs first because it creates the gear, and the load indicators added next have to land
    // directly in front of it.
    addFooterStatusItems(&footer, [] { return std::nullopt; }, &settings);
    SystemLoadWidget* load =
        addSystemLoadIndicators(&footer, SystemLoadDetail({}), [] { return plovis::SystemLoadSample{}; });
    QVERIFY(load);
    const int loadIndex = layout->indexOf(load);
    QCOMPARE(layout->itemAt(loadIndex + 1)->widget()->objectName(), QStringLiteral("controllerSettingsButton"));
    // A single timer drives all the indicators, once a second; a second one would refresh them out
    // of step.
    QCOMPARE(load->findChildren<QTimer*>().size(), 1);
    QCOMPARE(load->findChildren<QTimer*>().first()->interval(), 1000);
    // The detail was built without any sources, and the indicators must cope with that and show
    // dashes.
    QCOMPARE(load->findChild<QLabel*>(QStringLiteral("frameDropStatus"))->text(), QStringLiteral("Drop --"));
}

PLOVIS_TEST_MAIN(TestFooterStatus)
#include "tst_footerstatus.moc"
