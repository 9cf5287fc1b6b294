#include "midi/midicontrolinput.h"

#include "app/settingsstore.h"
#include "midi/midicontrolconfig.h"
#include "operations/controlleroperations.h"
#include "operations/operationsourcescope.h"
#include "platform/midi/midiports.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QDialog>
#include <QJsonArray>
#include <QTimer>
#include <QJsonDocument>
#include <QSettings>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

using plovis::MidiControlInput;
using namespace plovis::platform;

namespace {

// Input ports a test plugs and unplugs; bytes are delivered on a thread of their own, as a port's.
class FakeMidiPorts : public MidiBackend
{
public:
    struct Port
    {
        QString name;
        int openResult = MidiOk;
    };

    class Input : public MidiInput
    {
    public:
        Input(FakeMidiPorts& ports, QString name, MidiInputHandler handler)
            : m_ports(ports), m_name(std::move(name)), m_handler(std::move(handler))
        {
        }
        ~Input() override
        {
            std::lock_guard lock(m_ports.m_mutex);
            m_ports.m_open.removeOne(this);
        }
        bool linkLost() const override { return m_lost.load(); }
        FakeMidiPorts& m_ports;
        QString m_name;
        MidiInputHandler m_handler;
        std::atomic<bool> m_lost{false};
    };

    void setPorts(QList<Port> ports)
    {
        std::lock_guard lock(m_mutex);
        m_ports = std::move(ports);
    }
    int openCount(const QString& name) const
    {
        std::lock_guard lock(m_mutex);
        return int(std::count_if(m_open.begin(), m_open.end(), [&](Input* input) { return input->m_name == name; }));
    }
    // Every open input of the port stops for good, as a broken link does.
    void loseLinks(const QString& name)
    {
        std::lock_guard lock(m_mutex);
        for (Input* input : m_open) {
            if (input->m_name == name)
                input->m_lost = true;
        }
    }
    // Sends the bytes from another thread to every open input of the port; false when none is open.
    bool send(const QString& name, const QByteArray& bytes)
    {
        bool delivered = false;
        std::thread sender([&] {
            std::lock_guard lock(m_mutex);
            for (Input* input : m_open) {
                if (input->m_name == name) {
                    input->m_handler(bytes);
                    delivered = true;
                }
            }
        });
        sender.join();
        return delivered;
    }

    QStringList outputPortNames() override { return {}; }
    QStringList inputPortNames() override
    {
        std::lock_guard lock(m_mutex);
        QStringList names;
        for (const Port& port : m_ports)
            names << port.name;
        return names;
    }
    std::unique_ptr<MidiOutput> openOutput(int, int* result) override
    {
        *result = MidiBadPort;
        return nullptr;
    }
    std::unique_ptr<MidiInput> openInput(int index, MidiInputHandler handler, int* result) override
    {
        std::lock_guard lock(m_mutex);
        if (index < 0 || index >= m_ports.size()) {
            *result = MidiBadPort;
            return nullptr;
        }
        *result = m_ports.at(index).openResult;
        if (*result != MidiOk)
            return nullptr;
        auto input = std::make_unique<Input>(*this, m_ports.at(index).name, std::move(handler));
        m_open << input.get();
        return input;
    }

private:
    friend class Input;
    mutable std::recursive_mutex m_mutex;
    QList<Port> m_ports;
    QList<Input*> m_open;
};

QString deviceId(const QString& name, int occurrence)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{name, occurrence}).toJson(QJsonDocument::Compact));
}

void storeConfig(bool enabled, const QString& device, const QByteArray& bindings)
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.setValue(kMidiSettingsKey, QJsonObject{{"enabled", enabled},
                                                    {"device", device},
                                                    {"bindings", QJsonDocument::fromJson(bindings).object()}}
                                            .toVariantMap());
}

QByteArray bytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

const QByteArray kBindings = R"({"TakeOnAir":{"type":"note","channel":1,"number":36},
    "OffAir":{"type":"cc","channel":1,"number":20},
    "SetMasterVolume":{"type":"cc","channel":1,"number":7,"scale":"fader","pickup":true},
    "SetItemVolume":{"type":"cc","channel":2,"number":7,"scale":"fader"}})";

struct Received
{
    QString type;
    int channel, number, value;
    bool pressed;
};

} // namespace

class TestMidiControlInput : public QObject
{
    Q_OBJECT

private:
    FakeMidiPorts m_ports;
    ControllerOperations m_operations;
    QObject m_context;
    QList<std::pair<int, QString>> m_levels;  // master/item level and the operation source
    ControllerOperations::Status m_volumeStatus = ControllerOperations::Status::Invoked;
    int m_masterLevel = 0;

    std::unique_ptr<MidiControlInput> makeInput(QStringList* pressed)
    {
        auto input = std::make_unique<MidiControlInput>(&m_operations, [pressed](const QString& id) {
            if (pressed)
                *pressed << id;
        });
        input->setVolumeProvider([this](const QString& id) { return id == "SetMasterVolume" ? m_masterLevel : 0; });
        return input;
    }

private slots:
    void initTestCase()
    {
        setMidiBackend(&m_ports);
        for (const auto action : {ControllerOperations::Action::SetMasterVolume,
                                  ControllerOperations::Action::SetItemVolume}) {
            m_operations.bind<int>(action, &m_context, [this](int level) {
                m_levels << std::pair{level, QString::fromLatin1(currentOperationSource)};
                if (m_volumeStatus == ControllerOperations::Status::Invoked)
                    m_masterLevel = level;
                return m_volumeStatus;
            });
        }
    }

    void cleanupTestCase() { setMidiBackend(nullptr); }

    void init()
    {
        m_ports.setPorts({{"Pad"}});
        m_levels.clear();
        m_volumeStatus = ControllerOperations::Status::Invoked;
        m_masterLevel = 0;
        storeConfig(true, deviceId("Pad", 0), kBindings);
    }

    // What a stream of bytes does: the handler's presses, the executed levels and the results.
    void dispatch_data()
    {
        QTest::addColumn<QList<QByteArray>>("drains"); // each is sent and drained before the next
        QTest::addColumn<QStringList>("pressed");
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<QStringList>("results");

        QTest::newRow("note press, repeat, release, press")
            << QList<QByteArray>{bytes("902464"), bytes("902464"), bytes("902400"), bytes("902464")}
            << QStringList{"TakeOnAir", "TakeOnAir"} << QList<int>{}
            << QStringList{"button", "unassigned-or-repeat", "unassigned-or-repeat", "button"};
        QTest::newRow("controller button rises and falls")
            << QList<QByteArray>{bytes("b0147f"), bytes("b01400"), bytes("b01440")}
            << QStringList{"OffAir", "OffAir"} << QList<int>{}
            << QStringList{"button", "unassigned-or-repeat", "button"};
        QTest::newRow("controller button: 63 is up, 64 is down")
            << QList<QByteArray>{bytes("b0147f"), bytes("b0143f"), bytes("b01440")}
            << QStringList{"OffAir", "OffAir"} << QList<int>{}
            << QStringList{"button", "unassigned-or-repeat", "button"};
        QTest::newRow("unbound note") << QList<QByteArray>{bytes("902564")} << QStringList{} << QList<int>{}
                                      << QStringList{"unassigned-or-repeat"};
        QTest::newRow("pickup waits, then catches")
            << QList<QByteArray>{bytes("b0075a"), bytes("b00765")} << QStringList{} << QList<int>{-3}
            << QStringList{"pickup-wait", "invoked"};
        QTest::newRow("same absolute value is unchanged")
            << QList<QByteArray>{bytes("b1075a"), bytes("b1075a"), bytes("b1073c")} << QStringList{}
            << QList<int>{-43, -186} << QStringList{"invoked", "unassigned-or-repeat", "invoked"};
        // send() holds the GUI thread, so the 60 and the 50 are coalesced into one entry.
        QTest::newRow("moved and back within one drain")
            << QList<QByteArray>{bytes("b10732"), bytes("b1073c0732")} << QStringList{} << QList<int>{-251, -251}
            << QStringList{"invoked", "invoked"};
    }

    void dispatch()
    {
        QFETCH(QList<QByteArray>, drains);
        QFETCH(QStringList, pressed);
        QFETCH(QList<int>, levels);
        QFETCH(QStringList, results);
        QStringList handled;
        auto input = makeInput(&handled);
        qint64 now = 0;
        input->setClock([&now] { return now; });
        QTRY_COMPARE_WITH_TIMEOUT(input->statusTextId(), QString("midi.connected"), 10000);
        QList<Received> received;
        connect(input.get(), &MidiControlInput::received, this,
                [&](const QString& type, int channel, int number, int value, bool down) {
                    received << Received{type, channel, number, value, down};
                });
        plovis::test::LogCapture log;
        for (const QByteArray& drain : drains) {
            const qsizetype before = received.size();
            QVERIFY(m_ports.send("Pad", drain));
            QTRY_VERIFY_WITH_TIMEOUT(received.size() > before, 10000);
            now += 5000; // past every log throttle
        }
        QCOMPARE(handled, pressed);
        QList<int> executed;
        for (const auto& [level, source] : m_levels) {
            executed << level;
            QCOMPARE(source, QString("MIDI"));
        }
        QCOMPARE(executed, levels);
        QStringList logged;
        for (const auto& message : log.matching("MIDI input"))
            logged << message.text.section("result= ", 1);
        QCOMPARE(logged, results);
    }

    // Why nothing runs: the result each state logs; every message is still reported.
    void suppressed_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("result");
        QTest::newRow("disabled") << "disabled" << "disabled";
        QTest::newRow("settings mode") << "settings" << "settings";
        QTest::newRow("modal dialog") << "modal" << "modal";
    }

    void suppressed()
    {
        QFETCH(QString, state);
        QFETCH(QString, result);
        if (state == "disabled")
            storeConfig(false, deviceId("Pad", 0), kBindings);
        QStringList handled;
        auto input = makeInput(&handled);
        QDialog dialog;
        if (state == "settings")
            input->setSettingsMode(true);
        if (state == "modal") {
            dialog.setModal(true);
            dialog.show();
            QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        }
        if (state != "disabled")
            QTRY_COMPARE_WITH_TIMEOUT(input->statusTextId(), QString("midi.connected"), 10000);
        int received = 0;
        connect(input.get(), &MidiControlInput::received, this, [&] { ++received; });
        plovis::test::LogCapture log;
        if (state == "disabled") {
            // Disabled opens nothing; settings mode opens the configured device even then.
            QCOMPARE(input->statusTextId(), QString("midi.disabled"));
            input->setSettingsMode(true);
            QTRY_COMPARE_WITH_TIMEOUT(input->statusTextId(), QString("midi.connected"), 10000);
            input->setSettingsMode(false);
            QCOMPARE(input->statusTextId(), QString("midi.disabled"));
            QCOMPARE(m_ports.openCount("Pad"), 0);
            return;
        }
        QVERIFY(m_ports.send("Pad", bytes("902464b1075a")));
        QTRY_COMPARE_WITH_TIMEOUT(received, 2, 10000);
        QVERIFY(handled.isEmpty());
        QVERIFY(m_levels.isEmpty());
        QVERIFY(log.contains("result= " + result));
    }

    void unavailableForgetsPickup()
    {
        auto input = makeInput(nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(input->statusTextId(), QString("midi.connected"), 10000);
        int received = 0;
        connect(input.get(), &MidiControlInput::received, this, [&] { ++received; });
        m_volumeStatus = ControllerOperations::Status::Unavailable;
        plovis::test::LogCapture log;
        QVERIFY(m_ports.send("Pad", bytes("b00766"))); // step 102 is caught at once
        QTRY_COMPARE_WITH_TIMEOUT(received, 1, 10000);
        QVERIFY(log.contains("result= unavailable"));
        m_volumeStatus = ControllerOperations::Status::Invoked;
        // The pickup starts over: far from the level it waits.
        QVERIFY(m_ports.send("Pad", bytes("b00710")));
        QTRY_COMPARE_WITH_TIMEOUT(received, 2, 10000);
        QCOMPARE(m_levels.size(), 1);
    }

    // One line per 50 ms for notes and per second for controllers, on the input's clock.
    void logThrottle()
    {
        auto input = makeInput(nullptr);
        qint64 now = 1000;
        input->setClock([&now] { return now; });
        QTRY_COMPARE_WITH_TIMEOUT(input->statusTextId(), QString("midi.connected"), 10000);
        int received = 0;
        connect(input.get(), &MidiControlInput::received, this, [&] { ++received; });
        plovis::test::LogCapture log;
        const auto step = [&](const char* hex, qint64 advance) {
            const int before = received;
            QVERIFY(m_ports.send("Pad", bytes(hex)));
            QTRY_VERIFY_WITH_TIMEOUT(received > before, 10000);
            now += advance;
        };
        step("902501", 20);  // written
        step("902502", 40);  // 20 ms later: lost
        step("902503", 0);   // 60 ms after the first: written
        step("b00301", 999); // the first controller line is always written
        step("b00302", 1);   // within the second: lost
        step("b00303", 0);   // a second later: written
        QCOMPARE(log.matching("MIDI input").size(), 4);
        QVERIFY(log.matching("value= 2").isEmpty());
    }

    // A device flooding a bound button: only a few presses a second run their action, the
    // device is named once as flooding and once when calm again; then presses run again. On the
    // input's clock.
    void aFloodingDeviceSetsOffFewButtonActions()
    {
        QStringList handled;
        auto input = makeInput(&handled);
        qint64 now = 10'000;
        input->setClock([&now] { return now; });
        QTRY_COMPARE_WITH_TIMEOUT(input->statusTextId(), QString("midi.connected"), 10000);
        int received = 0;
        connect(input.get(), &MidiControlInput::received, this, [&] { ++received; });
        plovis::test::LogCapture log;
        QByteArray flood;
        for (int i = 0; i < 100; ++i)
            flood += bytes("902464902400");
        QVERIFY(m_ports.send("Pad", flood));
        QTRY_COMPARE_WITH_TIMEOUT(received, 200, 10000);
        QCOMPARE(handled.size(), 10);
        QCOMPARE(log.matching("MIDI device floods its input").size(), 1);
        now += 2000;
        QVERIFY(m_ports.send("Pad", bytes("902464")));
        QTRY_COMPARE_WITH_TIMEOUT(received, 201, 10000);
        QCOMPARE(handled.size(), 11);
        QCOMPARE(handled.last(), QString("TakeOnAir"));
        QVERIFY(log.contains("MIDI device input calm again; 90 inputs were dropped"));
    }

    // The connection over plugging, unplugging, renumbering and failing ports.
    void lifecycle()
    {
        m_ports.setPorts({});
        storeConfig(true, deviceId("Pad", 1), kBindings);
        QStringList statuses;
        auto input = makeInput(nullptr);
        QCOMPARE(input->statusTextId(), QString("midi.searching")); // the first listing is under way
        connect(input.get(), &MidiControlInput::connectionChanged, this,
                [&] { statuses << input->statusTextId(); });
        QTRY_COMPARE_WITH_TIMEOUT(input->statusTextId(), QString("midi.disconnected"), 10000);
        m_ports.setPorts({{"Pad"}, {"Pad"}});
        QTRY_COMPARE_WITH_TIMEOUT(input->statusTextId(), QString("midi.connected"), 10000);
        QCOMPARE(m_ports.openCount("Pad"), 1);
        // The first same-name port goes: the second becomes occurrence 0 and ours is gone.
        m_ports.setPorts({{"Pad"}});
        QTRY_COMPARE_WITH_TIMEOUT(input->statusTextId(), QString("midi.disconnected"), 10000);
        QCOMPARE(m_ports.openCount("Pad"), 0);
        m_ports.setPorts({{"Pad"}, {"Pad"}});
        QTRY_COMPARE_WITH_TIMEOUT(input->statusTextId(), QString("midi.connected"), 10000);
        QCOMPARE(statuses, (QStringList{"midi.disconnected", "midi.connected",
                                        "midi.disconnected", "midi.connected"}));

        // A failing open is retried with every listing but logged once.
        plovis::test::LogCapture log;
        m_ports.setPorts({{"Pad"}, {"Pad", MidiFailed}});
        input->setSettingsMode(true);
        input->setSettingsMode(false); // a reload closes nothing: the same port stays open
        QCOMPARE(m_ports.openCount("Pad"), 1);
        input->setSettingsMode(true);
        input->setSettingsDevice(deviceId("Pad", 0));
        QTRY_COMPARE_WITH_TIMEOUT(input->statusTextId(), QString("midi.connected"), 10000);
        input->setSettingsDevice(deviceId("Pad", 1));
        QTRY_COMPARE_WITH_TIMEOUT(input->statusTextId(), QString("midi.open_failed"), 10000);
        QCOMPARE(input->statusDetail(), QStringLiteral("The MIDI system refused the operation."));
        QTest::qWait(3500); // two more listings
        QCOMPARE(log.matching("MIDI connection midi.open_failed").size(), 1);

        // After shutdown nothing opens or dispatches, a reload included.
        input->shutdown();
        QCOMPARE(m_ports.openCount("Pad"), 0);
        int received = 0;
        connect(input.get(), &MidiControlInput::received, this, [&] { ++received; });
        input->setSettingsMode(false);
        input->reloadSettings();
        QTest::qWait(2000);
        QCOMPARE(m_ports.openCount("Pad"), 0);
        QCOMPARE(received, 0);
    }

    // The 10 ms drain runs only while a device is wanted: with MIDI off nothing can be queued or
    // listed, and each drain would wake the GUI thread for nothing. Wanted again, it drains.
    void drainsOnlyWhileADeviceIsWanted_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("settingsMode");
        QTest::addColumn<bool>("draining");
        QTest::newRow("MIDI off") << false << deviceId("Pad", 0) << false << false;
        QTest::newRow("on without a device") << true << QString() << false << false;
        QTest::newRow("on with a device") << true << deviceId("Pad", 0) << false << true;
        QTest::newRow("off, the settings page choosing one") << false << deviceId("Pad", 0) << true << true;
    }

    void drainsOnlyWhileADeviceIsWanted()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, device);
        QFETCH(bool, settingsMode);
        QFETCH(bool, draining);
        storeConfig(enabled, device, kBindings);
        QStringList pressed;
        auto input = makeInput(&pressed);
        if (settingsMode)
            input->setSettingsMode(true);
        auto* drain = input->findChild<QTimer*>(QStringLiteral("midiDrainTimer"));
        QVERIFY(drain);
        QCOMPARE(drain->isActive(), draining);
        if (draining) {
            QTRY_COMPARE_WITH_TIMEOUT(input->statusTextId(), QString("midi.connected"), 10000);
            QCOMPARE(m_ports.openCount("Pad"), 1);
        }

        // Switched on (or off) later, the drain follows, and a press reaches the handler.
        storeConfig(true, deviceId("Pad", 0), kBindings);
        input->setSettingsMode(false);
        input->reloadSettings();
        QVERIFY(drain->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(input->statusTextId(), QString("midi.connected"), 10000);
        QVERIFY(m_ports.send("Pad", bytes("902464")));
        QTRY_COMPARE_WITH_TIMEOUT(pressed, QStringList{"TakeOnAir"}, 5000);
        storeConfig(false, deviceId("Pad", 0), kBindings);
        input->reloadSettings();
        QVERIFY(!drain->isActive());
        QCOMPARE(m_ports.openCount("Pad"), 0);
        input->shutdown();
        QVERIFY(!drain->isActive());
    }

    // A port whose link broke is shown as disconnected, not left "connected", and opened again.
    void aLostLinkShowsAndReopens()
    {
        m_ports.setPorts({{"Pad"}});
        storeConfig(true, deviceId("Pad", 0), kBindings);
        auto input = makeInput(nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(input->statusTextId(), QString("midi.connected"), 10000);
        QStringList statuses;
        connect(input.get(), &MidiControlInput::connectionChanged, this,
                [&] { statuses << input->statusTextId() + QLatin1Char(' ') + input->statusDetail(); });
        m_ports.loseLinks("Pad");
        QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), 2, 10000);
        QCOMPARE(statuses, (QStringList{"midi.disconnected input link lost", "midi.connected "}));
        QCOMPARE(m_ports.openCount("Pad"), 1);
        input->shutdown();
    }

    // A handler that deletes or reloads the input drops the rest of the snapshot.
    void reentrantHandler_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("deletes the input") << true;
        QTest::newRow("reloads the input") << false;
    }

    void reentrantHandler()
    {
        QFETCH(bool, destroy);
        std::unique_ptr<MidiControlInput> input;
        int presses = 0;
        input = std::make_unique<MidiControlInput>(&m_operations, [&](const QString&) {
            ++presses;
            if (destroy)
                input.reset();
            else
                input->reloadSettings();
        });
        QTRY_COMPARE_WITH_TIMEOUT(input->statusTextId(), QString("midi.connected"), 10000);
        int received = 0;
        connect(input.get(), &MidiControlInput::received, this, [&] { ++received; });
        // Two presses of different notes bound to one action come in one drain: only the first runs.
        storeConfig(true, deviceId("Pad", 0), R"({"TakeOnAir":{"type":"note","channel":1,"number":36},
                                                  "OffAir":{"type":"note","channel":1,"number":37}})");
        input->reloadSettings();
        QTRY_COMPARE_WITH_TIMEOUT(input->statusTextId(), QString("midi.connected"), 10000);
        QVERIFY(m_ports.send("Pad", bytes("902464902564")));
        QTRY_COMPARE_WITH_TIMEOUT(presses, 1, 10000);
        QTest::qWait(200);
        QCOMPARE(presses, 1);
        if (!destroy)
            QCOMPARE(received, 1);
    }
};

PLOVIS_TEST_MAIN(TestMidiControlInput)
#include "tst_midicontrolinput.moc"
