/*
 * Drives a real ON AIR control panel through its public setters, its child widgets and its
 * operations object, and checks what it shows, emits, refuses, paints and lays out. A test builds
 * a fresh panel with makePanel, finds the controls by object name, feeds it state as the
 * controller would, and then reads texts, dynamic properties, signal spies or grabbed pixels. The
 * language manager, the settings file, the UI scale and the application style sheet outlive a
 * single test, so tests set them before the panel is built and put them back where others depend
 * on them. Event-counting filters check that the periodic polls cause no needless layout or
 * painting.
 */
#include "playout/widgets/programpanel.h"

#include "app/settingsstore.h"
#include "app/uilanguagemanager.h"
#include "app/widgets/controllerskin.h"
#include "app/widgets/rangemarkerslider.h"
#include "app/widgets/uimetrics.h"
#include "audio/widgets/audiofaderwidget.h"
#include "audio/widgets/audiometerwidget.h"
#include "audiolevels/leveldisplaynotifier.h"
#include "audiolevels/leveldisplaysettings.h"
#include "edit/widgets/hardwarepanelwidget.h"
#include "edit/widgets/opaquebackdrop.h"
#include "englishuilanguage.h"
#include "operations/controlleroperations.h"
#include "playout/widgets/auxmonitorview.h"
#include "playout/widgets/quadlegend.h"
#include "support/logcapture.h"
#include "support/testmain.h"
#include "support/textfit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QScopeGuard>
#include <QLayout>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWindow>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using plovis::test::LogCapture;

// Lets the aux timer record travel in a QVariant, which QTest::addColumn and QFETCH need for the
// auxTimerTexts table.
Q_DECLARE_METATYPE(AuxTimerInfo)

namespace {

// Searches all descendants by object name and type. The result is null when the name is missing
// and also when the object has another type, so a typed lookup checks both. Where several children
// share a name it returns just one of them; use findChildren to see the rest.
template <typename T = QWidget>
T* child(const QObject* root, const char* name)
{
    return root->findChild<T*>(QString::fromLatin1(name));
}

QPushButton* button(const QObject* root, const char* name)
{
    return child<QPushButton>(root, name);
}

// The tile's progress bar: the plain widget that carries the tile colour.
QWidget* progressBar(const QWidget* tile)
{
    // The bar is recognised by its barColor dynamic property rather than by an object name. The
    // search covers the whole tile and returns the first match, or null when no widget carries the
    // property.
    for (QWidget* widget : tile->findChildren<QWidget*>()) {
        if (widget->property("barColor").isValid())
            return widget;
    }
    return nullptr;
}

// Marks "do not check" in the bindings table. The lowest int lies far outside the fader range of
// -960 to 60, so it cannot be mistaken for an expected fader value.
constexpr int kSkip = std::numeric_limits<int>::min();

// Paint events per object name.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Counts before the widget handles the event, so a paint is recorded whatever it draws.
        // Unnamed widgets are gathered under the empty string, which still makes the hash
        // non-empty and so still fails an "is empty" check.
        if (event->type() == QEvent::Paint)
            ++paints[watched->objectName()];
        // False passes the event on. Returning true would swallow the paint and change the very
        // behaviour that is being measured.
        return false;
    }

    QHash<QString, int> paints;
};

// Events per type.
class EventTypeCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // One tally covers all the objects the filter is installed on; the watched object is not
        // recorded, so a count says that one of them got the event but not which.
        ++events[int(event->type())];
        return false;
    }

    QHash<int, int> events;
};

// Layout requests per object name.
class LayoutRequestCounter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A widget without an object name is listed under its class name, so the message of a
        // failed check still says what asked for a new layout.
        if (event->type() == QEvent::LayoutRequest)
            ++requests[watched->objectName().isEmpty() ? QString::fromLatin1(watched->metaObject()->className())
                                                       : watched->objectName()];
        return false;
    }

    QHash<QString, int> requests;
};

// "Repeat(1/3)-Next" style, as the playlist describes the End Mode.
QString describeForTest(const PlaylistItemSettings& settings, int pass)
{
    // Indexed by the integer value of the end mode, so the order here must match the
    // PlaylistEndMode enumerators. The endModeLabels rows rely on it too: 0 is Stop, 2 is Repeat
    // and 3 is Next.
    static const char* const names[] = {"Stop", "Pause", "Repeat", "Next", "Goto"};
    QString text = QString::fromLatin1(names[int(settings.endMode)]);
    // The pass and the repeat count appear for Repeat alone: pass 2 of 3 gives "Repeat(2/3)",
    // while Next with pass 2 stays "Next". The panel shows the result in capitals.
    if (settings.endMode == PlaylistEndMode::Repeat)
        text += QStringLiteral("(%1/%2)").arg(pass).arg(settings.repeatCount);
    return text;
}

} // namespace

// Qt Test calls initTestCase once, then for each private slot, and each row of its table, the slot
// followed by cleanup. Slots ending in _data supply the rows and are not tests themselves. No test
// depends on a panel left by another one.
class TestProgramPanel : public QObject
{
    Q_OBJECT

private:
    // Kept for the whole run, because tests switch the language with it and expect the panel to
    // follow.
    std::unique_ptr<plovis::UiLanguageManager> language;
    // Holds the settings file of the run. Tests also build paths in it to clips that do not exist,
    // where the panel needs a file path but no readable file.
    QTemporaryDir folder;
    // Owns the panel as its parent widget. Resetting it deletes the panel and its whole widget
    // tree, and from then on the raw pointer below must not be used.
    std::unique_ptr<QWidget> window;
    ProgramPanel* panel = nullptr;

    // With null operations the panel creates its own object, as initialStates and
    // panelWithoutOperationsBindsItsOwn check; otherwise it uses the given one. Settings and UI
    // scale that a test wants must be in place before this call, because the panel reads them
    // while it is built.
    ProgramPanel* makePanel(ControllerOperations* operations = nullptr)
    {
        // Assigning a new window deletes the previous one and its panel, so a second call within
        // one test leaves no old panel behind.
        window = std::make_unique<QWidget>();
        panel = new ProgramPanel(window.get(), operations);
        // Only the height is chosen here. The width is the panel's own, which sizes() checks to be
        // fixed at 616 before scaling.
        panel->resize(panel->width(), uiScaled(1000));
        return panel;
    }

    QLabel* remainingLabel() const { return child<QLabel>(panel, "programRemainingTime"); }

private slots:
    void initTestCase()
    {
        // From here on the settings path points into the temporary folder. This has to come before
        // the first panel, which reads its time mode from those settings.
        language = englishUiLanguage(folder.filePath(QStringLiteral("user.ini")));
        QVERIFY(language);
    }

    void cleanup()
    {
        // Runs after the test function has returned, so a ControllerOperations or a helper object
        // on that function's stack is already gone when the panel is deleted here.
        window.reset();
        panel = nullptr;
        // The scale is process-wide. It is put back after the panel has gone, so that a row at 1.5
        // does not change the sizes of the next test.
        setUiScale(1.0);
        // Empties the shared settings file. Otherwise a time mode or the Total choice stored by
        // one test would be loaded by the panel of the next.
        QSettings(settingsFilePath(), QSettings::IniFormat).clear();
    }

    // The other tests find the controls by these names, so a renamed control shows up here first
    // instead of as a null pointer in an unrelated test.
    void objectNamesAndTypes()
    {
        makePanel();
        QCOMPARE(panel->objectName(), QStringLiteral("programControlPanel"));
        // Without this attribute a plain QWidget subclass does not paint the background that a
        // style sheet gives it.
        QVERIFY(panel->testAttribute(Qt::WA_StyledBackground));
        for (const char* name : {"onAirQuadMonitor", "onAirMonitor", "programVideoModeGroup", "programActionPanel",
                                 "programEffectsActionPanel", "programTransportActionPanel", "programFtbActionPanel",
                                 "programRemainingHeader"})
            QVERIFY2(child(panel, name), name);
        // The typed lookup fails also when the name exists on a widget of another class. Most of
        // the checks below use it to fix the type along with the name.
        for (const char* name : {"onAirAuxMonitor2", "onAirAuxMonitor3"})
            QVERIFY2(child<AuxMonitorView>(panel, name), name);
        QVERIFY(child<QuadLegend>(panel, "onAirQuadLegend"));
        for (const char* name :
             {"programChannelMixerButton", "programMultiOutputButton", "programVideoOutputButton", "offAirButton",
              "programPlayButton", "programPauseButton", "ftbButton", "dskOnButton", "dskPlayButton", "dskPauseButton",
              "programTimeModeButton", "programRemainingTotalModeButton", "programFrameBackButton",
              "programFrameForwardButton", "programPlaybackRate050Button", "programPlaybackRate075Button",
              "programPlaybackRate100Button", "programPlaybackRate125Button", "programPlaybackRate150Button",
              "programPlaybackRate200Button", "programPlaybackRate300Button"})
            QVERIFY2(button(panel, name), name);
        for (const char* name : {"programSectionTitle", "onAirFileLabel", "programRemainingTime",
                                 "programEndModeValue", "programOut1TimerTag", "programControlModuleTitle"})
            QVERIFY2(child<QLabel>(panel, name), name);
        QVERIFY(child<QToolButton>(panel, "programBackgroundColorButton"));
        QVERIFY(child<QMenu>(panel, "programBackgroundColorMenu"));
        QVERIFY(child<QAction>(panel, "programBackgroundColorTitle"));
        QVERIFY(child<RangeMarkerSlider>(panel, "programSeekBar"));
        for (const char* name : {"programRemainingModule", "programEndModeModule", "programPlaybackRateModule",
                                 "programAuxTimer2", "programAuxTimer3"})
            QCOMPARE(child<HardwarePanelWidget>(panel, name)->variant(), 0);
        QCOMPARE(child<HardwarePanelWidget>(panel, "programMasterAudioStrip")->variant(), 1);
        // The two aux timer tiles give their inner labels the same names. Code that wants the
        // label of one output must first find the tile, programAuxTimer2 or programAuxTimer3, and
        // search inside it.
        QCOMPARE(panel->findChildren<QLabel*>(QStringLiteral("programAuxTimerValue")).size(), 2);
        QCOMPARE(panel->findChildren<QLabel*>(QStringLiteral("programAuxTimerClip")).size(), 2);
        // Three titles share this name, yet other tests fetch "the" title with child() and expect
        // the one of the remaining timer. Changing the order in which the modules are created
        // could make them read another title.
        QCOMPARE(panel->findChildren<QLabel*>(QStringLiteral("programControlModuleTitle")).size(), 3);
        QCOMPARE(panel->findChildren<QWidget*>(QStringLiteral("programControlModuleRule")).size(), 4);
        QVERIFY(child<QVariantAnimation>(panel, "programManualFadeAnimation"));
        // The accessor must hand out the same widget that carries the name, since the picture area
        // is reached both ways.
        QCOMPARE(panel->onAirMonitorContainer(), child(panel, "onAirMonitor"));
        QCOMPARE(panel->onAirMonitorContainer()->parentWidget(), child(panel, "onAirQuadMonitor"));
    }

    void sizes_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("1.0") << 1.0;
        QTest::newRow("1.5") << 1.5;
    }

    // Compares the layout numbers, given for scale 1, with the built panel at two scales. The
    // numbers are checked on minimum and maximum sizes and on size hints for the most part, so the
    // window need not be shown.
    void sizes()
    {
        QFETCH(double, scale);
        // Must come before makePanel, which scales the panel's height and builds the controls with
        // the current scale.
        setUiScale(scale);
        makePanel();
        // Computes the expected pixels on its own. lround rounds halves away from zero, so at 1.5
        // a height of 333 gives 499.5 and then 500, and a width of 41 gives 61.5 and then 62.
        const auto scaled = [scale](int px) { return int(std::lround(px * scale)); };
        // A size counts as fixed when minimum and maximum agree. The check macros return from this
        // lambda alone, so one wrong size does not stop the checks that follow it, and the null
        // check keeps a missing widget from being dereferenced.
        const auto fixed = [&](const char* name, int width, int height) {
            QWidget* widget = child(panel, name);
            QVERIFY2(widget, name);
            QCOMPARE(widget->minimumSize(), QSize(scaled(width), scaled(height)));
            QCOMPARE(widget->maximumSize(), QSize(scaled(width), scaled(height)));
        };
        // 616 is the monitor's width of 592 plus a margin of 12 on both sides; changing one of
        // these numbers means changing the others.
        QCOMPARE(panel->minimumWidth(), scaled(616));
        QCOMPARE(panel->maximumWidth(), scaled(616));
        QCOMPARE(panel->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        fixed("onAirQuadMonitor", 592, 333);
        fixed("onAirMonitor", 592, 333);
        fixed("programChannelMixerButton", 44, 22);
        // At least 60 wide: wider when the face needs it (textsFitTheirControls).
        for (const char* name : {"programMultiOutputButton", "programVideoOutputButton"}) {
            QCOMPARE(child(panel, name)->minimumWidth(), scaled(60));
            QCOMPARE(child(panel, name)->minimumHeight(), scaled(22));
            QCOMPARE(child(panel, name)->maximumHeight(), scaled(22));
        }
        fixed("programBackgroundColorButton", 42, 22);
        fixed("programTimeModeButton", 64, 22);
        fixed("programRemainingTotalModeButton", 48, 19);
        fixed("programFrameBackButton", 40, 26);
        fixed("programFrameForwardButton", 40, 26);
        fixed("dskOnButton", 100, 24);
        // The rate buttons are picked out by a dynamic property. Other push buttons lack it, and
        // an invalid QVariant reads as false, so they are passed over.
        for (QPushButton* rate : panel->findChildren<QPushButton*>()) {
            if (rate->property("playbackRateButton").toBool())
                QCOMPARE(rate->size(), QSize(scaled(38), scaled(20)));
        }
        QCOMPARE(child<QToolButton>(panel, "programBackgroundColorButton")->iconSize(), QSize(scaled(32), scaled(12)));
        QCOMPARE(child(panel, "programFtbActionPanel")->minimumWidth(), scaled(224));
        QCOMPARE(child(panel, "programMasterAudioStrip")->minimumWidth(), scaled(224));
        QCOMPARE(child(panel, "programMasterAudioStrip")->minimumHeight(), scaled(400));
        QCOMPARE(child(panel, "onAirFileLabel")->minimumHeight(), scaled(22));
        QCOMPARE(child(panel, "programSeekBar")->minimumHeight(), scaled(22));
        QCOMPARE(remainingLabel()->minimumHeight(), scaled(44));
        QCOMPARE(remainingLabel()->maximumHeight(), scaled(44));
        QCOMPARE(remainingLabel()->font().pointSizeF(), 22.0 * scale);
        fixed("programItemMute", 100, 24);
        fixed("programMasterMute", 100, 24);
        fixed("programItemInputSignal", 36, 22);
        for (const char* prefix : {"programItemFadeIn", "programItemFadeOut", "programMasterFadeIn",
                                   "programMasterFadeOut"}) {
            // The names of one fade row are built from a common prefix, for example
            // "programItemFadeIn" + "DurationSpinBox". The joined QByteArray is a temporary that
            // lasts until the call it is passed to has returned.
            const QByteArray name(prefix);
            fixed(name + "Button", 34, 20);
            // At least 41 wide: as wide as "60.0 s" needs (textsFitTheirControls).
            QWidget* spin = child(panel, name + "DurationSpinBox");
            QCOMPARE(spin->minimumWidth(), scaled(41));
            QCOMPARE(spin->minimumHeight(), scaled(24));
            QCOMPARE(spin->maximumHeight(), scaled(24));
            fixed(name + "DurationIncreaseButton", 18, 12);
            // The box is as wide as its text needs but at least 41. With 41 at scale 1, box, step
            // buttons and a gap of 1 make 41 + 18 + 1 = 60; the fade button of 34 and a gap of 4
            // bring the whole row to 98.
            const int spinWidth = std::max(scaled(41), spin->sizeHint().width());
            QCOMPARE(child(panel, name + "DurationControl")->sizeHint().width(), spinWidth + scaled(18) + scaled(1));
            QCOMPARE(child(panel, name + "Control")->sizeHint().width(),
                     scaled(34) + spinWidth + scaled(18) + scaled(1) + scaled(4));
        }
        fixed("programMasterLimitButton", 36, 22);
        for (const char* name : {"programItemMeterContainer", "programMasterMeterContainer"}) {
            QCOMPARE(child(panel, name)->minimumWidth(), scaled(36));
            QCOMPARE(child(panel, name)->maximumWidth(), scaled(36));
        }
        for (const char* name : {"programItemFader", "programMasterFader"})
            QCOMPARE(child(panel, name)->minimumHeight(), scaled(250));
        // Both fader columns fit the strip.
        const QWidget* strip = child(panel, "programMasterAudioStrip");
        for (const char* name : {"programItemFaderMeterGroup", "programMasterFaderMeterGroup", "programItemMute",
                                 "programMasterMute"}) {
            const QWidget* widget = child(panel, name);
            // right() is the last column inside a widget, left + width - 1, so it must be smaller
            // than the width of the strip and not merely equal to it.
            QVERIFY2(widget->geometry().right() < strip->width() && widget->geometry().left() >= 0, name);
        }
        for (const char* name : {"offAirButton", "programPlayButton", "programPauseButton", "ftbButton"}) {
            QCOMPARE(button(panel, name)->minimumWidth(), scaled(60));
            QCOMPARE(button(panel, name)->maximumHeight(), scaled(24));
        }
        QCOMPARE(panel->layout()->contentsMargins(), QMargins(scaled(12), scaled(12), scaled(12), scaled(12)));
        // Everything fits the panel's fixed width.
        const QRect monitor = child(panel, "onAirQuadMonitor")->geometry();
        QVERIFY(monitor.right() < panel->width());
        // The monitor starts right after the left margin, so its 592 columns end 12 before the
        // right edge of the panel.
        QCOMPARE(monitor.left(), scaled(12));
    }


    void audioStripNamesAndTypes()
    {
        makePanel();
        QWidget* strip = child(panel, "programMasterAudioStrip");
        // The fader reports its kind as an int, hence the cast of the enumerator. Swapping the two
        // would put the CLIP fader on the MASTER side while the names still matched.
        QCOMPARE(child<AudioFaderWidget>(strip, "programItemFader")->kind(), int(AudioFaderItem));
        QCOMPARE(child<AudioFaderWidget>(strip, "programMasterFader")->kind(), int(AudioFaderMaster));
        for (const char* name : {"programItemFader", "programMasterFader"})
            QVERIFY2(child<AudioFaderWidget>(strip, name)->compactTop(), name);
        for (const char* name : {"programItemAudioMeter", "programAudioMeter"}) {
            auto* meter = child<AudioMeterWidget>(strip, name);
            QVERIFY2(meter && meter->isExpanding() && meter->compactTop(), name);
        }
        QCOMPARE(child<QLabel>(strip, "programItemInputSignal")->text(), QStringLiteral("SIG"));
        QPushButton* limit = button(strip, "programMasterLimitButton");
        // The limiter is on from the start, and its tooltip names the ceiling in force, -1.0 until
        // one is set.
        QVERIFY(limit->isCheckable() && limit->isChecked());
        QCOMPARE(limit->contextMenuPolicy(), Qt::CustomContextMenu);
        QVERIFY(limit->toolTip().contains(QStringLiteral("-1.0")));
        for (const char* name : {"programItemMute", "programMasterMute"}) {
            QVERIFY2(button(strip, name)->isCheckable(), name);
            QCOMPARE(button(strip, name)->text(), QStringLiteral("MUTE"));
        }
        // Zero means no delay and 6 is the longest; at 30 frames per second that is 6 x 33.33 =
        // 200 ms, as the tooltip in delayControls says.
        for (const char* name : {"programItemDelaySpin", "programMasterDelaySpin"}) {
            QCOMPARE(child<QSpinBox>(strip, name)->minimum(), 0);
            QCOMPARE(child<QSpinBox>(strip, name)->maximum(), 6);
        }
        // The CLIP delay belongs to the loaded clip, so its box opens up once there is media, even
        // while it is paused.
        QVERIFY(!child<QSpinBox>(strip, "programItemDelaySpin")->isEnabled());
        panel->setPlaybackState(true, false);
        QVERIFY(child<QSpinBox>(strip, "programItemDelaySpin")->isEnabled());
        QCOMPARE(child<QFrame>(strip, "faderSeparator")->frameShape(), QFrame::VLine);
        QCOMPARE(child<QLabel>(strip, "itemFaderLabel")->text(), QStringLiteral("CLIP"));
        QCOMPARE(child<QLabel>(strip, "masterFaderLabel")->text(), QStringLiteral("MASTER"));
        QCOMPARE(strip->findChildren<QWidget*>(QStringLiteral("transparentOverlay")).size(), 2);

        // Multi-output mode hides the CLIP column and narrows the strip.
        window->show();
        // isVisible is true only when the widget and its parents are shown, so the window has to
        // be shown first. Tests that check isHidden read the widget's own flag and can do without
        // a shown window.
        panel->setMultiOutputMode(true);
        QVERIFY(!child(strip, "programItemFaderMeterGroup")->isVisible());
        QVERIFY(!child(strip, "faderSeparator")->isVisible());
        QVERIFY(child(strip, "programMasterFaderMeterGroup")->isVisible());
        // One column is left, so the strip shrinks from 224 to 118. It must really take that width
        // here, which needs the layout of a shown window.
        QCOMPARE(strip->width(), uiScaled(118));
        panel->setMultiOutputMode(false);
        QVERIFY(child(strip, "programItemFaderMeterGroup")->isVisible());
    }

    // Fader values are tenths of a decibel and the gain is 10^(value / 200): -60 is -6 dB, which
    // gives 10^-0.3, about 0.501.
    void faderGains_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("gain");
        // The bottom of the range is true silence. By the formula -96 dB would still leave a gain
        // of about 0.000016, so the lowest value has to be treated as a special case.
        QTest::newRow("off") << -960 << 0.0;
        QTest::newRow("-6 dB") << -60 << std::pow(10.0, -0.3);
        QTest::newRow("0 dB") << 0 << 1.0;
        QTest::newRow("+6 dB") << 60 << std::pow(10.0, 0.3);
    }

    void faderGains()
    {
        QFETCH(int, value);
        QFETCH(double, gain);
        makePanel();
        QSignalSpy item(panel, &ProgramPanel::itemVolumeChanged);
        QSignalSpy master(panel, &ProgramPanel::masterVolumeChanged);
        // The fader starts at 0, so setting 0 changes nothing and no signal can be expected. Only
        // the resulting gain is compared for that row.
        if (value != 0) {
            QCOMPARE(panel->setItemFaderValue(value), gain);
            QCOMPARE(item.count(), 1);
            QCOMPARE(item.at(0).at(0).toDouble(), gain);
        }
        // itemGain is what reaches the sound, with the mute taken into account; itemFaderValue
        // further down is the position of the control.
        QCOMPARE(panel->itemGain(), gain);
        // Operator changes of the MASTER fader go through the operations.
        QCOMPARE(panel->controllerOperations()->executeValue(ControllerOperations::Action::SetMasterVolume, value)
                     .status,
                 ControllerOperations::Status::Invoked);
        QCOMPARE(panel->masterGain(), gain);
        // Only the exact bottom value counts as "at minimum"; this is the same value that yields a
        // gain of zero.
        QCOMPARE(panel->isMasterFaderAtMinimum(), value == -960);
        if (value != 0)
            QCOMPARE(master.at(0).at(0).toDouble(), gain);
        // CLIP MUTE silences the item gain but leaves the fader.
        button(panel, "programItemMute")->click();
        // The mute must not move the fader, otherwise unmuting could not bring back the level the
        // operator had set.
        QCOMPARE(panel->itemGain(), 0.0);
        QCOMPARE(panel->itemFaderValue(), value);
    }

    void mutes()
    {
        makePanel();
        QSignalSpy masterMute(panel, &ProgramPanel::masterMuteChanged);
        QSignalSpy itemMute(panel, &ProgramPanel::itemMuteChanged);
        QPushButton* master = button(panel, "programMasterMute");
        master->click();
        QCOMPARE(masterMute.count(), 1);
        QCOMPARE(masterMute.at(0).at(0).toBool(), true);
        QVERIFY(master->isChecked());
        // The first argument is the panel's own mute and the second says whether the sound is
        // muted after all. With false and true the button is unchecked and yet marked as
        // effectively muted, so the operator can see silence that this button did not cause.
        panel->setMasterMuteState(false, true);
        QVERIFY(!master->isChecked());
        QCOMPARE(master->property("effectivelyMuted").toBool(), true);
        QCOMPARE(master->property("explicitlyMuted").toBool(), false);

        QPushButton* item = button(panel, "programItemMute");
        // A toggle that comes in through the operations ends in the same state and emits the same
        // signal as a click on the button.
        QCOMPARE(panel->controllerOperations()->executeValue(ControllerOperations::Action::ToggleItemMute).status,
                 ControllerOperations::Status::Invoked);
        QCOMPARE(itemMute.count(), 1);
        QVERIFY(panel->isItemMuted());
        QCOMPARE(item->property("effectivelyMuted").toBool(), true);
    }


    // One animation object serves the fade buttons of both faders. The test looks at its duration,
    // start and end, and at the "active" property that lights the button of the running fade.
    void manualFades()
    {
        makePanel();
        auto* animation = child<QVariantAnimation>(panel, "programManualFadeAnimation");
        auto* spin = child<QDoubleSpinBox>(panel, "programMasterFadeOutDurationSpinBox");
        QCOMPARE(spin->value(), 3.0);
        QCOMPARE(spin->suffix(), QStringLiteral(" s"));
        // A step of the small buttons is 0.1 s: 3.0 becomes 2.9.
        child<QToolButton>(panel, "programMasterFadeOutDurationDecreaseButton")->click();
        QCOMPARE(spin->value(), 2.9);
        spin->setValue(0.0);  // clamped to 0.1 s
        QPushButton* fadeOut = button(panel, "programMasterFadeOutButton");
        QCOMPARE(fadeOut->accessibleName(), QStringLiteral("MASTER Fade Out"));
        QSignalSpy master(panel, &ProgramPanel::masterVolumeChanged);
        fadeOut->click();
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        // The box holds seconds and the animation milliseconds, so the shortest fade of 0.1 s runs
        // for 100 ms.
        QCOMPARE(animation->duration(), 100);
        QCOMPARE(fadeOut->property("active").toBool(), true);
        // The fade runs on real time, so the test waits for its end while events are processed.
        // The 10 s is a limit for slow machines, not a duration that is expected.
        QTRY_COMPARE_WITH_TIMEOUT(animation->state(), QAbstractAnimation::Stopped, 10000);
        // The fade has to end on exact silence, not on a value near it, and the button goes dark
        // when the animation stops by itself.
        QCOMPARE(panel->masterGain(), 0.0);
        QVERIFY(master.count() > 0);
        QCOMPARE(fadeOut->property("active").toBool(), false);

        // A CLIP fade in goes to the clip's own level; touching the fader stops it where it is.
        panel->setItemFaderValue(-60);
        // Pulls the CLIP fader to silence as a controller fade would. The clip's own level, set to
        // -60 just before, is kept apart from this and stays the target of a fade in.
        panel->applyItemFadeLevel(0.0);
        QCOMPARE(panel->itemGain(), 0.0);
        QPushButton* fadeIn = button(panel, "programItemFadeInButton");
        fadeIn->click();
        // The target is 10^-0.3 and not 1.0: a fade in must not make the clip louder than its own
        // level.
        QCOMPARE(animation->endValue().toDouble(), std::pow(10.0, -0.3));
        // A mouse press on the fader is enough to stop the fade; the operator does not have to
        // move it.
        QTest::mousePress(child(panel, "programItemFader"), Qt::LeftButton);
        QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
        QCOMPARE(fadeIn->property("active").toBool(), false);
        // The operator took the CLIP fader: the controller's clip fades no longer move it.
        const int value = panel->itemFaderValue();
        // A gain of 0.5 would move the fader to about -6 dB if it were still accepted. The
        // unchanged value shows that the fader now belongs to the operator.
        panel->applyItemFadeLevel(0.5);
        QCOMPARE(panel->itemFaderValue(), value);
    }

    void metersAndSignal()
    {
        makePanel();
        auto* item = child<AudioMeterWidget>(panel, "programItemAudioMeter");
        auto* master = child<AudioMeterWidget>(panel, "programAudioMeter");
        // A third argument of 1 lights the lamp of this meter. The MASTER meter has not been fed
        // yet and stays dark, which shows that the two are driven separately.
        QVERIFY(panel->setItemMeterLevels(-6.0, -8.0, 1, -12.0, -14.0));
        QVERIFY(item->ballistics().lampLit());
        QVERIFY(!master->ballistics().lampLit());
        panel->setMasterMeterLevels(-3.0, -3.0, 0, -9.0, -9.0);
        // -60 is the floor of the displayed level, and it is also what resetMeters goes back to.
        // Any value above it means that the reading has arrived.
        QVERIFY(master->ballistics().leftLevel() > -60.0);
        QLabel* signal = child<QLabel>(panel, "programItemInputSignal");
        panel->setInputSignal(true, false);
        QCOMPARE(signal->property("signalActive").toBool(), true);
        QCOMPARE(signal->accessibleDescription(), QStringLiteral("Pre-fader input detected"));
        // Clipping takes precedence over mere presence in the description, although both flags are
        // set.
        panel->setInputSignal(true, true);
        QCOMPARE(signal->accessibleDescription(), QStringLiteral("Pre-fader input clipping"));
        // The reset clears the SIG lamp together with the meters; otherwise a lit lamp would claim
        // input after the sound has gone.
        panel->resetMeters();
        QCOMPARE(item->ballistics().leftLevel(), -60.0);
        QCOMPARE(master->ballistics().leftLevel(), -60.0);
        QCOMPARE(signal->property("signalActive").toBool(), false);
        QCOMPARE(signal->accessibleDescription(), QStringLiteral("No pre-fader input"));
    }

    void limiter()
    {
        makePanel();
        QSignalSpy limit(panel, &ProgramPanel::masterClipLimitChanged);
        // A ceiling of -40 is below the allowed range and is raised to -12. The setter reports the
        // controller's state to the panel, so it emits nothing; only the operator's click further
        // down does.
        panel->setMasterLimiter(false, -40.0);
        QCOMPARE(panel->masterClipCeiling(), -12.0);
        QCOMPARE(limit.count(), 0);
        // NaN compares false with everything and would slip through a plain range check. It must
        // leave the last good ceiling of -12 in place.
        panel->setMasterLimiter(true, std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(panel->masterClipCeiling(), -12.0);
        panel->setMasterLimiter(true, -2.0);
        QPushButton* lim = button(panel, "programMasterLimitButton");
        // The button tells three states apart by colour: switched on, switched on and limiting
        // right now, and switched off. The test goes through them in that order.
        QVERIFY(lim->styleSheet().contains(QStringLiteral("#1F4D33")));
        panel->setLimiterActive(true);
        QVERIFY(lim->styleSheet().contains(QStringLiteral("#B8741A")));
        // The click switches the limiter off and sends the new state together with the unchanged
        // ceiling, so the receiver does not have to ask for it.
        lim->click();
        QCOMPARE(limit.count(), 1);
        QCOMPARE(limit.at(0).at(0).toBool(), false);
        QCOMPARE(limit.at(0).at(1).toDouble(), -2.0);
        QVERIFY(lim->styleSheet().contains(QStringLiteral("#2C3038")));
    }

    void delaySignals()
    {
        makePanel();
        QSignalSpy item(panel, &ProgramPanel::itemDelayChanged);
        QSignalSpy master(panel, &ProgramPanel::masterDelayChanged);
        // A change in the spin box counts as the operator's and is reported. setItemDelayFrames
        // brings the controller's value and stays silent, which keeps it from being sent back to
        // its source.
        child<QSpinBox>(panel, "programMasterDelaySpin")->setValue(3);
        QCOMPARE(master.count(), 1);
        QCOMPARE(master.at(0).at(0).toInt(), 3);
        panel->setItemDelayFrames(2);
        QCOMPARE(item.count(), 0);
        QCOMPARE(panel->itemDelayFrames(), 2);
    }

    // The panel before anything has been loaded. FTB is usable even so, because black can be
    // needed without a clip, while the transport buttons wait for media.
    void initialStates()
    {
        makePanel();
        for (const char* name : {"offAirButton", "programPlayButton", "programPauseButton", "programFrameBackButton",
                                 "programFrameForwardButton"})
            QVERIFY2(!button(panel, name)->isEnabled(), name);
        QVERIFY(button(panel, "ftbButton")->isEnabled());
        QVERIFY(!panel->hasMedia());
        QVERIFY(!panel->isPlayActive());
        QVERIFY(!panel->isFtbActive());
        QVERIFY(panel->isFtbPanelVisible());
        QCOMPARE(panel->playbackRate(), 1.0);
        for (QPushButton* rate : panel->findChildren<QPushButton*>()) {
            if (!rate->property("playbackRateButton").toBool())
                continue;
            QVERIFY(!rate->isEnabled());
            // Buttons and rate agree from the start: the rate is 1.0, so "1" is the one checked
            // button although the whole row is still disabled.
            QCOMPARE(rate->isChecked(), rate->text() == QLatin1String("1"));
            QCOMPARE(rate->focusPolicy(), Qt::TabFocus);
        }
        // These belong to MULTI output, video output or effects and stay hidden until the panel is
        // told that they apply. isHidden is used because the window has not been shown.
        for (const char* name : {"programMultiOutputButton", "programVideoOutputButton", "programEffectsActionPanel",
                                 "onAirAuxMonitor2", "onAirAuxMonitor3", "onAirQuadLegend", "programOut1TimerTag",
                                 "programAuxTimer2", "programAuxTimer3"})
            QVERIFY2(child(panel, name)->isHidden(), name);
        QVERIFY(!child(panel, "onAirMonitor")->isHidden());
        // The picture area must already have a native window. internalWinId only reads the handle,
        // whereas winId would create one on demand and so make the check pass by itself.
        QVERIFY(child(panel, "onAirMonitor")->internalWinId() != 0);
        QCOMPARE(button(panel, "programMultiOutputButton")->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button(panel, "programTimeModeButton")->focusPolicy(), Qt::NoFocus);
        QCOMPARE(child<QToolButton>(panel, "programBackgroundColorButton")->focusPolicy(), Qt::TabFocus);
        QCOMPARE(child<QLabel>(panel, "onAirFileLabel")->text(), QStringLiteral("No file selected"));
        QCOMPARE(remainingLabel()->text(), QStringLiteral("00:00:00.00"));
        // The accessible name repeats the time, so it has to be written along with the label text
        // whenever the time changes.
        QCOMPARE(remainingLabel()->accessibleName(), QStringLiteral("ON AIR remaining time: 00:00:00.00"));
        QCOMPARE(child<QLabel>(panel, "programEndModeValue")->text(), QStringLiteral("\u2014"));
        QCOMPARE(button(panel, "programTimeModeButton")->text(), QStringLiteral("REMAIN"));
        QCOMPARE(child<QLabel>(panel, "programControlModuleTitle")->text(), QStringLiteral("REMAIN TIMER"));
        QVERIFY(!button(panel, "programRemainingTotalModeButton")->isChecked());
        QCOMPARE(button(panel, "programPlayButton")->text(), QStringLiteral("PLAY"));
        QCOMPARE(button(panel, "programPlayButton")->toolTip(), QStringLiteral("Play the ON AIR clip"));
        QCOMPARE(button(panel, "offAirButton")->text(), QStringLiteral("OFF AIR"));
        QCOMPARE(button(panel, "dskOnButton")->accessibleName(),
                 QStringLiteral("DSK is inactive; select a playlist clip"));
        QVERIFY(!button(panel, "dskOnButton")->isEnabled());
        QCOMPARE(panel->backgroundColor(), QColor(Qt::black));
        QVERIFY(panel->controllerOperations());
        // The object the panel made for itself is its child and dies with it. One that is passed
        // in stays with its owner, as the next test shows.
        QCOMPARE(panel->controllerOperations()->parent(), panel);
    }

    void sharedOperationsAreKept()
    {
        ControllerOperations shared;
        makePanel(&shared);
        QCOMPARE(panel->controllerOperations(), &shared);
    }

    void initialModesComeFromTheSettings()
    {
        {
            QSettings store(settingsFilePath(), QSettings::IniFormat);
            store.setValue("time/deckMode/onAir", 7);
            // The inner scope ends the QSettings object here, and its destructor writes the values
            // to the file before the panel is built and reads them.
            store.setValue("time/remainingTotal", true);
        }
        makePanel();
        // The stored 7 is beyond the last mode and becomes 2, so a damaged or foreign setting
        // still gives a mode that can be shown.
        QCOMPARE(panel->timeMode(), 2);
        // The Total choice is kept although its button is disabled in this mode. It takes effect
        // again when the operator gets back to REMAIN, and the controller goes on supplying a
        // Total meanwhile.
        QVERIFY(panel->isRemainingTotalMode());
        QVERIFY(panel->needsTotalDuration());
        QVERIFY(!button(panel, "programRemainingTotalModeButton")->isEnabled());
        QCOMPARE(child<QLabel>(panel, "programControlModuleTitle")->text(), QStringLiteral("SOURCE TIMECODE"));
        QSettings(settingsFilePath(), QSettings::IniFormat).setValue("time/deckMode/onAir", 1);
        // Rereads the stored mode into the existing panel and refreshes the button text as well.
        panel->loadTimeMode();
        QCOMPARE(panel->timeMode(), 1);
        QCOMPARE(button(panel, "programTimeModeButton")->text(), QStringLiteral("ELAPSED"));
    }

    // The lamps show what is really on air: playing without media lights nothing, and PAUSE lights
    // only when a clip is loaded and stands still.
    void playbackStates_data()
    {
        QTest::addColumn<bool>("hasMedia");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("playLit");
        QTest::addColumn<bool>("pauseLit");
        QTest::newRow("loaded and paused") << true << false << false << true;
        QTest::newRow("loaded and playing") << true << true << true << false;
        QTest::newRow("no media, playing") << false << true << false << false;
        QTest::newRow("no media") << false << false << false << false;
    }

    void playbackStates()
    {
        QFETCH(bool, hasMedia);
        QFETCH(bool, playing);
        QFETCH(bool, playLit);
        QFETCH(bool, pauseLit);
        makePanel();
        LogCapture log;
        panel->setPlaybackState(hasMedia, playing);
        const QString line = QStringLiteral("STATE PROGRAM playback hasMedia= %1 playing= %2")
                                 .arg(hasMedia ? "true" : "false", playing ? "true" : "false");
        // A line is written when the state that counts changes. Without media the panel is where
        // it started, even if "playing" is claimed, so those rows expect no line.
        QCOMPARE(log.matching(QStringLiteral("STATE PROGRAM playback")).size(), hasMedia ? 1 : 0);
        if (hasMedia)
            QCOMPARE(log.matching(QStringLiteral("STATE PROGRAM playback")).first().text, line);
        // The same state once more must not add a line; the controller may repeat it as often as
        // it likes.
        panel->setPlaybackState(hasMedia, playing);
        QCOMPARE(log.matching(QStringLiteral("STATE PROGRAM playback")).size(), hasMedia ? 1 : 0);
        for (const char* name : {"offAirButton", "programPlayButton", "programPauseButton", "programFrameBackButton",
                                 "programFrameForwardButton"})
            QCOMPARE(button(panel, name)->isEnabled(), hasMedia);
        QCOMPARE(button(panel, "programPlayButton")->property("active").toBool(), playLit);
        QCOMPARE(button(panel, "programPauseButton")->property("active").toBool(), pauseLit);
        QVERIFY(!button(panel, "offAirButton")->property("active").toBool());
        QCOMPARE(panel->isPlayActive(), playLit);
        QCOMPARE(panel->hasMedia(), hasMedia);
    }

    void playActiveNeedsMedia()
    {
        makePanel();
        panel->setPlaybackState(true, true);
        QVERIFY(panel->isPlayActive());
        // The clip goes away while "playing" is still reported. The PLAY lamp and the button must
        // follow the missing media and not the stale flag.
        panel->setPlaybackState(false, true);
        QVERIFY(!panel->isPlayActive());
        QVERIFY(!button(panel, "programPlayButton")->isEnabled());
    }

    void ftbStateLogsOnChangeOnly()
    {
        makePanel();
        LogCapture log;
        // False is the state the panel starts with, so this is no change and leaves no line in the
        // log.
        panel->setFtbActive(false);
        QVERIFY(log.matching("STATE FTB").isEmpty());
        panel->setFtbActive(true);
        panel->setFtbActive(true);
        QCOMPARE(log.matching("STATE FTB").size(), 1);
        QCOMPARE(log.matching("STATE FTB").first().text, QStringLiteral("STATE FTB active= true"));
        QVERIFY(panel->isFtbActive());
        // Hiding the FTB panel also matters for requests: in the bindings table ToggleFtb is
        // rejected while it is hidden.
        panel->setFtbPanelVisible(false);
        QVERIFY(!panel->isFtbPanelVisible());
        QVERIFY(child(panel, "programFtbActionPanel")->isHidden());
        panel->setOffAirButtonVisible(false);
        QVERIFY(button(panel, "offAirButton")->isHidden());
    }

    void transportShortcutTooltips()
    {
        makePanel();
        panel->setTransportShortcutText(QStringLiteral("Space"));
        // With a shortcut the tooltip takes another form; without one it is "Play the ON AIR
        // clip", as initialStates checks.
        QCOMPARE(button(panel, "programPlayButton")->toolTip(), QStringLiteral("Play ON AIR (Space: Play/Pause)"));
        QCOMPARE(button(panel, "programPauseButton")->toolTip(), QStringLiteral("Pause ON AIR (Space: Play/Pause)"));
        QCOMPARE(panel->transportShortcutText(), QStringLiteral("Space"));
    }

    void rateButtons()
    {
        makePanel();
        QStringList texts;
        for (QPushButton* rate : panel->findChildren<QPushButton*>()) {
            if (rate->property("playbackRateButton").toBool())
                texts << rate->text();
        }
        // findChildren returns the buttons in the order of the object tree, so this also fixes
        // their order from slow to fast.
        QCOMPARE(texts, (QStringList{"0.5", "0.75", "1", "1.25", "1.5", "2", "3"}));
        QCOMPARE(button(panel, "programPlaybackRate125Button")->accessibleName(),
                 QStringLiteral("Set ON AIR playback speed to 1.25x"));
        panel->setPlaybackRateEnabled(true);
        QSignalSpy requested(panel, &ProgramPanel::playbackRateRequested);
        panel->setPlaybackRate(2.0);
        QVERIFY(button(panel, "programPlaybackRate200Button")->isChecked());
        // The button of the rate in force is clicked again. That asks for nothing new, so no
        // request goes out.
        QTest::mouseClick(button(panel, "programPlaybackRate200Button"), Qt::LeftButton);
        QCOMPARE(requested.count(), 0);
        QTest::mouseClick(button(panel, "programPlaybackRate300Button"), Qt::LeftButton);
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.first().first().toDouble(), 3.0);
        QCOMPARE(panel->playbackRate(), 2.0); // the controller answers with setPlaybackRate
        // Zero, negative, NaN and infinite rates are ignored. The remaining time is divided by the
        // rate, so letting one of them in would spoil the display.
        for (const double bad : {0.0, -1.0, qQNaN(), qInf()}) {
            panel->setPlaybackRate(bad);
            QCOMPARE(panel->playbackRate(), 2.0);
        }
        // A rate between the presets is accepted but matches no button. The check therefore stays
        // on 3, where the last click left it, although the rate in force is 0.8.
        panel->setPlaybackRate(0.8);
        QCOMPARE(panel->playbackRate(), 0.8);
        QVERIFY(button(panel, "programPlaybackRate300Button")->isChecked());
        panel->setPlaybackRateModuleVisible(false);
        QVERIFY(child(panel, "programPlaybackRateModule")->isHidden());
    }

    void remainingTimeFollowsRateAndTotal()
    {
        makePanel();
        panel->setRemainingMs(12345);
        QCOMPARE(remainingLabel()->text(), QStringLiteral("00:00:12.34"));
        // The time on air is the clip time divided by the rate: 12345 / 2 = 6172.5 ms shows 06.17,
        // and at 0.5 it is 24690 ms. Changing the rate alone has to refresh the label.
        panel->setPlaybackRate(2.0);
        QCOMPARE(remainingLabel()->text(), QStringLiteral("00:00:06.17"));
        panel->setPlaybackRate(0.5);
        QCOMPARE(remainingLabel()->text(), QStringLiteral("00:00:24.69"));
        panel->setPlaybackRate(1.0);
        panel->setRemainingMs(5000);
        QVERIFY(remainingLabel()->property("endingSoon").toBool());
        panel->setRemainingMs(5001);
        QVERIFY(!remainingLabel()->property("endingSoon").toBool());
        panel->setRemainingMs(360000000);
        QCOMPARE(remainingLabel()->text(), QStringLiteral("100:00:00.00"));

        // setChecked sends the same toggled signal as the operator's click, so the panel switches
        // to the Total.
        button(panel, "programRemainingTotalModeButton")->setChecked(true);
        QVERIFY(panel->needsTotalDuration());
        QCOMPARE(remainingLabel()->text(), QStringLiteral("100:00:00.00")); // no Total known yet
        // As long as the clip's own time stands in for the Total, the accessible name does not
        // claim to be a Total.
        QCOMPARE(remainingLabel()->accessibleName(), QStringLiteral("ON AIR remaining time: 100:00:00.00"));
        panel->setTotalInfinite();
        QCOMPARE(remainingLabel()->text(), QStringLiteral("\u221E"));
        QVERIFY(!remainingLabel()->property("endingSoon").toBool());
        QCOMPARE(remainingLabel()->accessibleName(), QStringLiteral("ON AIR Total remaining time: \u221E"));
        // A finite Total replaces the endless one, and a negative one is shown as zero, without a
        // sign.
        panel->setTotalDurationMs(-5);
        QCOMPARE(remainingLabel()->text(), QStringLiteral("00:00:00.00"));
        panel->setTotalDurationMs(4000);
        QCOMPARE(remainingLabel()->text(), QStringLiteral("00:00:04.00"));
        QVERIFY(remainingLabel()->property("endingSoon").toBool());
        // Forgetting the Total while its button stays checked leads back to the clip's 100 hours,
        // not to zero or to a stale Total.
        panel->clearTotalDuration();
        QCOMPARE(remainingLabel()->text(), QStringLiteral("100:00:00.00"));
    }

    void inOutSpanOnTheRemainingTimer()
    {
        makePanel();
        // The span counts only with media loaded and a file path set. The file need not exist,
        // since the display uses just the numbers that are passed in.
        panel->setFile(QStringLiteral("clip"), folder.filePath(QStringLiteral("missing.mov")));
        panel->setPlaybackState(true, true);
        panel->setInOutRange({1000, 5000, true});
        // In is at 1000, so 500 is half a second too early and gets a minus sign. At 6000 the clip
        // is one second beyond Out at 5000, which gives a plus sign and the warning.
        panel->setPositionMs(500);
        QCOMPARE(remainingLabel()->text(), QStringLiteral("-00:00:00.50"));
        QVERIFY(!remainingLabel()->property("endingSoon").toBool());
        panel->setPositionMs(6000);
        QCOMPARE(remainingLabel()->text(), QStringLiteral("+00:00:01.00"));
        QVERIFY(remainingLabel()->property("endingSoon").toBool());
    }

    void changingTimesRelayOutNothing_data()
    {
        QTest::addColumn<int>("timeMode");
        QTest::addColumn<bool>("multi");
        QTest::newRow("remaining") << 0 << false;
        QTest::newRow("elapsed") << 1 << false;
        QTest::newRow("MULTI aux timer") << 0 << true;
    }

    // The ON AIR poll writes the times ten times a second: a new time repaints its label and
    // relays out nothing, and the label keeps its place between the frame steps.
    void changingTimesRelayOutNothing()
    {
        // The mode goes into the settings before the panel is built, which loads it from there.
        QFETCH(int, timeMode);
        QFETCH(bool, multi);
        QSettings(settingsFilePath(), QSettings::IniFormat).setValue("time/deckMode/onAir", timeMode);
        makePanel();
        panel->setMultiOutputMode(multi);
        panel->setFile(QStringLiteral("clip"), folder.filePath(QStringLiteral("missing.mov")));
        panel->setPlaybackState(true, true);
        AuxTimerInfo aux;
        aux.enabled = true;
        aux.hasClip = true;
        aux.clipName = QStringLiteral("3  intro");
        aux.durationMs = 600000;
        // One round of the poll as the controller would do it. The aux record is captured by
        // reference and sent again with a new position, and the event loop then delivers the
        // layout requests and paints that the changes have caused.
        const auto poll = [&](qint64 positionMs) {
            panel->setPositionMs(positionMs);
            panel->setRemainingMs(600000 - positionMs);
            aux.positionMs = positionMs;
            panel->setAuxMonitorInfo(1, aux);
            QApplication::processEvents();
        };
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The first poll and the wait let the panel finish its opening layouts. The filters go in
        // after that, because otherwise these layouts would be counted.
        poll(0);
        QTest::qWait(100); // the panel's first layouts after showing it
        // Aux index 1 feeds the tile programAuxTimer3, as index 0 feeds programAuxTimer2.
        QWidget* module = multi ? child(panel, "programAuxTimer3") : child(panel, "programRemainingModule");
        auto* label = child<QLabel>(module, multi ? "programAuxTimerValue" : "programRemainingTime");
        LayoutRequestCounter layouts;
        window->installEventFilter(&layouts);
        // An event filter sees the events of its own object alone, not those of its children, so
        // it has to be installed on each widget.
        for (QWidget* widget : window->findChildren<QWidget*>())
            widget->installEventFilter(&layouts);
        PaintCounter paints;
        label->installEventFilter(&paints);
        // Each step adds 1010 ms, so that seconds and hundredths both change and the text differs
        // from round to round. The last position is 20 x 1010 = 20200 ms.
        for (int tick = 1; tick <= 20; ++tick)
            poll(tick * 1000 + tick * 10);
        QVERIFY2(layouts.requests.isEmpty(), qPrintable(QStringList(layouts.requests.keys()).join(QLatin1Char(' '))));
        // 600000 - 20200 = 579800 ms is 9 min 39.80 s left; the elapsed mode shows the 20.20 s
        // itself.
        QCOMPARE(label->text(), multi || timeMode == 0 ? QStringLiteral("00:09:39.80") : QStringLiteral("00:00:20.20"));
        // The opposite check: without it the test would also pass if the label were not updated on
        // the screen at all.
        QVERIFY(paints.paints.value(label->objectName()) > 0);

        QPushButton* back = nullptr;
        QPushButton* forward = nullptr;
        // The step buttons are found by their text, which serves both kinds of module.
        for (QPushButton* step : module->findChildren<QPushButton*>()) {
            if (step->text() == QStringLiteral("-1F"))
                back = step;
            else if (step->text() == QStringLiteral("+1F"))
                forward = step;
        }
        QVERIFY(back && forward);
        // The label may sit in a nested widget, so its corner is mapped into the coordinates of
        // the module, where the geometry of the step buttons is given.
        const QRect place(label->mapTo(module, QPoint(0, 0)), label->size());
        // right() is one less than the edge itself, which explains the + 1 here and the - 1 in the
        // next check. A gap of 4 stays free on both sides, so the label fills the space between
        // the steps and does not depend on its text.
        QCOMPARE(place.left(), back->geometry().right() + 1 + uiScaled(4));
        QCOMPARE(place.right(), forward->geometry().left() - 1 - uiScaled(4));
        QCOMPARE(place.height(), uiScaled(multi ? 34 : 44));
    }

    void timeModeCyclesAndIsStored()
    {
        makePanel();
        QPushButton* mode = button(panel, "programTimeModeButton");
        QPushButton* total = button(panel, "programRemainingTotalModeButton");
        const QStringList texts{"ELAPSED", "SRC TC", "REMAIN"};
        const QStringList titles{"ELAPSED TIME", "SOURCE TIMECODE", "REMAIN TIMER"};
        // The panel starts in mode 0, REMAIN, so the clicks lead to 1, 2 and back to 0, and the
        // two lists start with the mode after the first click.
        for (int step = 0; step < 3; ++step) {
            mode->click();
            QCOMPARE(panel->timeMode(), (step + 1) % 3);
            // A new QSettings object reads the file's value after each click, so the choice is
            // stored at once and not only when the panel closes.
            QCOMPARE(QSettings(settingsFilePath(), QSettings::IniFormat).value("time/deckMode/onAir").toInt(),
                     (step + 1) % 3);
            QCOMPARE(mode->text(), texts[step]);
            QCOMPARE(child<QLabel>(panel, "programControlModuleTitle")->text(), titles[step]);
            // The Total choice applies to REMAIN alone, which is mode 0 and is reached again with
            // the last click.
            QCOMPARE(total->isEnabled(), step == 2);
        }
    }

    void elapsedAndSourceTimecodeDisplays()
    {
        makePanel();
        panel->setFile(QStringLiteral("clip"), folder.filePath(QStringLiteral("missing.mov")));
        panel->setPlaybackState(true, false);
        button(panel, "programTimeModeButton")->click(); // elapsed
        // 3723040 ms is 1 h, 2 min, 3 s and 40 ms, so the last field shows .04 as hundredths.
        panel->setPositionMs(3723040);
        QCOMPARE(remainingLabel()->text(), QStringLiteral("01:02:03.04")); // no frame rate known
        panel->setInOutRange({1000, 5000, true});
        // With a valid span the elapsed time counts from In: 500 - 1000 gives -0.50, and 7000 -
        // 1000 gives 6.00.
        panel->setPositionMs(500);
        QCOMPARE(remainingLabel()->text(), QStringLiteral("-00:00:00.50"));
        panel->setPositionMs(7000);
        QCOMPARE(remainingLabel()->text(), QStringLiteral("00:00:06.00"));
        // The warning depends on Out and not on the time shown: 7000 lies beyond Out at 5000.
        QVERIFY(remainingLabel()->property("endingSoon").toBool());
    }

    void fileLabelStates()
    {
        makePanel();
        QLabel* label = child<QLabel>(panel, "onAirFileLabel");
        // File names can contain markup characters. The label shows them as they are, while the
        // tooltip, which Qt may take for rich text, needs them escaped.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        const QString path = QStringLiteral("/media/<b>clip</b>.mov");
        panel->setFile(QStringLiteral("<b>clip</b>.mov"), path);
        QCOMPARE(label->text(), QStringLiteral("<b>clip</b>.mov"));
        QVERIFY(label->toolTip().contains(QStringLiteral("&lt;b&gt;")));
        QCOMPARE(label->accessibleName(), QStringLiteral("Current on-air file: <b>clip</b>.mov"));
        QVERIFY(!label->property("fault").toBool());
        // The error keeps the file name in the label, so the operator sees which clip has failed;
        // the reason goes to the tooltip and the accessible name.
        panel->setError(QStringLiteral("Decoder failed"));
        QCOMPARE(label->text(), QStringLiteral("ERROR | <b>clip</b>.mov"));
        QCOMPARE(label->toolTip(), QStringLiteral("Decoder failed"));
        QCOMPARE(label->accessibleName(), QStringLiteral("ON AIR error: Decoder failed"));
        QVERIFY(label->property("fault").toBool());
        // Clearing the file also clears its fault, since the error belonged to that clip.
        panel->clearFile();
        QCOMPARE(label->text(), QStringLiteral("No file selected"));
        QVERIFY(!label->property("fault").toBool());
        // With no file there is no name to put after the bar, so the label falls back to a text of
        // its own.
        panel->setError(QStringLiteral("Gone"));
        QCOMPARE(label->text(), QStringLiteral("ON AIR ERROR"));
        panel->clearError();
        QCOMPARE(label->text(), QStringLiteral("No file selected"));
    }

    void endModeLabels_data()
    {
        QTest::addColumn<int>("endMode");
        QTest::addColumn<int>("repeatCount");
        QTest::addColumn<int>("pass");
        QTest::addColumn<QString>("text");
        QTest::newRow("stop") << 0 << 0 << 0 << "STOP";
        QTest::newRow("next") << 3 << 0 << 2 << "NEXT";
        QTest::newRow("repeat pass 2") << 2 << 3 << 2 << "REPEAT(2/3)";
        // A pass below zero is raised to 0 before it gets to the describer, which itself does not
        // check it.
        QTest::newRow("negative pass shows 0") << 2 << 3 << -4 << "REPEAT(0/3)";
    }

    void endModeLabels()
    {
        QFETCH(int, endMode);
        QFETCH(int, repeatCount);
        QFETCH(int, pass);
        QFETCH(QString, text);
        makePanel();
        QLabel* label = child<QLabel>(panel, "programEndModeValue");
        // The panel does not know how an end mode is worded; it asks this function and turns the
        // answer into capitals. It is installed before setEndMode so that the first label already
        // uses it.
        panel->setEndModeDescriber(&describeForTest);
        PlaylistItemSettings settings;
        settings.endMode = PlaylistEndMode(endMode);
        settings.repeatCount = repeatCount;
        panel->setEndMode(settings, pass);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->accessibleName(), QStringLiteral("ON AIR end mode: %1").arg(text));
        // After clearing, the dash stands in the label and in the accessible name alike, so no old
        // end mode is read out.
        panel->clearEndMode();
        QCOMPARE(label->text(), QStringLiteral("\u2014"));
        QCOMPARE(label->accessibleName(), QStringLiteral("ON AIR end mode: \u2014"));
    }

    void previewCounters()
    {
        makePanel();
        QSignalSpy changed(panel, &ProgramPanel::previewCountersChanged);
        // Zero is the mode the panel starts with; setting it again changes nothing and emits
        // nothing.
        panel->setPreviewCounterMode(0);
        QCOMPARE(changed.count(), 0);
        panel->setPreviewCounterMode(4); // Total only, still unknown
        QVERIFY(changed.count() >= 1);
        QCOMPARE(panel->previewCounters().size(), 1);
        QCOMPARE(panel->previewCounters()[0], (PreviewCounterRow{"TOTAL", "--:--:--.--", false}));
        // The mode is a set of bits, one for each row: 4 gives TOTAL alone and 15 = 1 + 2 + 4 + 8
        // gives all four. The rows keep their order whatever is chosen.
        panel->setPreviewCounterMode(15);
        panel->setRemainingMs(4000);
        QList<PreviewCounterRow> counters = panel->previewCounters();
        QCOMPARE(counters.size(), 4);
        // Unknown values are dashes in the shape of the value, and they do not carry the warning
        // flag that is the third member.
        QCOMPARE(counters[0], (PreviewCounterRow{"TC", "--:--:--:--", false}));
        QCOMPARE(counters[1], (PreviewCounterRow{"REMAIN", "00:00:04.00", true}));
        QCOMPARE(counters[2], (PreviewCounterRow{"TOTAL", "--:--:--.--", false}));
        // The last row mirrors the large timer of the panel, so it can differ from REMAIN: once
        // Total is switched on it changes its title and its value.
        QCOMPARE(counters[3], (PreviewCounterRow{"REMAIN TIMER", "00:00:04.00", true}));
        button(panel, "programRemainingTotalModeButton")->setChecked(true);
        // Switching to Total may have emitted signals already. They are dropped, so that the next
        // count belongs to the new duration alone.
        changed.clear();
        panel->setTotalDurationMs(90000);
        // One new Total changes two rows, TOTAL and the mirrored timer, and still has to arrive as
        // a single signal: 90000 ms is 1 min 30 s in both.
        QCOMPARE(changed.count(), 1);
        counters = panel->previewCounters();
        QCOMPARE(counters[2], (PreviewCounterRow{"TOTAL", "00:01:30.00", false}));
        QCOMPARE(counters[3], (PreviewCounterRow{"REMAIN TIMER (TOTAL)", "00:01:30.00", false}));
        changed.clear();
        panel->setTotalDurationMs(90000); // unchanged: nothing refreshed
        panel->setRemainingMs(4000);      // same list: no signal
        QCOMPARE(changed.count(), 0);

        panel->setFile(QStringLiteral("clip"), folder.filePath(QStringLiteral("missing2.mov")));
        panel->setPlaybackState(true, true);
        // Out is at 1000, so the position 1500 below is past it and the time code row gets the
        // warning flag.
        panel->setInOutRange({0, 1000, true});
        changed.clear();
        panel->setPositionMs(1500);
        QVERIFY(changed.count() >= 1);
        QCOMPARE(panel->previewCounters()[0], (PreviewCounterRow{"TC", "00:00:01.50", true}));
    }

    void seekBarAndFrameSteps()
    {
        makePanel();
        QSignalSpy seeks(panel, &ProgramPanel::seekRequested);
        QSignalSpy steps(panel, &ProgramPanel::frameStepRequested);
        auto* seekBar = child<RangeMarkerSlider>(panel, "programSeekBar");
        // The bar needs a range before a position can be set; without a duration 2500 could not be
        // reached.
        panel->setDurationMs(10000);
        // Acts out a drag: handle down, move, release. The panel asks for a seek on the move and
        // again on the release, which makes two requests for the same 2500 ms.
        seekBar->setSliderDown(true);
        seekBar->setSliderPosition(2500);
        QVERIFY(panel->isSeekBarDragging());
        seekBar->setSliderDown(false);
        QCOMPARE(seeks.count(), 2);
        QCOMPARE(seeks[0].first().toLongLong(), 2500);
        QCOMPARE(seeks[1].first().toLongLong(), 2500);
        QCOMPARE(panel->seekBarPositionMs(), 2500);
        // The frame steps are disabled without media, and click() on a disabled button does
        // nothing.
        panel->setPlaybackState(true, true);
        button(panel, "programFrameBackButton")->click();
        button(panel, "programFrameForwardButton")->click();
        QCOMPARE(steps.count(), 2);
        QCOMPARE(steps[0].first().toInt(), -1);
        QCOMPARE(steps[1].first().toInt(), 1);
        // A held button repeats after 400 ms and then every 80 ms, which is about 12 frames a
        // second.
        QVERIFY(button(panel, "programFrameBackButton")->autoRepeat());
        QCOMPARE(button(panel, "programFrameBackButton")->autoRepeatDelay(), 400);
        QCOMPARE(button(panel, "programFrameBackButton")->autoRepeatInterval(), 80);
    }

    void transportSignals()
    {
        makePanel();
        // Media comes first, because OFF AIR, PLAY and PAUSE are disabled without it and their
        // clicks would be lost.
        panel->setPlaybackState(true, false);
        QSignalSpy offAir(panel, &ProgramPanel::offAirRequested);
        QSignalSpy play(panel, &ProgramPanel::playRequested);
        QSignalSpy pause(panel, &ProgramPanel::pauseRequested);
        QSignalSpy ftb(panel, &ProgramPanel::ftbRequested);
        QSignalSpy mixer(panel, &ProgramPanel::channelMixerRequested);
        button(panel, "offAirButton")->click();
        button(panel, "programPlayButton")->click();
        button(panel, "programPauseButton")->click();
        button(panel, "ftbButton")->click();
        button(panel, "programChannelMixerButton")->click();
        QCOMPARE(offAir.count() + play.count() + pause.count() + ftb.count() + mixer.count(), 5);
    }

    void outputModeButtonsOnlyRequest()
    {
        makePanel();
        QSignalSpy modes(panel, &ProgramPanel::videoOutputModeRequested);
        QPushButton* multi = button(panel, "programMultiOutputButton");
        QPushButton* single = button(panel, "programVideoOutputButton");
        // The click only asks. MULTI does not stay checked until the controller confirms the
        // switch, so the buttons show the mode in force and not the one that was wished for.
        multi->click();
        QVERIFY(!multi->isChecked());
        single->click();
        QVERIFY(single->isChecked());
        QCOMPARE(modes.count(), 2);
        QCOMPARE(modes[0].first().toBool(), true);
        QCOMPARE(modes[1].first().toBool(), false);
        QSignalSpy settings(panel, &ProgramPanel::videoOutputRequested);
        // Stands for a right click. The signal is emitted directly, which needs neither a shown
        // window nor a mouse position.
        emit multi->customContextMenuRequested(QPoint(1, 1));
        QCOMPARE(settings.count(), 1);
    }

    void dskTexts_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<bool>("selectable");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("accessible");
        // A DSK that is on wins over its state number: state 0 would otherwise read as idle and
        // leave the button disabled.
        QTest::newRow("on") << 0 << true << false << false << "" << true
                            << "Turn DSK off and return it to the In point" << "DSK is active; press to turn off";
        // State 1 is preparing. With ON queued the next press cancels the queue; without it a
        // press queues ON, so the two rows need different texts for the same state.
        QTest::newRow("queued") << 1 << false << true << false << "" << true << "DSK ON queued: logo (click to cancel)"
                                << "DSK ON is queued; press to cancel";
        QTest::newRow("preparing") << 1 << false << false << false << "" << true
                                   << "Preparing DSK: logo (click to queue ON)"
                                   << "DSK is preparing; press to turn it on when ready";
        // State 3 is a failure. Whether the button can be pressed then depends on a clip being
        // selected, as the next row without one shows.
        QTest::newRow("failed, selectable") << 3 << false << false << true << "bad file" << true
                                            << "DSK error: bad file"
                                            << "DSK error: bad file; press to retry with the selected clip";
        QTest::newRow("failed") << 3 << false << false << false << "bad file" << false << "DSK error: bad file"
                                << "DSK error: bad file; select a valid playlist clip";
        // A failure without an error text has nothing to explain, so the texts are those of an
        // idle DSK.
        QTest::newRow("failed without text") << 3 << false << false << true << "" << true
                                             << "Send the selected playlist clip to DSK"
                                             << "DSK is inactive; press to send the selected clip";
        QTest::newRow("idle") << 0 << false << false << false << "" << false << "Select a playlist clip to send to DSK"
                              << "DSK is inactive; select a playlist clip";
    }

    void dskTexts()
    {
        QFETCH(int, state);
        QFETCH(bool, on);
        QFETCH(bool, queued);
        QFETCH(bool, selectable);
        QFETCH(QString, error);
        QFETCH(bool, enabled);
        QFETCH(QString, toolTip);
        QFETCH(QString, accessible);
        makePanel();
        // The values come in one at a time, as from the controller, and the texts have to be right
        // after the last of them, whatever was shown in between.
        panel->setDskState(state, QStringLiteral("logo"), error);
        panel->setDskQueued(queued);
        panel->setDskSelectable(selectable);
        panel->setDskOn(on);
        QPushButton* dsk = button(panel, "dskOnButton");
        QCOMPARE(dsk->isEnabled(), enabled);
        QCOMPARE(dsk->isChecked(), on);
        QCOMPARE(dsk->toolTip(), toolTip);
        QCOMPARE(dsk->accessibleName(), accessible);
        // The PLAY and PAUSE buttons of the DSK exist for the operator only while it is on.
        QCOMPARE(button(panel, "dskPlayButton")->isHidden(), !on);
    }

    void dskTransport()
    {
        makePanel();
        panel->setDskOn(true);
        panel->setDskTransport(true, true);
        QVERIFY(button(panel, "dskPlayButton")->isEnabled());
        QVERIFY(button(panel, "dskPlayButton")->property("active").toBool());
        QVERIFY(!button(panel, "dskPauseButton")->property("active").toBool());
        // Switching off has to darken both lamps as well. Hiding the buttons alone would let the
        // old state show up again the next time the DSK is turned on.
        panel->setDskOn(false);
        QVERIFY(button(panel, "dskPlayButton")->isHidden());
        QVERIFY(!button(panel, "dskPlayButton")->property("active").toBool());
        QVERIFY(!button(panel, "dskPauseButton")->property("active").toBool());
    }

    // The DSK poll repeats the DSK state at every ON AIR poll: the same state leaves the DSK
    // buttons alone (no tooltip rewritten); a new one, or a language change, shows it.
    void repeatedDskStateRewritesNothing()
    {
        makePanel();
        QPushButton* dsk = button(panel, "dskOnButton");
        EventTypeCounter counter;
        // The casts give the list a single element type; from QPushButton pointers it would not
        // fit the QWidget loop variable without a conversion.
        for (QWidget* widget : {static_cast<QWidget*>(dsk), static_cast<QWidget*>(button(panel, "dskPlayButton")),
                                static_cast<QWidget*>(button(panel, "dskPauseButton"))})
            widget->installEventFilter(&counter);
        const auto poll = [this](bool playing) {
            panel->setDskQueued(false);
            panel->setDskTransport(playing, true);
            panel->setDskSelectable(true);
        };
        // The first round still changes something, since the clip becomes selectable. It is run
        // and its events are dropped before the repeated rounds are counted.
        poll(false);
        counter.events.clear();
        for (int i = 0; i < 10; ++i)
            poll(false);
        // Rewriting a tooltip or a style with the same value would still send these events, so the
        // counts catch work that cannot be seen on the screen.
        QCOMPARE(counter.events.value(QEvent::ToolTipChange), 0);
        QCOMPARE(counter.events.value(QEvent::StyleChange), 0);
        QCOMPARE(dsk->toolTip(), QStringLiteral("Send the selected playlist clip to DSK"));

        panel->setDskOn(true);
        poll(true);
        QVERIFY(button(panel, "dskPlayButton")->property("active").toBool());
        QCOMPARE(dsk->toolTip(), QStringLiteral("Turn DSK off and return it to the In point"));
        // While the DSK is on the missing selection has no visible effect. It shows once the DSK
        // goes off: the tooltip then asks for a clip instead of offering to send one.
        panel->setDskSelectable(false);
        panel->setDskOn(false);
        QCOMPARE(dsk->toolTip(), QStringLiteral("Select a playlist clip to send to DSK"));
        QVERIFY(!button(panel, "dskPlayButton")->property("active").toBool());
    }

    void monitorArea()
    {
        makePanel();
        auto* tile = child<AuxMonitorView>(panel, "onAirAuxMonitor2");
        QImage frame(160, 120, QImage::Format_RGB32); // 4:3
        frame.fill(Qt::red);
        // Index 0 is output 2, the tile fetched above, and index 1 is output 3.
        panel->setAuxMonitorFrame(0, frame, true);
        QVERIFY(tile->frame().isNull()); // SINGLE mode drops frames
        panel->setMultiOutputMode(true);
        QVERIFY(panel->isMultiOutputMode());
        // The area of 592 x 333 is cut into quarters of 296 x 166. 333 / 2 is rounded down, so one
        // row at the bottom stays free.
        QCOMPARE(child(panel, "onAirMonitor")->geometry(), QRect(0, 0, 296, 166));
        QCOMPARE(tile->geometry(), QRect(296, 0, 296, 166));
        QCOMPARE(child(panel, "onAirAuxMonitor3")->geometry(), QRect(0, 166, 296, 166));
        QCOMPARE(child(panel, "onAirQuadLegend")->geometry(), QRect(296, 166, 296, 166));
        QVERIFY(!tile->isHidden());
        QVERIFY(!child(panel, "programAuxTimer2")->isHidden());
        QVERIFY(!child(panel, "programOut1TimerTag")->isHidden());
        QVERIFY(child(panel, "programPlaybackRateModule")->isHidden());
        QCOMPARE(child(panel, "programFtbActionPanel")->minimumWidth(), 118);
        // There are two aux tiles, so 2 and -1 lie just outside the valid indices 0 and 1 and must
        // be ignored rather than land in a tile.
        panel->setAuxMonitorFrame(2, frame, true);
        panel->setAuxMonitorFrame(-1, frame, true);
        QVERIFY(child<AuxMonitorView>(panel, "onAirAuxMonitor3")->frame().isNull());
        panel->setAuxMonitorFrame(0, frame, true);
        // Equal cache keys mean that the tile shares the image data it was given and has not
        // converted or copied the pixels.
        QCOMPARE(tile->frame().cacheKey(), frame.cacheKey());
        // setFrame says whether something has changed. The same image with the same flag has not;
        // a different flag is a change even though the picture is the same.
        QVERIFY(!tile->setFrame(frame, true));
        QVERIFY(tile->setFrame(frame, false));
        // A 4:3 picture that is 166 high is 166 x 160 / 120 = 221 wide, and the bars at its sides
        // are (296 - 221) / 2 = 37.
        QCOMPARE(tile->pictureRect(), QRect(37, 0, 221, 166)); // pillarboxed

        // The coverage is held between 0 and 1 at both ends, so an overshooting fade cannot
        // produce an invalid opacity.
        panel->setFtbCoverage(1.5);
        QCOMPARE(tile->coverage(), 1.0);
        panel->setFtbCoverage(-1.0);
        QCOMPARE(tile->coverage(), 0.0);
        panel->setFtbCoverage(0.5);
        QImage shot = tile->grab().toImage();
        // Column 5 is inside the left bar, which ends at 37. Column 148 is the middle of the
        // picture.
        QCOMPARE(shot.pixelColor(5, 80), QColor(Qt::black)); // bar stays black
        const QColor darkened = shot.pixelColor(148, 80);
        // Half black over pure red leaves about 128 of 255; the window of 110 to 145 allows for
        // rounding in the paint code.
        QVERIFY2(darkened.red() > 110 && darkened.red() < 145 && darkened.green() == 0, qPrintable(darkened.name()));
        // A change of 0.0005 cannot be seen, so the tile keeps 0.5 and is spared a repaint.
        panel->setFtbCoverage(0.5005); // below the step: ignored
        QCOMPARE(tile->coverage(), 0.5);

        panel->setMultiOutputMode(false);
        QCOMPARE(child(panel, "onAirMonitor")->size(), QSize(592, 333));
        QVERIFY(tile->isHidden());
        QVERIFY(child(panel, "onAirQuadLegend")->isHidden());
        // The last picture survives the change to SINGLE, so the tile has something to show at
        // once when MULTI comes back.
        QCOMPARE(tile->frame().cacheKey(), frame.cacheKey()); // kept
    }

    void emptyAuxTileAndLegendPaint()
    {
        QuadLegend legend;
        legend.resize(296, 166);
        const QImage image = legend.grab().toImage();
        // Cell 1 is output 2. The sample lies three pixels inside its corner, away from the edge,
        // and the first sample at (2, 2) is outside the cells.
        const QRect cell = legend.cellRect(1);
        QVERIFY(cell.width() > 0 && cell.height() > 0);
        QCOMPARE(image.pixelColor(2, 2), QColor(Qt::black));
        const QColor inside = image.pixelColor(cell.left() + 3, cell.top() + 3);
        QVERIFY2(inside.red() > inside.blue(), qPrintable(inside.name())); // OUT 2 is amber
        AuxMonitorView empty(1);
        // A tile that has had no frame paints black over its whole area and not the background of
        // its parent.
        empty.resize(296, 166);
        QCOMPARE(empty.grab().toImage().pixelColor(2, 2), QColor(Qt::black));
    }

    void glowOnlyWhileAFileIsOnAir()
    {
        makePanel();
        panel->resize(panel->width(), 1000);
        QWidget* monitor = child(panel, "onAirQuadMonitor");
        // grab() also activates the layouts of a widget that has not been shown. The monitor's
        // geometry is valid only after it, so the sample point is worked out below this line.
        const QImage plain = panel->grab().toImage(); // lays the panel out
        // The point is three pixels above the middle of the monitor's upper edge, on the panel
        // itself, where just the glow can change the colour.
        const QPoint outside = monitor->geometry().topLeft() + QPoint(monitor->width() / 2, -3);
        const QColor before = plain.pixelColor(outside);
        panel->setFile(QStringLiteral("clip"), QStringLiteral("/nowhere/clip.mov"));
        const QColor glowing = panel->grab().toImage().pixelColor(outside);
        // The red glow pulls the other channels down around the monitor.
        QVERIFY2(glowing.green() < before.green() && glowing.red() > glowing.green(),
                 qPrintable(before.name() + " " + glowing.name()));
        panel->clearFile();
        // The pixel must return to exactly its first colour, so no trace of the glow may remain in
        // a cached picture.
        QCOMPARE(panel->grab().toImage().pixelColor(outside), before);
    }

    void backgroundColour()
    {
        makePanel();
        auto* colourButton = child<QToolButton>(panel, "programBackgroundColorButton");
        QMenu* menu = child<QMenu>(panel, "programBackgroundColorMenu");
        // The menu starts with a disabled title, then come the preset colours with black and green
        // first, and the free choice is last. The indices below count on this order.
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 6);
        QCOMPARE(actions[0]->text(), QStringLiteral("Background color"));
        QVERIFY(!actions[0]->isEnabled());
        QVERIFY(actions[1]->isChecked());
        QCOMPARE(colourButton->toolTip(), QStringLiteral("Player Background Color (#000000)"));
        QSignalSpy requested(panel, &ProgramPanel::playerBackgroundRequested);
        actions[2]->trigger(); // green
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.first().first().value<QColor>(), QColor("#00ff00"));
        // Choosing a colour only asks for it. The check goes back to black until the controller
        // confirms with setBackgroundColor.
        QVERIFY(actions[1]->isChecked());
        QVERIFY(!actions[2]->isChecked());
        // The alpha of 128 is dropped: a player background is opaque, and the colour still matches
        // the green preset.
        panel->setBackgroundColor(QColor(0, 255, 0, 128));
        QCOMPARE(panel->backgroundColor(), QColor("#00ff00"));
        QVERIFY(actions[2]->isChecked());
        QCOMPARE(colourButton->accessibleName(), QStringLiteral("Player Background Color (#00FF00)"));
        // An invalid colour means "none given" and falls back to black, together with the check in
        // the menu.
        panel->setBackgroundColor(QColor());
        QCOMPARE(panel->backgroundColor(), QColor(Qt::black));
        QVERIFY(actions[1]->isChecked());
    }

    void retranslatesOnLanguageChange()
    {
        makePanel();
        panel->setTransportShortcutText(QStringLiteral("Space"));
        button(panel, "programTimeModeButton")->click(); // elapsed
        QVERIFY(language->setLanguage(plovis::UiLanguage::Japanese));
        // The language change reaches the widgets as a posted event; without delivering it here
        // the texts would still be the old ones.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(child<QLabel>(panel, "programSectionTitle")->text(), QStringLiteral("オンエア"));
        QCOMPARE(button(panel, "offAirButton")->text(), QStringLiteral("オフエア"));
        // The title has to follow the time mode in the new language too. Retranslating it with the
        // text of the first mode would lose the choice of ELAPSED.
        QCOMPARE(child<QLabel>(panel, "programControlModuleTitle")->text(), QStringLiteral("経過時間"));
        QVERIFY(button(panel, "programPlayButton")->toolTip().contains(QStringLiteral("Space")));
        // The manager is shared by the whole run, so English must be back before the test ends.
        QVERIFY(language->setLanguage(plovis::UiLanguage::English));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(child<QLabel>(panel, "programControlModuleTitle")->text(), QStringLiteral("ELAPSED TIME"));
        QCOMPARE(button(panel, "programPlayButton")->toolTip(), QStringLiteral("Play ON AIR (Space: Play/Pause)"));
    }

    // The 16 ms meter poll pushes the same values again and again: nothing is repainted or
    // restyled until one of them changes.
    void unchangedMeterUpdatesPaintNothing()
    {
        LevelDisplaySettings settings = plovis::LevelDisplayNotifier::instance().settings();
        // With the loudness unit the meters show the values of setMeterLoudness, which is what the
        // test varies at the end.
        settings.unit = MeterUnitLoudness;
        QVERIFY(saveLevelDisplaySettings(settings));
        // Restores the unit on every way out, including the early return of a failed check. The
        // lambda owns a copy of the settings and is mutable so that it can change that copy.
        const auto restore = qScopeGuard([settings]() mutable {
            settings.unit = MeterUnitDbfs;
            saveLevelDisplaySettings(settings);
        });
        makePanel();
        qint64 nowNs = 1'000'000'000;
        // The meters read this variable as their clock. Time then passes only when tick() moves it
        // on, which makes 20 s of meter decay quick and the same on every machine.
        for (AudioMeterWidget* meter : panel->findChildren<AudioMeterWidget*>())
            meter->setTimeSource([&nowNs] { return nowNs; });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        PaintCounter counter;
        QWidget* strip = child(panel, "programMasterAudioStrip");
        // The filters cover the descendants of the strip. The strip itself and the rest of the
        // panel are left out, because the meter poll concerns the controls in the strip.
        for (QWidget* widget : strip->findChildren<QWidget*>())
            widget->installEventFilter(&counter);
        double loudness = -20.0;
        const auto tick = [&] {
            nowNs += 16'000'000;
            panel->setItemMeterLevels(-12.0, -12.0, 0, -18.0, -18.0);
            panel->setMasterMeterLevels(-12.0, -12.0, 0, -18.0, -18.0);
            panel->setInputSignal(true, false);
            panel->setLimiterActive(false);
            // The variable is captured by reference, so the new loudness set after the loops
            // reaches the meters with the next tick.
            panel->setMeterLoudness(loudness, loudness);
            QApplication::processEvents();
        };
        // 1250 rounds of 16 ms are 20 s. Until then the falling bars and the peak holds still have
        // reasons of their own to repaint.
        for (int settle = 0; settle < 1250; ++settle) // 20 s: bars settled, holds expired
            tick();
        counter.paints.clear();
        for (int again = 0; again < 10; ++again)
            tick();
        QVERIFY2(counter.paints.isEmpty(), qPrintable(counter.paints.keys().join(QLatin1Char(' '))));
        // A new reading repaints the meters, not the SIG and LIM buttons laid over their foot.
        loudness = -10.0;
        tick();
        QVERIFY(counter.paints.value(QStringLiteral("programItemAudioMeter")) > 0);
        QVERIFY(counter.paints.value(QStringLiteral("programAudioMeter")) > 0);
        // value() returns 0 for a name without an entry, so these checks also cover the case that
        // the buttons have not been painted once.
        QCOMPARE(counter.paints.value(QStringLiteral("programItemInputSignal")), 0);
        QCOMPARE(counter.paints.value(QStringLiteral("programMasterLimitButton")), 0);
    }

    // --- Bindings and guards through the request path -----------------------------------------

    void bindingsAndGuards_data()
    {
        using A = ControllerOperations::Action;
        using S = ControllerOperations::Status;
        QTest::addColumn<int>("action");
        // The arguments go in as variants, so a row can hand over the wrong number or the wrong
        // type, which a typed call could not express.
        QTest::addColumn<QVariantList>("arguments");
        // A comma-separated list of steps that bindingsAndGuards carries out from left to right
        // before it sends the request.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("itemValue");   // kSkip: not checked
        QTest::addColumn<int>("masterValue");
        // The two fader values can be left out and are then not checked. Action and status travel
        // as ints, so the table needs no metatype for the enums.
        const auto row = [](const char* name, A action, QVariantList arguments, const char* setup, S status,
                            int item = kSkip, int master = kSkip) {
            QTest::newRow(name) << int(action) << arguments << QString::fromLatin1(setup) << int(status) << item
                                << master;
        };
        // Transport guards: the handlers live elsewhere (a stand-in binder here).
        row("OFF AIR without media", A::OffAir, {}, "", S::Rejected);
        row("OFF AIR with media", A::OffAir, {}, "media", S::Invoked);
        row("PLAY without media", A::ProgramPlay, {}, "", S::Rejected);
        row("PAUSE without media", A::ProgramPause, {}, "", S::Rejected);
        row("toggle without media", A::ProgramTogglePlayback, {}, "", S::Rejected);
        row("toggle with media", A::ProgramTogglePlayback, {}, "media", S::Invoked);
        // The media is there, so the guard would agree; the refusal comes from the argument alone,
        // and the handler must not run.
        row("OFF AIR with an argument", A::OffAir, {1}, "media", S::InvalidArguments);
        row("FTB shown", A::ToggleFtb, {}, "", S::Invoked);
        row("FTB hidden", A::ToggleFtb, {}, "ftbHidden", S::Rejected);
        row("DSK idle", A::ToggleDsk, {}, "", S::Rejected);
        row("DSK preparing", A::ToggleDsk, {}, "dskPreparing", S::Invoked);
        row("DSK on", A::ToggleDsk, {}, "dskOn", S::Invoked);
        row("DSK selectable", A::ToggleDsk, {}, "dskSelectable", S::Invoked);
        // Faders: tenths of a dB in -960..60, refused out of range, adjust clamps.
        row("set CLIP 60", A::SetItemVolume, {60}, "", S::Invoked, 60);
        // Both ends of the range are valid values. One step beyond them is refused as a whole and
        // leaves the fader at 0, instead of being pulled back to the end.
        row("set CLIP -960", A::SetItemVolume, {-960}, "", S::Invoked, -960);
        row("set CLIP 61", A::SetItemVolume, {61}, "", S::Rejected, 0);
        row("set CLIP -961", A::SetItemVolume, {-961}, "", S::Rejected, 0);
        row("set CLIP while disabled", A::SetItemVolume, {-100}, "itemFaderDisabled", S::Rejected, 0);
        row("adjust CLIP +1000", A::AdjustItemVolume, {1000}, "", S::Invoked, 60);
        // Adjusting, in contrast, stops at the ends. The extreme ints would run over in an
        // addition of plain ints from most fader positions, so the sum has to be limited without
        // wrapping to the other end.
        row("adjust CLIP by the lowest int", A::AdjustItemVolume, {std::numeric_limits<int>::min()}, "", S::Invoked,
            -960);
        row("adjust CLIP by the highest int", A::AdjustItemVolume, {std::numeric_limits<int>::max()}, "", S::Invoked,
            60);
        row("adjust CLIP while disabled", A::AdjustItemVolume, {10}, "itemFaderDisabled", S::Rejected, 0);
        row("adjust MASTER -15", A::AdjustMasterVolume, {-15}, "", S::Invoked, kSkip, -15);
        row("reset MASTER", A::ResetMasterVolume, {}, "masterAt-100", S::Invoked, kSkip, 0);
        // The order of the steps matters: -100 is set first, because a disabled fader refuses to
        // be set. The unchanged -100 then shows that the reset was refused.
        row("reset MASTER while disabled", A::ResetMasterVolume, {}, "masterAt-100,masterFaderDisabled", S::Rejected,
            kSkip, -100);
        row("reset CLIP with an argument", A::ResetItemVolume, {0}, "", S::InvalidArguments, 0);
        // The number must really be an int. A double, a string and a qint64 could each be
        // converted to 12, but a request with the wrong type is refused rather than guessed at.
        row("set MASTER double", A::SetMasterVolume, {12.0}, "", S::InvalidArguments, kSkip, 0);
        row("set MASTER string", A::SetMasterVolume, {QStringLiteral("12")}, "", S::InvalidArguments, kSkip, 0);
        row("set MASTER qint64", A::SetMasterVolume, {qint64(12)}, "", S::InvalidArguments, kSkip, 0);
        row("set MASTER without value", A::SetMasterVolume, {}, "", S::InvalidArguments, kSkip, 0);
        // Fades have no guard; mutes follow their buttons.
        row("CLIP fade in with an argument", A::ItemFadeIn, {1}, "", S::InvalidArguments);
        row("MASTER fade out", A::MasterFadeOut, {}, "masterFaderDisabled", S::Invoked);
        row("MASTER MUTE int 1", A::MasterMute, {1}, "", S::InvalidArguments);
        // The mute wants a bool; the int 1 in the row above is refused although it would convert
        // to true.
        row("MASTER MUTE true", A::MasterMute, {true}, "", S::Invoked);
        row("MASTER MUTE disabled", A::MasterMute, {true}, "masterMuteDisabled", S::Rejected);
        row("CLIP MUTE", A::ToggleItemMute, {}, "", S::Invoked);
        // In MULTI mode the CLIP column is hidden, so its mute cannot be reached from outside
        // either.
        row("CLIP MUTE in multi-output mode", A::ToggleItemMute, {}, "multi", S::Rejected);
        row("CLIP MUTE disabled", A::ToggleItemMute, {}, "itemMuteDisabled", S::Rejected);
        // The panel is gone: its guards and handlers answer Unavailable.
        row("OFF AIR after the panel", A::OffAir, {}, "media,deleted", S::Unavailable);
        row("FTB after the panel", A::ToggleFtb, {}, "deleted", S::Unavailable);
        row("set CLIP after the panel", A::SetItemVolume, {0}, "deleted", S::Unavailable);
        row("CLIP MUTE after the panel", A::ToggleItemMute, {}, "deleted", S::Unavailable);
    }

    void bindingsAndGuards()
    {
        QFETCH(int, action);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, setup);
        QFETCH(int, status);
        QFETCH(int, itemValue);
        QFETCH(int, masterValue);
        using A = ControllerOperations::Action;
        // Declared before the binder, the counter and the panel, since all of them work with this
        // one object.
        ControllerOperations operations;
        // The main controller's side: transport handlers that only count.
        QObject binder;
        int transportCalls = 0;
        // Bound before the panel exists, on an object of its own, as the controller would do it.
        // The panel adds the guards to these actions, so the counter shows whether a guard has let
        // a request through to the handler.
        for (const A transport : {A::OffAir, A::ProgramPlay, A::ProgramPause, A::ProgramTogglePlayback, A::ToggleFtb,
                                  A::ToggleDsk})
            operations.bind<>(transport, &binder, [&transportCalls] { ++transportCalls; });
        makePanel(&operations);
        // An empty setup gives no steps, thanks to SkipEmptyParts. A word that the chain below
        // does not know fails the test, so a typing error in the table cannot pass unnoticed.
        const QStringList steps = setup.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& step : steps) {
            if (step == QLatin1String("media"))
                panel->setPlaybackState(true, false);
            else if (step == QLatin1String("ftbHidden"))
                panel->setFtbPanelVisible(false);
            else if (step == QLatin1String("dskPreparing"))
                panel->setDskState(1, QStringLiteral("logo"), QString());
            else if (step == QLatin1String("dskOn"))
                panel->setDskOn(true);
            else if (step == QLatin1String("dskSelectable"))
                panel->setDskSelectable(true);
            else if (step == QLatin1String("itemFaderDisabled"))
                child(panel, "programItemFader")->setEnabled(false);
            else if (step == QLatin1String("masterFaderDisabled"))
                child(panel, "programMasterFader")->setEnabled(false);
            else if (step == QLatin1String("masterAt-100"))
                QCOMPARE(operations.executeValue(A::SetMasterVolume, -100).status, ControllerOperations::Status::Invoked);
            else if (step == QLatin1String("masterMuteDisabled"))
                button(panel, "programMasterMute")->setEnabled(false);
            else if (step == QLatin1String("itemMuteDisabled"))
                button(panel, "programItemMute")->setEnabled(false);
            else if (step == QLatin1String("multi"))
                panel->setMultiOutputMode(true);
            else if (step == QLatin1String("deleted"))
                window.reset();
            else
                QFAIL(qPrintable(step));
        }
        // Relies on the transport actions standing together in the enum, from OffAir to ToggleDsk.
        // An action inserted between them would be taken for a transport action here.
        const bool isTransport = action <= int(A::ToggleDsk) && action >= int(A::OffAir);
        const ControllerOperations::Result result = operations.execute(A(action), arguments);
        QCOMPARE(int(result.status), status);
        // Refused, invalid and unavailable requests must all leave the counter at 0; only an
        // invoked one reaches the handler, and exactly once.
        if (isTransport)
            QCOMPARE(transportCalls, status == int(ControllerOperations::Status::Invoked) ? 1 : 0);
        // The panel went with the window, so the checks below would read through a dangling
        // pointer.
        if (steps.contains(QLatin1String("deleted")))
            return;
        if (itemValue != kSkip)
            QCOMPARE(panel->itemFaderValue(), itemValue);
        if (masterValue != kSkip)
            QCOMPARE(panel->masterFaderValue(), masterValue);
    }

    void requestsFromAnotherThreadAreRefused()
    {
        makePanel();
        panel->setPlaybackState(true, false);
        ControllerOperations* operations = panel->controllerOperations();
        // Starts with the value that is not expected. If the thread did not run or did not write
        // the answer, the comparison would fail.
        ControllerOperations::Status status = ControllerOperations::Status::Invoked;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            status = operations->executeValue(ControllerOperations::Action::SetItemVolume, 10).status;
        }));
        thread->start();
        // The result is read only after the thread has ended, so the two threads do not touch the
        // variable at the same time.
        QVERIFY(thread->wait(30000));
        QCOMPARE(status, ControllerOperations::Status::WrongThread);
        // The refusal must come before the handler: widgets may be touched from the GUI thread
        // alone, and the fader still stands at 0.
        QCOMPARE(panel->itemFaderValue(), 0);
    }

    void panelWithoutOperationsBindsItsOwn()
    {
        makePanel();
        ControllerOperations* own = panel->controllerOperations();
        // With no operations passed in, the panel binds its handlers to its own object, so
        // requests work without a controller. The fader goes from 0 to -25 and the reset brings it
        // back.
        QCOMPARE(own->executeValue(ControllerOperations::Action::AdjustItemVolume, -25).status,
                 ControllerOperations::Status::Invoked);
        QCOMPARE(panel->itemFaderValue(), -25);
        QCOMPARE(own->executeValue(ControllerOperations::Action::ResetItemVolume).status,
                 ControllerOperations::Status::Invoked);
        QCOMPARE(panel->itemFaderValue(), 0);
    }

    void firstInstallationWins()
    {
        using A = ControllerOperations::Action;
        ControllerOperations operations;
        QObject earlier;
        int earlierSets = 0;
        // Takes the set action before the panel is there. The handler only counts and does not
        // move a fader, so it can be told apart from the panel's.
        operations.bind<int>(A::SetItemVolume, &earlier, [&earlierSets](int) { ++earlierSets; });
        // A guard that refuses every time; together with the empty handler it shows later whose
        // guard is asked.
        operations.setGuard<>(A::ToggleFtb, &earlier, [] { return false; });
        operations.bind<>(A::ToggleFtb, &earlier, [] {});
        makePanel(&operations);
        // The earlier handler stays; the panel's guard was still free and is installed.
        QCOMPARE(operations.executeValue(A::SetItemVolume, -30).status, ControllerOperations::Status::Invoked);
        QCOMPARE(earlierSets, 1);
        // The request was invoked, yet the panel's fader has not moved: its own handler did not
        // replace the earlier one.
        QCOMPARE(panel->itemFaderValue(), 0);
        // 61 is beyond the range, and the refusal can come only from the panel's guard, since the
        // earlier owner has installed none for this action. Guard and handler are thus taken
        // separately.
        QCOMPARE(operations.executeValue(A::SetItemVolume, 61).status, ControllerOperations::Status::Rejected);
        // A fader gesture takes the same road.
        QTest::mouseDClick(child(panel, "programItemFader"), Qt::LeftButton);
        // The double click asks for 0 dB through the same operations, so the earlier handler is
        // called again and the fader does not act on its own.
        QVERIFY(earlierSets >= 2);
        // The earlier guard stays although the FTB button is usable.
        QCOMPARE(operations.executeValue(A::ToggleFtb).status, ControllerOperations::Status::Rejected);
        // A second panel on the same operations installs nothing.
        ProgramPanel second(nullptr, &operations);
        // The second panel found the handlers taken, so the request moves the first one, from 0 to
        // 20, and not both.
        QCOMPARE(operations.executeValue(A::AdjustItemVolume, 20).status, ControllerOperations::Status::Invoked);
        QCOMPARE(panel->itemFaderValue(), 20);
        QCOMPARE(second.itemFaderValue(), 0);
    }

    void faderGesturesGoThroughTheOperations()
    {
        makePanel();
        ControllerOperations* operations = panel->controllerOperations();
        QSignalSpy item(panel, &ProgramPanel::itemVolumeChanged);
        QCOMPARE(operations->executeValue(ControllerOperations::Action::SetItemVolume, -100).status,
                 ControllerOperations::Status::Invoked);
        QWidget* fader = child(panel, "programItemFader");
        // Shutdown: the operations refuse, and the double click back to 0 dB leaves the fader.
        operations->setEnabled(false);
        QTest::mouseDClick(fader, Qt::LeftButton);
        QCOMPARE(panel->itemFaderValue(), -100);
        operations->setEnabled(true);
        QTest::mouseDClick(fader, Qt::LeftButton);
        QCOMPARE(panel->itemFaderValue(), 0);
        // The set to -100 and the accepted reset have each been reported; the refused double click
        // between them adds nothing that is counted on.
        QVERIFY(item.count() >= 2);
    }

    void masterMuteRequests()
    {
        makePanel();
        ControllerOperations* operations = panel->controllerOperations();
        QSignalSpy mute(panel, &ProgramPanel::masterMuteChanged);
        QPushButton* master = button(panel, "programMasterMute");
        // The value already shown is still reported.
        QCOMPARE(operations->executeValue(ControllerOperations::Action::MasterMute, false).status,
                 ControllerOperations::Status::Invoked);
        QCOMPARE(mute.count(), 1);
        QVERIFY(!master->isChecked());
        // A refused click leaves the button as the click made it, without a mute signal.
        operations->setEnabled(false);
        // A checkable button changes its own check before the panel asks the operations, which is
        // why it ends up checked although the request was refused.
        master->click();
        QVERIFY(master->isChecked());
        QCOMPARE(mute.count(), 1);
    }

    void manualFadeClamps()
    {
        makePanel();
        auto* spin = child<QDoubleSpinBox>(panel, "programItemFadeInDurationSpinBox");
        QCOMPARE(spin->minimum(), 0.1);
        QCOMPARE(spin->maximum(), 60.0);
        QCOMPARE(spin->decimals(), 1);
        // The box limits a typed 100 to 60, and the step button cannot go beyond that either.
        spin->setValue(100.0);
        QCOMPARE(spin->value(), 60.0);
        child<QToolButton>(panel, "programItemFadeInDurationIncreaseButton")->click();
        QCOMPARE(spin->value(), 60.0);
        auto* animation = child<QVariantAnimation>(panel, "programManualFadeAnimation");
        ControllerOperations* operations = panel->controllerOperations();

        // The clip's level is -6 dB; the operator pulled the fader down to -20 dB, then it was disabled.
        panel->setItemFaderValue(-60);
        QCOMPARE(operations->executeValue(ControllerOperations::Action::SetItemVolume, -200).status,
                 ControllerOperations::Status::Invoked);
        child(panel, "programItemFader")->setEnabled(false);
        // The disabled fader does not stop the fade: unlike setting and adjusting, fades ask no
        // guard.
        QCOMPARE(operations->executeValue(ControllerOperations::Action::ItemFadeIn).status,
                 ControllerOperations::Status::Invoked);
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        // 60 s from the box limited above. The test looks at the start of the fade and does not
        // wait for its end.
        QCOMPARE(animation->duration(), 60000);
        // The fade starts at the fader, -20 dB or 10^-1 = 0.1, and ends at the clip's level, -6 dB
        // or 10^-0.3, about 0.5.
        QCOMPARE(animation->startValue().toDouble(), std::pow(10.0, -1.0));
        QCOMPARE(animation->endValue().toDouble(), std::pow(10.0, -0.3));
        // The target is read when the request runs.
        panel->setItemFaderValue(-120);
        // A new level for the clip stops the fade that is running, since its target is no longer
        // valid. -120 is -12 dB, hence 10^-0.6 for the next one.
        QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
        QCOMPARE(operations->executeValue(ControllerOperations::Action::ItemFadeIn).status,
                 ControllerOperations::Status::Invoked);
        QCOMPARE(animation->endValue().toDouble(), std::pow(10.0, -0.6));
        // Stopped by hand, or the fade would go on for its full minute while the test is taken
        // down.
        animation->stop();
    }

    void delayControls()
    {
        makePanel();
        for (const char* name : {"programItemDelaySpin", "programMasterDelaySpin"}) {
            const QByteArray base(name);
            auto* spin = child<QSpinBox>(panel, name);
            QCOMPARE(spin->suffix(), QStringLiteral(" F"));
            QCOMPARE(spin->buttonSymbols(), QAbstractSpinBox::NoButtons);
            // Without keyboard tracking a typed value is reported when it is complete and not
            // digit by digit. This matters because each change clears the buffered sound, as the
            // tooltip says.
            QVERIFY(!spin->keyboardTracking());
            QPushButton* title = button(panel, base + "Title");
            QCOMPARE(title->text(), QStringLiteral("DLY"));
            // Mouse events pass through the title to the widget beneath it, so the title is a
            // button by class but cannot be pressed with the mouse.
            QVERIFY(title->testAttribute(Qt::WA_TransparentForMouseEvents));
            QCOMPARE(child(panel, base + "Control")->focusProxy(), spin);
            auto* increase = child<QToolButton>(panel, base + "IncreaseButton");
            increase->click();
            // No clip is loaded yet, so the CLIP box is disabled and its step button leaves it at
            // 0, while MASTER goes to 1.
            QCOMPARE(spin->value(), spin->isEnabled() ? 1 : 0);
        }
        auto* item = child<QSpinBox>(panel, "programItemDelaySpin");
        auto* increase = child<QToolButton>(panel, "programItemDelaySpinIncreaseButton");
        QVERIFY(!increase->isEnabled());
        QVERIFY(!button(panel, "programItemDelaySpinTitle")->isEnabled());
        panel->setPlaybackState(true, false);
        QVERIFY(increase->isEnabled());
        // One frame at 30 frames per second lasts 33.33 ms and six last 200 ms, the two ends given
        // in the text.
        const QString tip = QStringLiteral("0 = OFF; 1-6 frames at 30 fps (33.33-200 ms). Changing the value clears "
                                           "buffered audio. Stop/seek discards the delayed tail.");
        QCOMPARE(item->accessibleName(), QStringLiteral("On-air clip audio delay"));
        QCOMPARE(item->toolTip(), QStringLiteral("On-air clip audio delay\n") + tip);
        QCOMPARE(button(panel, "programItemDelaySpinTitle")->toolTip(), item->toolTip());
        QCOMPARE(increase->accessibleName(), QStringLiteral("On-air clip audio delay: increase"));
        QCOMPARE(child<QToolButton>(panel, "programMasterDelaySpinDecreaseButton")->toolTip(),
                 QStringLiteral("Master audio delay: decrease\n") + tip);
    }

    // --- Output modes, aux timers and the library slot ----------------------------------------

    void outputModeButtonStates_data()
    {
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("multiAvailable");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<bool>("singleShown");
        QTest::addColumn<QString>("singleText");
        QTest::addColumn<bool>("singleChecked");
        QTest::addColumn<bool>("multiShown");
        QTest::addColumn<bool>("multiChecked");
        QTest::newRow("audio only") << false << false << false << true << "AUDIO" << true << false << false;
        // MULTI is configured and even reported as in force, but without video neither counts: one
        // button is left, reads AUDIO and is checked.
        QTest::newRow("audio only, MULTI configured") << false << true << true << true << "AUDIO" << true << false
                                                      << false;
        // With video but without MULTI there is nothing to choose between, so both buttons
        // disappear.
        QTest::newRow("video without MULTI") << true << false << false << false << "SINGLE" << true << false << false;
        QTest::newRow("video, SINGLE") << true << true << false << true << "SINGLE" << true << true << false;
        QTest::newRow("video, MULTI") << true << true << true << true << "SINGLE" << false << true << true;
    }

    void outputModeButtonStates()
    {
        QFETCH(bool, video);
        QFETCH(bool, multiAvailable);
        QFETCH(bool, multi);
        QFETCH(bool, singleShown);
        QFETCH(QString, singleText);
        QFETCH(bool, singleChecked);
        QFETCH(bool, multiShown);
        QFETCH(bool, multiChecked);
        makePanel();
        // The mode comes before the availability on purpose of this order: the buttons must be
        // right whichever of the three values arrives last.
        panel->updateVideoOutputButtons(multi);
        panel->setVideoOutputAvailable(video);
        panel->setMultiOutputAvailable(multiAvailable);
        QPushButton* single = button(panel, "programVideoOutputButton");
        QPushButton* multiButton = button(panel, "programMultiOutputButton");
        QCOMPARE(!single->isHidden(), singleShown);
        QCOMPARE(single->text(), singleText);
        // In an audio-only project the button is a label rather than a choice; it stays checked
        // but cannot be pressed.
        QCOMPARE(single->isEnabled(), video);
        QCOMPARE(single->isChecked(), singleChecked);
        QCOMPARE(!multiButton->isHidden(), multiShown);
        QCOMPARE(multiButton->isChecked(), multiChecked);
        QCOMPARE(single->toolTip(),
                 video ? QStringLiteral("SINGLE: ON AIR on output 1 only.\nRight-click: Multi-Output settings.")
                       : QStringLiteral("This project is Audio Only. External video output is not available."));
        // The language change keeps the audio-only note.
        QVERIFY(language->setLanguage(plovis::UiLanguage::Japanese));
        QCoreApplication::sendPostedEvents();
        QVERIFY(language->setLanguage(plovis::UiLanguage::English));
        QCoreApplication::sendPostedEvents();
        // Retranslating must choose the tooltip by the present state. Setting the SINGLE text each
        // time would drop the audio-only note.
        QCOMPARE(single->toolTip().startsWith(QLatin1String("This project")), !video);
    }

    void multiClickWaitsForTheController()
    {
        makePanel();
        panel->setMultiOutputAvailable(true);
        QSignalSpy modes(panel, &ProgramPanel::videoOutputModeRequested);
        QPushButton* multi = button(panel, "programMultiOutputButton");
        QPushButton* single = button(panel, "programVideoOutputButton");
        multi->click();
        QVERIFY(!multi->isChecked());
        QVERIFY(single->isChecked());
        // The controller switches.
        panel->updateVideoOutputButtons(true);
        // Buttons and layout are switched by separate calls. The check follows
        // updateVideoOutputButtons, the tiles follow setMultiOutputMode.
        panel->setMultiOutputMode(true);
        QVERIFY(multi->isChecked());
        multi->click();
        // Clicking the mode in force sends its request again but must not uncheck the button,
        // which a plain checkable button would do.
        QVERIFY(multi->isChecked());
        single->click();
        // SINGLE was only asked for, so it is still unchecked while MULTI is in force; the last
        // entry of the spy holds the request.
        QVERIFY(!single->isChecked());
        QCOMPARE(modes.count(), 3);
        QCOMPARE(modes[1].first().toBool(), true);
        QCOMPARE(modes[2].first().toBool(), false);
    }

    void multiOutputModeSwitchesOnce()
    {
        makePanel();
        QWidget library;
        // The panel takes the library as its child, hides it in MULTI mode and shows it again in
        // SINGLE mode.
        panel->setMediaLibraryPanel(&library);
        panel->setMultiOutputMode(true);
        QCOMPARE(child(panel, "programMasterAudioStrip")->minimumWidth(), uiScaled(118));
        QCOMPARE(child(panel, "programFtbActionPanel")->maximumWidth(), uiScaled(118));
        QVERIFY(library.isHidden());
        QVERIFY(child(panel, "programItemMute")->isHidden());
        // A second call changes nothing: what was shown meanwhile stays shown.
        panel->setPlaybackRateModuleVisible(true);
        panel->setMultiOutputMode(true);
        // Entering MULTI had hidden the rate module. If the repeated call went through the switch
        // again, it would be hidden a second time and lose what has been shown since.
        QVERIFY(!child(panel, "programPlaybackRateModule")->isHidden());
        panel->setMultiOutputMode(false);
        QCOMPARE(child(panel, "programMasterAudioStrip")->maximumWidth(), uiScaled(224));
        QVERIFY(!library.isHidden());
        QVERIFY(!child(panel, "programItemMute")->isHidden());
        QVERIFY(child(panel, "programAuxTimer2")->isHidden());
        // The library lives on this function's stack, so it is taken out of the panel again before
        // it ends and the panel does not own it at any later point.
        library.setParent(nullptr);
    }

    void mediaLibrarySlot()
    {
        makePanel();
        // Null is a valid value and leaves the slot empty; switching the mode afterwards must cope
        // with the empty slot.
        panel->setMediaLibraryPanel(nullptr);
        QVERIFY(!panel->mediaLibraryPanel());
        panel->setMultiOutputMode(true);
        auto* library = new QWidget;
        panel->setMediaLibraryPanel(library);
        QCOMPARE(panel->mediaLibraryPanel(), library);
        QCOMPARE(library->parentWidget(), panel);
        // Put in while MULTI is on, the library has to be hidden at once and not just at the next
        // change of mode.
        QVERIFY(library->isHidden());
        panel->setMultiOutputMode(false);
        QVERIFY(!library->isHidden());
    }

    void auxTimerTexts_data()
    {
        QTest::addColumn<int>("timeMode");
        QTest::addColumn<AuxTimerInfo>("info");
        QTest::addColumn<QString>("clipText");
        QTest::addColumn<QString>("timeText");
        QTest::addColumn<bool>("endingSoon");
        QTest::addColumn<double>("progress");
        // A running clip on an output that is switched on. The rows change single fields of this
        // record, so the difference between them is what each row tests.
        const auto clip = [](qint64 position, qint64 duration) {
            AuxTimerInfo info;
            info.enabled = true;
            info.hasClip = true;
            info.clipName = QStringLiteral("3  intro");
            info.positionMs = position;
            info.durationMs = duration;
            return info;
        };
        // A default record means that the output is off; this is told apart from an output that is
        // on but has no clip and shows black.
        AuxTimerInfo off;
        QTest::newRow("output off") << 0 << off << "Output off (turn it on in Multi-Output)" << "--:--:--.--" << false
                                    << 0.0;
        AuxTimerInfo black;
        black.enabled = true;
        QTest::newRow("no clip") << 0 << black << "No clip (black)" << "--:--:--.--" << false << 0.0;
        AuxTimerInfo nowhere = black;
        nowhere.withoutPlace = QStringLiteral("Output 3 shows no picture on the screen Output 1 uses. Choose another screen.");
        // The reason why there is no place for the picture takes precedence over "No clip",
        // although the record has no clip either.
        QTest::newRow("no place to show it") << 0 << nowhere << nowhere.withoutPlace << "--:--:--.--" << false << 0.0;
        // SOLO and ERROR both go in front of the clip name, in this order. The time runs on in
        // spite of the fault: 10000 - 1000 = 9000 ms, and the bar is at 0.1.
        AuxTimerInfo failed = clip(1000, 10000);
        failed.solo = true;
        failed.fault = true;
        failed.errorText = QStringLiteral("decoder failed");
        QTest::newRow("solo and failed") << 0 << failed << "SOLO  ERROR | 3  intro" << "00:00:09.00" << false << 0.1;
        QTest::newRow("4 s left") << 0 << clip(6000, 10000) << "3  intro" << "00:00:04.00" << true << 0.6;
        // With 10 s left the warning is still off; the row before it has 4 s left and shows it.
        QTest::newRow("10 s left") << 0 << clip(5000, 15000) << "3  intro" << "00:00:10.00" << false << 1.0 / 3.0;
        // The clip position stops at its duration, so the overrun is taken from the position in
        // the file: 13000 is 1000 beyond Out at 12000. The bar stays full at 1.0.
        AuxTimerInfo overrun = clip(10000, 10000);
        overrun.filePositionMs = 13000;
        overrun.range = {2000, 12000, true};
        QTest::newRow("past Out") << 0 << overrun << "3  intro" << "+00:00:01.00" << true << 1.0;
        // A negative position means that the clip has not started yet; the time counts up to the
        // start with a minus sign and the bar stays empty.
        QTest::newRow("before the start") << 0 << clip(-1500, 10000) << "3  intro" << "-00:00:01.50" << false << 0.0;
        QTest::newRow("elapsed") << 1 << clip(61000, 120000) << "3  intro" << "00:01:01.00" << false << 61.0 / 120.0;
        // Source time code comes from the position in the file, 3723000 ms or 1 h 2 min 3 s, while
        // the bar goes by the position in the clip, 5000 of 10000.
        AuxTimerInfo timecode = clip(5000, 10000);
        timecode.filePositionMs = 3723000;
        QTest::newRow("source timecode") << 2 << timecode << "3  intro" << "01:02:03.00" << false << 0.5;
        // Without a duration there is neither a remaining time nor a share to fill, so dashes and
        // an empty bar are shown, and nothing is divided by -1.
        QTest::newRow("duration unknown") << 0 << clip(5000, -1) << "3  intro" << "--:--:--.--" << false << 0.0;
    }

    void auxTimerTexts()
    {
        QFETCH(int, timeMode);
        QFETCH(AuxTimerInfo, info);
        QFETCH(QString, clipText);
        QFETCH(QString, timeText);
        QFETCH(bool, endingSoon);
        QFETCH(double, progress);
        QSettings(settingsFilePath(), QSettings::IniFormat).setValue("time/deckMode/onAir", timeMode);
        makePanel();
        panel->setMultiOutputMode(true);
        // Index 1 is output 3, which is why the tile below is programAuxTimer3.
        panel->setAuxMonitorInfo(1, info);
        QWidget* tile = child(panel, "programAuxTimer3");
        auto* clipLabel = child<QLabel>(tile, "programAuxTimerClip");
        auto* value = child<QLabel>(tile, "programAuxTimerValue");
        QCOMPARE(clipLabel->text(), clipText);
        // The reason of a fault goes into the tooltip; without a fault the tooltip must be empty,
        // so that no old error is left behind.
        QCOMPARE(clipLabel->toolTip(), info.fault ? info.errorText : QString());
        QCOMPARE(clipLabel->property("fault").toBool(), info.fault);
        QCOMPARE(value->text(), timeText);
        QCOMPARE(value->accessibleName(), QStringLiteral("ON AIR remaining time: ") + timeText);
        QCOMPARE(value->property("endingSoon").toBool(), endingSoon);
        QCOMPARE(value->isEnabled(), info.hasClip);
        // The frame steps of the tile need a clip to act on, just like the time label.
        for (QPushButton* step : tile->findChildren<QPushButton*>())
            QCOMPARE(step->isEnabled(), info.hasClip);
        QCOMPARE(progressBar(tile)->property("progress").toDouble(), progress);
        // OUT 2 keeps its own record.
        QCOMPARE(child<QLabel>(child(panel, "programAuxTimer2"), "programAuxTimerClip")->text(),
                 QStringLiteral("Output off (turn it on in Multi-Output)"));
    }

    void auxTimerRecordsAreCompared()
    {
        makePanel();
        panel->setMultiOutputMode(true);
        AuxTimerInfo info;
        info.enabled = true;
        info.range = {5, 9, false};
        panel->setAuxMonitorInfo(0, info);
        auto* clipLabel = child<QLabel>(child(panel, "programAuxTimer2"), "programAuxTimerClip");
        QCOMPARE(clipLabel->text(), QStringLiteral("No clip (black)"));
        // Writes over the label behind the panel's back. If the panel redraws the tile the marker
        // vanishes, so its survival proves that the equal record was skipped.
        clipLabel->setText(QStringLiteral("marker"));
        AuxTimerInfo same = info;
        same.range = {1, 2, false}; // invalid ranges are equal
        QVERIFY(same == info);
        panel->setAuxMonitorInfo(0, same);
        QCOMPARE(clipLabel->text(), QStringLiteral("marker"));
        // Indices outside 0 and 1 are ignored. The following comparison shows that the record of
        // output 2 has not been overwritten.
        panel->setAuxMonitorInfo(2, AuxTimerInfo{});
        panel->setAuxMonitorInfo(-1, AuxTimerInfo{});
        QCOMPARE(panel->auxMonitorInfo(0), info);
        // The time mode button redraws the tiles.
        info.hasClip = true;
        info.positionMs = 1000;
        info.durationMs = 3000;
        panel->setAuxMonitorInfo(0, info);
        auto* value = child<QLabel>(child(panel, "programAuxTimer2"), "programAuxTimerValue");
        // 3000 - 1000 = 2000 ms left. The elapsed mode below shows the 1000 ms from the stored
        // record, without a new one being sent.
        QCOMPARE(value->text(), QStringLiteral("00:00:02.00"));
        button(panel, "programTimeModeButton")->click();
        QCOMPARE(value->text(), QStringLiteral("00:00:01.00"));
    }

    void auxProgressBarPaint_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("endFilled");
        QTest::addColumn<bool>("startFilled");
        // Values beyond the two ends are painted like 1 and 0, so a wrong progress cannot draw
        // outside the bar.
        QTest::newRow("1.7") << 1.7 << true << true;
        QTest::newRow("half") << 0.5 << false << true;
        QTest::newRow("0") << 0.0 << false << false;
        QTest::newRow("negative") << -0.5 << false << false;
    }

    void auxProgressBarPaint()
    {
        QFETCH(double, progress);
        QFETCH(bool, endFilled);
        QFETCH(bool, startFilled);
        makePanel();
        QWidget* bar = progressBar(child(panel, "programAuxTimer2"));
        // A size known in advance makes the sample points meaningful, whatever the layout would
        // have given the bar.
        bar->resize(200, 4);
        bar->setProperty("progress", progress);
        const QImage image = bar->grab().toImage();
        const QColor amber("#E8A93A");
        const QColor track("#2A3440");
        // Allows for small differences from smoothing and colour conversion; the amber and the
        // track colour are much further apart than 8.
        const auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8
                && std::abs(a.blue() - b.blue()) < 8;
        };
        // Samples four pixels from each end rather than at the edge, and takes the width from the
        // image, which can have more pixels than the widget on a scaled screen.
        const QColor end = image.pixelColor(image.width() - 4, image.height() / 2);
        const QColor start = image.pixelColor(4, image.height() / 2);
        QVERIFY2(near(end, endFilled ? amber : track), qPrintable(end.name()));
        QVERIFY2(near(start, startFilled ? amber : track), qPrintable(start.name()));
    }

    void presetEqualToTheCurrentColourIsRequested()
    {
        makePanel();
        const QList<QAction*> actions = child<QMenu>(panel, "programBackgroundColorMenu")->actions();
        QSignalSpy requested(panel, &ProgramPanel::playerBackgroundRequested);
        // The request goes out although nothing would change, since the panel leaves the decision
        // to the controller. A second trigger must not uncheck the preset either.
        actions[1]->trigger(); // black, already shown
        QCOMPARE(requested.count(), 1);
        QVERIFY(actions[1]->isChecked());
        // The free colour is the last entry and is never checked; its dialog is modal and not
        // opened here (a cancelled dialog returns an invalid colour and requests nothing).
        QAction* other = actions.last();
        QCOMPARE(other->text(), QStringLiteral("Other color..."));
        QVERIFY(!other->isCheckable());
        QVERIFY(!other->icon().isNull());
    }

    // Every text, tooltip and accessible name that holds English words is Japanese after the
    // language change.
    void everyTextFollowsTheLanguage()
    {
        makePanel();
        panel->setTransportShortcutText(QStringLiteral("Space"));
        // MULTI with one output off and the other one on but empty brings up as many of the rarely
        // seen texts as possible before they are collected.
        panel->setMultiOutputAvailable(true);
        panel->setMultiOutputMode(true);
        AuxTimerInfo info;
        panel->setAuxMonitorInfo(0, info);
        info.enabled = true;
        panel->setAuxMonitorInfo(1, info);
        button(panel, "programTimeModeButton")->click(); // elapsed
        const auto texts = [this] {
            QMap<QString, QString> all;
            QList<QObject*> objects;
            for (QWidget* widget : panel->findChildren<QWidget*>())
                objects.append(widget);
            for (QAction* action : panel->findChildren<QAction*>())
                objects.append(action);
            for (QObject* object : objects) {
                // The address makes the key unique where widgets share a name or have none, and
                // ties the texts to the same object in the three collections. This works as long
                // as a language change does not create the widgets anew.
                const QString name = object->objectName() + QLatin1Char('@') + object->metaObject()->className()
                    + QString::number(quintptr(object), 16);
                // Not every class has each of these properties. A missing one gives an invalid
                // variant, which the type check below sorts out.
                for (const char* property : {"text", "toolTip", "accessibleName", "accessibleDescription", "title"}) {
                    const QVariant value = object->property(property);
                    if (value.metaType() == QMetaType::fromType<QString>() && !value.toString().isEmpty())
                        all.insert(name + QLatin1Char('.') + QLatin1String(property), value.toString());
                }
            }
            return all;
        };
        const QMap<QString, QString> english = texts();
        QVERIFY(language->setLanguage(plovis::UiLanguage::Japanese));
        QCoreApplication::sendPostedEvents();
        const QMap<QString, QString> japanese = texts();
        // Three small letters in a row count as an English word. Abbreviations in capitals and
        // plain numbers do not match and may stay the same in Japanese.
        static const QRegularExpression word(QStringLiteral("[a-z]{3,}"));
        // Covers hiragana, katakana and the common kanji. One such character is enough to count
        // the text as translated.
        static const QRegularExpression kana(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]"));
        QStringList untranslated;
        // Collects the untranslated texts instead of stopping at the first, so one run lists all
        // that is missing.
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            if (!word.match(it.value()).hasMatch())
                continue; // literals such as "FTB", "SIG", "OUT 2", times and rates
            if (!kana.match(japanese.value(it.key())).hasMatch())
                untranslated << it.key() + QStringLiteral(": ") + japanese.value(it.key());
        }
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
        QCOMPARE(child<QLabel>(panel, "programControlModuleTitle")->text(), QStringLiteral("経過時間"));
        QVERIFY(button(panel, "programPlayButton")->toolTip().contains(QStringLiteral("Space")));
        QVERIFY(button(panel, "programPauseButton")->toolTip().contains(QStringLiteral("Space")));
        QVERIFY(language->setLanguage(plovis::UiLanguage::English));
        QCoreApplication::sendPostedEvents();
        const QMap<QString, QString> back = texts();
        QStringList changed;
        // Back in English every text must be as before, and the size check finds texts that have
        // appeared since.
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            if (back.value(it.key()) != it.value())
                changed << it.key() + QStringLiteral(": ") + back.value(it.key());
        }
        QVERIFY2(changed.isEmpty() && back.size() == english.size(), qPrintable(changed.join(QLatin1Char('\n'))));
    }

    void onAirPollPaintsOnlySeekBarAndTime_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("glowChanges");
        // As the program does: the skin comes after the panels are built and restyles them.
        QTest::addColumn<bool>("skinAfterPanel");
        QTest::newRow("scale 1") << 1.0 << false << false;
        QTest::newRow("scale 1, skin after the panel") << 1.0 << false << true;
        // Clearing and setting the file changes the glow around the monitor, so the stored picture
        // under the seek bar and the time has to be renewed.
        QTest::newRow("scale 1, glow off and on") << 1.0 << true << false;
        QTest::newRow("scale 1.5") << 1.5 << false << false;
    }

    // The ON AIR poll moves the seek bar and writes a new time ten times a second: the two paint
    // alone, over a picture of the panel under them (also once the skin restyled them), and the
    // window then shows what a full paint of the panel shows, also after the ON AIR glow went
    // off and on between polls.
    void onAirPollPaintsOnlySeekBarAndTime()
    {
        QFETCH(double, scale);
        QFETCH(bool, glowChanges);
        QFETCH(bool, skinAfterPanel);
        setUiScale(scale);
        QString error;
        if (skinAfterPanel)
            qApp->setStyleSheet(QString());
        else
            QVERIFY2(applyControllerSkin(qApp, defaultControllerSkinKey(), &error), qPrintable(error));
        makePanel();
        if (skinAfterPanel)
            QVERIFY2(applyControllerSkin(qApp, defaultControllerSkinKey(), &error), qPrintable(error));
        // The window gets exactly the size of the panel, so that no empty area outside it enters
        // the comparison of the pictures.
        window->resize(panel->size());
        panel->setFile(QStringLiteral("opening-title.mov"), folder.filePath(QStringLiteral("missing.mov")));
        panel->setPlaybackState(true, true);
        panel->setDurationMs(40000);
        panel->setSeekRangeMarkers(2000, qint64(36000));
        const auto poll = [&](qint64 positionMs) {
            panel->setPositionMs(positionMs);
            panel->setRemainingMs(40000 - positionMs);
            // Posted events go first, then the event loop runs, so that the updates of one round
            // are painted before the next begins and cannot merge with it.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        };
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        poll(5000);
        QTest::qWait(100); // the panel's first layouts after showing it
        poll(5100);

        PaintCounter paints;
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        // findChildren leaves out the object it is called on, so the window is added by hand; a
        // repaint of the whole window would otherwise go unseen.
        widgets.append(window.get());
        for (QWidget* widget : widgets)
            widget->installEventFilter(&paints);
        for (int tick = 1; tick <= 20; ++tick)
            poll(5100 + tick * 100);
        // The set has to match exactly. One more painted widget, even an unnamed one under the
        // empty string, fails the check, and so does a time or a seek bar that is not painted.
        QCOMPARE(QSet<QString>(paints.paints.keyBegin(), paints.paints.keyEnd()),
                 (QSet<QString>{QStringLiteral("programSeekBar"), QStringLiteral("programRemainingTime")}));
        for (QWidget* widget : widgets)
            widget->removeEventFilter(&paints);

        // Off and on again, with a poll after each, so the two also have to paint over the changed
        // background between the changes.
        if (glowChanges) {
            panel->clearFile();
            poll(7200);
            panel->setFile(QStringLiteral("closing-title.mov"), folder.filePath(QStringLiteral("missing.mov")));
            poll(7300);
        }
        const auto shown = [this] {
            // Takes the picture from the screen. QWidget::grab would paint the widgets anew and
            // could not show what the partial paints have really left there.
            return window->screen()->grabWindow(window->windowHandle()->winId()).toImage().convertToFormat(
                QImage::Format_RGB32);
        };
        const QImage polled = shown();
        // Without the stored backdrops the widgets are painted over their real parents again. The
        // repaint after this is the full paint that serves as the reference.
        qDeleteAll(panel->findChildren<OpaqueBackdrop*>());
        window->repaint();
        // Compares each pixel, so even a faint trace of an old background under the time or the
        // seek bar is found.
        QCOMPARE(polled, shown());
    }

    // In the controller skin, MULTI and SINGLE (or AUDIO) show their whole text (a fixed 60 read
    // "SINGLI") and the fade duration boxes their widest value, "60.0 s" (a fixed 41 cut "3.0 s"),
    // each row keeping its button, box and step buttons apart.
    void textsFitTheirControls_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("1.0") << 1.0;
        QTest::newRow("1.5") << 1.5;
    }

    void textsFitTheirControls()
    {
        QFETCH(double, scale);
        setUiScale(scale);
        QString error;
        // The skin brings the fonts and paddings, and the width of a text depends on them; without
        // it the check would say little about the program.
        QVERIFY2(applyControllerSkin(qApp, defaultControllerSkinKey(), &error), qPrintable(error));
        makePanel();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QStringList clipped;
        const std::pair<const char*, QStringList> modes[] = {
            {"programMultiOutputButton", {QStringLiteral("MULTI")}},
            {"programVideoOutputButton", {QStringLiteral("SINGLE"), QStringLiteral("AUDIO")}}};
        for (const auto& [name, texts] : modes) {
            auto* mode = button(panel, name);
            // A hidden widget takes no part in the layout, so its size would not be the one the
            // operator gets.
            mode->show();  // shown only once video output can be chosen
            const QString shown = mode->text();
            for (const QString& text : texts) {
                mode->setText(text);
                // A new text changes the size hint and posts a layout request. The width is right
                // only after this has been handled, so the measuring waits for it.
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
                // The helper returns an empty string when the text fits and a description when it
                // does not; these are gathered and reported together at the end.
                if (const QString cut = plovis::test::clippedButtonText(mode); !cut.isEmpty())
                    clipped << cut;
            }
            mode->setText(shown);
        }
        for (const char* prefix : {"programItemFadeIn", "programItemFadeOut", "programMasterFadeIn",
                                   "programMasterFadeOut"}) {
            auto* spin = child<QDoubleSpinBox>(panel, QByteArray(prefix) + "DurationSpinBox");
            if (const QString cut = plovis::test::clippedSpinBoxText(spin); !cut.isEmpty())
                clipped << cut;
            // Its row keeps the button, the box and the step buttons apart, inside the strip.
            QWidget* row = child(panel, QByteArray(prefix) + "Control");
            QWidget* fade = child(panel, QByteArray(prefix) + "Button");
            QWidget* group = child(panel, QByteArray(prefix) + "DurationControl");
            QWidget* increase = child(panel, QByteArray(prefix) + "DurationIncreaseButton");
            // The step button sits in a container of its own, so the box is compared with the left
            // edge of that container, which shares its parent. The last condition finds a row that
            // fits only because the fade button was pressed below its minimum width.
            if (fade->geometry().right() >= group->geometry().left() || spin->geometry().right() >= increase->parentWidget()->geometry().left()
                || group->geometry().right() >= row->width() || fade->width() < fade->minimumWidth())
                clipped << QStringLiteral("%1 row squeezed").arg(QLatin1String(prefix));
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    }

    // The panel as an operator sees it, in the controller skin, with a clip ON AIR. Written to
    // tests/artifacts/programpanel-<platform>.png (run under xvfb-run by its own CTest entry).
    void screenshot()
    {
        QString error;
        QVERIFY2(applyControllerSkin(qApp, defaultControllerSkinKey(), &error), qPrintable(error));
        makePanel();
        window->resize(panel->width(), 1000);
        panel->resize(panel->width(), 1000);
        panel->setEndModeDescriber(&describeForTest);
        panel->setFile(QStringLiteral("opening-title.mov"), QStringLiteral("/media/show/opening-title.mov"));
        panel->setPlaybackState(true, true);
        panel->setDurationMs(90000);
        // The markers are drawn on the seek bar, while the span set two lines further down drives
        // the time display. Both are given the same In and Out here.
        panel->setSeekRangeMarkers(2000, 80000);
        panel->setPositionMs(30000);
        panel->setInOutRange({2000, 80000, true});
        panel->setPlaybackRateEnabled(true);
        PlaylistItemSettings settings;
        settings.endMode = PlaylistEndMode::Repeat;
        settings.repeatCount = 3;
        panel->setEndMode(settings, 1);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
        const QImage image = panel->grab().toImage();
        QVERIFY(!image.isNull());
        // On a screen with a scale factor the grabbed image has more pixels than the widget has
        // units, so the size is multiplied before it is compared.
        QCOMPARE(image.size(), panel->size() * image.devicePixelRatio());
        // The time runs to Out and not to the end of the clip: 80000 - 30000 = 50000 ms.
        QCOMPARE(child<QLabel>(panel, "programRemainingTime")->text(), QStringLiteral("00:00:50.00"));

        const QString folderPath = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
        // mkpath also succeeds when the folder is already there, so the test can be repeated.
        QVERIFY(QDir().mkpath(folderPath));
        const QString file = folderPath + QStringLiteral("/programpanel-%1.png").arg(QGuiApplication::platformName());
        QVERIFY(image.save(file));
        qInfo().noquote() << "panel written to" << file;

        // The MULTI layout in Japanese with both extra outputs playing.
        QVERIFY(language->setLanguage(plovis::UiLanguage::Japanese));
        QCoreApplication::sendPostedEvents();
        // MULTI must be available before it can be shown, then the buttons follow and last the
        // layout, as the controller would do it.
        panel->setMultiOutputAvailable(true);
        panel->updateVideoOutputButtons(true);
        panel->setMultiOutputMode(true);
        const QColor tileColours[2] = {QColor("#3b6ea5"), QColor("#7a4b8c")};
        // Two different plain colours make it visible in the picture if the outputs were swapped.
        for (int index = 0; index < 2; ++index) {
            QImage frame(320, 180, QImage::Format_RGB32);
            frame.fill(tileColours[index]);
            panel->setAuxMonitorFrame(index, frame, true);
        }
        AuxTimerInfo out2;
        out2.enabled = true;
        out2.hasClip = true;
        out2.clipName = QStringLiteral("4  interview-a.mov");
        out2.positionMs = 42000;
        out2.durationMs = 90000;
        panel->setAuxMonitorInfo(0, out2);
        // Starts as a copy of output 2 and changes name, SOLO and position; output, clip and
        // duration stay the same.
        AuxTimerInfo out3 = out2;
        out3.clipName = QStringLiteral("5  lower-third.mov");
        out3.solo = true;
        out3.positionMs = 86000; // 4 s left: ending soon
        panel->setAuxMonitorInfo(1, out3);
        QApplication::processEvents();
        const QImage multi = panel->grab().toImage();
        // 90000 - 86000 = 4000 ms, read from the tile of output 3, since both tiles have a label
        // of this name.
        QCOMPARE(child<QLabel>(child(panel, "programAuxTimer3"), "programAuxTimerValue")->text(),
                 QStringLiteral("00:00:04.00"));
        const QString multiFile =
            folderPath + QStringLiteral("/programpanel-multi-ja-%1.png").arg(QGuiApplication::platformName());
        QVERIFY(multi.save(multiFile));
        qInfo().noquote() << "MULTI panel written to" << multiFile;
        // Both pictures are saved by now. English goes back into the shared manager, as after the
        // other tests that switch the language.
        QVERIFY(language->setLanguage(plovis::UiLanguage::English));
        QCoreApplication::sendPostedEvents();
    }
};

PLOVIS_TEST_MAIN(TestProgramPanel)
#include "tst_programpanel.moc"
