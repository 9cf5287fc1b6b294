// Device ids against a device list, the "--list" answer rules and the four audio output
// settings.

#include "audio/audiooutputdevice.h"

#include "app/settingsstore.h"
#include "support/testmain.h"

#include <QtTest>

using DeviceList = QList<AudioOutputDevice>;
// Qt Test keeps each table cell as a QVariant, so the list type has to be a known metatype before
// addColumn and QFETCH can use it. The alias is needed as well as the declaration, because a
// column's type and the type named in its QFETCH must match.
Q_DECLARE_METATYPE(DeviceList)

class TestAudioOutputDevice : public QObject
{
    Q_OBJECT

    static DeviceList twoDevices()
    {
        // The order matters: the parser's "valid" row compares its result with this list element
        // by element. The ids differ from the names, so a lookup by name instead of id would fail
        // the rows that use these devices.
        return {{QStringLiteral("sink-a"), QStringLiteral("Speakers")}, {QStringLiteral("sink-b"), QStringLiteral("Headphones")}};
    }

private slots:
    void missingDevices_data()
    {
        QTest::addColumn<DeviceList>("devices");
        QTest::addColumn<QString>("defaultId");
        QTest::addColumn<QString>("programId");
        QTest::addColumn<QString>("pflId");
        QTest::addColumn<bool>("programMissing");
        QTest::addColumn<bool>("pflMissing");
        const QString sd = kSystemDefaultAudioDeviceId;
        // With neither a program id nor a default there is nothing to resolve, so the program
        // output counts as missing. An empty PFL id counts as not configured, and therefore is not
        // missing.
        QTest::newRow("empty list, no pfl") << DeviceList{} << QString() << QString() << QString() << true << false;
        QTest::newRow("empty list, pfl set") << DeviceList{} << QString() << QString() << QStringLiteral("x") << true << true;
        // The empty program id and the system default id both lead to the default, which is empty
        // here. Neither finds a device, although two are listed.
        QTest::newRow("no default, empty program, pfl system default")
            << twoDevices() << QString() << QString() << sd << true << true;
        // The empty program id resolves to the default "sink-b", which is in the list, so nothing
        // is missing.
        QTest::newRow("empty program follows the default") << twoDevices() << QStringLiteral("sink-b") << QString()
                                                           << QString() << false << false;
        // Both outputs resolve to "gone". Having a default is not enough; the resolved id must
        // also be listed.
        QTest::newRow("default not listed") << twoDevices() << QStringLiteral("gone") << QString() << sd << true << true;
        QTest::newRow("program listed, pfl listed") << twoDevices() << QString() << QStringLiteral("sink-a")
                                                    << QStringLiteral("sink-b") << false << false;
        // Ids are compared exactly: "SINK-A" does not match the listed "sink-a".
        QTest::newRow("ids differ in case") << twoDevices() << QString() << QStringLiteral("SINK-A")
                                            << QStringLiteral("Sink-b") << true << true;
        // The two outputs treat the system default id differently. For PFL it resolves to "sink-a"
        // and is found; for the program only an empty id means the default, so the constant itself
        // is searched for in the list and not found.
        QTest::newRow("program system default is looked up unchanged")
            << twoDevices() << QStringLiteral("sink-a") << sd << sd << true << false;
    }

    void missingDevices()
    {
        QFETCH(DeviceList, devices);
        QFETCH(QString, defaultId);
        QFETCH(QString, programId);
        QFETCH(QString, pflId);
        const MissingAudioDevices missing = findMissingAudioDevices(devices, defaultId, programId, pflId);
        QTEST(missing.programMissing, "programMissing");
        QTEST(missing.pflMissing, "pflMissing");
    }

    void sameDevice_data()
    {
        QTest::addColumn<QString>("programId");
        QTest::addColumn<QString>("pflId");
        QTest::addColumn<QString>("defaultId");
        QTest::addColumn<bool>("same");
        const QString sd = kSystemDefaultAudioDeviceId;
        // An empty program id and a PFL set to the system default both resolve to "sink-a", so
        // they are the same device.
        QTest::newRow("both default") << QString() << sd << QStringLiteral("sink-a") << true;
        // An empty PFL id is not resolved to the default. Otherwise this row would compare
        // "sink-a" with "sink-a" and give true.
        QTest::newRow("empty pfl is never the same") << QStringLiteral("sink-a") << QString() << QStringLiteral("sink-a") << false;
        QTest::newRow("case differs") << QStringLiteral("sink-a") << QStringLiteral("SINK-A") << QString() << false;
        QTest::newRow("equal ids") << QStringLiteral("sink-a") << QStringLiteral("sink-a") << QString() << true;
        // Both sides want the default but there is none. Two unresolved ids must not pass as equal
        // merely because both are empty.
        QTest::newRow("no default to resolve") << QString() << sd << QString() << false;
        // Resolution comes before the comparison: the PFL becomes "sink-b", which equals the
        // explicit program id.
        QTest::newRow("program explicit, pfl default") << QStringLiteral("sink-b") << sd << QStringLiteral("sink-b") << true;
    }

    void sameDevice()
    {
        QFETCH(QString, programId);
        QFETCH(QString, pflId);
        QFETCH(QString, defaultId);
        QTEST(sameAudioDevice(programId, pflId, defaultId), "same");
    }

    void parsesAnswers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<DeviceList>("devices");
        QTest::addColumn<QString>("defaultId");
        QTest::newRow("valid") << QByteArray(R"({"default":"sink-b","devices":[{"id":"sink-a","name":"Speakers"},{"id":"sink-b","name":"Headphones"}]})")
                               << true << twoDevices() << QStringLiteral("sink-b");
        // The default is taken as given, without checking that it names a listed device.
        QTest::newRow("empty devices, a default") << QByteArray(R"({"default":"x","devices":[]})") << true << DeviceList{}
                                                  << QStringLiteral("x");
        // A default of the wrong type is read as empty and does not cause the whole answer to be
        // refused.
        QTest::newRow("default not a string") << QByteArray(R"({"default":5,"devices":[]})") << true << DeviceList{} << QString();
        // Of the eight entries only the last two have a non-empty text id and a name, so only they
        // are kept. Bad entries are dropped one by one without refusing the answer, and duplicates
        // stay. The two raw strings are joined by the compiler into one JSON text.
        QTest::newRow("entries without id or name, non-objects, duplicates")
            << QByteArray(R"({"devices":[{"id":"a"},{"name":"n"},{"id":"","name":"n"},{"id":7,"name":"n"},3,"x",)"
                          R"({"id":"a","name":"A"},{"id":"a","name":"A"}]})")
            << true << DeviceList{{QStringLiteral("a"), QStringLiteral("A")}, {QStringLiteral("a"), QStringLiteral("A")}}
            << QString();
        QTest::newRow("devices an object") << QByteArray(R"({"devices":{}})") << false << DeviceList{} << QString();
        // A refused answer passes nothing on: the default "a" is readable here, yet defaultId is
        // expected to stay empty.
        QTest::newRow("devices missing") << QByteArray(R"({"default":"a"})") << false << DeviceList{} << QString();
        QTest::newRow("an array") << QByteArray(R"([{"devices":[]}])") << false << DeviceList{} << QString();
        QTest::newRow("malformed") << QByteArray(R"({"devices":[)") << false << DeviceList{} << QString();
        QTest::newRow("empty") << QByteArray() << false << DeviceList{} << QString();
    }

    void parsesAnswers()
    {
        QFETCH(QByteArray, json);
        // A new answer for each row, so the refused rows show that parsing left both fields empty.
        AudioOutputDeviceListAnswer answer;
        QTEST(parseAudioOutputDeviceList(json, &answer), "accepted");
        QTEST(answer.devices, "devices");
        QTEST(answer.defaultId, "defaultId");
    }

    void settingsDefaultsAndRoundTrip()
    {
        // These four checks need a store in which none of the values has been set, so they come
        // before the setters.
        QCOMPARE(programOutputDeviceId(), QString());
        QCOMPARE(editPflOutputDeviceId(), QString());
        QCOMPARE(followDefaultDevice(), true);
        QCOMPARE(useDefaultWhenMissing(), false);
        QVERIFY(setProgramOutputDeviceId(QStringLiteral("sink-a")));
        QVERIFY(setEditPflOutputDeviceId(kSystemDefaultAudioDeviceId));
        QVERIFY(setFollowDefaultDevice(false));
        QVERIFY(setUseDefaultWhenMissing(true));
        QCOMPARE(programOutputDeviceId(), QStringLiteral("sink-a"));
        QCOMPARE(editPflOutputDeviceId(), kSystemDefaultAudioDeviceId);
        QCOMPARE(followDefaultDevice(), false);
        QCOMPARE(useDefaultWhenMissing(), true);
        // Reading the raw key pins the name under which the id is stored. A getter and setter that
        // both moved to another key would still agree with each other, but would lose the values
        // users have already saved.
        QCOMPARE(openAudioOutputSettings()->value(QStringLiteral("audio/programOutputDeviceId")).toString(),
                 QStringLiteral("sink-a"));
    }

    void failedWriteIsReported()
    {
        // A settings file in a folder that is a file cannot be written (no chmod: CI runs as root).
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // This application property redirects the settings to a path whose parent, "blocker", is a
        // regular file, so the settings file cannot be created there.
        qApp->setProperty("plovis.settingsFile", dir.filePath(QStringLiteral("blocker/user.ini")));
        QVERIFY(!setProgramOutputDeviceId(QStringLiteral("sink-b")));
        QVERIFY(!setFollowDefaultDevice(true));
        // An invalid QVariant removes the dynamic property, so later settings access does not
        // point into the temporary folder, which is deleted when this function returns.
        qApp->setProperty("plovis.settingsFile", QVariant());
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestAudioOutputDevice)
#include "tst_audiooutputdevice.moc"
