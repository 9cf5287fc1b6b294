#include "midi/midicontrolconfig.h"

#include "support/logcapture.h"
#include "support/testmain.h"

#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QJsonObject json(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

QJsonObject withBindings(const QJsonObject& bindings)
{
    QJsonObject config = defaultMidiControlConfig();
    config.insert("bindings", bindings);
    return config;
}

QJsonObject one(const QString& id, const QByteArray& binding)
{
    return withBindings({{id, json(binding)}});
}

} // namespace

class TestMidiControlConfig : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;

private slots:
    // What a stored value reads as: the migrated value, or the defaults as a whole.
    void load_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: no key
        QTest::addColumn<QJsonObject>("expected");
        QTest::addColumn<bool>("warned");
        const QJsonObject defaults = defaultMidiControlConfig();
        const auto map = [](const QJsonObject& object) { return QVariant(object.toVariantMap()); };
        const QByteArray cc7 = R"({"type":"cc","channel":1,"number":7})";

        QTest::newRow("absent key") << QVariant() << defaults << false;
        QTest::newRow("JSON text") << QVariant(QStringLiteral(R"({"enabled":true,"device":"","bindings":{}})"))
                                   << defaults << true;
        QTest::newRow("fourth member")
            << map(json(R"({"enabled":true,"device":"","bindings":{},"x":1})")) << defaults << true;
        QTest::newRow("device of 512") << map(json(R"({"enabled":true,"device":")" + QByteArray(512, 'd')
                                                   + R"(","bindings":{}})"))
                                       << json(R"({"enabled":true,"device":")" + QByteArray(512, 'd')
                                               + R"(","bindings":{}})")
                                       << false;
        QTest::newRow("device of 513")
            << map(json(R"({"enabled":true,"device":")" + QByteArray(513, 'd') + R"(","bindings":{}})")) << defaults
            << true;
        QTest::newRow("dropped and retired ids")
            << map(withBindings({{"ManualTransition", json(cc7)},
                                 {"DocumentNext", json("{}")},
                                 {"DocumentPrevious", 3},
                                 {"BgmFadeIn", json(cc7)},
                                 {"TakeOnAir", json(R"({"type":"note","channel":1,"number":36})")}}))
            << one("TakeOnAir", R"({"type":"note","channel":1,"number":36})") << false;
        QTest::newRow("old linear travel")
            << map(one("SetMasterVolume", R"({"type":"cc","channel":1,"number":7,"minimum":-600,"maximum":0})"))
            << one("SetMasterVolume",
                   R"({"type":"cc","channel":1,"number":7,"minimum":-960,"maximum":60,"scale":"fader"})")
            << false;
        QTest::newRow("short travel keeps its range")
            << map(one("SetEditVolume", R"({"type":"cc","channel":2,"number":7,"minimum":-300,"maximum":0})"))
            << one("SetEditVolume",
                   R"({"type":"cc","channel":2,"number":7,"minimum":-300,"maximum":0,"scale":"fader"})")
            << false;
        QTest::newRow("scaled travel untouched")
            << map(one("SetItemVolume",
                       R"({"type":"cc","channel":1,"number":7,"minimum":-600,"maximum":0,"scale":"fader"})"))
            << one("SetItemVolume",
                   R"({"type":"cc","channel":1,"number":7,"minimum":-600,"maximum":0,"scale":"fader"})")
            << false;
        QTest::newRow("one bad binding discards all")
            << map(withBindings({{"TakeOnAir", json(R"({"type":"note","channel":0,"number":36})")},
                                 {"SetMasterVolume", json(cc7)}}))
            << defaults << true;
    }

    void load()
    {
        QFETCH(QVariant, stored);
        QFETCH(QJsonObject, expected);
        QFETCH(bool, warned);
        const QString path = m_dir.filePath(QString::number(++m_files) + ".ini");
        {
            QSettings writer(path, QSettings::IniFormat);
            if (stored.isValid())
                writer.setValue(kMidiSettingsKey, stored);
        }
        const auto contents = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray before = contents();
        plovis::test::LogCapture log;
        QJsonObject result;
        {
            QSettings settings(path, QSettings::IniFormat);
            result = loadMidiControlSettings(settings);
        }
        QCOMPARE(result, expected);
        const auto warnings = log.matching("MIDI stored settings rejected");
        QCOMPARE(warnings.size(), warned ? 1 : 0);
        // The warning names the check's text, and reading never writes.
        if (warned && stored.typeId() == QMetaType::QVariantMap)
            QVERIFY(warnings.first().text.endsWith(
                normalizeMidiControlConfig(normalizeMidiBindings(QJsonObject::fromVariantMap(stored.toMap())))));
        QCOMPARE(contents(), before);
    }

    void check_data()
    {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<QString>("problem");
        const auto master = [](const QByteArray& binding) { return one("SetMasterVolume", binding); };
        QTest::newRow("defaults") << defaultMidiControlConfig() << "";
        QTest::newRow("enabled as text") << json(R"({"enabled":"true","device":"","bindings":{}})") << "configuration";
        QTest::newRow("device with NUL")
            << QJsonObject{{"enabled", true}, {"device", QString(QChar(u'\0'))}, {"bindings", QJsonObject()}}
            << "configuration";
        QTest::newRow("bindings as array") << json(R"({"enabled":true,"device":"","bindings":[]})") << "configuration";
        QTest::newRow("unknown id") << one("NoSuchAction", R"({"type":"note","channel":1,"number":1})")
                                    << "NoSuchAction";
        QTest::newRow("id in other case") << one("takeonair", R"({"type":"note","channel":1,"number":1})")
                                          << "takeonair";
        QTest::newRow("binding not an object") << withBindings({{"TakeOnAir", 5}}) << "TakeOnAir";
        QTest::newRow("channel 0") << master(R"({"type":"cc","channel":0,"number":7})") << "SetMasterVolume";
        QTest::newRow("channel 17") << master(R"({"type":"cc","channel":17,"number":7})") << "SetMasterVolume";
        QTest::newRow("channel 1.5") << master(R"({"type":"cc","channel":1.5,"number":7})") << "SetMasterVolume";
        QTest::newRow("channel 1.0") << master(R"({"type":"cc","channel":1.0,"number":7})") << "";
        QTest::newRow("channel 1e300") << master(R"({"type":"cc","channel":1e300,"number":7})") << "SetMasterVolume";
        QTest::newRow("channel as text") << master(R"({"type":"cc","channel":"1","number":7})") << "SetMasterVolume";
        QTest::newRow("number 128") << master(R"({"type":"cc","channel":1,"number":128})") << "SetMasterVolume";
        QTest::newRow("number 127 channel 16") << master(R"({"type":"cc","channel":16,"number":127})") << "";
        QTest::newRow("number 126") << master(R"({"type":"cc","channel":1,"number":126})") << "";
        QTest::newRow("number 0") << master(R"({"type":"cc","channel":1,"number":0})") << "";
        QTest::newRow("number -1") << master(R"({"type":"cc","channel":1,"number":-1})") << "SetMasterVolume";
        QTest::newRow("channel 2") << master(R"({"type":"cc","channel":2,"number":7})") << "";
        QTest::newRow("channel 15") << master(R"({"type":"cc","channel":15,"number":7})") << "";
        QTest::newRow("note 127") << one("TakeOnAir", R"({"type":"note","channel":1,"number":127})") << "";
        QTest::newRow("note 128") << one("TakeOnAir", R"({"type":"note","channel":1,"number":128})") << "TakeOnAir";
        QTest::newRow("note 0") << one("TakeOnAir", R"({"type":"note","channel":1,"number":0})") << "";
        QTest::newRow("note -1") << one("TakeOnAir", R"({"type":"note","channel":1,"number":-1})") << "TakeOnAir";
        QTest::newRow("missing number") << master(R"({"type":"cc","channel":1})") << "SetMasterVolume";
        QTest::newRow("note on a volume action")
            << one("SetItemVolume", R"({"type":"note","channel":1,"number":7})") << "SetItemVolume";
        QTest::newRow("unknown type") << one("TakeOnAir", R"({"type":"pc","channel":1,"number":7})") << "TakeOnAir";
        QTest::newRow("relative mode on a button")
            << one("TakeOnAir", R"({"type":"cc","channel":1,"number":7,"mode":"signed-bit"})") << "TakeOnAir";
        QTest::newRow("absolute mode on a button")
            << one("TakeOnAir", R"({"type":"cc","channel":1,"number":7,"mode":"absolute","pickup":true})") << "";
        QTest::newRow("every member of a volume binding")
            << master(R"({"type":"cc","channel":1,"number":7,"scale":"fader","mode":"signed-bit-2","pickup":true,)"
                      R"("reverse":false,"minimum":-300,"maximum":0})")
            << "";
        QTest::newRow("unknown mode") << master(R"({"type":"cc","channel":1,"number":7,"mode":"relative"})")
                                      << "SetMasterVolume";
        QTest::newRow("pickup as number") << master(R"({"type":"cc","channel":1,"number":7,"pickup":1})")
                                          << "SetMasterVolume";
        QTest::newRow("scale linear") << master(R"({"type":"cc","channel":1,"number":7,"scale":"linear"})")
                                      << "SetMasterVolume";
        QTest::newRow("member named fader") << master(R"({"type":"cc","channel":1,"number":7,"fader":true})")
                                            << "SetMasterVolume";
        QTest::newRow("minimum 60 alone") << master(R"({"type":"cc","channel":1,"number":7,"minimum":60})")
                                          << "SetMasterVolume";
        QTest::newRow("minimum equals maximum")
            << master(R"({"type":"cc","channel":1,"number":7,"minimum":-960,"maximum":-960})") << "SetMasterVolume";
        QTest::newRow("maximum 61") << master(R"({"type":"cc","channel":1,"number":7,"maximum":61})")
                                    << "SetMasterVolume";
        QTest::newRow("maximum 60") << master(R"({"type":"cc","channel":1,"number":7,"maximum":60})") << "";
        QTest::newRow("maximum 59") << master(R"({"type":"cc","channel":1,"number":7,"maximum":59})") << "";
        QTest::newRow("minimum -960") << master(R"({"type":"cc","channel":1,"number":7,"minimum":-960})") << "";
        QTest::newRow("minimum -959") << master(R"({"type":"cc","channel":1,"number":7,"minimum":-959})") << "";
        QTest::newRow("minimum -961") << master(R"({"type":"cc","channel":1,"number":7,"minimum":-961})")
                                      << "SetMasterVolume";
        QTest::newRow("minimum 59 alone") << master(R"({"type":"cc","channel":1,"number":7,"minimum":59})") << "";
        QTest::newRow("maximum -959 alone") << master(R"({"type":"cc","channel":1,"number":7,"maximum":-959})")
                                            << "";
        QTest::newRow("maximum -960 alone") << master(R"({"type":"cc","channel":1,"number":7,"maximum":-960})")
                                            << "SetMasterVolume";
        QTest::newRow("maximum -961") << master(R"({"type":"cc","channel":1,"number":7,"maximum":-961})")
                                      << "SetMasterVolume";
        QTest::newRow("minimum 61") << master(R"({"type":"cc","channel":1,"number":7,"minimum":61,"maximum":60})")
                                    << "SetMasterVolume";
        QTest::newRow("shared controller")
            << withBindings({{"OffAir", json(R"({"type":"cc","channel":1,"number":7})")},
                             {"SetMasterVolume", json(R"({"type":"cc","channel":1,"number":7})")}})
            << "SetMasterVolume / OffAir";
        QTest::newRow("note and cc on one number")
            << withBindings({{"TakeOnAir", json(R"({"type":"note","channel":1,"number":7})")},
                             {"SetMasterVolume", json(R"({"type":"cc","channel":1,"number":7})")}})
            << "";
    }

    void check()
    {
        QFETCH(QJsonObject, config);
        QFETCH(QString, problem);
        const QJsonObject before = config;
        QCOMPARE(normalizeMidiControlConfig(config), problem);
        QCOMPARE(config, before);
    }

    void relativeSteps_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("up");
        QTest::addColumn<int>("down");
        QTest::newRow("twos-complement") << "twos-complement" << 1 << 127;
        QTest::newRow("binary-offset") << "binary-offset" << 65 << 63;
        QTest::newRow("signed-bit") << "signed-bit" << 1 << 65;
        QTest::newRow("signed-bit-2") << "signed-bit-2" << 65 << 1;
    }

    void relativeSteps()
    {
        QFETCH(QString, mode);
        QFETCH(int, up);
        QFETCH(int, down);
        QCOMPARE(midiRelativeSteps(mode, up), 1);
        QCOMPARE(midiRelativeSteps(mode, down), -1);
        QCOMPARE(midiRelativeSteps("absolute", up), 0);
    }

    // Each side of the middle value 64, where the relative modes change sign.
    void relativeStepsAtTheMiddle_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("steps");
        QTest::newRow("twos-complement 63") << "twos-complement" << 63 << 63;
        QTest::newRow("twos-complement 64") << "twos-complement" << 64 << -64;
        QTest::newRow("twos-complement 65") << "twos-complement" << 65 << -63;
        QTest::newRow("twos-complement 0") << "twos-complement" << 0 << 0;
        QTest::newRow("binary-offset 63") << "binary-offset" << 63 << -1;
        QTest::newRow("binary-offset 64") << "binary-offset" << 64 << 0;
        QTest::newRow("binary-offset 127") << "binary-offset" << 127 << 63;
        QTest::newRow("binary-offset 0") << "binary-offset" << 0 << -64;
        QTest::newRow("signed-bit 63") << "signed-bit" << 63 << 63;
        QTest::newRow("signed-bit 64") << "signed-bit" << 64 << 0;
        QTest::newRow("signed-bit 65") << "signed-bit" << 65 << -1;
        QTest::newRow("signed-bit 127") << "signed-bit" << 127 << -63;
        QTest::newRow("signed-bit-2 63") << "signed-bit-2" << 63 << -63;
        QTest::newRow("signed-bit-2 64") << "signed-bit-2" << 64 << 0;
        QTest::newRow("signed-bit-2 65") << "signed-bit-2" << 65 << 1;
        QTest::newRow("signed-bit-2 127") << "signed-bit-2" << 127 << 63;
    }
    void relativeStepsAtTheMiddle()
    {
        QFETCH(QString, mode);
        QFETCH(int, value);
        QFETCH(int, steps);
        QCOMPARE(midiRelativeSteps(mode, value), steps);
    }

    void kindTable_data()
    {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("kind");
        QTest::newRow("button on channel 1 controller 0")
            << one("TakeOnAir", R"({"type":"cc","channel":1,"number":0})") << 0 << int(MidiControllerKind::Button);
        QTest::newRow("relative on channel 16 controller 127")
            << one("SetMasterVolume", R"({"type":"cc","channel":16,"number":127,"mode":"binary-offset"})") << 2047
            << int(MidiControllerKind::Relative);
        QTest::newRow("controller 128 stays out")
            << one("TakeOnAir", R"({"type":"cc","channel":1,"number":128})") << 128 << int(MidiControllerKind::Absolute);
        QTest::newRow("controller -1 stays out")
            << one("TakeOnAir", R"({"type":"cc","channel":2,"number":-1})") << 127 << int(MidiControllerKind::Absolute);
        QTest::newRow("absolute volume")
            << one("SetMasterVolume", R"({"type":"cc","channel":2,"number":7})") << 135
            << int(MidiControllerKind::Absolute);
        QTest::newRow("notes stay out")
            << one("TakeOnAir", R"({"type":"note","channel":1,"number":5})") << 5 << int(MidiControllerKind::Absolute);
    }

    void kindTable()
    {
        QFETCH(QJsonObject, config);
        QFETCH(int, index);
        QFETCH(int, kind);
        const MidiControllerKinds kinds = midiControllerKinds(config);
        QCOMPARE(int(kinds[index]), kind);
        // Only the bound entry differs from Absolute.
        int others = 0;
        for (int i = 0; i < kMidiControllerCount; ++i)
            others += i != index && kinds[i] != MidiControllerKind::Absolute;
        QCOMPARE(others, 0);
    }

    void bindingKey()
    {
        QCOMPARE(midiBindingKey("cc", 1, 7), "cc/1/7");
        QCOMPARE(midiBindingKey("note", 10, 36), "note/10/36");
    }
};

PLOVIS_TEST_GUI_MAIN(TestMidiControlConfig)
#include "tst_midicontrolconfig.moc"
