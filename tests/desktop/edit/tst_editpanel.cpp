/*
 * Drives an EditPanel from both sides: as the operator, with keys and clicks on widgets found by
 * object name, and as the session, by handing it a file, duration, position and settings. The
 * checks then read what the fields show and which request signals the panel emitted. The panel
 * only asks for a change, so a typed time becomes the clip's value when setSessionState() brings
 * it back, and many tests depend on that gap. loadedPanel() gives the common starting clip and
 * typeAndEnter() the common way of typing. Scale and stored settings outlive a panel, so cleanup()
 * resets both after each row.
 */
#include "edit/edittime.h"
#include "edit/widgets/editpanel.h"

#include "app/widgets/rangemarkerslider.h"
#include "app/widgets/userinfocenter.h"
#include "app/widgets/uimetrics.h"
#include "operations/controlleroperations.h"
#include "support/testmain.h"
#include "editpaneltest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// Times are in milliseconds, and everything else keeps its default. Without an Out point the panel
// shows the clip's duration in the Out field.
PlaylistItemSettings clip(qint64 inMs, std::optional<qint64> outMs)
{
    PlaylistItemSettings settings;
    settings.inPointMs = inMs;
    settings.outPointMs = outMs;
    return settings;
}

// A panel showing a loaded clip of 10 s, In 1 s, no Out point, everything editable.
std::unique_ptr<EditPanel> loadedPanel(UserInfoCenter* messages = nullptr)
{
    // The first argument receives the operator messages and may be null. With null as the third,
    // the panel makes its own operations object.
    auto panel = std::make_unique<EditPanel>(messages, nullptr, nullptr);
    // The path need not exist: these tests work on the panel's state alone and need no media.
    panel->setFile(QStringLiteral("clip.mp4"), QStringLiteral("/nonexistent/clip.mp4"));
    // Sets what the Out field shows for this clip, 00:00:10.00, as it has no Out point of its own.
    panel->setDuration(10000);
    panel->setSessionState(clip(1000, std::nullopt), true, true, {}, {});
    return panel;
}

// Types text into a field as the operator would and presses Enter.
void typeAndEnter(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    // Clears the field with a key of its own, because keyClicks() with an empty text sends nothing
    // and the old text would stay. The tests that empty a field rely on this.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

class TestEditPanel : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    // A member, because an installed translator has to live as long as its texts are used, here
    // through all the tests.
    QTranslator english;

private slots:
    void initTestCase()
    {
        QVERIFY(useEnglishTexts(english, folder));
    }
    void cleanup()
    {
        setUiScale(1.0);
        // The panel stores its time mode, and tests count clicks from ELAPSED, the mode of a first
        // start. Without the removal they would begin in whatever mode an earlier test had left.
        QFile::remove(folder.filePath(QStringLiteral("user.ini")));
    }

    void sizesFollowTheUiScale_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("panelWidth");
        QTest::addColumn<QSize>("monitorSize");
        QTest::addColumn<QSize>("timeFieldSize");
        // The monitor is 16:9: 592 x 9 / 16 = 333. It leaves 616 - 592 = 24 of the panel's width
        // to the margins.
        QTest::newRow("1.0") << 1.0 << 616 << QSize(592, 333) << QSize(100, 20);
        // All sizes are 1.5 times the row above. Only the monitor height needs rounding: 333 x 1.5
        // = 499.5 becomes 500.
        QTest::newRow("1.5") << 1.5 << 924 << QSize(888, 500) << QSize(150, 30);
    }
    void sizesFollowTheUiScale()
    {
        QFETCH(double, scale);
        QFETCH(int, panelWidth);
        QFETCH(QSize, monitorSize);
        QFETCH(QSize, timeFieldSize);
        // Set before the panel is built, as its widgets take their sizes from the scale.
        setUiScale(scale);
        EditPanel panel(nullptr, nullptr, nullptr);
        panel.show();
        // Sizes inside layouts are final only once the window has been shown, so the wait comes
        // before any comparison.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(panel.width(), panelWidth);
        // The panel opens at its minimum width, so it can't be made narrower than its contents
        // need.
        QCOMPARE(panel.minimumWidth(), panelWidth);
        QCOMPARE(child(&panel, "editMonitor")->size(), monitorSize);
        for (const char* name : {"editInPointTimeEdit", "editOutPointTimeEdit", "editShowStartTimeEdit",
                                 "editShowEndTimeEdit", "editThumbnailTimeEdit", "editRowStartEdit"})
            QCOMPARE(child(&panel, name)->size(), timeFieldSize);
        // The strip is as tall as the controls without the MULTI row, shown or not.
        QWidget* strip = child(&panel, "editNominalVolumeStrip");
        const int height = strip->height();
        // A rough lower bound, so that the comparison after showing the MULTI row can't pass with
        // a strip that has no real height.
        QVERIFY(height > 250);
        child(&panel, "editRowTimingModule")->show();
        QCOMPARE(strip->height(), height);
    }

    void theMonitorIsANativeWindowWithItsSurface()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        QWidget* monitor = child(&panel, "editMonitor");
        QWidget* surface = child(&panel, "edit-video-surface");
        QVERIFY(monitor && surface);
        // videoSurface() hands out the very child found by name, not the monitor around it.
        QCOMPARE(panel.videoSurface(), surface);
        QCOMPARE(surface->parentWidget(), monitor);
        QVERIFY(monitor->testAttribute(Qt::WA_NativeWindow));
        QVERIFY(surface->testAttribute(Qt::WA_NativeWindow));
        // The native window already exists although the panel was never shown, so its handle can
        // be used straight after construction.
        QVERIFY(surface->testAttribute(Qt::WA_WState_Created));
        // Mouse events over the picture go on to the monitor beneath, and the surface can't take
        // the keyboard focus either.
        QVERIFY(surface->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(surface->focusPolicy(), Qt::NoFocus);
        QCOMPARE(surface->palette().color(QPalette::Inactive, QPalette::Window), QColor(Qt::black));
    }

    // The state of a panel that has never had a clip. Whatever edits or plays a clip is disabled;
    // the row timing choices and PFL at the end of the table are usable without one.
    void controlsAtConstruction_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("checked"); // -1: not checkable
        const QStringList disabled{
            "editJumpToStartButton", "editJumpToInButton", "editRewindButton", "editPauseButton", "editPlayButton",
            "editForwardButton", "editJumpToOutButton", "editJumpToEndButton", "editFrameBackButton",
            "editFrameForwardButton", "editSetInButton", "editSetOutButton", "editShowStartButton",
            "editShowEndButton", "editInPointTimeEdit", "editOutPointTimeEdit", "editShowStartTimeEdit",
            "editShowEndTimeEdit", "editThumbnailCurrentButton", "editThumbnailTimeEdit", "editThumbnailAutoButton",
            "editFadeInDurationControl", "editFadeOutDurationControl", "editEndCrossfadeDurationControl",
            "editGotoTargetLabel", "editGotoTargetComboBox", "editRepeatOptionLabel", "editRepeatCountLabel",
            "editRepeatCountControl", "editRepeatEndModeLabel", "editRepeatEndModeComboBox", "editAspectModeLabel",
            "editAspectModeComboBox", "editNominalDelaySpin", "editApplyButton", "editSeekBar",
            "editNominalVolumeFader", "editAudioWaveform"};
        // The object name is also the row's title, so a failure names the control. The -1 skips
        // the checked test for controls that have no such state or where it is not of interest.
        for (const QString& name : disabled)
            QTest::newRow(qPrintable(name)) << name << false << -1;
        // Disabled buttons still show a choice: PAUSE is the default at both the start and the end
        // of a clip, and each group has one checked button from the beginning.
        QTest::newRow("start PAUSE") << QStringLiteral("editStartModePauseButton") << false << 1;
        QTest::newRow("start PLAY") << QStringLiteral("editStartModePlayButton") << false << 0;
        QTest::newRow("end STOP") << QStringLiteral("editEndModeStopButton") << false << 0;
        QTest::newRow("end PAUSE") << QStringLiteral("editEndModePauseButton") << false << 1;
        QTest::newRow("end REPEAT") << QStringLiteral("editEndModeRepeatButton") << false << 0;
        QTest::newRow("end NEXT") << QStringLiteral("editEndModeNextButton") << false << 0;
        QTest::newRow("end GOTO") << QStringLiteral("editEndModeGotoButton") << false << 0;
        QTest::newRow("fade in") << QStringLiteral("editFadeInCheckBox") << false << 0;
        QTest::newRow("fade out") << QStringLiteral("editFadeOutCheckBox") << false << 0;
        QTest::newRow("crossfade") << QStringLiteral("editEndCrossfadeCheckBox") << false << 0;
        QTest::newRow("ONCE") << QStringLiteral("editRowOnceButton") << true << 1;
        QTest::newRow("REPEAT") << QStringLiteral("editRowRepeatButton") << true << 0;
        QTest::newRow("LONGEST") << QStringLiteral("editRowLengthLongestButton") << true << 1;
        QTest::newRow("OUT 1") << QStringLiteral("editRowLengthOut1Button") << true << 0;
        QTest::newRow("PFL") << QStringLiteral("editPflButton") << true << 0;
    }
    void controlsAtConstruction()
    {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        QFETCH(int, checked);
        EditPanel panel(nullptr, nullptr, nullptr);
        // Searches for any QWidget, since the table mixes buttons, fields, labels and containers.
        auto* widget = panel.findChild<QWidget*>(name);
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(widget->isEnabled(), enabled);
        if (checked >= 0) {
            // QAbstractButton covers both the push buttons and the check boxes in the table.
            auto* button = qobject_cast<QAbstractButton*>(widget);
            QVERIFY(button && button->isCheckable());
            QCOMPARE(button->isChecked(), checked == 1);
        }
    }

    void namesTextsAndRangesAtConstruction()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        QCOMPARE(panel.objectName(), QStringLiteral("editControlPanel"));
        // isHidden() is true only for a widget that was itself hidden. isVisible() would be false
        // for every child here, as the panel is not shown.
        QVERIFY(child(&panel, "editRowTimingModule")->isHidden());
        QVERIFY(child(&panel, "editTimeModeButton")->property("remainingModeButton").toBool());
        QCOMPARE(child(&panel, "editTimeModeButton")->focusPolicy(), Qt::NoFocus);
        // Without a clip there is no time, so the display holds dashes instead of a zero that
        // could be taken for a position.
        QCOMPARE(child<QLabel>(&panel, "editTimeDisplay")->text(), QStringLiteral("--:--:--:--"));
        QCOMPARE(child<QLabel>(&panel, "editPointsRowLabel")->text(), QStringLiteral("IN/OUT"));
        QCOMPARE(child<QLabel>(&panel, "editShowTimeRowLabel")->text(), QStringLiteral("ShowTime"));
        // Channel boxes are numbered from 1 in both name and text, up to 16.
        for (int n = 1; n <= 16; ++n) {
            auto* box = panel.findChild<QCheckBox*>(QStringLiteral("editAudioChannel%1").arg(n));
            QVERIFY(box);
            QCOMPARE(box->text(), QString::number(n));
        }
        for (const char* name : {"editInPointTimeEdit", "editThumbnailTimeEdit", "editRowStartEdit"})
            QCOMPARE(child<QLineEdit>(&panel, name)->maxLength(), 15);
        auto* aspect = child<QComboBox>(&panel, "editAspectModeComboBox");
        QCOMPARE(aspect->count(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(aspect->itemData(i).toInt(), i);
        QCOMPARE(aspect->focusPolicy(), Qt::TabFocus);
        auto* delay = child<QSpinBox>(&panel, "editNominalDelaySpin");
        QCOMPARE(delay->minimum(), 0);
        QCOMPARE(delay->maximum(), 6);
        // Labelled glyphs are wide, the others square.
        QCOMPARE(child<QPushButton>(&panel, "editJumpToInButton")->iconSize(), QSize(30, 16));
        QCOMPARE(child<QPushButton>(&panel, "editFrameForwardButton")->iconSize(), QSize(30, 16));
        QCOMPARE(child<QPushButton>(&panel, "editPlayButton")->iconSize(), QSize(16, 16));
        QVERIFY(!child<QPushButton>(&panel, "editPlayButton")->icon().isNull());
        QCOMPARE(child<QPushButton>(&panel, "editFrameBackButton")->autoRepeatInterval(), 80);
        // The delay's title and step buttons follow its disabled box.
        QVERIFY(!child(&panel, "editNominalDelaySpinIncreaseButton")->isEnabled());
        auto* channels = child<QLabel>(&panel, "editAudioChannelInfo");
        QCOMPARE(channels->parentWidget(), child(&panel, "editAudioChannelModule"));
    }

    // Zero stands for endless and is displayed as the infinity sign, U+221E. From 1 upwards the
    // box shows plain numbers.
    void repeatCountShowsInfinityAtZero()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        auto* count = child<QSpinBox>(&panel, "editRepeatCountSpinBox");
        QCOMPARE(count->minimum(), 0);
        QCOMPARE(count->maximum(), 9999);
        QCOMPARE(count->value(), 0);
        QCOMPARE(count->text(), QString(QChar(0x221E)));
        QVERIFY(!count->wrapping());
        count->setEnabled(true);
        // A step down from 0 has to stay there. With wrapping it would jump to 9999, turning an
        // endless repeat into a counted one.
        count->stepDown();
        QCOMPARE(count->value(), 0);
        count->stepUp();
        QCOMPARE(count->text(), QStringLiteral("1"));
    }

    void fadeDurationsStayWithinTheirRange_data()
    {
        QTest::addColumn<QString>("name");
        // Each row holds a common prefix; the test adds "SpinBox", "Control", "DecreaseButton" and
        // "IncreaseButton" to reach the parts.
        QTest::newRow("fade in") << QStringLiteral("editFadeInDuration");
        QTest::newRow("fade out") << QStringLiteral("editFadeOutDuration");
        QTest::newRow("crossfade") << QStringLiteral("editEndCrossfadeDuration");
    }
    void fadeDurationsStayWithinTheirRange()
    {
        QFETCH(QString, name);
        EditPanel panel(nullptr, nullptr, nullptr);
        auto* spin = panel.findChild<QDoubleSpinBox*>(name + QStringLiteral("SpinBox"));
        QVERIFY(spin);
        QCOMPARE(spin->value(), 1.0);
        QCOMPARE(spin->suffix(), QStringLiteral(" s"));
        QVERIFY(!spin->keyboardTracking());
        QCOMPARE(spin->buttonSymbols(), QAbstractSpinBox::NoButtons);
        // The durations start disabled, and click() does nothing on a disabled button. Enabling
        // the surrounding control enables the box and both step buttons with it.
        panel.findChild<QWidget*>(name + QStringLiteral("Control"))->setEnabled(true);
        auto* down = panel.findChild<QToolButton*>(name + QStringLiteral("DecreaseButton"));
        auto* up = panel.findChild<QToolButton*>(name + QStringLiteral("IncreaseButton"));
        QVERIFY(up && down);
        QVERIFY(up->autoRepeat());
        QCOMPARE(up->autoRepeatDelay(), 400);
        QCOMPARE(up->autoRepeatInterval(), 80);
        // Starts just above the minimum and clicks twice: the value ends at 0.1, so the second
        // click neither reaches zero nor wraps to 60.
        spin->setValue(0.2);
        down->click();
        down->click();
        QCOMPARE(spin->value(), 0.1);
        // The same at the top: two clicks up from 59.9 end at 60.0.
        spin->setValue(59.9);
        up->click();
        up->click();
        QCOMPARE(spin->value(), 60.0);
        // A value set by code is limited as well: -4.0 becomes the minimum of 0.1.
        spin->setValue(-4.0);
        QCOMPARE(spin->value(), 0.1);
    }

    void oneModeButtonOfEachGroupStaysChecked_data()
    {
        QTest::addColumn<QStringList>("group");
        QTest::newRow("start") << QStringList{"editStartModePauseButton", "editStartModePlayButton"};
        // The five end modes form one group, so choosing REPEAT, for example, clears STOP.
        QTest::newRow("end") << QStringList{"editEndModeStopButton", "editEndModePauseButton",
                                            "editEndModeRepeatButton", "editEndModeNextButton",
                                            "editEndModeGotoButton"};
        QTest::newRow("row timing") << QStringList{"editRowOnceButton", "editRowRepeatButton"};
        QTest::newRow("row length") << QStringList{"editRowLengthLongestButton", "editRowLengthOut1Button"};
    }
    void oneModeButtonOfEachGroupStaysChecked()
    {
        QFETCH(QStringList, group);
        EditPanel panel(nullptr, nullptr, nullptr);
        QList<QPushButton*> buttons;
        for (const QString& name : group) {
            buttons << panel.findChild<QPushButton*>(name);
            // click() is ignored on a disabled button, and the start and end modes are disabled
            // without a clip.
            buttons.last()->setEnabled(true);
        }
        // Counts afresh at each call, as the lambda refers to the list instead of holding a
        // result.
        const auto checkedCount = [&] {
            return std::count_if(buttons.cbegin(), buttons.cend(), [](QPushButton* b) { return b->isChecked(); });
        };
        QCOMPARE(checkedCount(), 1);
        // Clicks each button twice. The first click must move the check to it and clear the former
        // one; the second must not leave the group without a choice.
        for (QPushButton* button : buttons) {
            button->click();
            QVERIFY(button->isChecked());
            button->click(); // the checked one stays checked
            QVERIFY(button->isChecked());
            QCOMPARE(checkedCount(), 1);
        }
    }

    void tabFromStartPlayFollowsTheChain()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        // Everything the chain passes is usable while a clip's settings are editable.
        for (QWidget* widget : panel.findChildren<QWidget*>())
            widget->setEnabled(true);
        // Only a visible widget can receive focus, so the panel is shown before the first one is
        // set.
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Tab enters the exclusive group of end mode buttons once (at its first button) and leaves
        // it with the next Tab; the arrow keys move inside the group.
        const QStringList chain{"editStartModePlayButton",
                                "editFadeInCheckBox",
                                "editFadeInDurationSpinBox",
                                "editFadeInDurationIncreaseButton",
                                "editFadeInDurationDecreaseButton",
                                "editEndModeStopButton",
                                "editFadeOutCheckBox",
                                "editFadeOutDurationSpinBox",
                                "editFadeOutDurationIncreaseButton",
                                "editFadeOutDurationDecreaseButton",
                                "editEndCrossfadeCheckBox",
                                "editEndCrossfadeDurationSpinBox",
                                "editEndCrossfadeDurationIncreaseButton",
                                "editEndCrossfadeDurationDecreaseButton",
                                "editGotoTargetComboBox",
                                "editRepeatCountSpinBox",
                                "editRepeatCountIncreaseButton",
                                "editRepeatCountDecreaseButton",
                                "editRepeatEndModeComboBox"};
        // Given as Tab focus, because these buttons accept focus only that way when the operator
        // uses them.
        panel.findChild<QWidget*>(chain.first())->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), chain.first());
        // Begins at 1, since entry 0 already has the focus. The key goes to the current focus
        // widget each time, so every stop depends on the one before.
        for (qsizetype i = 1; i < chain.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            // A spin box's focus lands on its line edit inside.
            const QString name = focus->objectName().isEmpty() && focus->parentWidget()
                ? focus->parentWidget()->objectName()
                : focus->objectName();
            QCOMPARE(name, chain[i]);
        }
    }

    // Qt::TabFocus leaves a mouse click without effect on the focus, so pressing one of these
    // buttons does not pull it from the widget that has it.
    void buttonsTakeFocusByTabOnly()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        for (const char* name : {"editStartModePlayButton", "editFadeInDurationIncreaseButton", "editPflButton"})
            QCOMPARE(child(&panel, name)->focusPolicy(), Qt::TabFocus);
    }

    void operationsAreOwnedOnlyWhenMadeByThePanel()
    {
        {
            EditPanel panel(nullptr, nullptr, nullptr);
            QVERIFY(panel.operations());
            // Being the parent, the panel deletes the operations object it made.
            QCOMPARE(panel.operations()->parent(), &panel);
        }
        // Declared before the panel, so it is destroyed after it. An object handed in stays with
        // the caller.
        ControllerOperations given(nullptr);
        auto panel = std::make_unique<EditPanel>(nullptr, nullptr, &given);
        QCOMPARE(panel->operations(), &given);
        // A QPointer turns null when its object is destroyed, so it shows after reset() whether
        // the panel took the given object with it.
        QPointer<ControllerOperations> guard(&given);
        panel.reset();
        QVERIFY(guard);
    }

    void timeModeButtonCyclesAndIsStored()
    {
        {
            // The inner scope destroys this panel before the next one is built, so the second can
            // know the mode only from the stored setting.
            EditPanel panel(nullptr, nullptr, nullptr);
            auto* mode = child<QPushButton>(&panel, "editTimeModeButton");
            // A first start shows ELAPSED.
            QCOMPARE(mode->text(), QStringLiteral("ELAPSED"));
            // Starts from ELAPSED, then SRC TC, then REMAIN. REMAIN is the useful one to leave
            // behind, as it differs from the mode of a first start.
            mode->click();
            QCOMPARE(mode->text(), QStringLiteral("SRC TC"));
            mode->click();
            QCOMPARE(mode->text(), QStringLiteral("REMAIN"));
        }
        EditPanel again(nullptr, nullptr, nullptr);
        QCOMPARE(child<QPushButton>(&again, "editTimeModeButton")->text(), QStringLiteral("REMAIN"));
    }

    void deckTimeFollowsPositionAndShowTime()
    {
        std::unique_ptr<EditPanel> panel = loadedPanel();
        auto* display = child<QLabel>(panel.get(), "editTimeDisplay");
        // ELAPSED shows the given position as it is, 2500 ms as 02.50, without taking off the In
        // point at 1000 ms.
        panel->setPosition(2500);
        QCOMPARE(display->text(), QStringLiteral("00:00:02.50"));
        QVERIFY(display->accessibleName().contains(QStringLiteral("00:00:02.50")));
        PlaylistItemSettings settings = clip(1000, std::nullopt);
        // Ends the ShowTime at 8 s, before the clip's own end at 10 s, so that the position can
        // pass it.
        settings.showEndMs = 8000;
        panel->setSessionState(settings, true, true, {}, {});
        child<QPushButton>(panel.get(), "editTimeModeButton")->click(); // SRC TC
        child<QPushButton>(panel.get(), "editTimeModeButton")->click(); // REMAIN
        // One second past the end: 9000 - 8000 = 1000 ms, shown with a plus sign. The property
        // carries the same fact apart from the text.
        panel->setPosition(9000);
        QCOMPARE(display->text(), QStringLiteral("+00:00:01.00"));
        QVERIFY(display->property("showTimePastEnd").toBool());
        // One second before the end: 8000 - 7000 = 1000 ms, now without a sign. The property has
        // to be cleared again, not just set once.
        panel->setPosition(7000);
        QCOMPARE(display->text(), QStringLiteral("00:00:01.00"));
        QVERIFY(!display->property("showTimePastEnd").toBool());
        // The ShowTime start follows In; its field shows that as placeholder.
        auto* start = child<QLineEdit>(panel.get(), "editShowStartTimeEdit");
        QCOMPARE(start->text(), QString());
        QCOMPARE(start->placeholderText(), QStringLiteral("00:00:01.00"));
        QCOMPARE(child<QLineEdit>(panel.get(), "editShowEndTimeEdit")->text(), QStringLiteral("00:00:08.00"));
        // The slider receives the same end as the field, so the mark and the text can't disagree.
        QCOMPARE(child<RangeMarkerSlider>(panel.get(), "editSeekBar")->showTimeEndMs(), std::optional<qint64>(8000));
        // Removing the file returns the display to dashes and must not leave the last time
        // standing.
        panel->clearFile();
        QCOMPARE(display->text(), QStringLiteral("--:--:--:--"));
    }

    // Each row types one text into the In or Out field of the 10 s clip with In at 1 s. The
    // outcome is one of three: a request with the text kept, no change, or an error with the shown
    // value written back.
    void typedPointTimes_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("requests");   // requests of that field's signal
        QTest::addColumn<qint64>("requested");
        QTest::addColumn<QString>("shownAfter");
        QTest::addColumn<bool>("told"); // the invalid-time message reached the centre
        QTest::newRow("In: a new time") << "editInPointTimeEdit" << "00:00:02.00" << 1 << qint64(2000) << "00:00:02.00"
                                        << false;
        // The spaces around the time are ignored, and 1000 ms is already the In point, so there is
        // nothing to ask for. The field is still tidied to the standard form.
        QTest::newRow("In: the same time") << "editInPointTimeEdit" << " 00:00:01.00 " << 0 << qint64(0)
                                           << "00:00:01.00" << false;
        // Minutes go up to 59, so 61 makes the whole time invalid. It is not carried over into one
        // hour and one minute.
        QTest::newRow("In: invalid, rewritten") << "editInPointTimeEdit" << "00:61:00.00" << 0 << qint64(0)
                                                << "00:00:01.00" << true;
        // An empty In field is an error, whereas an empty ShowTime field means a reset, as
        // typedShowTimeThumbnailAndRowStart() shows.
        QTest::newRow("In: empty, rewritten") << "editInPointTimeEdit" << "" << 0 << qint64(0) << "00:00:01.00"
                                              << true;
        // The field already shows the duration because the clip has no Out point. Entering that
        // same time must not turn it into a fixed Out point.
        QTest::newRow("Out: the duration of a clip without Out") << "editOutPointTimeEdit" << "00:00:10.00" << 0
                                                                 << qint64(0) << "00:00:10.00" << false;
        // A single digit for the hour is accepted. The text stays as typed, since the panel has
        // made its request and no session has answered with a new value.
        QTest::newRow("Out: a new time") << "editOutPointTimeEdit" << "0:00:09.50" << 1 << qint64(9500)
                                         << "0:00:09.50" << false;
        // Seconds alone are not enough: the hour and minute parts are required.
        QTest::newRow("Out: invalid, rewritten") << "editOutPointTimeEdit" << "9.5" << 0 << qint64(0)
                                                 << "00:00:10.00" << true;
    }
    void typedPointTimes()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, requests);
        QFETCH(qint64, requested);
        QFETCH(QString, shownAfter);
        QFETCH(bool, told);
        // Declared before the panel that holds a pointer to it, so it is destroyed later.
        UserInfoCenter center;
        std::unique_ptr<EditPanel> panel = loadedPanel(&center);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        const bool in = field == QLatin1String("editInPointTimeEdit");
        // Watches the signal of the field being typed in and the one of its counterpart, which
        // must stay silent in every row.
        QSignalSpy spy(panel.get(), in ? &EditPanel::inPointTimeRequested : &EditPanel::outPointTimeRequested);
        QSignalSpy other(panel.get(), in ? &EditPanel::outPointTimeRequested : &EditPanel::inPointTimeRequested);
        auto* edit = panel->findChild<QLineEdit*>(field);
        QCOMPARE(edit->text(), in ? QStringLiteral("00:00:01.00") : QStringLiteral("00:00:10.00"));
        typeAndEnter(edit, text);
        QCOMPARE(spy.size(), requests);
        QCOMPARE(other.size(), 0);
        // first() needs a non-empty spy, so the value is only read when a request was expected.
        if (requests)
            QCOMPARE(spy.first().first().toLongLong(), requested);
        QCOMPARE(edit->text(), shownAfter);
        // The rows that succeed also check that no message was sent at all.
        QCOMPARE(center.severity(), told ? UserInfoSeverity::Error : UserInfoSeverity::None);
        if (told) {
            QCOMPARE(center.currentMessage().source, QStringLiteral("EDIT"));
            QCOMPARE(center.currentMessage().text.textId(), QByteArray("edit.time_format.invalid"));
            QCOMPARE(center.currentMessage().detail,
                     QStringLiteral("Use HH:MM:SS.cc with minutes and seconds from 00 to 59."));
        }
    }

    // Return applies a typed time and leaves the field, so the controller's keys work again.
    void returnInATimeFieldGivesTheKeysBack_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("In") << "editInPointTimeEdit";
        QTest::newRow("Out") << "editOutPointTimeEdit";
    }
    void returnInATimeFieldGivesTheKeysBack()
    {
        QFETCH(QString, field);
        std::unique_ptr<EditPanel> panel = loadedPanel();
        panel->show();
        // Needs an active window, not just an exposed one, because the test looks at where the
        // focus goes.
        QVERIFY(QTest::qWaitForWindowActive(panel.get()));
        QSignalSpy in(panel.get(), &EditPanel::inPointTimeRequested);
        QSignalSpy out(panel.get(), &EditPanel::outPointTimeRequested);
        auto* edit = panel->findChild<QLineEdit*>(field);
        // 5000 ms differs from both the shown In and Out times, so either field has to make a
        // request.
        typeAndEnter(edit, QStringLiteral("0:00:05.00"));
        QCOMPARE(in.size() + out.size(), 1);
        QTRY_VERIFY(!edit->hasFocus());
        // Leaving the field is not enough: if the focus moved on to the next line edit, that one
        // would take the keys instead.
        QVERIFY(!qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QCOMPARE(in.size() + out.size(), 1);  // leaving it applies nothing twice
    }

    // A refresh from the session while the operator types (an automatic take, a peer, a macro)
    // keeps the typed text when it brings the value the field showed, and replaces it otherwise.
    void refreshWhileTyping_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // Names what happens after typing: the same settings again, a new duration, new values,
        // another file, or no refresh but the Return key.
        QTest::addColumn<QString>("refresh"); // same, duration, changed, file, return
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QString>("shownAfter");
        QTest::addColumn<bool>("told");
        const QString in = QStringLiteral("editInPointTimeEdit");
        const QString out = QStringLiteral("editOutPointTimeEdit");
        const QString start = QStringLiteral("editShowStartTimeEdit");
        QTest::newRow("In: same state, kept") << in << "00:00:03.2" << "same" << true << "00:00:03.2" << false;
        // A new duration does not change the In point, so the typed text survives it.
        QTest::newRow("In: duration, kept") << in << "00:00:03.2" << "duration" << true << "00:00:03.2" << false;
        QTest::newRow("Out: same state, kept") << out << "00:00:07.5" << "same" << true << "00:00:07.5" << false;
        QTest::newRow("Show Start: same state, kept") << start << "00:00:04.2" << "same" << true << "00:00:04.2"
                                                      << false;
        QTest::newRow("Show Start: duration, kept") << start << "00:00:04.2" << "duration" << true << "00:00:04.2"
                                                    << false;
        QTest::newRow("In: value changed, rewritten") << in << "00:00:03.2" << "changed" << true << "00:00:02.00"
                                                      << false;
        // The same refresh counts as a change here: without an Out point the field shows the
        // duration, which goes from 10 s to 12 s.
        QTest::newRow("Out: duration changed, rewritten") << out << "00:00:07.5" << "duration" << true
                                                          << "00:00:12.00" << false;
        QTest::newRow("Show Start: value changed, rewritten") << start << "00:00:04.2" << "changed" << true
                                                              << "00:00:05.00" << false;
        QTest::newRow("In: another file, rewritten") << in << "00:00:03.2" << "file" << true << "00:00:01.00"
                                                     << false;
        // The new file has the same ShowTime start of 3 s, yet the typed text goes, because it was
        // meant for the former clip.
        QTest::newRow("Show Start: another file, rewritten") << start << "00:00:04.2" << "file" << true
                                                             << "00:00:03.00" << false;
        // Leaving the field asks for 3.25 s, but the session answers with In still at 1 s. Without
        // focus the answer wins and the field returns to 01.00.
        QTest::newRow("In: without focus, rewritten") << in << "00:00:03.25" << "same" << false << "00:00:01.00"
                                                      << false;
        // Three digits after the point are not a valid time, so Return reports an error and writes
        // the current value back.
        QTest::newRow("In: unreadable, Return rewrites") << in << "00:00:00.005" << "return" << true
                                                         << "00:00:01.00" << true;
        QTest::newRow("Show Start: unreadable, Return rewrites") << start << "3 s" << "return" << true
                                                                 << "00:00:03.00" << true;
    }
    void refreshWhileTyping()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, refresh);
        QFETCH(bool, focused);
        QFETCH(QString, shownAfter);
        QFETCH(bool, told);
        PlaylistItemSettings settings = clip(1000, std::nullopt);
        // Gives the clip a ShowTime start of its own, 3 s, so that all three fields show a value
        // before the typing begins.
        settings.showStartMs = 3000;
        UserInfoCenter center;
        std::unique_ptr<EditPanel> panel = loadedPanel(&center);
        // Replaces the settings from loadedPanel(), which have no ShowTime start.
        panel->setSessionState(settings, true, true, {}, {});
        panel->show();
        QApplication::setActiveWindow(panel.get());
        QVERIFY(QTest::qWaitForWindowActive(panel.get()));
        QSignalSpy in(panel.get(), &EditPanel::inPointTimeRequested);
        QSignalSpy out(panel.get(), &EditPanel::outPointTimeRequested);
        QSignalSpy showTime(panel.get(), &EditPanel::showPointTimeRequested);
        auto* edit = panel->findChild<QLineEdit*>(field);
        // A failed row may leave typed text: leaving the field commits it while the panel lives.
        const auto leave = qScopeGuard([edit] { edit->clearFocus(); });
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        if (!focused) {
            // Leaving the field requests its time; the session's answer then rewrites it.
            const bool isOut = field == QLatin1String("editOutPointTimeEdit");
            // Moves to a point field other than the one being edited: from Out to In, otherwise to
            // Out.
            child(panel.get(), isOut ? "editInPointTimeEdit" : "editOutPointTimeEdit")->setFocus();
            QTRY_VERIFY(!edit->hasFocus());
        }
        if (refresh == QLatin1String("return")) {
            QTest::keyClick(edit, Qt::Key_Return);
        } else if (refresh == QLatin1String("duration")) {
            // Only the duration is sent here, with no new settings, so a kept text has survived
            // setDuration() by itself.
            panel->setDuration(12000);
        } else {
            if (refresh == QLatin1String("changed")) {
                // Changes both values at once, so one refresh serves the In row and the Show Start
                // row alike.
                settings.inPointMs = 2000;
                settings.showStartMs = 5000;
            } else if (refresh == QLatin1String("file")) {
                // The settings that follow are the same as before, so only the change of file can
                // cause the rewriting.
                panel->setFile(QStringLiteral("other.mp4"), QStringLiteral("/nonexistent/other.mp4"));
            }
            panel->setSessionState(settings, true, true, {}, {});
        }
        QCOMPARE(edit->text(), shownAfter);
        QCOMPARE(center.severity(), told ? UserInfoSeverity::Error : UserInfoSeverity::None);
        if (told)
            QCOMPARE(center.currentMessage().text.textId(), QByteArray("edit.time_format.invalid"));
        // Only the rows whose text was kept go on; in the others there is no typed text left to
        // finish.
        if (shownAfter != typed || !focused)
            return;
        // The kept text is the operator's: finishing it requests exactly what was typed.
        QTest::keyClicks(edit, QStringLiteral("5"));
        QTest::keyClick(edit, Qt::Key_Return);
        // For that example the expected request is 3250 ms. The result may be dereferenced because
        // each kept text becomes a full time once the 5 is added.
        const qint64 expected = *parseEditTime(typed + QLatin1Char('5'));
        // Takes the request from whichever spy caught one. value(0) gives an empty list when there
        // is none, and the count on the next line then fails before the list is read.
        const QList<QVariant> request = !in.isEmpty() ? in.first() : !out.isEmpty() ? out.first() : showTime.value(0);
        QCOMPARE(in.size() + out.size() + showTime.size(), 1);
        // The ShowTime signal carries a flag for start or end before the time, the others just the
        // time, so the last argument is the right one for all three.
        QCOMPARE(request.last().toLongLong(), expected);
    }

    void typedShowTimeThumbnailAndRowStart()
    {
        std::unique_ptr<EditPanel> panel = loadedPanel();
        // No thumbnail time is set, so the field begins empty; a fixed time follows further down.
        panel->setThumbnailState(std::nullopt, true);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        QSignalSpy showTime(panel.get(), &EditPanel::showPointTimeRequested);
        QSignalSpy showReset(panel.get(), &EditPanel::showPointResetRequested);
        QSignalSpy thumbnail(panel.get(), &EditPanel::thumbnailPositionRequested);
        QSignalSpy thumbnailAuto(panel.get(), &EditPanel::thumbnailAutoRequested);
        QSignalSpy rowStart(panel.get(), &EditPanel::rowStartRequested);

        auto* start = child<QLineEdit>(panel.get(), "editShowStartTimeEdit");
        typeAndEnter(start, QStringLiteral("00:00:03.00"));
        QCOMPARE(showTime.size(), 1);
        // The flag is true for the start point; a ShowTime end would use the same signal with
        // false.
        QCOMPARE(showTime.first().at(0).toBool(), true);
        QCOMPARE(showTime.first().at(1).toLongLong(), 3000);
        // Not a time, so the count of requests stays at one.
        typeAndEnter(start, QStringLiteral("3 s"));
        QCOMPARE(showTime.size(), 1);
        QCOMPARE(start->text(), QString()); // rewritten from the clip, which has no start
        // Emptying the field of a set point resets it; an empty field that was empty is no change.
        typeAndEnter(start, QString());
        // The earlier 3 s was only a request that no session confirmed, so the clip still has no
        // start and there is nothing to reset.
        QCOMPARE(showReset.size(), 0);
        PlaylistItemSettings withStart = clip(1000, std::nullopt);
        withStart.showStartMs = 3000;
        // Now the session does supply a start, which makes emptying the field a real change.
        panel->setSessionState(withStart, true, true, {}, {});
        QCOMPARE(start->text(), QStringLiteral("00:00:03.00"));
        typeAndEnter(start, QString());
        QCOMPARE(showReset.size(), 1);
        QCOMPARE(showReset.first().first().toBool(), true);

        auto* thumb = child<QLineEdit>(panel.get(), "editThumbnailTimeEdit");
        typeAndEnter(thumb, QStringLiteral("00:00:04.20"));
        QCOMPARE(thumbnail.size(), 1);
        // Hundredths count as such: 04.20 is 4200 ms.
        QCOMPARE(thumbnail.first().first().toLongLong(), 4200);
        typeAndEnter(thumb, QStringLiteral("nonsense"));
        QCOMPARE(thumbnail.size(), 1);
        // The invalid text is replaced by the panel's own state. That is still "no fixed time",
        // since the 4200 ms were only requested.
        QCOMPARE(thumb->text(), QString());
        panel->setThumbnailState(4200, true);
        // With a fixed time in place, an emptied field asks to return to the automatic thumbnail,
        // by a signal of its own and not by a position of 0.
        typeAndEnter(thumb, QString());
        QCOMPARE(thumbnailAuto.size(), 1);

        // The row timing part starts hidden, and a hidden field could not take the focus for
        // typing.
        child(panel.get(), "editRowTimingModule")->show();
        auto* row = child<QLineEdit>(panel.get(), "editRowStartEdit");
        typeAndEnter(row, QStringLiteral("00:00:00.00"));
        QCOMPARE(rowStart.size(), 0); // the clip's own row start
        typeAndEnter(row, QStringLiteral("00:00:01.50"));
        // For the row start an empty field counts as 0, so it is neither an error nor a reset
        // signal. That gives the second request, after the one for 1500 ms.
        typeAndEnter(row, QString());
        QCOMPARE(rowStart.size(), 2);
        QCOMPARE(rowStart.at(0).first().toLongLong(), 1500);
        QCOMPARE(rowStart.at(1).first().toLongLong(), 0);
    }

    void nothingIsRequestedWithoutAClip()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QSignalSpy in(&panel, &EditPanel::inPointTimeRequested);
        auto* field = child<QLineEdit>(&panel, "editInPointTimeEdit");
        // Enabled by hand, because a disabled field would not take the keys and the test would say
        // nothing about the missing clip.
        field->setEnabled(true);
        typeAndEnter(field, QStringLiteral("00:00:02.00"));
        QCOMPARE(in.size(), 0);
        // With no clip there is no In point to write back, so the typed time is cleared rather
        // than left looking accepted.
        QCOMPARE(field->text(), QString());
    }
};

// The moc output included below belongs to the Q_OBJECT class defined above in this .cpp file, so
// it has to come after the class.
PLOVIS_TEST_MAIN(TestEditPanel)
#include "tst_editpanel.moc"
