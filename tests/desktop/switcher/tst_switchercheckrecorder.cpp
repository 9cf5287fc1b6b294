// The switcher check session log and its report object.

#include "switcher/switchercheckrecorder.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>

// Drives the recorder alone, with no controller or device, and reads results through toJson(), so
// the cases pin the exported report and not internal fields. Each case builds its own recorder,
// because one session's log would otherwise show up in the next.
class TestSwitcherCheckRecorder : public QObject {
    Q_OBJECT

private:
    static SwitcherConnectionSettings connection(const QString& host, const QString& password)
    {
        SwitcherConnectionSettings c;
        c.host = host;
        c.password = password;
        return c;
    }

private slots:
    void emptyBeforeFirstStart()
    {
        SwitcherCheckRecorder recorder;
        // An empty object stands for "no session yet". stop() and addEvent() before the first
        // start() must leave it empty instead of opening a session.
        QVERIFY(recorder.toJson().isEmpty());
        recorder.stop({});
        recorder.addEvent("TX", "x");
        QVERIFY(recorder.toJson().isEmpty());
    }

    void filtering_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("stored");
        QTest::newRow("password and host") << "10.0.0.5" << "pw!" << "login pw! to 10.0.0.5"
                                           << "login [password omitted] to [address omitted]";
        QTest::newRow("other quads") << "" << "" << "peer 192.168.1.1 firmware 1.2.3.4" << "peer [address omitted] firmware [address omitted]";
        // Order matters here: the 17-character marker plus 495 x makes 512. Cutting first would
        // keep 8 + 504 characters, and the replacement would then grow the text to 521.
        QTest::newRow("cut after replacing") << "10.0.0.5" << "" << "10.0.0.5" + QString(600, 'x')
                                             << ("[address omitted]" + QString(600, 'x')).left(512);
    }
    void filtering()
    {
        QFETCH(QString, host);
        QFETCH(QString, password);
        QFETCH(QString, detail);
        SwitcherCheckRecorder recorder;
        recorder.start(SwitcherModel::V160Hd, connection(host, password));
        recorder.addEvent(QString(40, 'K'), detail);
        // start() logs an entry of its own, so the event under test is the last one, not the
        // first.
        const QJsonObject last = recorder.toJson().value("events").toArray().last().toObject();
        QTEST(last.value("detail").toString(), "stored");
        // The kind is cut as well: 40 characters go in, 32 are stored.
        QCOMPARE(last.value("kind").toString(), QString(32, 'K'));
        // Searches the whole serialised report, so a leak through the settings or any other field
        // fails too. The isEmpty() guards are needed because every byte array contains the empty
        // one.
        const QByteArray report = QJsonDocument(recorder.toJson()).toJson();
        QVERIFY(host.isEmpty() || !report.contains(host.toUtf8()));
        QVERIFY(password.isEmpty() || !report.contains(password.toUtf8()));
    }

    void eventLimit()
    {
        SwitcherCheckRecorder recorder;
        recorder.start(SwitcherModel::V8Hd, {});
        for (int i = 0; i < 2000; ++i)
            recorder.addEvent("TX", QString::number(i));
        const QJsonObject report = recorder.toJson();
        // The entry logged by start() plus 2000 here makes 2001, one over the limit. The oldest
        // goes first: the start entry is dropped and "0" becomes the first event.
        QCOMPARE(report.value("droppedEventCount").toInt(), 1);
        QCOMPARE(report.value("events").toArray().size(), 2000);
        QCOMPARE(report.value("events").toArray().first().toObject().value("detail").toString(), QStringLiteral("0"));
    }

    void sessionAndOperatorInput()
    {
        SwitcherCheckRecorder recorder;
        recorder.start(SwitcherModel::Vr50HdMk2, {});
        // An empty reason stays empty in stopReason, while the log still gets a readable default
        // line.
        recorder.stop({});
        // Operator input is accepted after stop(). "Worked" does not match because of its capital,
        // "extra" is not a known result, and absent results are filled in as "not-tested".
        recorder.setOperatorInput(QString(100, 'f'), QJsonObject{{"connection", "Worked"}, {"fade", "failed"}, {"extra", "worked"}}, "ok");
        QJsonObject report = recorder.toJson();
        QCOMPARE(report.value("stopReason").toString(), QString());
        QCOMPARE(report.value("events").toArray().last().toObject().value("detail").toString(), QStringLiteral("Recording stopped."));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(report.value("operatorResults").toObject(),
                 (QJsonObject{{"connection", "not-tested"}, {"inputSend", "not-tested"}, {"inputReceive", "not-tested"},
                              {"fade", "failed"}, {"reconnect", "not-tested"}}));
        QCOMPARE(report.value("firmwareReportedByUser").toString().size(), 80);
        QCOMPARE(report.value("implementation").toString(), QStringLiteral("roland-vr50hd-lan-3"));
        QCOMPARE(report.value("recording").toBool(), false);
        QVERIFY(!report.value("endedAt").toString().isEmpty());
        const int eventsAfterStop = report.value("events").toArray().size();
        // A second stop() must not add another closing event to a finished session.
        recorder.stop("again");
        QCOMPARE(recorder.toJson().value("events").toArray().size(), eventsAfterStop);

        // Restarting the same recorder begins a new session: the comment "ok" is gone, and the
        // implementation name follows the new model.
        recorder.start(SwitcherModel::V8Hd, {});
        report = recorder.toJson();
        QCOMPARE(report.value("operatorComment").toString(), QString());
        QCOMPARE(report.value("implementation").toString(), QStringLiteral("roland-trial-1"));
        QCOMPARE(report.value("format").toString(), QStringLiteral("plovis-switcher-check"));
        QCOMPARE(report.value("transport").toString(), QStringLiteral("USB MIDI"));
    }

    void fadeEnabledNeedsCapability()
    {
        SwitcherCheckRecorder recorder;
        SwitcherConnectionSettings c;
        c.ftbFollowsProgram = true;
        c.useUsbMidi = true;
        // The fade setting is reported as on when it is both wanted and possible. This model has
        // no fade over USB MIDI, so the wish in ftbFollowsProgram is reported as false; over LAN
        // the same wish gives true.
        recorder.start(SwitcherModel::V160Hd, c);
        QJsonObject report = recorder.toJson();
        QCOMPARE(report.value("capabilities").toObject().value("fade").toBool(), false);
        QCOMPARE(report.value("settings").toObject().value("fadeEnabled").toBool(), false);
        QVERIFY(!report.contains("host"));
        c.useUsbMidi = false;
        recorder.start(SwitcherModel::V160Hd, c);
        report = recorder.toJson();
        QCOMPARE(report.value("settings").toObject().value("fadeEnabled").toBool(), true);
        QCOMPARE(report.value("transport").toString(), QStringLiteral("LAN"));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSwitcherCheckRecorder)
#include "tst_switchercheckrecorder.moc"
