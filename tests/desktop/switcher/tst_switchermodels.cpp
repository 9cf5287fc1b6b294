// The model table's rules, the connection record's JSON form and normal form, and the
// validation of imported profiles.

#include "switcher/switchermodels.h"
#include "switcher/switchertext.h"
#include "support/testmain.h"

#include <QJsonDocument>

Q_DECLARE_METATYPE(SwitcherModel)

class TestSwitcherModels : public QObject {
    Q_OBJECT

private slots:
    void lookups()
    {
        QCOMPARE(switcherModelTable().size(), 13);
        for (int i = 0; i < 13; ++i)
            QCOMPARE(int(switcherModelTable()[i].model), i);
        QCOMPARE(switcherModelInfo(SwitcherModel(13)).model, SwitcherModel::V8Hd);
        QCOMPARE(switcherModelInfo(SwitcherModel(-1)).model, SwitcherModel::V8Hd);
        QCOMPARE(switcherModelFromId("V-8HD"), SwitcherModel::V8Hd);
        QCOMPARE(switcherModelFromId("vr120hd"), SwitcherModel::Vr120Hd);
        QVERIFY(!isSwitcherModelId("V-8HD"));
        QVERIFY(!isSwitcherModelId(""));
        QVERIFY(!isSwitcherModelId("V160HD"));
        QVERIFY(isSwitcherModelId("v1hd-plus"));
        QCOMPARE(switcherInputLabel(SwitcherModel::V02HdMk2), QStringLiteral("INPUT 1–2"));
        QCOMPARE(switcherInputLabel(SwitcherModel::V600Uhd), QStringLiteral("XPT 1–8"));
        QCOMPARE(switcherFadeFirmwareMinimum(SwitcherModel::Vr120Hd), QStringLiteral("2.10"));
        QCOMPARE(switcherFadeFirmwareMinimum(SwitcherModel::V8Hd), QString());
        QCOMPARE(switcherTransportName(2), QStringLiteral("RS-232 / USB–RS-232"));
        QCOMPARE(switcherTransportName(7), QStringLiteral("RS-232 / USB–RS-232"));
    }

    void transportAndFade_data()
    {
        QTest::addColumn<SwitcherModel>("model");
        QTest::addColumn<bool>("useUsbMidi");
        QTest::addColumn<bool>("lanSysEx");
        QTest::addColumn<int>("transport");
        QTest::addColumn<bool>("fade");
        QTest::newRow("V-600UHD stays LAN") << SwitcherModel::V600Uhd << true << false << 1 << true;
        QTest::newRow("V-160HD over USB MIDI") << SwitcherModel::V160Hd << true << true << 0 << false;
        QTest::newRow("V-160HD over LAN") << SwitcherModel::V160Hd << false << true << 1 << true;
        QTest::newRow("V-80HD") << SwitcherModel::V80Hd << false << true << 1 << true;
        QTest::newRow("V-1-4K") << SwitcherModel::V14K << false << true << 1 << true;
        QTest::newRow("VR-6HD") << SwitcherModel::Vr6Hd << false << true << 1 << true;
        QTest::newRow("VR-120HD") << SwitcherModel::Vr120Hd << false << true << 1 << true;
        QTest::newRow("V-8HD USB MIDI fades") << SwitcherModel::V8Hd << true << false << 0 << true;
        QTest::newRow("VR-50HD MK II") << SwitcherModel::Vr50HdMk2 << true << false << 1 << true;
        QTest::newRow("V-1HD+ serial") << SwitcherModel::V1HdPlus << false << false << 2 << true;
    }
    void transportAndFade()
    {
        QFETCH(SwitcherModel, model);
        QFETCH(bool, useUsbMidi);
        SwitcherConnectionSettings c;
        c.useUsbMidi = useUsbMidi;
        QTEST(switcherModelUsesLanSysEx(model), "lanSysEx");
        const int transport = int(effectiveSwitcherTransport(model, c));
        QTEST(transport, "transport");
        QTEST(switcherModelSupportsFade(model, transport), "fade");
    }

    void normalize_data()
    {
        QTest::addColumn<SwitcherModel>("model");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("V-600UHD has no input receive") << SwitcherModel::V600Uhd << "receive" << QVariant(true) << QVariant(false);
        QTest::newRow("V-02HD MK II source 5") << SwitcherModel::V02HdMk2 << "source" << QVariant(5) << QVariant(2);
        QTest::newRow("V-02HD MK II source 0") << SwitcherModel::V02HdMk2 << "source" << QVariant(0) << QVariant(1);
        QTest::newRow("host blanks") << SwitcherModel::V160Hd << "host" << QVariant(" 10.0.0.5  ") << QVariant("10.0.0.5");
        QTest::newRow("host cut to 15") << SwitcherModel::V160Hd << "host" << QVariant("1234567890123456789") << QVariant("123456789012345");
        QTest::newRow("password 40") << SwitcherModel::V160Hd << "password" << QVariant(QString(40, 'p') + " ") << QVariant(QString(32, 'p'));
        QTest::newRow("password not trimmed") << SwitcherModel::V160Hd << "password" << QVariant(" pw ") << QVariant(" pw ");
        QTest::newRow("baud 57600") << SwitcherModel::V1HdPlus << "baud" << QVariant(57600) << QVariant(38400);
        QTest::newRow("baud 115200") << SwitcherModel::V1HdPlus << "baud" << QVariant(115200) << QVariant(115200);
        QTest::newRow("V-1HD midi 31") << SwitcherModel::V1Hd << "midi" << QVariant(31) << QVariant(31);
        QTest::newRow("V-1HD midi 40") << SwitcherModel::V1Hd << "midi" << QVariant(40) << QVariant(31);
        QTest::newRow("V-1HD midi -3") << SwitcherModel::V1Hd << "midi" << QVariant(-3) << QVariant(0);
        QTest::newRow("V-1SDI midi 3") << SwitcherModel::V1Sdi << "midi" << QVariant(3) << QVariant(16);
        QTest::newRow("port 0") << SwitcherModel::V160Hd << "port" << QVariant(0) << QVariant(1);
        QTest::newRow("port 70000") << SwitcherModel::V160Hd << "port" << QVariant(70000) << QVariant(65535);
        QTest::newRow("serial com3") << SwitcherModel::V1HdPlus << "serial" << QVariant(" com3 ") << QVariant("COM3");
        QTest::newRow("usb midi on V-600UHD") << SwitcherModel::V600Uhd << "usb" << QVariant(true) << QVariant(false);
        QTest::newRow("usb midi on V-80HD") << SwitcherModel::V80Hd << "usb" << QVariant(true) << QVariant(true);
    }
    void normalize()
    {
        QFETCH(SwitcherModel, model);
        QFETCH(QString, field);
        QFETCH(QVariant, input);
        SwitcherConnectionSettings c;
        c.takeProgramWhenOnAir = true;
        auto pick = [&](SwitcherConnectionSettings& r) -> QVariant {
            if (field == "receive") return r.takeOnAirWhenProgramSelected;
            if (field == "source") return r.sourceNumber;
            if (field == "host") return r.host;
            if (field == "password") return r.password;
            if (field == "baud") return r.baudRate;
            if (field == "midi") return r.midiDeviceId;
            if (field == "port") return r.port;
            if (field == "serial") return r.serialPort;
            return r.useUsbMidi;
        };
        if (field == "receive") c.takeOnAirWhenProgramSelected = input.toBool();
        else if (field == "source") c.sourceNumber = input.toInt();
        else if (field == "host") c.host = input.toString();
        else if (field == "password") c.password = input.toString();
        else if (field == "baud") c.baudRate = input.toInt();
        else if (field == "midi") c.midiDeviceId = input.toInt();
        else if (field == "port") c.port = input.toInt();
        else if (field == "serial") c.serialPort = input.toString();
        else c.useUsbMidi = input.toBool();
        SwitcherConnectionSettings n = normalizeSwitcherConnection(model, c);
        QFETCH(QVariant, expected);
        QCOMPARE(pick(n), expected);
        QVERIFY(n.takeProgramWhenOnAir);
        QCOMPARE(normalizeSwitcherConnection(model, n), n);
    }

    void jsonForm()
    {
        SwitcherConnectionSettings c;
        c.password = "secret";
        c.host = "10.1.1.1";
        const QJsonObject without = writeSwitcherConnection(c, false);
        QCOMPARE(without.size(), 10);
        QVERIFY(!without.contains("password"));
        const QJsonObject with = writeSwitcherConnection(c, true);
        QCOMPARE(with.value("password").toString(), QStringLiteral("secret"));
        QCOMPARE(readSwitcherConnection(with), c);
        // The stored form key by key, written out by hand, with no field at its default: a key
        // renamed or dropped on both sides, which the round trip above lets through, fails here.
        SwitcherConnectionSettings all;
        all.host = "10.1.1.9";
        all.port = 8024;
        all.password = "pw";
        all.serialPort = "COM3";
        all.baudRate = 9600;
        all.midiDeviceId = 3;
        all.sourceNumber = 4;
        all.takeProgramWhenOnAir = true;
        all.takeOnAirWhenProgramSelected = true;
        all.ftbFollowsProgram = true;
        all.useUsbMidi = true;
        const QJsonObject stored{{"host", "10.1.1.9"}, {"port", 8024}, {"password", "pw"}, {"serialPort", "COM3"},
                                 {"baudRate", 9600}, {"midiDeviceId", 3}, {"sourceNumber", 4},
                                 {"takeProgramWhenOnAir", true}, {"takeOnAirWhenProgramSelected", true},
                                 {"ftbFollowsProgram", true}, {"useUsbMidi", true}};
        QCOMPARE(writeSwitcherConnection(all, true), stored);
        QCOMPARE(readSwitcherConnection(stored), all);
        QCOMPARE(readSwitcherConnection(QJsonObject()), SwitcherConnectionSettings());
        // Values of another type or not whole take the default.
        const QJsonObject odd{{"port", "80"}, {"sourceNumber", 2.5}, {"host", 5}, {"useUsbMidi", 1}};
        QCOMPARE(readSwitcherConnection(odd), SwitcherConnectionSettings());

        const QJsonObject profiles{{"v160hd", QJsonObject{{"host", "10.0.0.2"}, {"password", "pw"}}}, {"v80hd", 5}};
        const QJsonObject stripped = stripSwitcherPassword(profiles);
        QCOMPARE(stripped.value("v160hd").toObject(), (QJsonObject{{"host", "10.0.0.2"}}));
        QCOMPARE(stripped.value("v80hd").toObject(), QJsonObject());
    }

    void validProfiles_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty map") << QByteArray("{}") << true;
        QTest::newRow("V-1HD+ COM12") << QByteArray(R"({"v1hd-plus":{"serialPort":"COM12"}})") << true;
        QTest::newRow("whole profile") << QByteArray(R"({"v160hd":{"host":"10.0.0.9","port":8023,"password":"abcd","sourceNumber":16,"ftbFollowsProgram":true,"useUsbMidi":true}})") << true;
        QTest::newRow("fractional port") << QByteArray(R"({"v160hd":{"port":8023.5}})") << false;
        QTest::newRow("port as string") << QByteArray(R"({"v160hd":{"port":"8023"}})") << false;
        QTest::newRow("huge port") << QByteArray(R"({"v160hd":{"port":1e300}})") << false;
        QTest::newRow("port 0") << QByteArray(R"({"v160hd":{"port":0}})") << false;
        QTest::newRow("unknown member") << QByteArray(R"({"v160hd":{"colour":"red"}})") << false;
        QTest::newRow("unknown model") << QByteArray(R"({"atem":{}})") << false;
        QTest::newRow("not an object") << QByteArray(R"({"v160hd":5})") << false;
        QTest::newRow("host name") << QByteArray(R"({"v160hd":{"host":"switcher.local"}})") << false;
        QTest::newRow("IPv6 host") << QByteArray(R"({"v160hd":{"host":"::1"}})") << false;
        QTest::newRow("host blanks") << QByteArray(R"({"v160hd":{"host":" 10.0.0.1"}})") << false;
        QTest::newRow("serial leading 0") << QByteArray(R"({"v1hd-plus":{"serialPort":"COM03"}})") << false;
        QTest::newRow("serial five digits") << QByteArray(R"({"v1hd-plus":{"serialPort":"COM12345"}})") << false;
        QTest::newRow("serial lower case") << QByteArray(R"({"v1hd-plus":{"serialPort":"com3"}})") << false;
        QTest::newRow("password 33") << QByteArray(R"({"v160hd":{"password":"123456789012345678901234567890123"}})") << false;
        QTest::newRow("NUL in text") << QByteArray(R"({"v160hd":{"password":"a\u0000b"}})") << false;
        QTest::newRow("baud 9600") << QByteArray(R"({"v1hd-plus":{"baudRate":9600}})") << false;
        QTest::newRow("midi 3 on V-8HD") << QByteArray(R"({"v8hd":{"midiDeviceId":3}})") << false;
        QTest::newRow("midi 3 on V-1HD") << QByteArray(R"({"v1hd":{"midiDeviceId":3}})") << true;
        QTest::newRow("source 17") << QByteArray(R"({"v160hd":{"sourceNumber":17}})") << false;
        QTest::newRow("unsupported follow") << QByteArray(R"({"v600uhd":{"takeOnAirWhenProgramSelected":true}})") << false;
        QTest::newRow("flag as number") << QByteArray(R"({"v600uhd":{"useUsbMidi":0}})") << false;
    }
    void validProfiles()
    {
        QFETCH(QByteArray, json);
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        QVERIFY(doc.isObject());
        QTEST(isValidSwitcherProfiles(doc.object()), "valid");
    }

    void redaction_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all three") << "login pw=hunter2 at 192.168.0.10 via 10.0.0.1" << "hunter2" << "192.168.0.10"
                                   << "login pw=[password omitted] at [address omitted] via [address omitted]";
        QTest::newRow("controls") << QString("A\x02" "B\r\n") << "" << "" << "A<02>B<0D><0A>";
        QTest::newRow("version quad") << "firmware 1.2.3.4" << "" << "" << "firmware [address omitted]";
        QTest::newRow("cap") << QString(600, 'x') << "" << "" << QString(512, 'x');
    }
    void redaction()
    {
        QFETCH(QString, text);
        QFETCH(QString, password);
        QFETCH(QString, host);
        QTEST(redactSwitcherText(text, password, host), "expected");
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSwitcherModels)
#include "tst_switchermodels.moc"
