// The runtime status widget against a scripted stand-in probe: accepted and refused answers, the
// output cap, the time limit, a missing add-on or probe, and what the widget shows for each.

#include "addons/widgets/addonruntimestatuswidget.h"

#include "app/localizedtext.h"
#include "desktop/widgetsupport/urlrecorder.h"
#include "support/testmain.h"

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// An upper bound in milliseconds. The waits end as soon as their condition holds, so a large value
// only costs time when a test fails.
constexpr int kSettleMs = 10000;

// Builds the expected text from the loaded translation and the runtime's name, so the comparisons
// do not depend on the wording of a language.
QString messageFor(const char* id)
{
    return substitutePlaceMarkers(qtTrId(id), {QStringLiteral("NDI Runtime 6 (x64)")});
}

QLabel* label(QWidget& w, const char* name)
{
    return w.findChild<QLabel*>(QLatin1String(name));
}

QPushButton* button(QWidget& w, const char* name)
{
    return w.findChild<QPushButton*>(QLatin1String(name));
}

// Both halves are needed. Before the first check no probe runs but the state is still "checking",
// and after a timeout the state has changed while the probe may still be ending.
bool settled(const plovis::AddonRuntimeStatusWidget& w)
{
    return !w.isProbeRunning() && w.currentState() != QLatin1String("checking");
}

} // namespace

class TestAddonRuntimeStatusWidget : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void stateChangesReachTheOwner();
    void missingAddon();
    void missingOrUnstartableProbe_data();
    void missingOrUnstartableProbe();
    void timeoutIsFinal();
    void checkWhileRunningDoesNothing();
    void destroyedWhileRunning();
    void probeDiesWithTheController();
    void downloadPage();
    void defaultProbe();

private:
    // Returns a path that is new on every call, as temp_ is shared by all tests of the class. The
    // file is closed on return, so the probe finds the whole script. An empty path means the file
    // could not be opened.
    QString writeAddon(const QByteArray& script)
    {
        const QString path = temp_.filePath(QStringLiteral("addon-%1.so").arg(++files_));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(script);
        return path;
    }

    QTemporaryDir temp_;
    int files_ = 0;
    const QString probe_ = QStringLiteral(ORVANE_FAKE_RUNTIME_PROBE);
};

void TestAddonRuntimeStatusWidget::answers_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("download");

    const QByteArray longDetail(3000, 'd');
    // Valid JSON padded with blanks to exactly the cap, and one byte more.
    const QByteArray ready = R"({"detail":"","status":"ready"})";
    // The ready answer is 30 bytes long, so 16354 blanks bring the output to 16384 bytes, and
    // 16355 bring it to 16385.
    const QByteArray atCap = "pad " + QByteArray::number(16384 - ready.size()) + "\noutput\n" + ready;
    const QByteArray overCap = "pad " + QByteArray::number(16385 - ready.size()) + "\noutput\n" + ready;

    QTest::newRow("ready") << QByteArray("output\n" + ready) << "ready" << "" << false;
    // The line break inside the raw string is part of the script: it ends the "output" line.
    // Indenting the JSON line in the source would change what the probe prints.
    QTest::newRow("missing") << QByteArray(R"(output
{"detail":"libndi not found","status":"missing"})") << "missing" << "libndi not found" << true;
    QTest::newRow("incompatible") << QByteArray(R"(output
{"detail":"","status":"incompatible"})") << "incompatible" << "" << true;
    QTest::newRow("initialization failed") << QByteArray(R"(output
{"detail":"no licence","status":"initialization_failed"})") << "initialization_failed" << "no licence" << false;
    // An error reported by the probe keeps its detail, while the errors the widget decides on
    // itself, in the rows below, have an empty one.
    QTest::newRow("probe error kept") << QByteArray(R"(output
{"detail":"status 7","status":"error"})") << "error" << "status 7" << false;
    QTest::newRow("probe addon_missing") << QByteArray(R"(output
{"detail":"","status":"addon_missing"})") << "addon_missing" << "" << false;
    // Status words are matched with their case. The detail "x" is dropped together with the
    // refused status.
    QTest::newRow("capital Ready") << QByteArray(R"(output
{"detail":"x","status":"Ready"})") << "error" << "" << false;
    // "timeout" and "checking" are states the widget sets itself, so a probe that sends one of
    // them is treated as giving a bad answer.
    QTest::newRow("timeout word") << QByteArray(R"(output
{"detail":"","status":"timeout"})") << "error" << "" << false;
    QTest::newRow("checking word") << QByteArray(R"(output
{"detail":"","status":"checking"})") << "error" << "" << false;
    // The answer is valid here, but a non-zero exit code outweighs it. The crash row below shows
    // the same for a probe that dies.
    QTest::newRow("exit code 1") << QByteArray("exit 1\noutput\n" + ready) << "error" << "" << false;
    QTest::newRow("array") << QByteArray(R"(output
[{"detail":"","status":"ready"}])") << "error" << "" << false;
    QTest::newRow("not json") << QByteArray("output\nready") << "error" << "" << false;
    QTest::newRow("no output") << QByteArray("exit 0\n") << "error" << "" << false;
    QTest::newRow("crash after answer") << QByteArray("crash\noutput\n" + ready) << "error" << "" << false;
    QTest::newRow("exactly at cap") << atCap << "ready" << "" << false;
    QTest::newRow("over cap") << overCap << "error" << "" << false;
    // Of the 3000 characters 2048 remain, and the status still counts: a long detail is shortened,
    // not refused.
    QTest::newRow("long detail cut") << QByteArray(R"(output
{"detail":")" + longDetail + R"(","status":"missing"})") << "missing" << QString(2048, QLatin1Char('d')) << true;
    QTest::newRow("detail not text") << QByteArray(R"(output
{"detail":5,"status":"ready"})") << "ready" << "" << false;
}

void TestAddonRuntimeStatusWidget::answers()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, state);
    QFETCH(QString, detail);
    QFETCH(bool, download);

    plovis::AddonRuntimeStatusWidget widget(writeAddon(script), nullptr, probe_);
    // Construction alone leaves the state at "checking"; the answer arrives once the event loop
    // runs.
    QCOMPARE(widget.currentState(), QStringLiteral("checking"));
    QTRY_VERIFY_WITH_TIMEOUT(settled(widget), kSettleMs);
    QCOMPARE(widget.currentState(), state);
    QCOMPARE(widget.detail(), detail);
    QCOMPARE(widget.property("runtimeState").toString(), state);

    // For "ready" the message id does not follow the state name. The other states use theirs, so
    // "missing" gives "addons.runtime.missing". The id is built in a named QByteArray because
    // constData() points into it.
    const char* id = state == QLatin1String("ready") ? "addons.runtime.initialized" : nullptr;
    const QByteArray stateId = "addons.runtime." + state.toLatin1();
    QCOMPARE(label(widget, "addonRuntimeMessage")->text(), messageFor(id ? id : stateId.constData()));
    QCOMPARE(label(widget, "addonRuntimeDetails")->text(), detail);
    // isHidden reports the label's own setting, whereas isVisible would also depend on whether its
    // parents are shown.
    QCOMPARE(label(widget, "addonRuntimeDetails")->isHidden(), detail.isEmpty());
    QCOMPARE(label(widget, "addonRuntimeSetupHelp")->isHidden(), state == QLatin1String("addon_missing"));
    QCOMPARE(button(widget, "addonRuntimeDownload")->isHidden(), !download);
    QVERIFY(button(widget, "addonRuntimeRetry")->isEnabled());
    // A widget without a parent starts out hidden, so this holds only because the widget has shown
    // itself.
    QVERIFY(!widget.isHidden());
}

void TestAddonRuntimeStatusWidget::stateChangesReachTheOwner()
{
    plovis::AddonRuntimeStatusWidget widget(writeAddon("output\n{\"detail\":\"\",\"status\":\"missing\"}"), nullptr,
                                            probe_);
    QStringList seen;
    bool retryEnabledWhileChecking = true;
    // The callback reads the Retry button while the state is "checking", so the widget has to
    // disable the button before it reports the change.
    widget.setStateChangedCallback([&] {
        seen.append(widget.currentState());
        if (widget.currentState() == QLatin1String("checking"))
            retryEnabledWhileChecking = button(widget, "addonRuntimeRetry")->isEnabled();
    });
    QTRY_VERIFY_WITH_TIMEOUT(settled(widget), kSettleMs);
    QCOMPARE(seen, (QStringList{QStringLiteral("checking"), QStringLiteral("missing")}));
    QVERIFY(!retryEnabledWhileChecking);

    // The earlier answer still counts as settled, so the click must enter "checking" before it
    // returns for the next wait to mean anything. The second check adds the same two changes,
    // which makes four.
    QTest::mouseClick(button(widget, "addonRuntimeRetry"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(settled(widget), kSettleMs);
    QCOMPARE(seen.size(), 4);
}

void TestAddonRuntimeStatusWidget::missingAddon()
{
    plovis::AddonRuntimeStatusWidget widget(temp_.filePath(QStringLiteral("absent.so")), nullptr, probe_);
    int calls = 0;
    widget.onStateChanged = [&] { ++calls; };
    QTest::qWait(50);
    QVERIFY(widget.isHidden());
    QCOMPARE(calls, 0); // no check runs by itself
    // "checking" is also the state before any check, so waiting for settled() here would run into
    // its time limit.
    QCOMPARE(widget.currentState(), QStringLiteral("checking"));

    // With no add-on file there is no probe to wait for: the state is set and the callback called
    // before check() returns.
    widget.check();
    QCOMPARE(widget.currentState(), QStringLiteral("addon_missing"));
    QCOMPARE(calls, 1);
    QVERIFY(widget.isHidden());
    QVERIFY(label(widget, "addonRuntimeSetupHelp")->isHidden());

    // A folder in its place is not an add-on either.
    plovis::AddonRuntimeStatusWidget folder(temp_.path(), nullptr, probe_);
    folder.check();
    QCOMPARE(folder.currentState(), QStringLiteral("addon_missing"));
}

void TestAddonRuntimeStatusWidget::missingOrUnstartableProbe_data()
{
    QTest::addColumn<QString>("probeName");
    QTest::addColumn<bool>("create");
    QTest::newRow("missing") << "no-probe" << false;
    QTest::newRow("not a program") << "text-probe" << true;
}

void TestAddonRuntimeStatusWidget::missingOrUnstartableProbe()
{
    QFETCH(QString, probeName);
    QFETCH(bool, create);
    const QString probe = temp_.filePath(probeName);
    // The file exists but holds plain text and is created without execute permission, so starting
    // it fails, whereas the other row has no file at all.
    if (create) {
        QFile file(probe);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a program\n");
    }
    // The add-on file is there, so the result can only come from the probe. A probe that cannot
    // run gives "check_unavailable" and not "error", which stands for a bad answer.
    plovis::AddonRuntimeStatusWidget widget(writeAddon("output\n{}"), nullptr, probe);
    QTRY_VERIFY_WITH_TIMEOUT(settled(widget), kSettleMs);
    QCOMPARE(widget.currentState(), QStringLiteral("check_unavailable"));
    QVERIFY(!widget.isHidden());
    QVERIFY(!label(widget, "addonRuntimeSetupHelp")->isHidden());
    QVERIFY(button(widget, "addonRuntimeDownload")->isHidden());
    QVERIFY(button(widget, "addonRuntimeRetry")->isEnabled());
}

void TestAddonRuntimeStatusWidget::timeoutIsFinal()
{
    // The script sleeps for 60 seconds and the test waits at most 10, so "timeout" has to come
    // from the widget's own limit.
    plovis::AddonRuntimeStatusWidget widget(writeAddon("sleep 60000\noutput\n{\"detail\":\"\",\"status\":\"ready\"}"),
                                            nullptr, probe_);
    QStringList seen;
    widget.onStateChanged = [&] { seen.append(widget.currentState()); };
    QTRY_VERIFY(widget.isProbeRunning());
    QVERIFY(!button(widget, "addonRuntimeRetry")->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(widget.currentState(), QStringLiteral("timeout"), kSettleMs);
    // The state may change before the probe has ended. Waiting for the end, and then 100 ms more,
    // lets late signals of the ended process arrive, which must not turn "timeout" into "error" or
    // "ready".
    QTRY_VERIFY_WITH_TIMEOUT(!widget.isProbeRunning(), kSettleMs);
    QTest::qWait(100);
    QCOMPARE(widget.currentState(), QStringLiteral("timeout"));
    QCOMPARE(seen, (QStringList{QStringLiteral("checking"), QStringLiteral("timeout")}));
    QCOMPARE(label(widget, "addonRuntimeMessage")->text(), messageFor("addons.runtime.timeout"));
    QVERIFY(button(widget, "addonRuntimeRetry")->isEnabled());
}

void TestAddonRuntimeStatusWidget::checkWhileRunningDoesNothing()
{
    // The 300 ms sleep keeps the probe running while check() is called twice more.
    plovis::AddonRuntimeStatusWidget widget(writeAddon("sleep 300\noutput\n{\"detail\":\"\",\"status\":\"ready\"}"),
                                            nullptr, probe_);
    int checks = 0;
    widget.onStateChanged = [&] {
        if (widget.currentState() == QLatin1String("checking"))
            ++checks;
    };
    QTRY_VERIFY(widget.isProbeRunning());
    widget.check();
    widget.check();
    QTRY_VERIFY_WITH_TIMEOUT(settled(widget), kSettleMs);
    // The one check counted is the widget's own first one. Had the extra calls been queued or run,
    // the count would be higher.
    QCOMPARE(checks, 1);
    QCOMPARE(widget.currentState(), QStringLiteral("ready"));
}

void TestAddonRuntimeStatusWidget::destroyedWhileRunning()
{
    auto* widget = new plovis::AddonRuntimeStatusWidget(writeAddon("sleep 60000\n"), nullptr, probe_);
    QTRY_VERIFY(widget->isProbeRunning());
    QProcess* process = widget->findChild<QProcess*>();
    QVERIFY(process);
    // The QPointer becomes null when the process object is deleted, so it can still be asked after
    // the widget is gone, unlike the raw pointer.
    QPointer<QProcess> guard(process);
    QElapsedTimer clock;
    clock.start();
    // The destructor of QProcess kills a running process and waits for its end, so leaving the
    // probe to the usual deletion of children could block here.
    delete widget;
    QVERIFY(clock.elapsed() < 2000); // never waits for the probe
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), kSettleMs); // killed and deleted on its own
}

// A probe stuck in the runtime is ended by the time limit; should the controller crash first,
// the kernel ends it (SIGKILL when its parent is gone) instead of leaving it stuck for good.
void TestAddonRuntimeStatusWidget::probeDiesWithTheController()
{
    const QString report = temp_.filePath(QStringLiteral("deathsignal.txt"));
    plovis::AddonRuntimeStatusWidget widget(
        writeAddon("deathsignal " + report.toLocal8Bit() + "\noutput\n{\"detail\":\"\",\"status\":\"ready\"}"),
        nullptr, probe_);
    // Once the widget has settled the probe has ended, so the report is complete when it is read.
    QTRY_VERIFY_WITH_TIMEOUT(settled(widget), kSettleMs);
    QCOMPARE(widget.currentState(), QStringLiteral("ready"));
    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // toInt gives 0 for empty or non-numeric text, so a report without a signal number cannot
    // pass.
    QCOMPARE(file.readAll().toInt(), int(SIGKILL));
}

void TestAddonRuntimeStatusWidget::downloadPage()
{
    plovis::AddonRuntimeStatusWidget widget(writeAddon("output\n{\"detail\":\"\",\"status\":\"missing\"}"), nullptr,
                                            probe_);
    QTRY_VERIFY_WITH_TIMEOUT(settled(widget), kSettleMs);
    QCOMPARE(button(widget, "addonRuntimeDownload")->toolTip(), ndiRuntimeDownloadAddress());
    QCOMPARE(button(widget, "addonRuntimeDownload")->accessibleDescription(), QStringLiteral("NDI Runtime 6 (x64)"));

    plovis::test::UrlRecorder recorder;
    // While the handler is set, https addresses go to the recorder and not to a browser. It is
    // removed straight after the click, so the second click below takes the normal way out, and
    // the recorder is not called after its life ends.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "handle");
    QTest::mouseClick(button(widget, "addonRuntimeDownload"), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl(ndiRuntimeDownloadAddress())});
    QVERIFY(widget.detail().isEmpty());

    // The offscreen platform cannot open a browser.
    int calls = 0;
    widget.onStateChanged = [&] { ++calls; };
    // A failed opening puts the message and the address into the detail, so the operator can still
    // read where to go. The state, its message and the callback are left alone, since nothing
    // about the runtime has changed.
    QTest::mouseClick(button(widget, "addonRuntimeDownload"), Qt::LeftButton);
    QCOMPARE(widget.detail(), qtTrId("addons.runtime.browser_failed") + QLatin1Char('\n') + ndiRuntimeDownloadAddress());
    QVERIFY(!label(widget, "addonRuntimeDetails")->isHidden());
    QCOMPARE(widget.currentState(), QStringLiteral("missing"));
    QCOMPARE(label(widget, "addonRuntimeMessage")->text(), messageFor("addons.runtime.missing"));
    QCOMPARE(calls, 0);
}

void TestAddonRuntimeStatusWidget::defaultProbe()
{
    // With no probe argument the widget looks beside the running program. The absent add-on keeps
    // it from starting that probe.
    plovis::AddonRuntimeStatusWidget widget(temp_.filePath(QStringLiteral("absent.so")));
    QCOMPARE(widget.probeProgram(), QCoreApplication::applicationDirPath() + QStringLiteral("/orvane-addon-runtime-probe"));
    // Plain text shows characters such as < as they are and does not read them as markup.
    QCOMPARE(label(widget, "addonRuntimeMessage")->textFormat(), Qt::PlainText);
    QCOMPARE(label(widget, "addonRuntimeMessage")->property("settingsRole").toString(), QStringLiteral("status"));
    QCOMPARE(label(widget, "addonRuntimeDetails")->property("settingsRole").toString(), QStringLiteral("description"));
}

PLOVIS_TEST_MAIN(TestAddonRuntimeStatusWidget)
#include "tst_addonruntimestatuswidget.moc"
