// The audio channels window: the mixer tab (slider snap table, value texts, darkened channel
// bars, bar colours, EDIT trims through the hooks, ON AIR master trims stored and applied) and
// the routing page (loading, summaries, Align, matrix resize, rows, device lists, Apply with
// the restart rule and a failed save).

#include "audio/widgets/audiochannelwindow.h"
#include "audio/widgets/channelmeterbar.h"

#include "app/widgets/controllerskin.h"
#include "support/testmain.h"

#include <QDir>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

using namespace plovis;

namespace {

// One object sits on both sides of the window's hooks. A test writes the fields that the window
// reads through its getters, and reads back what the window sent out in setTrims and applied. The
// window sees a changed field the next time it asks, so tests alter the log after the window is
// built and then call a refresh or a tick.
struct HookLog
{
    // No value means that no clip is in EDIT, which shows as 0.0 and disabled sliders. A value of
    // all zeros is a clip with untouched trims, so the two must not be mixed up.
    std::optional<AudioChannelWindow::Trims> editTrims;
    bool editable = true;
    // Zero-based channel and trim in tenths of a dB, in the order of the calls. The slider named
    // editChannelTrim5 is recorded as channel 4.
    QList<QPair<int, int>> setTrims;
    bool acceptTrim = true;
    AudioChannelWindow::Peaks editPeaks{};
    int editChannels = 0;
    AudioChannelWindow::Peaks onAirPeaks{};
    int onAirChannels = 0;
    // One entry per call, so its size tells how often the window applied and not just what it
    // applied last.
    QList<AudioRoutingConfig> applied;
    // An empty id stands for the system default device.
    QString programDevice;
    bool videoAllowed = true;
};

// The lambdas keep a reference to the log, not a copy. The log has to outlive the window that gets
// these hooks, which is why the tests declare it before the window.
AudioChannelWindow::Hooks hooksFor(HookLog& log)
{
    AudioChannelWindow::Hooks hooks;
    hooks.editChannelTrims = [&log] { return log.editTrims; };
    hooks.editTrimsEditable = [&log] { return log.editable; };
    // The call is recorded before the answer is given, so a trim that is turned down would show up
    // in setTrims as well.
    hooks.setEditChannelTrim = [&log](int channel, int trim) {
        log.setTrims.append({channel, trim});
        return log.acceptTrim;
    };
    hooks.editChannelPeaks = [&log] { return log.editPeaks; };
    hooks.editMediaChannels = [&log] { return log.editChannels; };
    hooks.onAirChannelPeaks = [&log] { return log.onAirPeaks; };
    hooks.onAirMediaChannels = [&log] { return log.onAirChannels; };
    hooks.applyRouting = [&log](const AudioRoutingConfig& routing) { log.applied.append(routing); };
    hooks.currentProgramDeviceId = [&log] { return log.programDevice; };
    hooks.videoOutputAllowed = [&log] { return log.videoAllowed; };
    return hooks;
}

// Searches by object name at any depth below the window. Callers use the result straight away, so
// for a widget that was renamed or has another type the warning is what tells which name was not
// found.
template <typename T>
T* child(QWidget& window, const QString& name)
{
    T* widget = window.findChild<T*>(name);
    if (!widget)
        qWarning() << "no widget" << name;
    return widget;
}

// Builds an extra output with a plain stereo routing: media channel 1 to output channel 1, and 2
// to 2. The made-up device name differs from the names in the device list, so a test can tell
// whether a shown name came from the stored routing or from the list.
AudioRoutingOutput extraOutput(const QString& id, int channels, int delayMs, bool enabled)
{
    AudioRoutingOutput output;
    output.deviceId = id;
    output.deviceName = id.isEmpty() ? QString() : QStringLiteral("Name of ") + id;
    output.channels = channels;
    output.delayMs = delayMs;
    output.enabled = enabled;
    // Both matrices are cleared first, so the two cells set below are the only ones on, whatever a
    // new output starts with. The first index is the source channel, the second the output
    // channel.
    output.deckMatrix = AudioChannelMatrix{};
    output.mixMatrix = AudioChannelMatrix{};
    output.deckMatrix[0][0] = 1.0f;
    output.deckMatrix[1][1] = 1.0f;
    return output;
}

} // namespace

// The tests share one settings file in a temporary folder, one fake device list program and one
// translator. A window reads the stored routing while it is built, so a test saves its routing
// first, then makes the window, then works on widgets found by name. Results are checked in three
// places: the widgets, the settings file and the log.
class TestAudioChannelWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    // Given to each window as its device list program, so the lists hold the same two devices on
    // any machine.
    QString listProgram;
    QTranslator english;

    // A device list program answering two devices.
    QString writeListProgram()
    {
        const QString path = folder.filePath(QStringLiteral("list.sh"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        // The script answers the same JSON whatever arguments it gets. printf with '%s' prints the
        // text as it is, so nothing in the JSON is read as a format.
        file.write("#!/bin/sh\nprintf '%s' '{\"default\":\"dev_a\",\"devices\":[{\"id\":\"dev_a\",\"name\":\"Device A\"},"
                   "{\"id\":\"dev_b\",\"name\":\"Device B\"}]}'\n");
        // Closed before it is ever run: the write is buffered until then, and Linux does not
        // execute a file that is still open for writing.
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    // The window has no parent, so the returned pointer is its sole owner and the window goes at
    // the end of the test. Save the routing before calling this, as a later save is not what the
    // window loaded.
    std::unique_ptr<AudioChannelWindow> makeWindow(HookLog& log)
    {
        return std::make_unique<AudioChannelWindow>(hooksFor(log), nullptr, listProgram);
    }

    // The window's device list has arrived (the monitor runs once at construction).
    static bool waitForDevices(AudioChannelWindow& window, QComboBox* combo)
    {
        Q_UNUSED(window);
        // dev_b is the sign that the program has answered. A row also lists its own stored device
        // when the program does not name it, so waiting for dev_a in a row stored with dev_a would
        // prove nothing.
        return QTest::qWaitFor([combo] { return combo->findData(QStringLiteral("dev_b")) >= 0; }, 15000);
    }

private slots:
    // Runs once before the tests. If a check here fails, Qt Test runs none of them, so a missing
    // translation or script shows up as one failure and not as many odd ones.
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        // Installed before a window exists, because the tests compare the English texts. The
        // translator is a member so that it lives as long as the tests run.
        QCoreApplication::installTranslator(&english);
        listProgram = writeListProgram();
        QVERIFY(!listProgram.isEmpty());
    }

    // Qt Test calls this before each test and also before each data row, so trims or outputs
    // stored by one row are gone in the next.
    void init()
    {
        // Points the settings at the temporary folder, so the routing of the user who runs the
        // tests stays untouched. It also undoes another path that a test may have set.
        qApp->setProperty("plovis.settingsFile", folder.filePath(QStringLiteral("user.ini")));
        QVERIFY(saveAudioRouting(AudioRoutingConfig()));
    }

    // Slider positions are tenths of a dB and snap to the nearest half dB, a multiple of 5: 3
    // becomes 5 and reads +0.5, -2 becomes 0. The label shows the snapped trim, not the slider's
    // position.
    void snapTable_data()
    {
        QTest::addColumn<int>("slider");
        QTest::addColumn<int>("trim");
        QTest::addColumn<QString>("text");
        QTest::newRow("-600") << -600 << -600 << QStringLiteral("OFF");
        // -595 is already a multiple of 5, yet it goes down to OFF. One step higher, -594 rounds
        // to -595 and reads -59.5, so these two rows pin down where OFF begins.
        QTest::newRow("-595") << -595 << -600 << QStringLiteral("OFF");
        QTest::newRow("-594") << -594 << -595 << QStringLiteral("-59.5");
        // A small negative value that rounds to zero must read 0.0, with no sign left in front.
        QTest::newRow("-2") << -2 << 0 << QStringLiteral("0.0");
        QTest::newRow("3") << 3 << 5 << QStringLiteral("+0.5");
        QTest::newRow("-3") << -3 << -5 << QStringLiteral("-0.5");
        QTest::newRow("60") << 60 << 60 << QStringLiteral("+6.0");
        QTest::newRow("120") << 120 << 120 << QStringLiteral("+12.0");
    }

    void snapTable()
    {
        QFETCH(int, slider);
        QFETCH(int, trim);
        QFETCH(QString, text);
        HookLog log;
        // A value with all trims at zero, so that a clip counts as present and the EDIT half is
        // live.
        log.editTrims = AudioChannelWindow::Trims{};
        auto window = makeWindow(log);
        window->refreshEditTrims();

        // ON AIR: stored and applied with the snapped value.
        auto* onAir = child<QSlider>(*window, QStringLiteral("onAirChannelTrim3"));
        // QSlider reports a value only when it changes. A row equal to the slider's starting
        // position would store and apply nothing, and the count of one below would fail.
        onAir->setValue(slider);
        QCOMPARE(child<QLabel>(*window, QStringLiteral("onAirChannelValue3"))->text(), text);
        QCOMPARE(onAir->value(), slider); // the slider itself stays where it is
        // Widget names count channels from 1 and the arrays from 0, so onAirChannelTrim3 is index
        // 2.
        QCOMPARE(loadAudioRouting().masterTrimTenthsDb[2], trim);
        QCOMPARE(log.applied.size(), 1);
        QCOMPARE(log.applied.last().masterTrimTenthsDb[2], trim);

        // EDIT: sent through the hook.
        child<QSlider>(*window, QStringLiteral("editChannelTrim5"))->setValue(slider);
        QCOMPARE(child<QLabel>(*window, QStringLiteral("editChannelValue5"))->text(), text);
        // Compares the whole list, so it also proves that one move sends one call, with the
        // snapped trim and not the raw slider value.
        QCOMPARE(log.setTrims, (QList<QPair<int, int>>{{4, trim}}));
    }

    void editTrimsFollowTheClip()
    {
        HookLog log;
        auto window = makeWindow(log);
        window->refreshEditTrims();
        // No clip in EDIT: 0.0, disabled, reset disabled.
        auto* slider = child<QSlider>(*window, QStringLiteral("editChannelTrim1"));
        QCOMPARE(child<QLabel>(*window, QStringLiteral("editChannelValue1"))->text(), QStringLiteral("0.0"));
        QVERIFY(!slider->isEnabled());
        QVERIFY(!child<QPushButton>(*window, QStringLiteral("audioChannelEditReset"))->isEnabled());
        QVERIFY(log.setTrims.isEmpty());

        AudioChannelWindow::Trims trims{};
        // 7 is not a multiple of 5 on purpose. A trim that comes from the clip is shown as it is,
        // +0.7, and snapping is left to moves of the slider.
        trims[0] = 7;
        trims[15] = -600;
        log.editTrims = trims;
        window->refreshEditTrims();
        QCOMPARE(slider->value(), 7); // not snapped
        QCOMPARE(child<QLabel>(*window, QStringLiteral("editChannelValue1"))->text(), QStringLiteral("+0.7"));
        QCOMPARE(child<QLabel>(*window, QStringLiteral("editChannelValue16"))->text(), QStringLiteral("OFF"));
        QVERIFY(slider->isEnabled());
        // The refresh moves the sliders from code, and that must not count as a user's move.
        // Otherwise just showing this clip would send its 7 back as 5 and change it.
        QVERIFY(log.setTrims.isEmpty()); // refreshing sends nothing back

        log.editable = false; // a locked clip
        window->refreshEditTrims();
        QVERIFY(!slider->isEnabled());

        // The lock is lifted again first, because click() does nothing on a disabled button.
        log.editable = true;
        window->refreshEditTrims();
        child<QPushButton>(*window, QStringLiteral("audioChannelEditReset"))->click();
        // Reset sends one call per channel in channel order, also for the fourteen channels that
        // were at 0 already.
        QCOMPARE(log.setTrims.size(), 16);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(log.setTrims.at(i), qMakePair(i, 0));
    }

    void onAirResetStoresOnce()
    {
        AudioRoutingConfig stored;
        // Stored before the window is built, so the checks on channel 16 show that the sliders
        // start from the file. It also gives the drag below a start at -100.
        stored.masterTrimTenthsDb.fill(-100);
        QVERIFY(saveAudioRouting(stored));
        HookLog log;
        auto window = makeWindow(log);
        QCOMPARE(child<QSlider>(*window, QStringLiteral("onAirChannelTrim16"))->value(), -100);
        QCOMPARE(child<QLabel>(*window, QStringLiteral("onAirChannelValue16"))->text(), QStringLiteral("-10.0"));
        // A drag stores and applies on every step.
        auto* slider = child<QSlider>(*window, QStringLiteral("onAirChannelTrim1"));
        // Four moves: -95, -90, -85 and -80. All are multiples of 5, so snapping does not merge or
        // shift a step, and four applies are expected.
        for (int v = -95; v <= -80; v += 5)
            slider->setValue(v);
        QCOMPARE(log.applied.size(), 4);
        QCOMPARE(loadAudioRouting().masterTrimTenthsDb[0], -80);
        // Emptied so that the next count covers the reset alone.
        log.applied.clear();
        child<QPushButton>(*window, QStringLiteral("audioChannelOnAirReset"))->click();
        // The ON AIR trims live together in one routing, so resetting all sixteen is one store and
        // one apply. The EDIT reset goes through a hook per channel and makes sixteen calls.
        QCOMPARE(log.applied.size(), 1);
        QCOMPARE(loadAudioRouting().masterTrimTenthsDb, AudioChannelWindow::Trims{});
        QCOMPARE(slider->value(), 0);
    }

    void channelBarsAndInfo()
    {
        HookLog log;
        log.editChannels = 2;
        // All sixteen channels get a level although the media has two. The bars must go by the
        // channel count, not by whether a level is there.
        log.editPeaks.fill(-12.0);
        log.onAirChannels = 0;
        auto window = makeWindow(log);
        // The window is not shown here and its meters run only while it is, so the test makes the
        // tick itself.
        window->runMeterTick();
        for (int i = 1; i <= 16; ++i) {
            const bool exists = i <= 2;
            QCOMPARE(child<ChannelMeterBar>(*window, QStringLiteral("editChannelMeter%1").arg(i))->isActive(), exists);
            QCOMPARE(child<QLabel>(*window, QStringLiteral("editChannelNumber%1").arg(i))->isEnabled(), exists);
            QVERIFY(!child<ChannelMeterBar>(*window, QStringLiteral("onAirChannelMeter%1").arg(i))->isActive());
        }
        QCOMPARE(child<QLabel>(*window, QStringLiteral("audioChannelEditInfo"))->text(), QStringLiteral("Media channels: 2"));
        QCOMPARE(child<QLabel>(*window, QStringLiteral("audioChannelOnAirInfo"))->text(), QStringLiteral("No media"));
        // Sliders are not affected by the media's channel count.
        QVERIFY(child<QSlider>(*window, QStringLiteral("onAirChannelTrim9"))->isEnabled());
    }

    // The bar covers -60 to 0 dB, two rows per dB at 120 rows. -30 dB lights (60 - 30) * 2 = 60
    // rows and -12 dB lights 96; +3 dB would need 126 and is held at 120, and -80 dB falls below
    // the scale and lights none.
    void barColours_data()
    {
        QTest::addColumn<double>("db");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("litRows"); // of 120
        QTest::addColumn<QString>("colour");
        QTest::newRow("+3 dB: full red") << 3.0 << true << 120 << QStringLiteral("#ff4a40");
        QTest::newRow("-12 dB: yellow") << -12.0 << true << 96 << QStringLiteral("#f2c94c");
        QTest::newRow("-30 dB: teal") << -30.0 << true << 60 << QStringLiteral("#2bd1be");
        QTest::newRow("-80 dB: active, no bar") << -80.0 << true << 0 << QString();
        // NaN is neither above nor below a limit, so limiting by comparison alone can let it
        // through. The channel stays active but must draw nothing.
        QTest::newRow("NaN: no bar") << qQNaN() << true << 0 << QString();
        // At -3 dB an active bar would light 114 rows, so a result of 0 comes from the missing
        // channel and not from the level.
        QTest::newRow("missing channel: dark") << -3.0 << false << 0 << QString();
    }

    void barColours()
    {
        QFETCH(double, db);
        QFETCH(bool, active);
        QFETCH(int, litRows);
        QFETCH(QString, colour);
        ChannelMeterBar bar;
        // The height sets the scale of the expected rows: with another height the numbers in the
        // table no longer hold.
        bar.resize(6, 120);
        bar.setLevel(db, active);
        QCOMPARE(bar.isActive(), active);
        const QImage image = bar.grab().toImage();
        int lit = 0;
        for (int y = 0; y < image.height(); ++y) {
            // Samples one column in the middle of the six pixels and counts the rows that differ
            // from the bar's background. Each lit row must have the same colour, since the level
            // colours the whole bar and not zones of it.
            const QColor pixel = image.pixelColor(3, y);
            if (pixel != QColor(QStringLiteral("#0e1013"))) {
                ++lit;
                QCOMPARE(pixel.name(), colour);
            }
        }
        QCOMPARE(lit, litRows);
    }

    void routingLoadsIntoThePage()
    {
        AudioRoutingConfig stored;
        // The offset counts from 0 and the page shows channels from 1, so 6 reads 7 / 8.
        stored.pflChannelOffset = 6;
        stored.mainMatrix = AudioChannelMatrix{};
        // A cell between 0 and 1 shows as a ticked box, as a box has no level. Apply writes what
        // the page holds, so this 0.5 comes back from the file as 1.0.
        stored.mainMatrix[2][1] = 0.5f;
        QVERIFY(saveAudioRouting(stored));
        HookLog log;
        auto window = makeWindow(log);
        QCOMPARE(child<QComboBox>(*window, QStringLiteral("audioRoutingPflPair"))->currentText(), QStringLiteral("7 / 8"));
        QVERIFY(child<QCheckBox>(*window, QStringLiteral("audioRoutingMain3R"))->isChecked());
        QVERIFY(!child<QCheckBox>(*window, QStringLiteral("audioRoutingMain1L"))->isChecked());
        QVERIFY(!child<QWidget>(*window, QStringLiteral("audioRoutingAddOutput"))->isEnabled()); // stereo mode
        child<QPushButton>(*window, QStringLiteral("audioRoutingApply"))->click();
        QCOMPARE(loadAudioRouting().mainMatrix[2][1], 1.0f);
        QCOMPARE(loadAudioRouting().pflChannelOffset, 6);
        QCOMPARE(log.applied.size(), 1);
        QCOMPARE(child<QLabel>(*window, QStringLiteral("audioRoutingStatus"))->text(), QStringLiteral("Applied."));
    }

    void stereoModeSummaryAndAlign()
    {
        AudioRoutingConfig stored;
        stored.mainDelayMs = 15;
        // Delays of 40 to 43 ms, and the fourth output is not in use. That lets the test tell
        // apart outputs that Align changes and one it must leave alone.
        for (int i = 0; i < 4; ++i)
            stored.outputs.append(extraOutput(QStringLiteral("dev_%1").arg(i), 2, 40 + i, i != 3));
        QVERIFY(saveAudioRouting(stored));
        HookLog log;
        auto window = makeWindow(log);
        auto* summary = child<QLabel>(*window, QStringLiteral("audioRoutingSyncSummary"));
        // In stereo mode the extra outputs do not play, so the summary leaves them out. If they
        // counted, the difference would be 42 - 15 = 27 ms instead of 0.
        QCOMPARE(summary->text(), QStringLiteral("ON AIR output (System Default): delay 15 ms\n"
                                                 "Largest difference between outputs: 0 ms"));
        child<QPushButton>(*window, QStringLiteral("audioRoutingAlign"))->click();
        const AudioRoutingConfig page = window->routingFromUi();
        // Align brings outputs to the largest delay among those that play. Here that is the ON AIR
        // output alone, so its 15 ms is written to the used rows, although they held more.
        QCOMPARE(page.mainDelayMs, 15);
        QCOMPARE(page.outputs[0].delayMs, 15);
        QCOMPARE(page.outputs[2].delayMs, 15);
        QCOMPARE(page.outputs[3].delayMs, 43); // without Use
        QCOMPARE(loadAudioRouting(), stored);  // nothing stored until Apply
    }

    void customModeAlign()
    {
        AudioRoutingConfig stored;
        stored.multichannel = true;
        stored.mainDelayMs = 20;
        // With the ON AIR output at 20 ms the delays in use are 20, 35 and 10, so Align goes to
        // 35. The 90 ms belongs to an output that is not in use and must neither set the target
        // nor be changed.
        stored.outputs = {extraOutput(QStringLiteral("dev_a"), 2, 35, true), extraOutput(QStringLiteral("dev_x"), 2, 90, false),
                          extraOutput(QStringLiteral("dev_b"), 2, 10, true)};
        QVERIFY(saveAudioRouting(stored));
        HookLog log;
        log.programDevice = QStringLiteral("dev_a");
        auto window = makeWindow(log);
        auto* combo = child<QGroupBox>(*window, QStringLiteral("audioRoutingOutput1"))->findChild<QComboBox*>(QStringLiteral("routingDevice"));
        // The summary below expects the names from the device list, so the list has to be there
        // first.
        QVERIFY(waitForDevices(*window, combo));
        child<QPushButton>(*window, QStringLiteral("audioRoutingAlign"))->click();
        const AudioRoutingConfig page = window->routingFromUi();
        QCOMPARE(page.mainDelayMs, 35);
        QCOMPARE(page.outputs[0].delayMs, 35);
        QCOMPARE(page.outputs[1].delayMs, 90);
        QCOMPARE(page.outputs[2].delayMs, 35);
        // The second output is left out, but the third keeps its own number, so the lines match
        // the rows on the page.
        QCOMPARE(child<QLabel>(*window, QStringLiteral("audioRoutingSyncSummary"))->text(),
                 QStringLiteral("ON AIR output (Device A): delay 35 ms\n"
                                "Output 1 (Device A): delay 35 ms\n"
                                "Output 3 (Device B): delay 35 ms\n"
                                "Largest difference between outputs: 0 ms"));
    }

    // Covers the three ways the device can change: from the default, between two devices, and back
    // to the default, where the empty id has to replace a name shown before.
    void mainOutputNameFollowsTheDeviceChosenElsewhere_data()
    {
        QTest::addColumn<QString>("builtWith");
        QTest::addColumn<QString>("chosenLater");
        QTest::addColumn<QString>("name");
        QTest::newRow("a device after the default") << QString() << QStringLiteral("dev_b") << QStringLiteral("Device B");
        QTest::newRow("another device") << QStringLiteral("dev_a") << QStringLiteral("dev_b") << QStringLiteral("Device B");
        QTest::newRow("the default after a device") << QStringLiteral("dev_b") << QString() << QStringLiteral("System Default");
    }

    // The ON AIR device is chosen on the audio output page while this window lives on: shown
    // again, the routing page names the device now applied, not the one of its first build.
    void mainOutputNameFollowsTheDeviceChosenElsewhere()
    {
        QFETCH(QString, builtWith);
        QFETCH(QString, chosenLater);
        QFETCH(QString, name);
        AudioRoutingConfig stored;
        stored.outputs = {extraOutput(QStringLiteral("dev_a"), 2, 0, true)};
        QVERIFY(saveAudioRouting(stored));
        HookLog log;
        log.programDevice = builtWith;
        auto window = makeWindow(log);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* combo = child<QGroupBox>(*window, QStringLiteral("audioRoutingOutput1"))->findChild<QComboBox*>(QStringLiteral("routingDevice"));
        QVERIFY(waitForDevices(*window, combo));
        auto* title = child<QLabel>(*window, QStringLiteral("audioRoutingMainTitle"));
        QVERIFY(title);
        window->hide();
        // Nothing tells the window about this change. It can notice only by asking the hook again
        // when it is shown.
        log.programDevice = chosenLater;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(title->text(), QStringLiteral("ON AIR output (%1)").arg(name));
        QVERIFY(child<QLabel>(*window, QStringLiteral("audioRoutingSyncSummary"))
                    ->text()
                    .startsWith(QStringLiteral("ON AIR output (%1): delay").arg(name)));
    }

    void matrixFollowsTheChannelCount()
    {
        AudioRoutingConfig stored;
        stored.multichannel = true;
        AudioRoutingOutput output = extraOutput(QString(), 4, 0, true);
        output.deckMatrix[2][2] = 1.0f; // column 3
        // The page puts the programme rows below the sixteen media channels, so mixMatrix[1][3] is
        // the box routingMatrix18_4.
        output.mixMatrix[1][3] = 1.0f;  // PGM R -> column 4
        stored.outputs = {output};
        QVERIFY(saveAudioRouting(stored));
        HookLog log;
        auto window = makeWindow(log);
        auto* box = child<QGroupBox>(*window, QStringLiteral("audioRoutingOutput1"));
        auto* channels = box->findChild<QSpinBox*>(QStringLiteral("routingChannels"));
        // Going down to two channels drops columns 3 and 4 together with their ticks. Going back
        // up to four brings the columns back empty, so a routing that was out of sight does not
        // return unnoticed.
        channels->setValue(2);
        AudioRoutingConfig page = window->routingFromUi();
        QCOMPARE(page.outputs[0].deckMatrix[0][0], 1.0f);
        QCOMPARE(page.outputs[0].deckMatrix[1][1], 1.0f);
        QCOMPARE(page.outputs[0].deckMatrix[2][2], 0.0f);
        channels->setValue(4);
        page = window->routingFromUi();
        QCOMPARE(page.outputs[0].deckMatrix[0][0], 1.0f);
        QCOMPARE(page.outputs[0].deckMatrix[2][2], 0.0f);
        QCOMPARE(page.outputs[0].mixMatrix[1][3], 0.0f);
        QVERIFY(box->findChild<QCheckBox*>(QStringLiteral("routingMatrix18_4")));
        QVERIFY(!box->findChild<QCheckBox*>(QStringLiteral("routingMatrix18_4"))->isChecked());
    }

    void removingAndAddingRows()
    {
        AudioRoutingConfig stored;
        stored.multichannel = true;
        stored.outputs = {extraOutput(QStringLiteral("dev_a"), 2, 0, true), extraOutput(QStringLiteral("dev_b"), 2, 0, true),
                          extraOutput(QStringLiteral("dev_c"), 2, 0, true), extraOutput(QStringLiteral("dev_d"), 2, 0, true)};
        QVERIFY(saveAudioRouting(stored));
        HookLog log;
        auto window = makeWindow(log);
        auto* add = child<QPushButton>(*window, QStringLiteral("audioRoutingAddOutput"));
        QVERIFY(!add->isEnabled()); // four rows
        // Removing the first row closes the gap: the others move up in the list and in their
        // titles.
        child<QGroupBox>(*window, QStringLiteral("audioRoutingOutput1"))->findChild<QPushButton*>(QStringLiteral("routingRemove"))->click();
        QVERIFY(add->isEnabled());
        // A row keeps the object name it was built with. After the removal audioRoutingOutput2 is
        // the first row and is titled Output 1, so names and positions no longer agree.
        auto* second = child<QGroupBox>(*window, QStringLiteral("audioRoutingOutput2"));
        QCOMPARE(second->findChildren<QLabel*>().first()->text(), QStringLiteral("Output 1"));
        QCOMPARE(window->routingFromUi().outputs.size(), 3);
        QCOMPARE(window->routingFromUi().outputs[0].deviceId, QStringLiteral("dev_b"));
        add->click();
        const AudioRoutingConfig page = window->routingFromUi();
        QCOMPARE(page.outputs.size(), 4);
        // A new row starts usable: default device, two channels, and a straight stereo routing.
        QCOMPARE(page.outputs[3].deviceId, QString());
        QCOMPARE(page.outputs[3].channels, 2);
        QCOMPARE(page.outputs[3].deckMatrix[1][1], 1.0f);
        QVERIFY(!add->isEnabled());
    }

    void deviceLists()
    {
        AudioRoutingConfig stored;
        stored.multichannel = true;
        // The first row stores a device that the list program does not name, the second the NDI
        // entry, which is not a device of that program.
        stored.outputs = {extraOutput(QStringLiteral("unplugged"), 2, 0, true), extraOutput(QStringLiteral("plovis:ndi"), 2, 0, true)};
        QVERIFY(saveAudioRouting(stored));
        HookLog log;
        log.videoAllowed = false; // an audio-only project
        auto window = makeWindow(log);
        auto* first = child<QGroupBox>(*window, QStringLiteral("audioRoutingOutput1"))->findChild<QComboBox*>(QStringLiteral("routingDevice"));
        auto* second = child<QGroupBox>(*window, QStringLiteral("audioRoutingOutput2"))->findChild<QComboBox*>(QStringLiteral("routingDevice"));
        QVERIFY(waitForDevices(*window, first));
        QCOMPARE(first->count(), 5); // default, NDI, two devices, the stored one
        QCOMPARE(first->currentData().toString(), QStringLiteral("unplugged"));
        QCOMPARE(first->currentText(), QStringLiteral("Name of unplugged"));
        QCOMPARE(second->currentData().toString(), QStringLiteral("plovis:ndi"));
        auto* model = qobject_cast<QStandardItemModel*>(second->model());
        // NDI is greyed out but stays in the list, so a stored choice of it is still shown and is
        // not lost in an audio-only project. The tooltip gives the reason.
        QVERIFY(model && !model->item(1)->isEnabled());
        QCOMPARE(second->itemData(1, Qt::ToolTipRole).toString(),
                 QStringLiteral("This project is Audio Only. External video output is not available."));
        first->setCurrentIndex(first->findData(QStringLiteral("dev_b")));
        window->refreshOutputDevices();
        QCOMPARE(first->currentData().toString(), QStringLiteral("dev_b"));
        // The unplugged device was listed because it was the row's choice. With dev_b chosen
        // instead, the refresh drops it and four entries are left.
        QCOMPARE(first->count(), 4);
    }

    // Delays and the PFL pair change at once. Whatever alters which devices are opened, with how
    // many channels or how many outputs, is stored and waits for a restart; that includes taking
    // an output out of use and leaving the custom mode.
    void applyRestartRule_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("status");
        const QString applied = QStringLiteral("Applied.");
        const QString restart = QStringLiteral("Saved. Changed devices, channel counts or added outputs take effect after Orvane restarts.");
        QTest::newRow("delay") << QStringLiteral("delay") << applied;
        QTest::newRow("main delay") << QStringLiteral("main delay") << applied;
        QTest::newRow("pfl pair") << QStringLiteral("pfl") << applied;
        QTest::newRow("device") << QStringLiteral("device") << restart;
        QTest::newRow("channels") << QStringLiteral("channels") << restart;
        QTest::newRow("use") << QStringLiteral("use") << restart;
        QTest::newRow("add") << QStringLiteral("add") << restart;
        QTest::newRow("remove") << QStringLiteral("remove") << restart;
        QTest::newRow("stereo mode") << QStringLiteral("stereo") << restart;
    }

    void applyRestartRule()
    {
        // A word that matches none of the branches below changes nothing on the page, so a new row
        // needs its own branch too.
        QFETCH(QString, change);
        AudioRoutingConfig stored;
        stored.multichannel = true;
        // The routing page has no control for the master trims. The value is there to show that
        // Apply carries it over and does not write a zero.
        stored.masterTrimTenthsDb[4] = -30;
        stored.outputs = {extraOutput(QStringLiteral("dev_a"), 2, 0, true), extraOutput(QStringLiteral("dev_b"), 2, 0, true)};
        QVERIFY(saveAudioRouting(stored));
        HookLog log;
        auto window = makeWindow(log);
        auto* box = child<QGroupBox>(*window, QStringLiteral("audioRoutingOutput1"));
        // The device change looks dev_b up in the list; before the list arrives the lookup can
        // give -1, which would clear the choice.
        QVERIFY(waitForDevices(*window, box->findChild<QComboBox*>(QStringLiteral("routingDevice"))));
        if (change == QLatin1String("delay"))
            box->findChild<QSpinBox*>(QStringLiteral("routingDelay"))->setValue(30);
        else if (change == QLatin1String("main delay"))
            child<QSpinBox>(*window, QStringLiteral("audioRoutingMainDelay"))->setValue(30);
        else if (change == QLatin1String("pfl"))
            child<QComboBox>(*window, QStringLiteral("audioRoutingPflPair"))->setCurrentIndex(2);
        else if (change == QLatin1String("device")) {
            auto* combo = box->findChild<QComboBox*>(QStringLiteral("routingDevice"));
            combo->setCurrentIndex(combo->findData(QStringLiteral("dev_b")));
        } else if (change == QLatin1String("channels"))
            box->findChild<QSpinBox*>(QStringLiteral("routingChannels"))->setValue(4);
        else if (change == QLatin1String("use"))
            box->findChild<QCheckBox*>(QStringLiteral("routingUse"))->setChecked(false);
        else if (change == QLatin1String("add"))
            child<QPushButton>(*window, QStringLiteral("audioRoutingAddOutput"))->click();
        else if (change == QLatin1String("remove"))
            box->findChild<QPushButton*>(QStringLiteral("routingRemove"))->click();
        else if (change == QLatin1String("stereo"))
            child<QRadioButton>(*window, QStringLiteral("audioRoutingStereoMode"))->setChecked(true);
        // Taken before the click, so the file, the applied routing and the window's copy are
        // compared with what the user saw and not with what Apply left on the page.
        const AudioRoutingConfig page = window->routingFromUi();
        child<QPushButton>(*window, QStringLiteral("audioRoutingApply"))->click();
        QTEST(child<QLabel>(*window, QStringLiteral("audioRoutingStatus"))->text(), "status");
        // The round trip: stored as the page shows it, master trims carried over, applied once.
        QCOMPARE(loadAudioRouting(), page);
        QCOMPARE(loadAudioRouting().masterTrimTenthsDb[4], -30);
        QCOMPARE(log.applied.size(), 1);
        QCOMPARE(log.applied.first(), page);
        QCOMPARE(window->routingCopy(), page);
    }

    // A routing that cannot be stored is reported, not applied, and not taken over.
    void failedSaveIsAFailure()
    {
        HookLog log;
        auto window = makeWindow(log);
        child<QSpinBox>(*window, QStringLiteral("audioRoutingMainDelay"))->setValue(250);
        // A plain file stands where the settings path needs a folder, so user.ini cannot be
        // created below it. This fails for any user, while a folder without write permission would
        // not stop root.
        const QString blocker = folder.filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qApp->setProperty("plovis.settingsFile", blocker + QStringLiteral("/user.ini"));
        child<QPushButton>(*window, QStringLiteral("audioRoutingApply"))->click();
        // Put back before the checks, because a failing check leaves the test at once.
        qApp->setProperty("plovis.settingsFile", folder.filePath(QStringLiteral("user.ini")));
        QCOMPARE(child<QLabel>(*window, QStringLiteral("audioRoutingStatus"))->text(),
                 QStringLiteral("Could not save the routing. Nothing was applied; check that the settings file can be written."));
        QVERIFY(log.applied.isEmpty());
        // The page was set to 250, but the window's own copy stays at the last stored routing.
        // Otherwise a later trim move could store the refused delay along with it.
        QCOMPARE(window->routingCopy().mainDelayMs, 0);
    }

    void emptyHooksFallBack()
    {
        // Without hooks the window has nobody to ask or tell. It must still run its ticks and
        // refreshes, and the trims and the routing are stored all the same, since saving does not
        // depend on the apply hook.
        AudioChannelWindow window(AudioChannelWindow::Hooks{}, nullptr, listProgram);
        window.runMeterTick();
        window.refreshEditTrims();
        child<QPushButton>(window, QStringLiteral("audioChannelEditReset"))->click();
        child<QSlider>(window, QStringLiteral("onAirChannelTrim2"))->setValue(-50);
        QCOMPARE(loadAudioRouting().masterTrimTenthsDb[1], -50);
        QCOMPARE(child<QLabel>(window, QStringLiteral("audioChannelEditInfo"))->text(), QStringLiteral("No media"));
        child<QPushButton>(window, QStringLiteral("audioRoutingApply"))->click();
        QCOMPARE(child<QLabel>(window, QStringLiteral("audioRoutingStatus"))->text(), QStringLiteral("Applied."));
    }

    void showStartsAndHideStopsTheMeters()
    {
        HookLog log;
        int calls = 0;
        AudioChannelWindow::Hooks hooks = hooksFor(log);
        // Replaces one getter with a counter. The meter tick asks for the channel count, so the
        // calls show whether ticks are running.
        hooks.editMediaChannels = [&calls] {
            ++calls;
            return 1;
        };
        AudioChannelWindow window(std::move(hooks), nullptr, listProgram);
        QTest::qWait(150);
        QCOMPARE(calls, 0);
        window.show();
        // Waits for two calls, since a single one could come from showing the window and would not
        // prove that the ticks repeat.
        QTRY_VERIFY_WITH_TIMEOUT(calls >= 2, 10000);
        window.hide();
        // Read right after hiding and compared after a wait long enough for more ticks, so a timer
        // that runs on would be seen.
        const int seen = calls;
        QTest::qWait(200);
        QCOMPARE(calls, seen);
        window.setCurrentTab(1);
        QCOMPARE(window.findChild<QTabWidget*>(QStringLiteral("audioChannelTabs"))->currentIndex(), 1);
        QCOMPARE(window.windowTitle(), QStringLiteral("Audio Channels"));
    }

    // Both tabs in the controller skin, written to tests/artifacts/audiochannels-<tab>-<platform>.png.
    void sampler()
    {
        QString error;
        // The skin is set on the whole application and is not taken off again, so this test stays
        // last; tests that follow it would run with the skin.
        QVERIFY2(applyControllerSkin(qApp, defaultControllerSkinKey(), &error), qPrintable(error));
        AudioRoutingConfig stored;
        stored.multichannel = true;
        stored.masterTrimTenthsDb[1] = -600;
        stored.masterTrimTenthsDb[2] = 60;
        stored.outputs = {extraOutput(QStringLiteral("dev_b"), 4, 20, true)};
        QVERIFY(saveAudioRouting(stored));
        HookLog log;
        AudioChannelWindow::Trims trims{};
        trims[0] = -35;
        log.editTrims = trims;
        log.editChannels = 2;
        // The peaks match the channel counts of 2 and 4 and spread over the bar's colours, so the
        // picture shows lit and dark channels side by side.
        log.editPeaks = {-3.0, -14.0};
        log.onAirChannels = 4;
        log.onAirPeaks = {-20.0, -8.0, -2.0, -40.0};
        auto window = makeWindow(log);
        auto* combo = child<QGroupBox>(*window, QStringLiteral("audioRoutingOutput1"))->findChild<QComboBox*>(QStringLiteral("routingDevice"));
        QVERIFY(waitForDevices(*window, combo));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Fills the bars now, so the picture does not depend on whether the window's own timer has
        // ticked yet.
        window->runMeterTick();
        const QString folderPath = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
        QVERIFY(QDir().mkpath(folderPath));
        for (int tab = 0; tab < 2; ++tab) {
            window->setCurrentTab(tab);
            // Lets the tab change finish its layout and painting before the window is grabbed.
            QApplication::processEvents();
            const QImage image = window->grab().toImage();
            QVERIFY(!image.isNull());
            // The platform name keeps pictures from different Qt platforms apart, while a second
            // run on the same one overwrites its own.
            QVERIFY(image.save(folderPath + QStringLiteral("/audiochannels-%1-%2.png").arg(tab).arg(QGuiApplication::platformName())));
        }
    }
};

PLOVIS_TEST_MAIN(TestAudioChannelWindow)
#include "tst_audiochannelwindow.moc"
