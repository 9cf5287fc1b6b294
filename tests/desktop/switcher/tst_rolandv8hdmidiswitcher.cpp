// The USB MIDI switcher driver on simulated ports against a fake switcher: port matching, the
// status cycle and its failures, the observation window on an injected clock, the V-8HD fade
// ramp against the recorded times, the output queue limit and time-out, answers that arrive
// after close, the V-1SDI output fader rule and a LAN model over USB MIDI.

#include "switcher/rolandv8hdmidiswitcher.h"

#include "midifakeswitcher.h"
#include "platform/midi/simulatedmidi.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <thread>

using plovis::RolandV8HdMidiSwitcher;
using plovis::platform::SimulatedMidi;
using plovis::platform::SimulatedMidiOutputBehaviour;
using plovis::test::CountingMidi;
using plovis::test::MidiFakeSwitcher;

namespace {

constexpr int kWaitMs = 20000;

QByteArray address(const char* hex)
{
    return QByteArray::fromHex(hex);
}

QByteArray modelIdOf(SwitcherModel model)
{
    return QByteArray::fromHex(switcherModelInfo(model).sysExModelId);
}

// One driver on one pair of ports named after the model, with its fake switcher.
struct Rig
{
    explicit Rig(SwitcherModel model, bool follow = true, SwitcherConnectionSettings connection = {},
                 SimulatedMidiOutputBehaviour behaviour = {})
        : model(model)
    {
        const QString name = QString::fromLatin1(switcherModelInfo(model).name);
        midi.addOutputPort(name, behaviour);
        midi.addInputPort(name);
        fake = std::make_unique<MidiFakeSwitcher>(midi, 0, 0, modelIdOf(model));
        driver = std::make_unique<RolandV8HdMidiSwitcher>(model, connection, follow, nullptr, &counting);
        driver->setClockForTesting([this] { return clockMs; });
        opened = std::make_unique<QSignalSpy>(driver.get(), &plovis::SwitcherDevice::connectionOpened);
        errors = std::make_unique<QSignalSpy>(driver.get(), &plovis::SwitcherDevice::errorOccurred);
        changes = std::make_unique<QSignalSpy>(driver.get(), &plovis::SwitcherDevice::programInputChanged);
        events = std::make_unique<QSignalSpy>(driver.get(), &plovis::SwitcherDevice::diagnosticEvent);
    }
    ~Rig()
    {
        driver.reset();
        fake.reset();
    }
    QStringList eventsOf(const QString& kind) const
    {
        QStringList details;
        for (const QList<QVariant>& event : *events) {
            if (event.at(0).toString() == kind)
                details << event.at(1).toString();
        }
        return details;
    }
    bool openReady()
    {
        QString error;
        if (!driver->open(&error)) {
            qWarning() << error;
            return false;
        }
        return QTest::qWaitFor([this] { return !opened->isEmpty(); }, kWaitMs) && opened->first().at(0).toBool();
    }
    // Waits until the switcher has seen this many more reads of the program address.
    bool waitForProgramReads(int more)
    {
        const QByteArray program = address(switcherModelInfo(model).sysExProgramAddress);
        const auto count = [&] { return int(fake->reads.count(program)); };
        const int target = count() + more;
        return QTest::qWaitFor([&] { return count() >= target; }, kWaitMs);
    }

    SwitcherModel model;
    SimulatedMidi midi;
    CountingMidi counting{midi};
    std::unique_ptr<MidiFakeSwitcher> fake;
    std::unique_ptr<RolandV8HdMidiSwitcher> driver;
    std::unique_ptr<QSignalSpy> opened;
    std::unique_ptr<QSignalSpy> errors;
    std::unique_ptr<QSignalSpy> changes;
    std::unique_ptr<QSignalSpy> events;
    qint64 clockMs = 1000;
};

} // namespace

class TestRolandV8HdMidiSwitcher : public QObject
{
    Q_OBJECT

private slots:
    void portNames_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("matches");
        QTest::newRow("numbered V-8HD") << "2- V-8HD" << int(SwitcherModel::V8Hd) << true;
        QTest::newRow("V-8HD other case") << "v-8hd midi 1" << int(SwitcherModel::V8Hd) << true;
        QTest::newRow("plain V-1HD") << "V-1HD" << int(SwitcherModel::V1Hd) << true;
        QTest::newRow("V-1HD+ refused") << "V-1HD+" << int(SwitcherModel::V1Hd) << false;
        QTest::newRow("V-1HD PLUS refused") << "V-1HD PLUS" << int(SwitcherModel::V1Hd) << false;
        QTest::newRow("V-1HD plus in lower case refused") << "v-1hd plus" << int(SwitcherModel::V1Hd) << false;
        QTest::newRow("MK II spelled out") << "V-02HD MK II" << int(SwitcherModel::V02HdMk2) << true;
        QTest::newRow("MKII run together") << "V-02HDMKII MIDI" << int(SwitcherModel::V02HdMk2) << true;
        QTest::newRow("another model") << "VR-4HD" << int(SwitcherModel::V8Hd) << false;
    }
    void portNames()
    {
        QFETCH(QString, port);
        QFETCH(int, model);
        QFETCH(bool, matches);
        QCOMPARE(RolandV8HdMidiSwitcher::matchesSwitcherPortName(port, SwitcherModel(model)), matches);
    }

    // The V-1HD passes the ports of a V-1HD+ and opens the first plain one.
    void plusVariantsAreRefusedForThePlainModel()
    {
        SimulatedMidi midi;
        for (const char* name : {"V-1HD+", "V-1HD PLUS", "V-1HD"}) {
            midi.addOutputPort(QLatin1String(name));
            midi.addInputPort(QLatin1String(name));
        }
        RolandV8HdMidiSwitcher driver(SwitcherModel::V1Hd, {}, false, nullptr, &midi);
        QString error;
        QVERIFY2(driver.open(&error), qPrintable(error));
        QVERIFY(midi.sentMessages(0).isEmpty());
        QVERIFY(midi.sentMessages(1).isEmpty());
        QCOMPARE(midi.sentMessages(2).size(), 1);
        QVERIFY(!midi.inputOpen(0) && !midi.inputOpen(1) && midi.inputOpen(2));
    }

    void openFailures_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<int>("outputOpen");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<int>("inputOpen");
        QTest::addColumn<QString>("error");
        const QStringList v8{QStringLiteral("V-8HD")};
        QTest::newRow("model without exclusive messages") << int(SwitcherModel::V600Uhd) << v8 << 0 << v8 << 0
                                                          << "USB MIDI control is unavailable for this model.";
        QTest::newRow("no output") << int(SwitcherModel::V8Hd) << QStringList{"VR-4HD"} << 0 << v8 << 0
                                   << "V-8HD MIDI output was not found.";
        QTest::newRow("output refused") << int(SwitcherModel::V8Hd) << v8 << int(plovis::platform::MidiFailed) << v8 << 0
                                        << plovis::platform::midiResultText(plovis::platform::MidiFailed);
        QTest::newRow("no input") << int(SwitcherModel::V8Hd) << v8 << 0 << QStringList{"other"} << 0
                                  << "Selected switcher's MIDI input could not be opened.";
        QTest::newRow("input refused") << int(SwitcherModel::V8Hd) << v8 << 0 << v8 << int(plovis::platform::MidiBadPort)
                                       << "Selected switcher's MIDI input could not be opened.";
        QTest::newRow("input thread not started") << int(SwitcherModel::V8Hd) << v8 << 0 << v8
                                                  << int(plovis::platform::MidiThreadFailed)
                                                  << plovis::platform::midiResultText(plovis::platform::MidiThreadFailed);
    }
    void openFailures()
    {
        QFETCH(int, model);
        QFETCH(QStringList, outputs);
        QFETCH(int, outputOpen);
        QFETCH(QStringList, inputs);
        QFETCH(int, inputOpen);
        QFETCH(QString, error);
        SimulatedMidi midi;
        SimulatedMidiOutputBehaviour behaviour;
        behaviour.openResult = outputOpen;
        for (const QString& name : outputs)
            midi.addOutputPort(name, behaviour);
        for (const QString& name : inputs)
            midi.addInputPort(name, inputOpen);
        RolandV8HdMidiSwitcher driver(SwitcherModel(model), {}, false, nullptr, &midi);
        QString text;
        QVERIFY(!driver.open(&text));
        QCOMPARE(text, error);
        QVERIFY(!midi.inputOpen(0));
        // Nothing stays open: no status read went out.
        QVERIFY(midi.sentMessages(0).isEmpty());
    }

    void firstStatusCycleReportsTheBaseline()
    {
        Rig rig(SwitcherModel::V8Hd);
        rig.fake->memory = {{address("020105"), 1}, {address("001200"), 2}};
        QVERIFY(rig.openReady());
        const QList<QByteArray> sent = rig.midi.sentMessages(0);
        QCOMPARE(sent.at(0), QByteArray::fromHex("f04110000000681102010500000177f7"));
        QCOMPARE(sent.at(1), QByteArray::fromHex("f041100000006811001200000001" "6d" "f7"));
        QCOMPARE(rig.opened->size(), 1);
        QCOMPARE(rig.opened->first().at(1).toString(), QStringLiteral("V-8HD USB MIDI status received"));
        QCOMPARE(rig.eventsOf(QStringLiteral("BASELINE")),
                 QStringList{QStringLiteral("Initial input state 3; no ON AIR request.")});
        QCOMPARE(rig.eventsOf(QStringLiteral("TX")).first(), QStringLiteral("f0 41 10 00 00 00 68 11 02 01 05 00 00 01 77 f7"));
        QCOMPARE(rig.eventsOf(QStringLiteral("RX")).size(), 2);
        QVERIFY(rig.changes->isEmpty());
        // The cycle goes on every 250 ms.
        QVERIFY(rig.waitForProgramReads(2));
        QVERIFY(rig.errors->isEmpty());
    }

    void statusFailuresClose_data()
    {
        QTest::addColumn<bool>("answering");
        QTest::addColumn<QString>("text");
        QTest::newRow("mode 00") << true << "Set the switcher to PGM/PST mode before enabling input linking.";
        QTest::newRow("no answer") << false << "V-8HD MIDI status response timed out. Check USB MIDI settings and device ID.";
    }
    void statusFailuresClose()
    {
        QFETCH(bool, answering);
        QFETCH(QString, text);
        Rig rig(SwitcherModel::V8Hd);
        rig.fake->memory = {{address("020105"), 0}, {address("001200"), 2}};
        rig.fake->answering = answering;
        QVERIFY(rig.driver->open(nullptr));
        QVERIFY(QTest::qWaitFor([&] { return !rig.opened->isEmpty(); }, kWaitMs));
        QCOMPARE(rig.opened->first(), (QList<QVariant>{false, text}));
        QCOMPARE(rig.errors->size(), 1);
        QCOMPARE(rig.errors->first().at(0).toString(), text);
        QVERIFY(!rig.midi.inputOpen(0));
        QVERIFY(!rig.driver->selectProgramInput(1, nullptr));
    }

    void observationWindow_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("follow");
        QTest::addColumn<bool>("observation");
        QTest::addColumn<QList<int>>("reported");
        QTest::newRow("requested input seen") << 5 << true << false << QList<int>{};
        QTest::newRow("other input after the window") << 2 << true << true << QList<int>{2};
        QTest::newRow("not following") << 2 << false << true << QList<int>{};
    }
    void observationWindow()
    {
        QFETCH(int, shown);
        QFETCH(bool, follow);
        QFETCH(bool, observation);
        QFETCH(QList<int>, reported);
        Rig rig(SwitcherModel::V8Hd, follow);
        rig.fake->memory = {{address("020105"), 1}, {address("001200"), 2}};
        rig.fake->applyWrites = false; // the test decides what the switcher shows
        QVERIFY(rig.openReady());
        QString error;
        QVERIFY2(rig.driver->selectProgramInput(5, &error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(rig.fake->writes.contains(address("00120004")), kWaitMs);
        rig.fake->memory[address("001200")] = shown - 1;
        // Inside the window another input is ignored, the requested one ends the request.
        rig.clockMs += 4999;
        QVERIFY(rig.waitForProgramReads(2));
        QVERIFY(rig.changes->isEmpty());
        QVERIFY(rig.eventsOf(QStringLiteral("OBSERVATION")).isEmpty());
        rig.clockMs += 1;
        QVERIFY(rig.waitForProgramReads(2));
        QCOMPARE(rig.eventsOf(QStringLiteral("OBSERVATION")).size(), observation ? 1 : 0);
        QList<int> got;
        for (const QList<QVariant>& change : *rig.changes)
            got << change.at(0).toInt();
        QCOMPARE(got, reported);
        if (observation) {
            QCOMPARE(rig.eventsOf(QStringLiteral("OBSERVATION")).first(),
                     QStringLiteral("Requested input was not observed before another source became active."));
        }
        // A change made on the switcher afterwards is reported at once while following.
        rig.fake->memory[address("001200")] = 6;
        QVERIFY(rig.waitForProgramReads(2));
        QCOMPARE(rig.changes->size(), reported.size() + (follow ? 1 : 0));
    }

    void fadeRampFollowsTheRecordedTimes()
    {
        Rig rig(SwitcherModel::V8Hd);
        rig.fake->memory = {{address("020105"), 1}, {address("001200"), 0}};
        QVERIFY(rig.openReady());
        QString error;
        QVERIFY2(rig.driver->setFadeToBlack(true, &error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake->controls.size(), 32, kWaitMs);
        QVERIFY(rig.fake->writes.contains(address("02010700")));
        QList<int> levels;
        QList<qint64> times;
        for (int i = 0; i < rig.fake->controls.size(); i += 2) {
            QCOMPARE(rig.fake->controls.at(i).bytes, QByteArray::fromHex("b02300"));
            QCOMPARE(rig.fake->controls.at(i + 1).bytes.left(2), QByteArray::fromHex("b022"));
            levels << static_cast<unsigned char>(rig.fake->controls.at(i + 1).bytes.at(2));
            times << rig.fake->controls.at(i + 1).ms;
        }
        QCOMPARE(levels, (QList<int>{4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 63}));
        // The steps follow each other at 40 ms; a step may wait behind an exclusive message and
        // its 20 ms gap (the first one behind the DT1), so only the span is bounded from below.
        QVERIFY2(times.last() - times.first() >= 15 * 40 - 60, qPrintable(QString::number(times.last() - times.first())));

        const int writes = rig.fake->writes.size();
        QVERIFY(rig.driver->setFadeToBlack(false, &error));
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake->controls.size(), 64, kWaitMs);
        QCOMPARE(static_cast<unsigned char>(rig.fake->controls.last().bytes.at(2)), 0);
        QCOMPARE(static_cast<unsigned char>(rig.fake->controls.at(33).bytes.at(2)), 59);
        QCOMPARE(rig.fake->writes.size(), writes);
    }

    void fadeRules_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("faderMode");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QList<QByteArray>>("writes");
        const QString fader = QStringLiteral("V-1SDI OUTPUT FADER must be VIDEO, V & A, or BLACK / A for FTB.");
        QTest::newRow("V-1SDI fader 0") << int(SwitcherModel::V1Sdi) << 0 << QString() << QList<QByteArray>{address("7103060000")};
        QTest::newRow("V-1SDI fader 1") << int(SwitcherModel::V1Sdi) << 1 << QString() << QList<QByteArray>{address("7103060000")};
        QTest::newRow("V-1SDI fader 2") << int(SwitcherModel::V1Sdi) << 2 << fader << QList<QByteArray>{};
        QTest::newRow("V-1SDI fader 3") << int(SwitcherModel::V1Sdi) << 3 << QString() << QList<QByteArray>{address("7103060000")};
        QTest::newRow("VR-4HD") << int(SwitcherModel::Vr4Hd) << -1 << QString()
                                << QList<QByteArray>{address("00061200"), address("00070501")};
    }
    void fadeRules()
    {
        QFETCH(int, model);
        QFETCH(int, faderMode);
        QFETCH(QString, refusal);
        QFETCH(QList<QByteArray>, writes);
        Rig rig{SwitcherModel(model)};
        const SwitcherModelInfo& info = switcherModelInfo(SwitcherModel(model));
        rig.fake->memory = {{address("700100"), 1}, {address("700121"), faderMode}, {address(info.sysExProgramAddress), 0}};
        QVERIFY(rig.openReady());
        QString error;
        QCOMPARE(rig.driver->setFadeToBlack(true, &error), refusal.isEmpty());
        QCOMPARE(error, refusal);
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake->writes, writes, kWaitMs);
    }

    void lanModelOverUsbMidi_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("observed");
        QTest::newRow("configured input") << 3 << 4;
        QTest::newRow("another input") << 1 << 0;
    }
    void lanModelOverUsbMidi()
    {
        QFETCH(int, value);
        QFETCH(int, observed);
        SwitcherConnectionSettings connection;
        connection.useUsbMidi = true;
        connection.sourceNumber = 4;
        Rig rig(SwitcherModel::V160Hd, true, connection);
        rig.fake->memory = {{address("002100"), value}};
        QVERIFY(rig.openReady());
        QCOMPARE(rig.eventsOf(QStringLiteral("BASELINE")),
                 QStringList{QStringLiteral("Initial input state %1; no ON AIR request.").arg(observed)});
    }

    void theQueueHoldsAtMost128Items()
    {
        Rig rig(SwitcherModel::V8Hd);
        rig.fake->memory = {{address("020105"), 1}, {address("001200"), 0}};
        QVERIFY(rig.openReady());
        SimulatedMidiOutputBehaviour stuck;
        stuck.neverReturned = true;
        rig.midi.setOutputBehaviour(0, stuck);
        rig.fake->answering = false;
        // The next status read stays in the driver; with it pending no other read is queued.
        const int sent = rig.midi.sentMessages(0).size();
        QTRY_VERIFY_WITH_TIMEOUT(rig.midi.sentMessages(0).size() > sent, kWaitMs);
        int accepted = 0;
        QString error;
        while (rig.driver->selectProgramInput(1, &error) && accepted < 500)
            ++accepted;
        QCOMPARE(accepted, 127);
        QCOMPARE(error, QStringLiteral("Roland MIDI output is unavailable or its queue is full."));

        // The message never comes back: the output times out and stays mute until reopened.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.errors->isEmpty(), kWaitMs);
        QCOMPARE(rig.errors->first().at(0).toString(),
                 QStringLiteral("Roland MIDI output timed out. Reconnect the switcher to resume."));
    }

    void answersAfterCloseAreDropped()
    {
        Rig rig(SwitcherModel::V8Hd);
        rig.fake->answering = false;
        QVERIFY(rig.driver->open(nullptr));
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake->reads.size(), 1, kWaitMs);
        // The answer is posted to the driver's thread before close runs there.
        const int handed = rig.counting.handed;
        rig.fake->answer(address("020105"), 1);
        for (int i = 0; i < 2000 && rig.counting.handed == handed; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QCOMPARE(rig.counting.handed.load(), handed + 1);
        rig.driver->close();
        QTest::qWait(100);
        QVERIFY(rig.eventsOf(QStringLiteral("RX")).isEmpty());
        QCOMPARE(rig.fake->reads.size(), 1);
        QVERIFY(rig.opened->isEmpty());
        QVERIFY(rig.errors->isEmpty());
    }

    void malformedAnswersAreIgnored_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray model = modelIdOf(SwitcherModel::V8Hd);
        const QByteArray good = plovis::test::rolandMessage(model, 0x10, 0x12, address("02010501"));
        QByteArray badChecksum = good;
        badChecksum[badChecksum.size() - 2] = char(badChecksum.at(badChecksum.size() - 2) ^ 1);
        QTest::newRow("wrong checksum") << badChecksum;
        QTest::newRow("foreign device id") << plovis::test::rolandMessage(model, 0x11, 0x12, address("02010501"));
        QTest::newRow("two data bytes") << plovis::test::rolandMessage(model, 0x10, 0x12, address("0201050100"));
        QTest::newRow("another address") << plovis::test::rolandMessage(model, 0x10, 0x12, address("00120001"));
        QByteArray cut = good;
        cut.insert(5, char(0x90));
        QTest::newRow("status byte inside") << cut;
    }
    void malformedAnswersAreIgnored()
    {
        QFETCH(QByteArray, bytes);
        Rig rig(SwitcherModel::V8Hd);
        rig.fake->answering = false;
        QVERIFY(rig.driver->open(nullptr));
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake->reads.size(), 1, kWaitMs);
        rig.midi.inject(0, bytes);
        // A good answer after it is still taken: the bad one left nothing behind.
        rig.fake->answer(address("020105"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake->reads.size(), 2, kWaitMs);
        QCOMPARE(rig.eventsOf(QStringLiteral("RX")).size(), 1);
    }

    // Real-time bytes inside an exclusive message are skipped, split chunks are joined.
    void realTimeBytesInsideAreSkipped()
    {
        Rig rig(SwitcherModel::V8Hd);
        rig.fake->answering = false;
        QVERIFY(rig.driver->open(nullptr));
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake->reads.size(), 1, kWaitMs);
        QByteArray answer = plovis::test::rolandMessage(modelIdOf(SwitcherModel::V8Hd), 0x10, 0x12, address("02010501"));
        answer.insert(6, char(0xF8));
        answer.insert(3, char(0xFE));
        rig.midi.inject(0, answer.left(7));
        rig.midi.inject(0, answer.mid(7));
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake->reads.size(), 2, kWaitMs);
        QCOMPARE(rig.fake->reads.at(1), address("001200"));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestRolandV8HdMidiSwitcher)
#include "tst_rolandv8hdmidiswitcher.moc"
