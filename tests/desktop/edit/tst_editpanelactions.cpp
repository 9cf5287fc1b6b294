// What the EDIT panel's controls do: every operator input becomes the one request signal the
// controller routes, the PFL toggle and the EDIT volume actions answer through the operations
// with their guards and argument checks, the wheel over the monitor steps frames, a refused
// GOTO choice snaps back, and fade durations arrive in whole ms.

#include "edit/widgets/editpanel.h"

#include "app/widgets/rangemarkerslider.h"
#include "audio/widgets/audiofaderwidget.h"
#include "operations/controlleroperations.h"
#include "support/testmain.h"
#include "editpaneltest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMetaMethod>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QWheelEvent>
#include <QtTest>

#include <climits>
#include <memory>
#include <vector>

namespace {

using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;

// Enumerations come out as their number, so an expected text can say endModeRequested(0). The
// value is read as four raw bytes, which holds only for enums with a 32-bit underlying type.
QString argumentText(const QVariant& value)
{
    // A plain text conversion could give an enumerator's name instead of its number, so enums are
    // caught before toString() below.
    if (value.metaType().flags() & QMetaType::IsEnumeration)
        return QString::number(*static_cast<const qint32*>(value.constData()));
    // Here true becomes "true" and 9 becomes "9", which is the form the expected texts use.
    return value.toString();
}

// Every request signal of the panel, as "name(arg,arg)" in the order they fired.
class RequestRecorder
{
public:
    // Must be built before the action under test, since a spy sees only later emissions. The panel
    // has to outlive the recorder, so the tests declare the panel first.
    explicit RequestRecorder(EditPanel* panel)
    {
        const QMetaObject* meta = panel->metaObject();
        // Starting at methodOffset() leaves out signals inherited from the base classes.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // The name ending is the only filter: a new signal ending in "Requested" is recorded
            // without a change here, while one with another ending goes unnoticed.
            if (method.methodType() == QMetaMethod::Signal && method.name().endsWith("Requested"))
                spies.push_back(std::make_unique<QSignalSpy>(panel, method));
        }
    }

    // Returns what was recorded since the last call and empties the spies, so each check in a test
    // stands alone. Calls are grouped by signal in declaration order; firing order holds only
    // within one signal.
    QStringList take()
    {
        QStringList fired;
        for (const auto& spy : spies) {
            // as_const keeps the range loop from detaching the spy's list.
            for (const QList<QVariant>& call : std::as_const(*spy)) {
                QStringList args;
                for (const QVariant& value : call)
                    args << argumentText(value);
                // The spy stores the full signature with parameter types, so the text is cut at
                // the first bracket and the actual values are put in: endModeRequested(...) with 3
                // gives "endModeRequested(3)".
                fired << QStringLiteral("%1(%2)").arg(QString::fromLatin1(spy->signal().mid(0, spy->signal().indexOf('('))),
                                                      args.join(QLatin1Char(',')));
            }
            spy->clear();
        }
        return fired;
    }

private:
    // A QSignalSpy can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

// Fills in just the fields set here; the rest keep their defaults. The row shows up in no expected
// text, but the id does.
PlaylistItem candidate(quint64 id, int row, const char* name)
{
    PlaylistItem clip;
    clip.id = id;
    clip.playlistNumber = 1;
    clip.row = row;
    clip.displayName = QString::fromLatin1(name);
    return clip;
}

// A clip loaded and editable: GOTO to 9 of {7 offline, 9}, four audio channels, a MULTI row.
void loadClip(EditPanel& panel, bool settingsEditable = true)
{
    PlaylistItemSettings settings;
    settings.outPointMs = 8000;
    settings.endMode = PlaylistEndMode::Goto;
    settings.gotoTargetItemId = 9;
    // The fade-in is loaded as switched on, which is why changing only its duration later reports
    // true as the first argument.
    settings.fadeIn = {true, 1500};
    panel.resetTransport();
    panel.setFile(QStringLiteral("clip.mov"), QStringLiteral("/media/clip.mov"));
    panel.setDuration(10000);
    // Item 7 is in both the candidates and the offline set, and item 9 is the loaded target. The
    // GOTO test depends on this pairing.
    panel.setSessionState(settings, settingsEditable, settingsEditable, {candidate(7, 2, "Intro"), candidate(9, 3, "Credits")},
                          {7});
    panel.setTransportEnabled(true);
    panel.setApplyState(true, true);
    // The mask 0b0011 switches on channels 1 and 2 of four. Channel 3 therefore starts off, and a
    // click on it asks for true.
    panel.setAudioChannels(4, 0b0011, settingsEditable);
    panel.setThumbnailState(3000, true);
    panel.setMultiRowContext(MultiRowContext{60000, true, false, 0});
}

} // namespace

// Each test builds its own panel, so no state leaks between tests. Tests of volume and PFL actions
// pass a ControllerOperations as the third constructor argument; the others pass null there.
class TestEditPanelActions : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QTranslator english;

private slots:
    // Runs once before the tests; if it fails, Qt Test runs none of them.
    void initTestCase() { QVERIFY(useEnglishTexts(english, folder)); }

    void eachControlSendsItsRequest_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("expected");
        QTest::newRow("apply") << "editApplyButton" << "applyRequested()";
        QTest::newRow("thumbnail current") << "editThumbnailCurrentButton" << "thumbnailCurrentRequested()";
        QTest::newRow("thumbnail auto") << "editThumbnailAutoButton" << "thumbnailAutoRequested()";
        // The two ShowTime buttons share one signal, and the bool tells start (true) from end
        // (false).
        QTest::newRow("ShowTime start") << "editShowStartButton" << "showPointCurrentRequested(true)";
        QTest::newRow("ShowTime end") << "editShowEndButton" << "showPointCurrentRequested(false)";
        QTest::newRow("play") << "editPlayButton" << "playRequested()";
        QTest::newRow("pause") << "editPauseButton" << "pauseRequested()";
        QTest::newRow("jump start") << "editJumpToStartButton" << "jumpToStartRequested()";
        QTest::newRow("jump In") << "editJumpToInButton" << "jumpToInRequested()";
        QTest::newRow("jump Out") << "editJumpToOutButton" << "jumpToOutRequested()";
        QTest::newRow("jump end") << "editJumpToEndButton" << "jumpToEndRequested()";
        QTest::newRow("set In") << "editSetInButton" << "setInRequested()";
        QTest::newRow("set Out") << "editSetOutButton" << "setOutRequested()";
        QTest::newRow("start mode play") << "editStartModePlayButton" << "startModeRequested(1)";
        QTest::newRow("end mode stop") << "editEndModeStopButton" << "endModeRequested(0)";
        QTest::newRow("end mode next") << "editEndModeNextButton" << "endModeRequested(3)";
        QTest::newRow("row OUT 1") << "editRowLengthOut1Button" << "rowLengthRequested(1)";
        QTest::newRow("frame back") << "editFrameBackButton" << "frameStepRequested(-1)";
        QTest::newRow("frame forward") << "editFrameForwardButton" << "frameStepRequested(1)";
        // The object name counts channels from 1 and the signal from 0, so control 3 reports index
        // 2.
        QTest::newRow("audio channel 3") << "editAudioChannel3" << "audioChannelEnabledRequested(2,true)";
    }
    void eachControlSendsItsRequest()
    {
        QFETCH(QString, control);
        QFETCH(QString, expected);
        EditPanel panel(nullptr, nullptr, nullptr);
        loadClip(panel);
        RequestRecorder recorder(&panel);
        // Looking for the common base class lets one test body serve every kind of button in the
        // table.
        auto* button = panel.findChild<QAbstractButton*>(control);
        QVERIFY2(button, qPrintable(control));
        // click() does nothing on a disabled button, so this check separates a locked control from
        // one that sends no request.
        QVERIFY2(button->isEnabled(), qPrintable(control));
        button->click();
        // Comparing the whole list also fails when the click sends a second, unwanted request.
        QCOMPARE(recorder.take(), QStringList{expected});
    }

    void listsAndNumbersSendTheirRequests()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        loadClip(panel);
        RequestRecorder recorder(&panel);
        // A combo box signals only a real change, so the chosen index has to differ from the
        // loaded one. The same goes for the spin box values below.
        child<QComboBox>(&panel, "editAspectModeComboBox")->setCurrentIndex(2);
        QCOMPARE(recorder.take(), QStringList{"aspectModeRequested(2)"});
        child<QSpinBox>(&panel, "editNominalDelaySpin")->setValue(3);
        QCOMPARE(recorder.take(), QStringList{"nominalDelayRequested(3)"});
        child<QSpinBox>(&panel, "editRepeatCountSpinBox")->setValue(4);
        const QStringList repeat = recorder.take();
        QCOMPARE(repeat.size(), 1);
        // Only the count is fixed here; what follows the comma is left open. The size check comes
        // first so that first() is never called on an empty list.
        QVERIFY2(repeat.first().startsWith(QLatin1String("repeatOptionsRequested(4,")), qPrintable(repeat.join(' ')));
    }

    void fadeDurationsArriveInWholeMs_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.1 s") << 0.1 << "fadeInRequested(true,100)";
        // In binary, 32.3 * 1000 lands just below 32300, so cutting off the fraction would give
        // 32299. The row demands rounding.
        QTest::newRow("32.3 s") << 32.3 << "fadeInRequested(true,32300)";
    }
    void fadeDurationsArriveInWholeMs()
    {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        EditPanel panel(nullptr, nullptr, nullptr);
        loadClip(panel);
        RequestRecorder recorder(&panel);
        child<QDoubleSpinBox>(&panel, "editFadeInDurationSpinBox")->setValue(seconds);
        QCOMPARE(recorder.take(), QStringList{expected});
    }

    void aFadeCheckBoxGatesItsDuration()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        loadClip(panel);
        auto* check = child<QCheckBox>(&panel, "editFadeOutCheckBox");
        QWidget* duration = child(&panel, "editFadeOutDurationControl");
        check->setChecked(true);
        QVERIFY(duration->isEnabled());
        check->setChecked(false);
        // The duration follows the box in both directions while the box itself is enabled.
        QVERIFY(!duration->isEnabled());
        // A check box that may not be used keeps its duration locked even when set.
        check->setEnabled(false);
        // setChecked() works on a disabled box too, so this still reaches the panel's handling of
        // the toggle.
        check->setChecked(true);
        QVERIFY(!duration->isEnabled());
    }

    void anOfflineGotoChoiceSnapsBack()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        loadClip(panel);
        RequestRecorder recorder(&panel);
        auto* list = child<QComboBox>(&panel, "editGotoTargetComboBox");
        const int current = list->currentIndex();
        // Guards the starting point: the loaded target 9 must be selected, or the snap back below
        // would prove nothing.
        QCOMPARE(list->itemData(current).value<quint64>(), quint64(9));
        // The id is wrapped as quint64, the type the list's item data is read back as.
        list->setCurrentIndex(list->findData(QVariant::fromValue<quint64>(7)));
        // The selection is checked with no event loop in between, so the panel has to restore it
        // before setCurrentIndex() returns.
        QCOMPARE(list->currentIndex(), current);
        QVERIFY(recorder.take().isEmpty());
        // The first entry is a permitted choice and sends id 0.
        list->setCurrentIndex(0);
        QCOMPARE(recorder.take(), QStringList{"gotoTargetRequested(0)"});
    }

    void holdingAScanButtonScansOnce()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        loadClip(panel);
        panel.show();
        // The window is shown and exposed before the mouse events are simulated.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        RequestRecorder recorder(&panel);
        auto* rewind = child<QPushButton>(&panel, "editRewindButton");
        QTest::mousePress(rewind, Qt::LeftButton);
        // The press alone starts the scan; a handler tied to a full click would still be silent
        // here.
        QCOMPARE(recorder.take(), QStringList{"scanBackwardRequested()"});
        QVERIFY(rewind->property("active").toBool());
        QTest::mouseRelease(rewind, Qt::LeftButton);
        // Release must give the stop request alone. As take() emptied the record after the press,
        // a repeated scan request would show up here.
        QCOMPARE(recorder.take(), QStringList{"scanStopRequested()"});
        QVERIFY(!rewind->property("active").toBool());
    }

    void wheelOverTheMonitorStepsFrames()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        QWidget* monitor = child(&panel, "editMonitor");
        QVERIFY(monitor);
        QSignalSpy steps(&panel, &EditPanel::frameStepRequested);
        // Sends one wheel event straight to the monitor and reports whether it was accepted. A
        // positive angle means turning away from the user.
        const auto wheel = [monitor](int angle) {
            QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(monitor, &event);
            return event.isAccepted();
        };
        // No clip: the wheel is not taken.
        wheel(240);
        QCOMPARE(steps.count(), 0);

        loadClip(panel);
        // Small turns add up: 40 + 40 = 80 sends nothing, and the third makes 120, one usual wheel
        // notch, for a single step of -1. Each part is accepted even before a step is due.
        QVERIFY(wheel(40));
        QVERIFY(wheel(40));
        QCOMPARE(steps.count(), 0);
        QVERIFY(wheel(40));
        QCOMPARE(steps.takeFirst().first().toInt(), -1);

        wheel(40);
        wheel(40);
        QEvent leave(QEvent::Leave);
        // Leaving the monitor drops the 80 gathered so far. Without that, the next 40 would reach
        // 120 and send a step.
        QCoreApplication::sendEvent(monitor, &leave);
        wheel(40);
        QCOMPARE(steps.count(), 0);

        // Clears the leftover 40. Otherwise -240 would count as -200, enough for only one full
        // step.
        QCoreApplication::sendEvent(monitor, &leave);
        wheel(-240);
        // Two notches arrive as one request carrying 2, and turning the other way makes the step
        // positive.
        QCOMPARE(steps.takeFirst().first().toInt(), 2);
    }

    void volumeActions_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<int>("startValue");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<int>("expectedValue");
        QTest::addColumn<int>("requests");
        const int set = int(Action::SetEditVolume);
        const int adjust = int(Action::AdjustEditVolume);
        const int reset = int(Action::ResetEditVolume);
        // Set accepts -960 to 60. A value one past either end is rejected, not clamped, and the
        // fader stays where it was.
        QTest::newRow("set 61") << set << QVariantList{61} << 0 << int(Status::Rejected) << 0 << 0;
        QTest::newRow("set -961") << set << QVariantList{-961} << 0 << int(Status::Rejected) << 0 << 0;
        QTest::newRow("set 60") << set << QVariantList{60} << 0 << int(Status::Invoked) << 60 << 1;
        // Setting the value already shown counts as invoked but sends no request.
        QTest::newRow("set the current value") << set << QVariantList{-100} << -100 << int(Status::Invoked) << -100 << 0;
        // Argument types are strict: a qint64 or double is refused even when its value, such as
        // 10, would fit.
        QTest::newRow("set with qint64") << set << QVariantList{QVariant::fromValue<qint64>(10)} << 0
                                         << int(Status::InvalidArguments) << 0 << 0;
        QTest::newRow("set with double") << set << QVariantList{10.0} << 0 << int(Status::InvalidArguments) << 0 << 0;
        QTest::newRow("reset with an argument") << reset << QVariantList{0} << -100 << int(Status::InvalidArguments)
                                                << -100 << 0;
        QTest::newRow("reset") << reset << QVariantList{} << -100 << int(Status::Invoked) << 0 << 1;
        // Unlike set, adjust clamps: 0 + 100 ends at 60 and sends one request.
        QTest::newRow("adjust +100 at 0") << adjust << QVariantList{100} << 0 << int(Status::Invoked) << 60 << 1;
        // -960 + INT_MIN does not fit in an int, so this row checks that the sum cannot wrap round
        // to a high volume. The fader stays at the bottom and no request goes out.
        QTest::newRow("adjust INT_MIN at -960") << adjust << QVariantList{INT_MIN} << -960 << int(Status::Invoked)
                                                << -960 << 0;
    }
    void volumeActions()
    {
        QFETCH(int, action);
        QFETCH(QVariantList, arguments);
        QFETCH(int, startValue);
        QFETCH(int, expectedStatus);
        QFETCH(int, expectedValue);
        QFETCH(int, requests);
        ControllerOperations operations;
        EditPanel panel(nullptr, nullptr, &operations);
        loadClip(panel);
        auto* fader = child<AudioFaderWidget>(&panel, "editNominalVolumeFader");
        {
            // The blocker has its own scope so that the start value is set silently and the
            // fader's signals work again before the action runs.
            const QSignalBlocker blocker(fader);
            fader->setValue(startValue);
        }
        QSignalSpy volume(&panel, &EditPanel::nominalVolumeRequested);
        QCOMPARE(int(operations.execute(Action(action), arguments).status), expectedStatus);
        QCOMPARE(fader->value(), expectedValue);
        // Counting requests as well as checking the fader tells an action that changed the volume
        // from one that was accepted without effect.
        QCOMPARE(volume.count(), requests);
    }

    void aDisabledFaderRefusesEveryVolumeAction()
    {
        ControllerOperations operations;
        EditPanel panel(nullptr, nullptr, &operations);
        // No clip is loaded, so the fader is disabled. The arguments are valid ones, which leaves
        // the disabled fader as the reason for the refusal.
        QCOMPARE(operations.executeValue(Action::SetEditVolume, 0).status, Status::Rejected);
        QCOMPARE(operations.executeValue(Action::AdjustEditVolume, 10).status, Status::Rejected);
        QCOMPARE(operations.execute(Action::ResetEditVolume, {}).status, Status::Rejected);
    }

    void pflTogglesOnlyWhileAvailable()
    {
        ControllerOperations operations;
        EditPanel panel(nullptr, nullptr, &operations);
        QSignalSpy pfl(&panel, &EditPanel::pflRequested);
        // A new panel has no PFL available until setPflState() says so.
        QCOMPARE(operations.execute(Action::TogglePfl, {}).status, Status::Rejected);
        QCOMPARE(pfl.count(), 0);

        // Starts with PFL off but available, so the first toggle must ask for on.
        panel.setPflState(false, true, QStringLiteral("PFL ready"));
        QCOMPARE(operations.execute(Action::TogglePfl, {}).status, Status::Invoked);
        // The next toggle follows the panel's own view, before the session confirms.
        QCOMPARE(operations.execute(Action::TogglePfl, {}).status, Status::Invoked);
        // No setPflState() call comes between the two toggles, yet they ask for on and then off.
        QCOMPARE(pfl.count(), 2);
        QCOMPARE(pfl.at(0).first().toBool(), true);
        QCOMPARE(pfl.at(1).first().toBool(), false);

        // The button goes through the same action.
        child<QPushButton>(&panel, "editPflButton")->click();
        QCOMPARE(pfl.count(), 3);
        QCOMPARE(pfl.at(2).first().toBool(), true);
        // The button must end up checked, matching the last request. A click that flipped the
        // state twice would leave it unchecked.
        QVERIFY(child<QPushButton>(&panel, "editPflButton")->isChecked());
    }

    // Both panels share one operations object. The first to be built keeps the actions, and the
    // second still works as a panel without taking them over.
    void aSecondPanelBindsNothing()
    {
        ControllerOperations operations;
        EditPanel first(nullptr, nullptr, &operations);
        EditPanel second(nullptr, nullptr, &operations);
        loadClip(first);
        loadClip(second);
        QCOMPARE(operations.executeValue(Action::SetEditVolume, -50).status, Status::Invoked);
        QCOMPARE(child<AudioFaderWidget>(&first, "editNominalVolumeFader")->value(), -50);
        // The second panel has the same clip loaded, so its fader is enabled and stays put only
        // because the action is not bound to it.
        QVERIFY(child<AudioFaderWidget>(&second, "editNominalVolumeFader")->value() != -50);
    }

    void showingAClipSendsNoRequest()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        // The recorder is created before loading, unlike in the other tests, because here the
        // loading itself is what must stay silent.
        RequestRecorder recorder(&panel);
        loadClip(panel);
        panel.setPflState(true, true, QStringLiteral("PFL ON"));
        // Loading again with settings locked covers the change from editable to read-only on a
        // panel that is already filled.
        loadClip(panel, false);
        QCOMPARE(recorder.take(), QStringList{});
    }
};

// The class with Q_OBJECT lives in this .cpp, so its generated moc code is included after it.
PLOVIS_TEST_MAIN(TestEditPanelActions)
#include "tst_editpanelactions.moc"
