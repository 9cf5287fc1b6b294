// The main controller's MIDI callbacks on a real ON AIR panel: the volume provider reports the
// item and master faders as levels (-960 when off, and for the EDIT volume without its panel),
// and the input stops for good with the controller's stop.
#include "controller/midicontrol.h"

#include "edit/widgets/editpanel.h"
#include "midi/midicontrolinput.h"
#include "operations/controlleroperations.h"
#include "playout/widgets/programpanel.h"
#include "support/testmain.h"

#include <QtTest>

using Action = ControllerOperations::Action;

namespace {

struct Rig
{
    Rig()
        : panel(new ProgramPanel(nullptr, &operations))
        , control(MidiControl::Services{&operations, panel.data(), nullptr, {}, [this] { return shuttingDown; }})
    {
    }
    ~Rig() { delete panel.data(); }

    ControllerOperations operations;
    QPointer<ProgramPanel> panel;
    bool shuttingDown = false;
    MidiControl control;
};

} // namespace

class TestMidiControl : public QObject
{
    Q_OBJECT

private slots:
    void volumeProvider_data()
    {
        QTest::addColumn<QString>("actionId");
        QTest::addColumn<int>("fader");
        QTest::addColumn<int>("level");
        QTest::newRow("master") << "SetMasterVolume" << -100 << -100;
        QTest::newRow("master +6 dB") << "SetMasterVolume" << 60 << 60;
        QTest::newRow("master off") << "SetMasterVolume" << -960 << -960;
        QTest::newRow("item") << "SetItemVolume" << -250 << -250;
        QTest::newRow("item off") << "SetItemVolume" << -960 << -960;
        QTest::newRow("EDIT without its panel") << "SetEditVolume" << -100 << -960;
    }

    void volumeProvider()
    {
        QFETCH(QString, actionId);
        QFETCH(int, fader);
        QFETCH(int, level);
        Rig rig;
        const Action action = actionId == QLatin1String("SetItemVolume") ? Action::SetItemVolume : Action::SetMasterVolume;
        QCOMPARE(int(rig.operations.executeValue(action, fader).status), int(ControllerOperations::Status::Invoked));
        QCOMPARE(rig.control.midiVolumeLevel(actionId), level);
    }

    void stopIsFinalAndRepeatable()
    {
        Rig rig;
        QVERIFY(rig.control.input());
        rig.control.stop();
        rig.control.stop();
        rig.control.reloadSettings();
        rig.control.setSettingsMode(true);
        QTest::qWait(50);
        QCOMPARE(rig.control.input()->statusTextId(), QString("midi.select_device"));
        // Without shortcuts an action does nothing, also before the shutdown.
        rig.control.triggerMidiAction(QStringLiteral("TakeOnAir"));
    }
};

PLOVIS_TEST_MAIN(TestMidiControl)
#include "tst_midicontrol.moc"
