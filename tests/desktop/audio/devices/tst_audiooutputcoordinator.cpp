// AudioOutputCoordinator with fake EDIT session, playout controller and message centre, a fake
// device list program whose answer the test rewrites, simulated default-device notifications, a
// fake timer and a fake clock. One scenario runs the question through the real message centre.

#include "audio/devices/audiooutputcoordinator.h"

#include "app/widgets/userinfocenter.h"
#include "audio/audiooutputdevice.h"
#include "platform/audiodevices/simulateddefaultdevices.h"
#include "playlist/playlistmodel.h"

#include "support/logcapture.h"
#include "support/testmain.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

using plovis::platform::AudioDataFlow;
using plovis::platform::AudioDeviceRole;

namespace {

// An upper limit for waits on the real list process and on the watcher. The waits end as soon as
// their condition holds, so the length costs time only when a test fails.
constexpr int kWaitMs = 20000;

// Answers of the list program. The letters in the constant names are the devices listed; "default"
// names the current default device. The device names, such as Speakers for sink-a, appear again in
// the expected messages.
const QByteArray kAB = R"({"default":"sink-a","devices":[{"id":"sink-a","name":"Speakers"},{"id":"sink-b","name":"Headphones"}]})";
const QByteArray kABDefaultB =
    R"({"default":"sink-b","devices":[{"id":"sink-a","name":"Speakers"},{"id":"sink-b","name":"Headphones"}]})";
// The only list that contains sink-x. Tests save sink-x to get a missing device and switch to this
// answer to bring it back. No list contains sink-y or sink-z.
const QByteArray kABX = R"({"default":"sink-a","devices":[{"id":"sink-a","name":"Speakers"},{"id":"sink-b","name":"Headphones"},{"id":"sink-x","name":"Desk"}]})";
// A valid list without a "default" entry, so there is nothing to fall back to.
const QByteArray kABNoDefault = R"({"devices":[{"id":"sink-a","name":"Speakers"},{"id":"sink-b","name":"Headphones"}]})";
const QByteArray kOnlyB = R"({"default":"sink-b","devices":[{"id":"sink-b","name":"Headphones"}]})";
const QByteArray kOnlyA = R"({"default":"sink-a","devices":[{"id":"sink-a","name":"Speakers"}]})";
// The wording matters: for a listed device this text leads to a quiet reopen, while "device busy"
// in the same situation is reported. The coordinator therefore tells the two cases apart by the
// message.
const QString kMovedToA = QStringLiteral("The sound server moved the stream off the audio device \"sink-b\" to \"sink-a\".");

// Records the calls of the coordinator and changes nothing else. Tests emit the two signals
// themselves to play the part of the session.
class FakeEditSession : public QObject
{
    Q_OBJECT

public:
    void setPflEnabled(bool enabled) { pflEnabled << enabled; }
    void setPflDeviceId(const QString& id) { pflDeviceIds << id; }

    QList<bool> pflEnabled;
    QStringList pflDeviceIds;

signals:
    void pflRequested(bool enabled);
    void pflOutputError(const QString& message);
};

class FakePlayout : public QObject
{
    Q_OBJECT

public:
    // Only records the request; programAudioDevice() keeps returning what the test put into
    // current. A test with a selected device has to set both the saved ID and current.
    void setProgramAudioDevice(const QString& id) { devices << id; }
    QString programAudioDevice() const { return current; }
    // As the engine: a reopen request clears the failed state until the reopen is done.
    void refreshProgramAudioOutput()
    {
        // Counts every request, but changes the status only if it was failed. The open flag is
        // left alone, so the test decides when the output is really open again.
        ++reopens;
        if (status == QLatin1String("settings.output.failed"))
            status = QStringLiteral("settings.output.applying");
    }
    bool isProgramAudioOutputOpen() const { return open; }
    QString programAudioOutputStatusText() const { return status; }

    QStringList devices;
    QString current;
    int reopens = 0;
    bool open = true;
    QString status = QStringLiteral("settings.output.applied");

signals:
    void programAudioOutputError(const QString& detail);
};

// Builds a text from the ID and the arguments, for example "audio.output.default_reopened
// Speakers". The expectations thus do not depend on the wording of the English translation,
// although the arguments themselves can be translated words.
QString describe(const LocalizedText& text)
{
    // An empty ID marks a literal text; the prefix keeps it distinct from an ID in the records.
    if (text.textId().isEmpty())
        return QStringLiteral("literal:") + text.literal();
    QString out = QString::fromLatin1(text.textId());
    for (const QString& argument : text.arguments())
        out += QLatin1Char(' ') + argument;
    return out;
}

// Records each message as "<kind> <id> <arguments>|<detail>".
class FakeInfo : public QObject
{
    Q_OBJECT

public:
    // Stores the source as well, unlike the two system functions below. A success without detail
    // reads "success PROGRAM audio.output.fallback_applied ON AIR|", with nothing after the bar.
    void showSuccess(const QString& source, const LocalizedText& text, const QString& detail)
    {
        messages << QStringLiteral("success %1 %2|%3").arg(source, describe(text), detail);
    }
    void systemWarning(const LocalizedText& text, const QString& detail)
    {
        messages << QStringLiteral("warning %1|%2").arg(describe(text), detail);
    }
    void systemError(const LocalizedText& text, const QString& detail)
    {
        messages << QStringLiteral("error %1|%2").arg(describe(text), detail);
    }
    void askPflSameDevice() { messages << QStringLiteral("question"); }
    // Recorded even when no question is open, so calls that have nothing to withdraw show up as
    // well.
    void dismissQuestion() { messages << QStringLiteral("withdraw"); }

    QStringList shown() const
    {
        // Leaves the withdrawals out, so tests about messages do not depend on how often the
        // coordinator dismisses a question. Tests about the withdrawal itself read messages
        // directly.
        QStringList out;
        for (const QString& m : messages) {
            if (m != QLatin1String("withdraw"))
                out << m;
        }
        return out;
    }

    QStringList messages;

signals:
    void pflSameDeviceDecision(bool accepted);
};

} // namespace

// The fakes, the simulated server and the coordinator are members, so they are shared by all tests
// and have to be put back by init() and cleanup(). The coordinator is declared after the objects
// it points to and would therefore be destroyed before them.
class TestAudioOutputCoordinator : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Gives arguments such as "Program" and "System Default" their English form in the expected
    // messages.
    QTranslator english;
    QString program;
    PlaylistModel model;
    FakeEditSession edit;
    FakePlayout playout;
    FakeInfo info;
    std::unique_ptr<plovis::platform::SimulatedDefaultDevices> server;
    std::unique_ptr<AudioOutputCoordinator> coordinator;
    // Delayed tasks are collected here instead of being started by a timer. A test runs the oldest
    // with takeFirst()(), and its delay stands in scheduledDelays.
    QList<std::function<void()>> scheduled;
    QList<int> scheduledDelays;
    // The fake clock stays at 0 during a test, so for the coordinator two events in one test
    // happen at the same moment.
    qint64 now = 0;

    // The list program reads both files on each run, so a new answer takes effect with the next
    // run. An exit code other than 0 makes the run a failure even though the JSON is valid.
    void answer(const QByteArray& json, int exitCode = 0)
    {
        QFile file(dir.filePath(QStringLiteral("answer.json")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
        file.close();
        QFile code(dir.filePath(QStringLiteral("code")));
        QVERIFY(code.open(QIODevice::WriteOnly | QIODevice::Truncate));
        code.write(QByteArray::number(exitCode));
    }

    // Goes through the coordinator, so create() has to come first.
    AudioOutputDeviceMonitor* monitor() const { return coordinator->deviceMonitor(); }

    // Waits for the list run that trigger starts (by default a plain refresh) and its check.
    void listRun(const std::function<void()>& trigger = {})
    {
        // A run still under way would deliver the old answer, and its signal would be taken for
        // the one that the trigger starts.
        QTRY_VERIFY_WITH_TIMEOUT(monitor()->isIdle(), kWaitMs);
        // The spy has to exist before the trigger runs, or a signal emitted right away would be
        // lost.
        QSignalSpy spy(monitor(), &AudioOutputDeviceMonitor::refreshed);
        if (trigger)
            trigger();
        else
            monitor()->refresh();
        // Covers both cases: the signal may already have arrived, and only otherwise is the event
        // loop entered. Waiting unconditionally would time out after an early signal.
        QVERIFY(spy.count() > 0 || spy.wait(kWaitMs));
    }

    // Creates the coordinator and waits for its start-up check.
    void create()
    {
        // Saved devices and the answer of the list program must be in place before create(), since
        // the first run and its check already use them.
        AudioOutputCoordinator::Options options;
        options.listProgram = program;
        options.notifications = server->factory();
        options.clock = [this] { return now; };
        // Keeps the task and its delay without running anything, so retries happen only when a
        // test asks for them.
        options.schedule = [this](int delayMs, std::function<void()> task) {
            scheduledDelays << delayMs;
            scheduled << std::move(task);
        };
        coordinator = std::make_unique<AudioOutputCoordinator>(&model, &edit, &playout, &info, nullptr, options);
        // The first run started in the constructor; its answer arrives through the event loop.
        QSignalSpy spy(monitor(), &AudioOutputDeviceMonitor::refreshed);
        QVERIFY(spy.wait(kWaitMs));
    }

    // Clears the recorded calls, but not the reopen count, the output state or the scheduled
    // tasks. Those keep their values from init() and from the start-up check.
    void clearRecords()
    {
        edit.pflEnabled.clear();
        edit.pflDeviceIds.clear();
        playout.devices.clear();
        info.messages.clear();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);
        program = dir.filePath(QStringLiteral("fake-list.sh"));
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script prints the JSON file and ends with the number in the second file, so
        // answer(kAB, 3) makes it exit with 3. Both paths are filled in by one arg() call; with
        // two calls a percent sign in the first path could be taken for a placeholder.
        file.write(QStringLiteral("#!/bin/sh\ncat '%1'\nexit $(cat '%2')\n")
                       .arg(dir.filePath(QStringLiteral("answer.json")), dir.filePath(QStringLiteral("code")))
                       .toUtf8());
        file.close();
        // Without the execute permission the monitor could not start the script.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void init()
    {
        // An empty ID means the system default for the ON AIR output but no device for PFL. With
        // the two switches below, each test starts by following the default and without a fallback
        // for missing devices.
        QVERIFY(setProgramOutputDeviceId(QString()));
        QVERIFY(setEditPflOutputDeviceId(QString()));
        QVERIFY(setFollowDefaultDevice(true));
        QVERIFY(setUseDefaultWhenMissing(false));
        answer(kAB);
        server = std::make_unique<plovis::platform::SimulatedDefaultDevices>();
        // Matches the default in kAB, so the notifications and the list agree at the start. Tests
        // create a disagreement on purpose.
        server->setDefaultRenderDevice(QStringLiteral("sink-a"));
        playout.current.clear();
        playout.reopens = 0;
        playout.open = true;
        playout.status = QStringLiteral("settings.output.applied");
        scheduled.clear();
        scheduledDelays.clear();
        now = 0;
    }

    void cleanup()
    {
        // The pointer is null if a test failed before create() or has already destroyed the
        // coordinator itself.
        if (coordinator)
            coordinator->shutdown();
        // The coordinator has to go before init() replaces the server whose notifications it uses.
        // The records are cleared afterwards, so calls made during the teardown are not seen by
        // the next test.
        coordinator.reset();
        clearRecords();
    }

    void aMissingProgramDeviceIsReportedOnceAndAppliedWhenBack()
    {
        // Follows sink-x through missing, still missing, back and missing again. The warning
        // belongs to the change, not to each list: the second run is silent, and only the return
        // of the device makes a new report possible.
        QVERIFY(setProgramOutputDeviceId(QStringLiteral("sink-x")));
        create();
        QCOMPARE(info.shown(), QStringList({"warning startup.program_output_missing|"}));
        QCOMPARE(monitor()->pollIntervalMs(), 0);
        info.messages.clear();
        listRun();
        QCOMPARE(info.shown(), QStringList());
        // The missing device must not be passed to the playout controller. Once the list contains
        // it, the controller gets it without any message.
        QCOMPARE(playout.devices, QStringList());
        answer(kABX);
        listRun();
        QCOMPARE(playout.devices, QStringList({"sink-x"}));
        QCOMPARE(info.shown(), QStringList());
        // Missing again: reported again.
        answer(kAB);
        listRun();
        QCOMPARE(info.shown(), QStringList({"warning startup.program_output_missing|"}));
    }

    void theFallbackMovesAMissingDeviceToTheDefault()
    {
        QVERIFY(setProgramOutputDeviceId(QStringLiteral("sink-x")));
        QVERIFY(setUseDefaultWhenMissing(true));
        // The start-up check replaces the saved sink-x by the empty ID, passes that to the
        // controller and reports a success. The warning about the missing device does not appear
        // as well.
        create();
        QCOMPARE(programOutputDeviceId(), QString());
        QCOMPARE(playout.devices, QStringList({""}));
        QCOMPARE(info.shown(), QStringList({"success PROGRAM audio.output.fallback_applied ON AIR|"}));
    }

    void theFallbackAnnouncesTheSavedChange()
    {
        QVERIFY(setProgramOutputDeviceId(QStringLiteral("sink-x")));
        create();
        QSignalSpy saved(coordinator.get(), &AudioOutputCoordinator::savedAudioOutputsChanged);
        // Turned on after the device was already reported as missing. The next list must still
        // carry out the fallback, so the earlier report may not stop it.
        QVERIFY(setUseDefaultWhenMissing(true));
        info.messages.clear();
        listRun();
        // The saved device was changed by the coordinator and not by the user, so others that show
        // the setting learn of it through this signal.
        QCOMPARE(saved.count(), 1);
        QCOMPARE(programOutputDeviceId(), QString());
        QCOMPARE(info.shown(), QStringList({"success PROGRAM audio.output.fallback_applied ON AIR|"}));
    }

    void theFallbackNeedsADefaultDevice()
    {
        QVERIFY(setProgramOutputDeviceId(QStringLiteral("sink-x")));
        QVERIFY(setUseDefaultWhenMissing(true));
        answer(kABNoDefault);
        create();
        // With no default to move to, the saved choice stays and the usual warning appears,
        // although the fallback is turned on.
        QCOMPARE(programOutputDeviceId(), QStringLiteral("sink-x"));
        QCOMPARE(playout.devices, QStringList());
        QCOMPARE(info.shown(), QStringList({"warning startup.program_output_missing|"}));
    }

    void bothOutputsMissingAtOnce()
    {
        QVERIFY(setProgramOutputDeviceId(QStringLiteral("sink-x")));
        QVERIFY(setEditPflOutputDeviceId(QStringLiteral("sink-y")));
        create();
        // One combined message replaces the two separate warnings for ON AIR and PFL.
        QCOMPARE(info.shown(), QStringList({"warning startup.audio_outputs_missing|"}));
    }

    void pflWithoutADeviceStaysOffWithoutAListRun()
    {
        create();
        clearRecords();
        QSignalSpy runs(monitor(), &AudioOutputDeviceMonitor::refreshed);
        emit edit.pflRequested(true);
        // Checked right after the request: without a configured device the answer is known, and
        // asking the list program would only delay it.
        QVERIFY(monitor()->isIdle());
        // The first false is the reaction to the request, the second the refusal. Requests that
        // need the list show the same pattern, with the result in second place.
        QCOMPARE(edit.pflEnabled, QList<bool>({false, false}));
        QCOMPARE(info.shown(), QStringList({"error edit.pfl.device_not_configured|"}));
        // Gives a run started by mistake the time to report itself.
        QTest::qWait(100);
        QCOMPARE(runs.count(), 0);
    }

    void pflOnADistinctDeviceSwitchesOn()
    {
        QVERIFY(setEditPflOutputDeviceId(QStringLiteral("sink-b")));
        create();
        clearRecords();
        listRun([this] { emit edit.pflRequested(true); });
        // PFL stays off until the list has confirmed the device; only then does true follow. ON
        // AIR plays on the default sink-a, so sink-b is a different device and no question is
        // needed.
        QCOMPARE(edit.pflEnabled, QList<bool>({false, true}));
        QCOMPARE(info.shown(), QStringList());
    }

    void pflOnAMissingDeviceIsReportedForEveryRequest()
    {
        QVERIFY(setEditPflOutputDeviceId(QStringLiteral("sink-y")));
        create();
        // At start-up the missing device is only a warning.
        QCOMPARE(info.shown(), QStringList({"warning startup.pfl_output_missing|"}));
        for (int i = 0; i < 2; ++i) {
            clearRecords();
            // A request by the user gets an error each time, unlike the background check that
            // reports a lasting loss once. Otherwise the second press would seem to do nothing.
            listRun([this] { emit edit.pflRequested(true); });
            QCOMPARE(edit.pflEnabled, QList<bool>({false, false}));
            QCOMPARE(info.shown(), QStringList({"error startup.pfl_output_missing|"}));
        }
    }

    void pflOnTheOnAirDeviceAsksFirst_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("changeSavedPflFirst");
        QTest::addColumn<bool>("on");
        QTest::newRow("yes") << true << false << true;
        QTest::newRow("no") << false << false << false;
        // A yes holds only for the devices it was asked about, so a changed PFL device leaves PFL
        // off in spite of the consent.
        QTest::newRow("yes after the saved PFL device changed") << true << true << false;
    }

    void pflOnTheOnAirDeviceAsksFirst()
    {
        QFETCH(bool, accepted);
        QFETCH(bool, changeSavedPflFirst);
        QFETCH(bool, on);
        // ON AIR has the empty ID and PFL the explicit ID for the default. Both lead to sink-a, so
        // the comparison must use the resolved devices and not the saved IDs.
        QVERIFY(setEditPflOutputDeviceId(kSystemDefaultAudioDeviceId));
        create();
        clearRecords();
        listRun([this] { emit edit.pflRequested(true); });
        QCOMPARE(info.shown(), QStringList({"question"}));
        QCOMPARE(edit.pflEnabled, QList<bool>({false, false}));
        if (changeSavedPflFirst)
            QVERIFY(setEditPflOutputDeviceId(QStringLiteral("sink-b")));
        edit.pflEnabled.clear();
        // A valid yes starts another list run, because the devices may have changed since the
        // question. A no or an outdated yes is settled at once without a run, and listRun() would
        // then wait in vain for a signal.
        if (accepted && !changeSavedPflFirst) {
            listRun([this, accepted] { emit info.pflSameDeviceDecision(accepted); });
        } else {
            emit info.pflSameDeviceDecision(accepted);
            QVERIFY(monitor()->isIdle());
        }
        QCOMPARE(edit.pflEnabled, QList<bool>({on}));
        QCOMPARE(info.shown(), QStringList({"question"}));
    }

    void aYesGoesStaleWhenTheDefaultChangesBeforeTheList()
    {
        // The question was about sink-a. When the yes arrives, the list names sink-b as the
        // default, so both outputs share a device again, but not the one that was accepted.
        QVERIFY(setEditPflOutputDeviceId(kSystemDefaultAudioDeviceId));
        create();
        listRun([this] { emit edit.pflRequested(true); });
        clearRecords();
        answer(kABDefaultB);
        listRun([this] { emit info.pflSameDeviceDecision(true); });
        // A new question is the right result: the old yes does not count for sink-b, and PFL stays
        // off until the second yes, which is checked against an unchanged list.
        QCOMPARE(info.shown(), QStringList({"question"}));
        QCOMPARE(edit.pflEnabled, QList<bool>({false}));
        // The same question answered again for the new combination holds.
        edit.pflEnabled.clear();
        listRun([this] { emit info.pflSameDeviceDecision(true); });
        QCOMPARE(edit.pflEnabled, QList<bool>({true}));
    }

    void pflOffWhileAskingWithdrawsTheQuestion()
    {
        QVERIFY(setEditPflOutputDeviceId(kSystemDefaultAudioDeviceId));
        create();
        listRun([this] { emit edit.pflRequested(true); });
        clearRecords();
        // Switching off while the question is open takes it back from the display, so nobody can
        // answer a request that no longer exists.
        emit edit.pflRequested(false);
        QCOMPARE(info.messages, QStringList({"withdraw"}));
        QCOMPARE(edit.pflEnabled, QList<bool>({false}));
        edit.pflEnabled.clear();
        // An answer that still arrives late must not switch PFL on. It starts no list run either,
        // since there is no open request to check.
        emit info.pflSameDeviceDecision(true);
        QVERIFY(monitor()->isIdle());
        QCOMPARE(edit.pflEnabled, QList<bool>({false}));
    }

    void aFailedListTurnsAWaitingRequestIntoAnError()
    {
        QVERIFY(setEditPflOutputDeviceId(QStringLiteral("sink-b")));
        create();
        clearRecords();
        // The JSON is valid, but exit code 3 makes the run fail. The waiting request must still
        // get an end: an error is shown and PFL stays off.
        answer(kAB, 3);
        listRun([this] { emit edit.pflRequested(true); });
        QCOMPARE(edit.pflEnabled, QList<bool>({false, false}));
        QCOMPARE(info.shown(), QStringList({"error audio.outputs.check_failed|"}));
    }

    void aFailedListReportsPendingErrors()
    {
        create();
        clearRecords();
        answer(kAB, 1);
        QVERIFY(setProgramOutputDeviceId(QStringLiteral("sink-a")));
        // Errors of the outputs are held back until a list can tell their cause. Both are sent
        // before one run; as that run fails, they are reported as they came instead of being lost.
        listRun([this] {
            emit edit.pflOutputError(QStringLiteral("PFL helper exited"));
            emit playout.programAudioOutputError(QStringLiteral("device unplugged"));
        });
        QCOMPARE(info.shown(), QStringList({"warning literal:PFL helper exited|",
                                            "warning audio.output.unavailable|device unplugged"}));
        // A failed list says nothing about which devices exist, so it must not count as a missing
        // device or change the saved choice.
        QCOMPARE(programOutputDeviceId(), QStringLiteral("sink-a"));
    }

    void anOnAirErrorAnsweredByTheFollowerIsNotReportedAsUnavailable()
    {
        create();
        clearRecords();
        // ON AIR uses the default here, so the coordinator reopens the output itself and reports
        // that with the name of the device. A second message that the output is unavailable would
        // contradict it.
        listRun([this] { emit playout.programAudioOutputError(QStringLiteral("stream error")); });
        QCOMPARE(playout.reopens, 1);
        QCOMPARE(info.shown(), QStringList({"warning audio.output.default_reopened Speakers|"}));
    }

    void anOnAirErrorOnASelectedDeviceIsReported()
    {
        QVERIFY(setProgramOutputDeviceId(QStringLiteral("sink-b")));
        playout.current = QStringLiteral("sink-b");
        create();
        clearRecords();
        QSignalSpy restart(coordinator.get(), &AudioOutputCoordinator::programAudioDeviceChanged);
        listRun([this] { emit playout.programAudioOutputError(QStringLiteral("device busy")); });
        QCOMPARE(info.shown(), QStringList({"warning audio.output.unavailable|device busy"}));
        // For a selected device there is no quiet reopen: the signal is emitted once with false as
        // its argument, and refreshProgramAudioOutput() is not called.
        QCOMPARE(restart.count(), 1);
        QCOMPARE(restart.at(0).at(0).toBool(), false);
        QCOMPARE(playout.reopens, 0);
        // The server still lists its devices: no retry of a lost device.
        QVERIFY(!coordinator->isWaitingForSoundServer());
        QVERIFY(scheduled.isEmpty());
    }

    // The sound server moved the stream off the selected device: by hand while the device is
    // listed (it opens there again, quietly), or because the device went away (a loss).
    void aStreamMovedOffTheSelectedDevice_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("reopens");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("restarts");
        // The same error text with two lists. With kAB sink-b still exists and the output opens
        // there again without a message; with kOnlyA it is gone, so the loss is reported and the
        // restart signal emitted.
        QTest::newRow("device listed") << kAB << 1 << QStringList() << 0;
        QTest::newRow("device gone") << kOnlyA << 0 << QStringList({"warning startup.program_output_missing|"}) << 1;
    }

    void aStreamMovedOffTheSelectedDevice()
    {
        QFETCH(QByteArray, list);
        QFETCH(int, reopens);
        QFETCH(QStringList, shown);
        QFETCH(int, restarts);
        QVERIFY(setProgramOutputDeviceId(QStringLiteral("sink-b")));
        playout.current = QStringLiteral("sink-b");
        create();
        clearRecords();
        QSignalSpy restart(coordinator.get(), &AudioOutputCoordinator::programAudioDeviceChanged);
        answer(list);
        // Sets the state a moved stream leaves behind before the check runs. In the first row the
        // reopen request changes the fake status from failed to applying, so the same check finds
        // no failed output to report.
        playout.open = false;
        playout.status = QStringLiteral("settings.output.failed");
        listRun([this] { emit playout.programAudioOutputError(kMovedToA); });
        QCOMPARE(playout.reopens, reopens);
        QCOMPARE(info.shown(), shown);
        QCOMPARE(restart.count(), restarts);
        // The choice of the user stays saved in both cases, since the fallback is off.
        QCOMPARE(programOutputDeviceId(), QString("sink-b"));
    }

    // A server that moves the stream away again at once is not answered with a loop of reopens.
    void aStreamMovedAgainAtOnceIsReported()
    {
        QVERIFY(setProgramOutputDeviceId(QStringLiteral("sink-b")));
        playout.current = QStringLiteral("sink-b");
        create();
        clearRecords();
        // The first move is answered by one reopen and no message.
        listRun([this] { emit playout.programAudioOutputError(kMovedToA); });
        QCOMPARE(playout.reopens, 1);
        QVERIFY(info.shown().isEmpty());
        // The second move comes at the same time on the fake clock. Another reopen could start an
        // endless exchange with the sound server, so the count stays at 1 and the error is shown
        // instead.
        listRun([this] { emit playout.programAudioOutputError(kMovedToA); });
        QCOMPARE(playout.reopens, 1);
        QCOMPARE(info.shown(), QStringList({"warning audio.output.unavailable|" + kMovedToA}));
    }

    void anOnAirErrorOnADeviceThatVanishedFallsBack()
    {
        QVERIFY(setProgramOutputDeviceId(QStringLiteral("sink-a")));
        QVERIFY(setUseDefaultWhenMissing(true));
        playout.current = QStringLiteral("sink-a");
        create();
        clearRecords();
        // The device disappears from the list together with the error. As the fallback is on, the
        // run moves ON AIR to the default, and that success replaces the warning about the
        // unavailable output.
        answer(kOnlyB);
        listRun([this] { emit playout.programAudioOutputError(QStringLiteral("gone")); });
        QCOMPARE(programOutputDeviceId(), QString());
        QCOMPARE(playout.devices, QStringList({""}));
        QCOMPARE(info.shown(), QStringList({"success PROGRAM audio.output.fallback_applied ON AIR|"}));
    }

    // The sound server went away with the ON AIR output: its list fails until it is back.
    void aLostSoundServerIsReportedOnceAndTheOutputReopensWhenItAnswers_data()
    {
        QTest::addColumn<QString>("savedDevice");
        QTest::addColumn<QByteArray>("listWhenBack");
        QTest::addColumn<int>("reopens");
        QTest::addColumn<QStringList>("shownWhenBack");
        QTest::newRow("default device") << QString() << kAB << 1 << QStringList();
        QTest::newRow("selected device") << QStringLiteral("sink-b") << kAB << 1 << QStringList();
        // sink-x is listed at the start but not when the server returns. The output therefore does
        // not reopen, and the missing device is reported in addition to the earlier loss.
        QTest::newRow("selected device not back")
            << QStringLiteral("sink-x") << kAB << 0 << QStringList({"warning startup.program_output_missing|"});
    }

    void aLostSoundServerIsReportedOnceAndTheOutputReopensWhenItAnswers()
    {
        QFETCH(QString, savedDevice);
        QFETCH(QByteArray, listWhenBack);
        QFETCH(int, reopens);
        QFETCH(QStringList, shownWhenBack);
        QVERIFY(setProgramOutputDeviceId(savedDevice));
        playout.current = savedDevice;
        // Includes sink-x, so none of the rows begins with a missing device. A warning at start-up
        // would count as already reported and hide the later one.
        answer(kABX);
        create();
        clearRecords();
        // A failing list program stands for a sound server that is away.
        answer(kAB, 1);
        playout.open = false;
        playout.status = QStringLiteral("settings.output.failed");
        listRun([this] { emit playout.programAudioOutputError(QStringLiteral("Disconnected: Connection terminated")); });
        const QStringList unavailable({"warning audio.output.unavailable|Disconnected: Connection terminated"});
        QCOMPARE(info.shown(), unavailable);
        QVERIFY(coordinator->isWaitingForSoundServer());
        // The delay goes to the replaced timer function, so the test sees it without waiting for
        // it.
        QCOMPARE(scheduledDelays, QList<int>({AudioOutputCoordinator::kServerRetryMs}));

        // Still away: asked again, nothing more shown, one retry waiting at a time.
        listRun([this] { scheduled.takeFirst()(); });
        // A run from another cause also fails, but must not add a second retry; otherwise each
        // failed list would multiply the pending tasks.
        listRun();
        QCOMPARE(scheduled.size(), 1);
        QCOMPARE(info.shown(), unavailable);
        QCOMPARE(playout.reopens, 0);

        // The first list that succeeds ends the waiting. The output is reopened only if its device
        // is available again, and no further retry is left behind.
        answer(listWhenBack);
        listRun([this] { scheduled.takeFirst()(); });
        QCOMPARE(playout.reopens, reopens);
        QCOMPARE(info.shown(), unavailable + shownWhenBack);
        QVERIFY(!coordinator->isWaitingForSoundServer());
        QVERIFY(scheduled.isEmpty());
        // The default-device watcher connects again: a new subscription.
        QVERIFY(server->waitForSubscribeAttempts(2, kWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(server->unsubscribeCount(), 1, kWaitMs);

        // Open again: later lists are quiet.
        playout.open = reopens > 0;
        playout.status = QStringLiteral("settings.output.applied");
        listRun();
        QCOMPARE(info.shown(), unavailable + shownWhenBack);
        QCOMPARE(playout.reopens, reopens);
    }

    void aFailedOnAirOutputIsReportedOnce()
    {
        create();
        clearRecords();
        playout.open = false;
        playout.status = QStringLiteral("settings.output.failed");
        // Nothing but the state of the output signals the failure here, as no error signal is
        // sent. The check after a list has to find it, and the second run must not repeat the
        // warning.
        listRun();
        listRun();
        QCOMPARE(info.shown(), QStringList({"warning audio.output.unavailable|"}));
        // A run that finds the output open allows a new report. The status remains failed
        // throughout, so it is the open flag that makes the difference.
        playout.open = true;
        listRun();
        playout.open = false;
        listRun();
        QCOMPARE(info.shown(),
                 QStringList({"warning audio.output.unavailable|", "warning audio.output.unavailable|"}));
    }

    void aDefaultChangeIsFollowedAfterTheListShowsIt()
    {
        create();
        clearRecords();
        // A notification sent before the watcher has subscribed would reach nobody.
        QVERIFY(server->waitForSubscribed(1, kWaitMs));
        // The list already names sink-b when the notification arrives, so one run is enough: the
        // output reopens, the message uses the listed name Headphones, and no retry is scheduled.
        answer(kABDefaultB);
        listRun([this] { server->notify(AudioDataFlow::Render, AudioDeviceRole::Console, QStringLiteral("sink-b")); });
        QCOMPARE(playout.reopens, 1);
        QCOMPARE(info.shown(), QStringList({"warning audio.output.default_followed Headphones|"}));
        QVERIFY(scheduled.isEmpty());
    }

    void aListThatLagsBehindTheDefaultIsAskedAgain()
    {
        create();
        QVERIFY(server->waitForSubscribed(1, kWaitMs));
        clearRecords();
        // The notification names sink-b while the list still has sink-a as the default. Acting on
        // that list would open or announce the wrong device, so nothing is shown and a single
        // retry is due in 500 ms.
        listRun([this] { server->notify(AudioDataFlow::Render, AudioDeviceRole::Console, QStringLiteral("sink-b")); });
        QCOMPARE(scheduled.size(), 1);
        QCOMPARE(scheduledDelays.at(0), 500);
        QCOMPARE(info.shown(), QStringList());
        answer(kABDefaultB);
        // Runs the retry by hand after the list has caught up. Now both sources agree, the change
        // is announced and no task is left.
        listRun([this] { scheduled.takeFirst()(); });
        QCOMPARE(info.shown(), QStringList({"warning audio.output.default_followed Headphones|"}));
        QVERIFY(scheduled.isEmpty());
    }

    void selectionsAreAnnounced_data()
    {
        QTest::addColumn<bool>("program");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("message");
        QTest::newRow("ON AIR default") << true << "" << "success PROGRAM audio.output.selection_changed Program System Default|";
        QTest::newRow("ON AIR listed") << true << "sink-b" << "success PROGRAM audio.output.selection_changed Program Headphones|";
        // A device that is not in the list has no name, so its ID is shown instead.
        QTest::newRow("ON AIR unlisted") << true << "sink-z" << "success PROGRAM audio.output.selection_changed Program sink-z|";
        // An empty ID reads as "No Device" here but as "System Default" for ON AIR. That is why
        // PFL needs an ID of its own for the default in the next row.
        QTest::newRow("PFL none") << false << "" << "success EDIT audio.output.selection_changed PFL No Device|";
        QTest::newRow("PFL default") << false << "@system-default" << "success EDIT audio.output.selection_changed PFL System Default|";
        QTest::newRow("PFL listed") << false << "sink-a" << "success EDIT audio.output.selection_changed PFL Speakers|";
    }

    void selectionsAreAnnounced()
    {
        QFETCH(bool, program);
        QFETCH(QString, id);
        QFETCH(QString, message);
        create();
        clearRecords();
        if (program) {
            coordinator->setProgramOutputDevice(id);
            QCOMPARE(playout.devices, QStringList({id}));
            // The ON AIR choice is applied without asking for a list. The PFL choice in the other
            // branch starts a run at once.
            QVERIFY(monitor()->isIdle());
        } else {
            coordinator->setEditPflOutputDevice(id);
            QCOMPARE(edit.pflDeviceIds, QStringList({id}));
            QVERIFY(!monitor()->isIdle());
            // Lets the run finish, so its check is part of what the comparisons below see.
            QTRY_VERIFY_WITH_TIMEOUT(monitor()->isIdle(), kWaitMs);
        }
        QCOMPARE(edit.pflEnabled, QList<bool>({false}));
        // Either choice switches PFL off, since an earlier decision may no longer fit the devices.
        // An open question is withdrawn before the announcement; in the other order the question
        // would still hold the display.
        QCOMPARE(info.messages, QStringList({"withdraw", message}));
    }

    void reloadAppliesTheSavedDevices()
    {
        create();
        clearRecords();
        // Writes the settings past the coordinator, as a loaded configuration would. Nothing
        // reaches the outputs until reloadSavedOutputs() hands both IDs on and switches PFL off.
        QVERIFY(setProgramOutputDeviceId(QStringLiteral("sink-b")));
        QVERIFY(setEditPflOutputDeviceId(QStringLiteral("sink-a")));
        listRun([this] { coordinator->reloadSavedOutputs(); });
        QCOMPARE(playout.devices, QStringList({"sink-b"}));
        QCOMPARE(edit.pflDeviceIds, QStringList({"sink-a"}));
        QCOMPARE(edit.pflEnabled, QList<bool>({false}));
    }

    void theMediaCheckListsTheDevices()
    {
        create();
        // The check lies inside listRun(): it fails if the signal of the playlist model does not
        // lead to a finished run.
        listRun([this] { emit model.mediaAvailabilityCheckRequested(); });
    }

    void afterShutdownEverySignalIsIgnored()
    {
        QVERIFY(setEditPflOutputDeviceId(QStringLiteral("sink-b")));
        create();
        QTRY_VERIFY_WITH_TIMEOUT(coordinator->isDeviceListIdle(), kWaitMs);
        // Waits for a real subscription first. Otherwise the count of 0 below could just mean that
        // the watcher had not connected yet.
        QVERIFY(server->waitForSubscribed(1, kWaitMs));
        QSignalSpy restart(coordinator.get(), &AudioOutputCoordinator::programAudioDeviceChanged);
        coordinator->shutdown();
        QVERIFY(!coordinator->defaultDeviceWatcher()->isWatching());
        // Read without waiting: the subscription must be gone when shutdown() returns, because the
        // server may be destroyed next.
        QCOMPARE(server->subscribedCount(), 0);
        // Removes what shutdown() itself may have recorded, so the empty lists below speak only
        // for the signals sent after it.
        clearRecords();
        emit edit.pflRequested(true);
        emit playout.programAudioOutputError(QStringLiteral("x"));
        emit model.mediaAvailabilityCheckRequested();
        // Even a direct refresh must not start a process after the shutdown.
        monitor()->refresh();
        QVERIFY(coordinator->isDeviceListIdle());
        QCOMPARE(edit.pflEnabled, QList<bool>());
        QCOMPARE(info.messages, QStringList());
        QCOMPARE(restart.count(), 0);
    }

    void theRealMessageCentreCarriesTheQuestion()
    {
        QVERIFY(setEditPflOutputDeviceId(kSystemDefaultAudioDeviceId));
        // The real centre takes the place of FakeInfo, so the fake has to keep the same function
        // and signal names. It is a local object and is destroyed at the end of this function,
        // before cleanup() runs.
        UserInfoCenter centre;
        AudioOutputCoordinator::Options options;
        options.listProgram = program;
        options.notifications = server->factory();
        coordinator = std::make_unique<AudioOutputCoordinator>(&model, &edit, &playout, &centre, nullptr, options);
        // Clock and scheduling keep their defaults here, and create() is not used because it would
        // pass the fake centre.
        QTRY_VERIFY_WITH_TIMEOUT(monitor()->isIdle(), kWaitMs);
        QTest::qWait(50);
        listRun([this] { emit edit.pflRequested(true); });
        QVERIFY(centre.isQuestion());
        QCOMPARE(centre.currentMessage().text.textId(), QByteArray("edit.pfl.same_device_confirm"));
        edit.pflEnabled.clear();
        // The answer travels from the centre through its signal to the coordinator, which checks a
        // fresh list before it switches PFL on.
        listRun([&centre] { centre.answerQuestion(true); });
        QVERIFY(!centre.isQuestion());
        QCOMPARE(edit.pflEnabled, QList<bool>({true}));

        // Off while a new question shows: it leaves the message bar.
        listRun([this] { emit edit.pflRequested(true); });
        QVERIFY(centre.isQuestion());
        emit edit.pflRequested(false);
        QVERIFY(!centre.isQuestion());
        // The coordinator points to the local centre, so it has to be gone before the centre is.
        // cleanup() then finds a null pointer and skips its own shutdown.
        coordinator->shutdown();
        coordinator.reset();
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestAudioOutputCoordinator)
#include "tst_audiooutputcoordinator.moc"
