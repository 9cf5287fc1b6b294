// The settings dialog's opening holds the MIDI input in settings mode for as long as the dialog
// is open: a second OpenSettings from a Stream Deck key while it is open is refused and leaves
// the mode on; closing the dialog ends it once.
#include "controller/settingsopening.h"

#include "midi/midicontrolinput.h"
#include "operations/controlleroperations.h"
#include "platform/midi/simulatedmidi.h"
#include "settings/widgets/controllersettingsdialog.h"
#include "support/testmain.h"
#include "desktop/widgetsupport/modalscript.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using plovis::test::ModalScript;

class TestSettingsOpening : public QObject
{
    Q_OBJECT

private slots:
    // The controller window going away while the dialog runs (an add-on hand-over closes it) takes
    // the dialog with it: the opening ends without touching the dialog again, and settings mode ends.
    void windowDeletedWhileTheDialogRuns()
    {
        ControllerOperations operations;
        auto* window = new QWidget;
        window->show();
        QList<bool> modes;
        SettingsOpening::Services services;
        services.controllerWindow = window;
        services.operations = &operations;
        services.midiSettingsMode = [&](bool on) { modes << on; };
        SettingsOpening opening(services);
        opening.connectRequests();
        QPointer<QWidget> dialogSeen;
        ModalScript script;
        script.expectNamed(QStringLiteral("controllerSettingsDialog"), [&](QWidget* dialog) {
            dialogSeen = dialog;
            window->deleteLater();
        });
        QCOMPARE(int(operations.executeFrom("MENU", ControllerOperations::Action::OpenSettings).status),
                 int(ControllerOperations::Status::Invoked));
        QVERIFY(QTest::qWaitFor([&] { return script.done(); }, 20000));
        QTRY_VERIFY(!opening.isOpenOrPending());
        QVERIFY(!dialogSeen);
        QCOMPARE(modes, (QList<bool>{true, false}));
    }

    void streamDeckOpenSettingsWhileOpenKeepsSettingsMode()
    {
        plovis::platform::SimulatedMidi ports;
        plovis::platform::setMidiBackend(&ports);
        ControllerOperations operations;
        plovis::MidiControlInput input(&operations, [](const QString&) {});
        QWidget window;
        window.show();
        QList<bool> modes;
        SettingsOpening::Services services;
        services.controllerWindow = &window;
        services.operations = &operations;
        services.midiSettingsMode = [&](bool on) {
            modes << on;
            input.setSettingsMode(on);
        };
        SettingsOpening opening(services);
        opening.connectRequests();

        QList<bool> modesInside;
        QString statusInside;
        ControllerOperations::Status pressed = ControllerOperations::Status::Invoked;
        ModalScript script;
        script.expectNamed(QStringLiteral("controllerSettingsDialog"), [&](QWidget* dialog) {
            // What the Stream Deck's key runs: the action with the operation source "STREAMDECK".
            pressed = operations.executeFrom("STREAMDECK", ControllerOperations::Action::OpenSettings).status;
            QTest::qWait(100); // a queued opening would have run by now
            modesInside = modes;
            statusInside = input.statusTextId();
            dialog->findChild<QPushButton*>(QStringLiteral("closeSettingsButton"))->click();
        });
        QCOMPARE(int(operations.executeFrom("MENU", ControllerOperations::Action::OpenSettings).status),
                 int(ControllerOperations::Status::Invoked));
        QVERIFY(QTest::qWaitFor([&] { return script.done(); }, 20000));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTRY_VERIFY(!opening.isOpenOrPending());
        QCOMPARE(int(pressed), int(ControllerOperations::Status::Rejected));
        QCOMPARE(modesInside, QList<bool>{true});
        // In settings mode without a chosen device the input asks for one.
        QCOMPARE(statusInside, QStringLiteral("midi.select_device"));
        QCOMPARE(modes, (QList<bool>{true, false}));
        QCOMPARE(input.statusTextId(), QStringLiteral("midi.disabled"));
        QTest::qWait(200); // a listing worker of the page may still run
        plovis::platform::setMidiBackend(nullptr);
    }
};

PLOVIS_TEST_MAIN(TestSettingsOpening)
#include "tst_settingsopening.moc"
