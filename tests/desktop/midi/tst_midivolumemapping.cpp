#include "midi/midivolumemapping.h"

#include "support/testmain.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

QJsonObject json(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

// One message: value, the volume provider's level before it, the range (-1 for none), and the
// level expected (kNone for no level).
constexpr int kNone = 9999;
struct Step {
    int value;
    int current;
    int rangeMinimum;
    int rangeMaximum;
    int expected;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestMidiVolumeMapping : public QObject
{
    Q_OBJECT

private slots:
    // Absolute positions along the travel; the level before each message is held where it was.
    void travel_data()
    {
        QTest::addColumn<QByteArray>("binding");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("level");
        const QByteArray full = R"({"type":"cc","channel":1,"number":7})";
        const QList<std::pair<int, int>> table = {{0, -960}, {7, -960}, {8, -927}, {10, -839}, {32, -410},
                                                  {64, -163}, {90, -43}, {100, -6}, {101, -3}, {102, 0},
                                                  {103, 3}, {110, 20}, {120, 43}, {126, 58}, {127, 60}};
        for (const auto& [value, level] : table)
            QTest::addRow("full travel %d", value) << full << value << level;
        const QByteArray shortTravel = R"({"type":"cc","channel":1,"number":7,"minimum":-300,"maximum":0})";
        for (const auto& [value, level] : QList<std::pair<int, int>>{{0, -960}, {1, -300}, {2, -296}, {64, -119},
                                                                      {126, -2}, {127, 0}})
            QTest::addRow("short travel %d", value) << shortTravel << value << level;
        const QByteArray reversed = R"({"type":"cc","channel":1,"number":7,"reverse":true})";
        QTest::newRow("reverse 25") << reversed << 25 << 0;
        QTest::newRow("reverse 0") << reversed << 0 << 60;
        QTest::newRow("reverse 127") << reversed << 127 << -960;
    }

    void travel()
    {
        QFETCH(QByteArray, binding);
        QFETCH(int, value);
        QFETCH(int, level);
        MidiPickupStates states;
        const std::optional<int> result =
            midiValueToVolume(states, "SetMasterVolume", value, json(binding), -960, -1, -1);
        QVERIFY(result);
        QCOMPARE(*result, level);
    }

    void steps()
    {
        QCOMPARE(volumeToMidiStep(0, -960, 60), 102);
        QCOMPARE(volumeToMidiStep(-960, -960, 60), 0);
        QCOMPARE(volumeToMidiStep(-959, -960, 60), 7);
        QCOMPARE(volumeToMidiStep(-961, -960, 60), 0);
        QCOMPARE(volumeToMidiStep(60, -960, 60), 127);
        QCOMPARE(volumeToMidiStep(0, -300, 0), 127);
        QCOMPARE(volumeToMidiStep(-900, -300, 0), 1);
    }

    // Sequences of messages on one action: relative steps, pickup catching and losing the level.
    void sequences_data()
    {
        QTest::addColumn<QByteArray>("binding");
        QTest::addColumn<QList<Step>>("steps");
        const QByteArray twos = R"({"type":"cc","channel":1,"number":7,"mode":"twos-complement"})";
        QTest::newRow("relative up and down limited")
            << twos << QList<Step>{{1, -100, -1, -1, -90}, {127, -100, -1, -1, -110}, {1, 55, -1, -1, 60},
                                   {0, -100, -1, -1, kNone}};
        QTest::newRow("relative from off") << twos << QList<Step>{{1, -960, -1, -1, -950}, {127, -960, -1, -1, -960}};
        // From off, any count of steps up lands on the first step, not beyond it.
        QTest::newRow("relative from off, two steps") << twos << QList<Step>{{2, -960, -1, -1, -950}};
        QTest::newRow("relative from just above off")
            << twos << QList<Step>{{1, -959, -1, -1, -949}, {127, -959, -1, -1, -960}, {127, -961, -1, -1, -960}};
        const QByteArray twosShort =
            R"({"type":"cc","channel":1,"number":7,"mode":"twos-complement","minimum":-300})";
        QTest::newRow("relative short travel")
            << twosShort << QList<Step>{{1, -960, -1, -1, -300}, {127, -300, -1, -1, -960}, {127, -290, -1, -1, -300},
                                        {127, -400, -1, -1, -960}};
        QTest::newRow("relative just above a short travel's minimum")
            << twosShort << QList<Step>{{127, -299, -1, -1, -300}, {127, -301, -1, -1, -960}};
        QTest::newRow("relative reversed")
            << QByteArray(R"({"type":"cc","channel":1,"number":7,"mode":"binary-offset","reverse":true})")
            << QList<Step>{{65, 0, -1, -1, -10}, {63, 0, -1, -1, 10}};
        const QByteArray pickup = R"({"type":"cc","channel":1,"number":7,"pickup":true})";
        QTest::newRow("pickup within one step")
            << pickup << QList<Step>{{90, 0, -1, -1, kNone}, {101, 0, -1, -1, -3}, {90, -3, -1, -1, -43}};
        QTest::newRow("pickup crossed") << pickup << QList<Step>{{100, 0, -1, -1, kNone}, {104, 0, -1, -1, 5}};
        QTest::newRow("pickup crossed downwards")
            << pickup << QList<Step>{{120, 0, -1, -1, kNone}, {110, 0, -1, -1, kNone}, {90, 0, -1, -1, -43}};
        QTest::newRow("pickup by range") << pickup << QList<Step>{{95, 0, 95, 110, -24}};
        QTest::newRow("pickup by reversed range")
            << QByteArray(R"({"type":"cc","channel":1,"number":7,"pickup":true,"reverse":true})")
            << QList<Step>{{32, 0, 17, 32, -24}};
        QTest::newRow("range without the level")
            << pickup << QList<Step>{{95, 0, 90, 100, kNone}};
        QTest::newRow("pickup lost when the level moved elsewhere")
            << pickup << QList<Step>{{101, 0, -1, -1, -3}, {64, -3, -1, -1, -163}, {90, 20, -1, -1, kNone},
                                     {109, 20, -1, -1, 17}};
        QTest::newRow("no pickup jumps")
            << QByteArray(R"({"type":"cc","channel":1,"number":7})") << QList<Step>{{10, 0, -1, -1, -839}};
    }

    void sequences()
    {
        QFETCH(QByteArray, binding);
        QFETCH(QList<Step>, steps);
        MidiPickupStates states;
        for (int i = 0; i < steps.size(); ++i) {
            const Step& step = steps.at(i);
            const std::optional<int> result = midiValueToVolume(states, "SetItemVolume", step.value, json(binding),
                                                                step.current, step.rangeMinimum, step.rangeMaximum);
            QVERIFY2(result.value_or(kNone) == step.expected,
                     qPrintable(QStringLiteral("message %1: %2").arg(i).arg(result.value_or(kNone))));
        }
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestMidiVolumeMapping)
#include "tst_midivolumemapping.moc"
