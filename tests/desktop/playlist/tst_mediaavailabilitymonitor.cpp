// MediaAvailabilityMonitor: scans that probe each path once on threads of their own, the cap on
// probes awaiting an answer, time-outs of a hung share that never get a second thread, the ON AIR
// and recently-seen exceptions, restarts when the clip set changes, and suspension.

#include "playlist/mediaavailabilitymonitor.h"
#include "playlist/playlistmodel.h"

#include "support/fakefilecheck.h"
#include "support/playlistmodeltestaccess.h"
#include "support/playlistsignalrecorder.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QTest>

#include <functional>

using Access = PlaylistModelTestAccess;
using MonitorAccess = MediaAvailabilityMonitorTestAccess;
using plovis::test::FakeFileCheck;
using plovis::test::PlaylistSignalRecorder;
using plovis::test::testClip;

namespace {

// Plain keys for the fake check, which answers for them. A path counts as missing until
// setExists(path, true) is called, so a test that says nothing about a path expects its clip to go
// offline.
const QString kPathA = QStringLiteral("/share/a.mp4");
const QString kPathB = QStringLiteral("/share/b.mp4");
const QString kPathH = QStringLiteral("/share/hung.mp4");

// Short enough to keep the tests fast, long enough for a probe thread to answer.
constexpr int kShortTimeoutMs = 500;
// For tests that hold a probe back while they look at the monitor. QTRY_ macros give up after 5 s
// by default, so with 60 s a held probe ends by release() and not by a time-out.
constexpr int kLongTimeoutMs = 60000;

// The model probes through the check taken from files. Each test declares its FakeFileCheck before
// the model, so the fake is destroyed after it; keep that order in new tests.
std::unique_ptr<PlaylistModel> newModel(const FakeFileCheck& files, int timeoutMs = kShortTimeoutMs)
{
    return std::make_unique<PlaylistModel>(nullptr, files.check(), timeoutMs);
}

// The caller picks the id, and the expected signal lines are built from it. Tests that add clips 1
// and 2 also count on 3 being the next id the model hands out.
void addClip(PlaylistModel& model, quint64 id, const QString& path)
{
    Access::appendItem(model, testClip(id, 1, path));
}

MediaAvailabilityMonitor& monitorOf(PlaylistModel& model)
{
    return Access::monitor(model);
}

// Keeps the recorded order. The filter matches a substring, so "mediaAvailabilityCheckRequested()"
// drops out and a test can compare announcements without counting its requests.
QStringList availabilityLines(const QStringList& lines)
{
    return lines.filter(QStringLiteral("itemMediaAvailabilityChanged"));
}

// Has to match the recorder's text exactly, since lists are compared as strings. The flag means
// offline, not available: offlineLine(1, true) gives "itemMediaAvailabilityChanged(1,true)".
QString offlineLine(quint64 id, bool offline)
{
    return QStringLiteral("itemMediaAvailabilityChanged(%1,%2)")
        .arg(id)
        .arg(offline ? QStringLiteral("true") : QStringLiteral("false"));
}

using ModelEdit = std::function<void(PlaylistModel&)>;

} // namespace

// Lets a QTest data table carry a function as a column. It has to stand at global scope, outside
// the unnamed namespace, and before the first addColumn<ModelEdit>().
Q_DECLARE_METATYPE(ModelEdit)

class TestMediaAvailabilityMonitor : public QObject {
    Q_OBJECT

private slots:
    void newMonitorIsIdle();
    void onePathOneProbeForSeveralClips();
    void pathsDifferingInCaseAreProbedApart();
    void concurrencyCap();
    void hungPathTimesOutAndNeverGetsASecondThread();
    // QTest pairs slots by name: it runs the one ending in _data first to fill the table, then the
    // plain one once for each row. Renaming one without the other breaks the pair.
    void timedOutPathExceptions_data();
    void timedOutPathExceptions();
    void missingFileMarksOnAirClipOffline();
    void throwingCheckKeepsState_data();
    void throwingCheckKeepsState();
    void clipSetChangeRestartsScan_data();
    void clipSetChangeRestartsScan();
    void otherChangesLeaveScanAlone();
    void requestDuringScanRescansAfterIt();
    void clipUnderAnalysisIsLeftOut();
    void modelWithoutScannableClips();
    void suspendStopsEverything();
    void receiverChangingClipsStopsAnnouncements();
    void receiverSuspendingStopsAnnouncements();
    void setOfflineDuringScan();
    void lastAvailableIsPrunedToScannedPaths();
    void modelDestroyedWhileProbesRun();

private:
    // Requests a check and waits until the scan and any rescan it triggers have ended.
    void runCheck(PlaylistModel& model)
    {
        model.requestMediaAvailabilityCheck();
        // QTRY_VERIFY runs the event loop while it waits, which the monitor's step timer needs.
        // The default limit of 5 s leaves room for a scan that sits out the 500 ms time-out. A
        // model with nothing to scan is idle at once and passes straight through.
        QTRY_VERIFY(model.isMediaAvailabilityIdle());
    }
};

// Creating a model must not start a scan by itself; the first one comes with a request.
void TestMediaAvailabilityMonitor::newMonitorIsIdle()
{
    FakeFileCheck files;
    auto model = newModel(files);
    QVERIFY(model->isMediaAvailabilityIdle());
    QVERIFY(!MonitorAccess::isScanning(monitorOf(*model)));
    QVERIFY(!MonitorAccess::isStepTimerActive(monitorOf(*model)));
    QVERIFY(MonitorAccess::offlineItemIds(monitorOf(*model)).isEmpty());
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestMediaAvailabilityMonitor::onePathOneProbeForSeveralClips()
{
    FakeFileCheck files;
    auto model = newModel(files);
    addClip(*model, 1, kPathA);
    addClip(*model, 2, kPathA);
    addClip(*model, 3, kPathB);
    files.setExists(kPathB, true);
    PlaylistSignalRecorder recorder(model.get());

    model->requestMediaAvailabilityCheck();
    // The signal is out before the request returns. value(0) gives an empty string for an empty
    // list, so a missing signal fails the comparison instead of reading out of range.
    QCOMPARE(recorder.lines().value(0), QStringLiteral("mediaAvailabilityCheckRequested()"));
    // No event loop has run since the request, so this holds however fast the probe threads
    // answer.
    QVERIFY(!model->isMediaAvailabilityIdle());
    QTRY_VERIFY(model->isMediaAvailabilityIdle());
    QCOMPARE(files.callCount(kPathA), 1);
    QCOMPARE(files.callCount(kPathB), 1);
    // Clip 3 has no line because it was online and stays so: a signal reports a change, not a
    // result.
    QCOMPARE(recorder.takeLines(), (QStringList{QStringLiteral("mediaAvailabilityCheckRequested()"),
                                                offlineLine(1, true), offlineLine(2, true)}));
    QVERIFY(model->isItemOffline(1) && model->isItemOffline(2) && !model->isItemOffline(3));
    // An answered probe is forgotten. A path that stays tracked after its scan is one that timed
    // out, as the hung-path test shows.
    QVERIFY(MonitorAccess::trackedProbePaths(monitorOf(*model)).isEmpty());
    PLAYLIST_VERIFY_INVARIANTS(*model);

    // Nothing changed: the next scan announces nothing.
    runCheck(*model);
    QCOMPARE(availabilityLines(recorder.takeLines()), QStringList());

    // The file comes back: both clips return together, each with its own signal.
    files.setExists(kPathA, true);
    runCheck(*model);
    QCOMPARE(availabilityLines(recorder.takeLines()),
             (QStringList{offlineLine(1, false), offlineLine(2, false)}));
    // Three scans, one probe each, although two clips share the path.
    QCOMPARE(files.callCount(kPathA), 3);
    QVERIFY(!model->isItemOffline(1) && !model->isItemOffline(2));
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestMediaAvailabilityMonitor::pathsDifferingInCaseAreProbedApart()
{
    FakeFileCheck files;
    auto model = newModel(files);
    addClip(*model, 1, kPathA);
    // Gives "/SHARE/A.MP4", which the fake does not know and so reports missing. Merging the two
    // spellings would give both clips one answer, but on a case-sensitive file system they can be
    // two files.
    addClip(*model, 2, kPathA.toUpper());
    files.setExists(kPathA, true);
    runCheck(*model);
    QCOMPARE(files.callCount(kPathA), 1);
    QCOMPARE(files.callCount(kPathA.toUpper()), 1);
    QVERIFY(!model->isItemOffline(1));
    QVERIFY(model->isItemOffline(2));
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestMediaAvailabilityMonitor::concurrencyCap()
{
    FakeFileCheck files;
    // With the short time-out the held probes would expire after 500 ms and free their places, and
    // the count of four would no longer show the cap.
    auto model = newModel(files, kLongTimeoutMs);
    QStringList paths;
    // Seven paths against a cap of four leave three waiting, so the scan can finish only if later
    // steps start the rest.
    for (int i = 1; i <= 7; ++i) {
        const QString path = QStringLiteral("/share/slow%1.mp4").arg(i);
        paths << path;
        files.hang(path);
        files.setExists(path, true);
        addClip(*model, static_cast<quint64>(i), path);
    }
    model->requestMediaAvailabilityCheck();
    QTRY_COMPARE(files.runningCount(), 4);
    // Further steps start nothing while four await their answer.
    QTest::qWait(100);
    QCOMPARE(files.runningCount(), 4);
    QCOMPARE(MonitorAccess::runningProbePaths(monitorOf(*model)).size(), 4);
    QCOMPARE(MonitorAccess::trackedProbePaths(monitorOf(*model)).size(), 4);

    files.releaseAll();
    QTRY_VERIFY(model->isMediaAvailabilityIdle());
    // The peak covers the whole test, including the three probes started after the release, which
    // the checks above could not see.
    QVERIFY(files.maxRunningCount() <= 4);
    for (const QString& path : paths)
        QCOMPARE(files.callCount(path), 1);
    for (quint64 id = 1; id <= 7; ++id)
        QVERIFY(!model->isItemOffline(id));
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestMediaAvailabilityMonitor::hungPathTimesOutAndNeverGetsASecondThread()
{
    FakeFileCheck files;
    auto model = newModel(files);
    addClip(*model, 1, kPathH);
    addClip(*model, 2, kPathB);
    files.setExists(kPathB, true);
    files.setExists(kPathH, true);  // what the hung check answers once it returns
    files.hang(kPathH);
    PlaylistSignalRecorder recorder(model.get());

    // No exception applies: the timed-out path's clip goes offline; the other one is answered.
    runCheck(*model);
    QCOMPARE(availabilityLines(recorder.takeLines()), QStringList{offlineLine(1, true)});
    QCOMPARE(files.callCount(kPathH), 1);
    // The path stays tracked beyond its scan. This record is what keeps later scans from starting
    // another thread for it.
    QCOMPARE(MonitorAccess::trackedProbePaths(monitorOf(*model)), QStringList{kPathH});

    // Scan after scan, the path times out at once, without a new thread.
    for (int scan = 0; scan < 3; ++scan) {
        runCheck(*model);
        QCOMPARE(files.callCount(kPathH), 1);
        // B is probed normally in each scan. The first scan made call 1, so the loop expects 2, 3
        // and 4 while H stays at 1.
        QCOMPARE(files.callCount(kPathB), 2 + scan);
        QCOMPARE(files.runningCount(), 1);
    }
    QVERIFY(model->isItemOffline(1));
    // Clip 1 was already offline, so repeated time-outs are silent. takeLines() also empties the
    // recorder for the check after the release.
    QVERIFY(availabilityLines(recorder.takeLines()).isEmpty());

    // The hung check returns "exists": that late answer changes nothing by itself.
    files.release(kPathH);
    QVERIFY(files.waitUntilIdle(5000));
    // The check has returned, but its answer may still have to reach the model through the event
    // loop; this gives it time to do so before the state is checked.
    QTest::qWait(100);
    QVERIFY(model->isItemOffline(1));
    QVERIFY(recorder.lines().isEmpty());

    // The next scan probes the path afresh, and that answer counts (the file is gone now).
    files.setExists(kPathH, false);
    runCheck(*model);
    // One call that hung and one fresh one. Once the blocked thread has returned, the path may be
    // probed again.
    QCOMPARE(files.callCount(kPathH), 2);
    QVERIFY(model->isItemOffline(1));
    QVERIFY(availabilityLines(recorder.takeLines()).isEmpty());
    QVERIFY(MonitorAccess::trackedProbePaths(monitorOf(*model)).isEmpty());

    files.setExists(kPathH, true);
    runCheck(*model);
    QCOMPARE(files.callCount(kPathH), 3);
    QCOMPARE(availabilityLines(recorder.takeLines()), QStringList{offlineLine(1, false)});
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

// An exception keeps the state the clip had; it does not force it online. That is why the ON AIR
// and 5 s cases appear with both values of wasOffline.
void TestMediaAvailabilityMonitor::timedOutPathExceptions_data()
{
    QTest::addColumn<bool>("onAir");       // clip 1 (the hung path) is ON AIR
    QTest::addColumn<bool>("dsk");         // clip 1 is on the DSK deck
    QTest::addColumn<int>("seenAgoMs");    // last found present; -1 = never
    QTest::addColumn<bool>("wasOffline");
    QTest::addColumn<bool>("offline");     // after the scan
    QTest::newRow("no exception") << false << false << -1 << false << true;
    QTest::newRow("on air keeps online") << true << false << -1 << false << false;
    QTest::newRow("on air keeps offline") << true << false << -1 << true << true;
    QTest::newRow("dsk keeps online") << false << true << -1 << false << false;
    // With the 25 s row below, this pins the "recently seen" window only loosely: 5 s lies inside
    // it and 25 s outside.
    QTest::newRow("seen 5 s ago keeps online") << false << false << 5000 << false << false;
    QTest::newRow("seen 5 s ago keeps offline") << false << false << 5000 << true << true;
    QTest::newRow("seen 25 s ago") << false << false << 25000 << false << true;
}

void TestMediaAvailabilityMonitor::timedOutPathExceptions()
{
    QFETCH(bool, onAir);
    QFETCH(bool, dsk);
    QFETCH(int, seenAgoMs);
    QFETCH(bool, wasOffline);
    QFETCH(bool, offline);

    FakeFileCheck files;
    auto model = newModel(files);
    addClip(*model, 1, kPathH);
    files.hang(kPathH);
    if (onAir)
        model->setOnAirItem(1);
    if (dsk)
        model->setDskItem(1);
    // For -1 no entry is made, which is how a path that was never found looks to the monitor.
    if (seenAgoMs >= 0)
        MonitorAccess::setLastAvailableAgo(monitorOf(*model), kPathH, seenAgoMs);
    Access::setOffline(*model, 1, wasOffline);
    PlaylistSignalRecorder recorder(model.get());

    runCheck(*model);
    QCOMPARE(model->isItemOffline(1), offline);
    // A signal is expected only for a change. "no exception" goes from online to offline and gives
    // one line; "on air keeps offline" starts and ends offline and gives none.
    const QStringList expected = offline == wasOffline ? QStringList()
                                                       : QStringList{offlineLine(1, offline)};
    QCOMPARE(availabilityLines(recorder.takeLines()), expected);
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

// The exceptions cover time-outs, not answers. Both files are reported missing, so ON AIR, the DSK
// deck and a sighting 10 ms ago do not keep the clips online.
void TestMediaAvailabilityMonitor::missingFileMarksOnAirClipOffline()
{
    FakeFileCheck files;
    auto model = newModel(files);
    addClip(*model, 1, kPathA);
    addClip(*model, 2, kPathB);
    model->setOnAirItem(1);
    model->setDskItem(2);
    MonitorAccess::setLastAvailableAgo(monitorOf(*model), kPathA, 10);
    runCheck(*model);
    QVERIFY(model->isItemOffline(1));
    QVERIFY(model->isItemOffline(2));
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestMediaAvailabilityMonitor::throwingCheckKeepsState_data()
{
    QTest::addColumn<bool>("wasOffline");
    QTest::newRow("online") << false;
    QTest::newRow("offline") << true;
}

// A check that throws gives no outcome, so the clip keeps its state in either direction. The
// single call shows that the scan does not try the path again.
void TestMediaAvailabilityMonitor::throwingCheckKeepsState()
{
    QFETCH(bool, wasOffline);
    FakeFileCheck files;
    auto model = newModel(files);
    addClip(*model, 1, kPathA);
    files.setThrows(kPathA, true);
    Access::setOffline(*model, 1, wasOffline);
    PlaylistSignalRecorder recorder(model.get());
    runCheck(*model);
    QCOMPARE(files.callCount(kPathA), 1);
    QCOMPARE(model->isItemOffline(1), wasOffline);
    QVERIFY(availabilityLines(recorder.lines()).isEmpty());
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestMediaAvailabilityMonitor::clipSetChangeRestartsScan_data()
{
    QTest::addColumn<ModelEdit>("edit");
    QTest::addColumn<QList<quint64>>("offlineAfter");
    // The copy gets id 3 and shares path A with clip 1, so when A turns out missing both go
    // offline. QVERIFY works inside these lambdas because they return nothing.
    QTest::newRow("clip added") << ModelEdit([](PlaylistModel& m) {
        QVERIFY(m.copyItemToPlaylist(1, 1, 2) == 3);
    }) << QList<quint64>{1, 3};
    // Removing clip 2 takes B out of the set and leaves clip 1 alone to go offline.
    QTest::newRow("clip removed") << ModelEdit([](PlaylistModel& m) { QVERIFY(m.removeItem(2)); })
                                  << QList<quint64>{1};
    QTest::newRow("clip replaced") << ModelEdit([](PlaylistModel& m) {
        // A pending clip is left out of the scan; its completion announces a replacement.
        const quint64 id = m.addPendingItem(kPathA, 1);
        QVERIFY(m.completeItemAnalysis(id, static_cast<int>(PlaylistMediaType::Video), 5000));
    }) << QList<quint64>{1, 3};
}

void TestMediaAvailabilityMonitor::clipSetChangeRestartsScan()
{
    QFETCH(ModelEdit, edit);
    QFETCH(QList<quint64>, offlineAfter);

    FakeFileCheck files;
    auto model = newModel(files, kLongTimeoutMs);
    addClip(*model, 1, kPathA);
    addClip(*model, 2, kPathB);
    files.hang(kPathA);
    files.setExists(kPathB, true);
    PlaylistSignalRecorder recorder(model.get());

    model->requestMediaAvailabilityCheck();
    QTRY_COMPARE(files.runningCount(), 1);  // B answered, A hangs
    // The generation is read before the edit so that the comparison shows the edit itself raised
    // it. No event loop runs between the edit and the checks, so the rescan is still pending
    // there.
    const quint64 generation = MonitorAccess::generation(monitorOf(*model));
    edit(*model);
    PLAYLIST_VERIFY_INVARIANTS(*model);
    QVERIFY(MonitorAccess::generation(monitorOf(*model)) > generation);
    QVERIFY(MonitorAccess::isRescanPending(monitorOf(*model)));

    // The next step drops the scan unapplied and starts a fresh one at once, which waits for the
    // earlier probe of A instead of starting a second thread.
    QTRY_VERIFY(!MonitorAccess::isRescanPending(monitorOf(*model)));
    QVERIFY(MonitorAccess::isScanning(monitorOf(*model)));
    QCOMPARE(files.callCount(kPathA), 1);
    QVERIFY(availabilityLines(recorder.lines()).isEmpty());

    files.release(kPathA);  // A is missing
    QTRY_VERIFY(model->isMediaAvailabilityIdle());
    // The late answer of the dropped scan's probe is not used; A is probed again.
    QCOMPARE(files.callCount(kPathA), 2);
    QStringList expected;
    for (quint64 id : offlineAfter)
        expected << offlineLine(id, true);
    QCOMPARE(availabilityLines(recorder.takeLines()), expected);
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

// Moving, colouring and renaming do not alter which paths are scanned, so the running scan stays
// valid. Restarting for them would throw away answers already received.
void TestMediaAvailabilityMonitor::otherChangesLeaveScanAlone()
{
    FakeFileCheck files;
    auto model = newModel(files, kLongTimeoutMs);
    addClip(*model, 1, kPathA);
    addClip(*model, 2, kPathB);
    files.hang(kPathA);
    model->requestMediaAvailabilityCheck();
    QTRY_COMPARE(files.runningCount(), 1);
    const quint64 generation = MonitorAccess::generation(monitorOf(*model));
    // Each edit is checked to have taken effect; an edit that was refused would leave the
    // generation unchanged and prove nothing.
    QVERIFY(model->moveItem(1, 1));
    QVERIFY(model->setItemColor(2, PlaylistItemColor::Red));
    QVERIFY(model->renamePlaylist(1, QStringLiteral("Show")));
    QCOMPARE(MonitorAccess::generation(monitorOf(*model)), generation);
    QVERIFY(!MonitorAccess::isRescanPending(monitorOf(*model)));
    files.release(kPathA);
    QTRY_VERIFY(model->isMediaAvailabilityIdle());
    // A single call shows that no rescan followed. B was not set to exist, so both clips end
    // offline.
    QCOMPARE(files.callCount(kPathA), 1);
    QVERIFY(model->isItemOffline(1) && model->isItemOffline(2));
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

// A second request is announced at once but leaves the running scan alone; it only marks a rescan.
void TestMediaAvailabilityMonitor::requestDuringScanRescansAfterIt()
{
    FakeFileCheck files;
    auto model = newModel(files, kLongTimeoutMs);
    addClip(*model, 1, kPathA);
    files.hang(kPathA);
    PlaylistSignalRecorder recorder(model.get());
    model->requestMediaAvailabilityCheck();
    QTRY_COMPARE(files.runningCount(), 1);
    recorder.clear();
    model->requestMediaAvailabilityCheck();
    QCOMPARE(recorder.takeLines(), QStringList{QStringLiteral("mediaAvailabilityCheckRequested()")});
    QVERIFY(MonitorAccess::isRescanPending(monitorOf(*model)));
    files.release(kPathA);
    QTRY_VERIFY(model->isMediaAvailabilityIdle());
    QCOMPARE(files.callCount(kPathA), 2);
    // Two scans, one announcement, because clip 1 changes state once. The rescan sends no request
    // signal of its own, or it would show up here.
    QCOMPARE(recorder.takeLines(), QStringList{offlineLine(1, true)});
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestMediaAvailabilityMonitor::clipUnderAnalysisIsLeftOut()
{
    FakeFileCheck files;
    auto model = newModel(files);
    addClip(*model, 1, kPathA);
    addClip(*model, 2, kPathB);
    // With this state clip 2 is not scanned. It starts offline to show that a scan replaces the
    // offline set and does not merely add to it.
    Access::setAnalysisState(*model, 2, {});
    Access::setOffline(*model, 2, true);
    PlaylistSignalRecorder recorder(model.get());
    runCheck(*model);
    QCOMPARE(files.callCount(kPathB), 0);
    // Left out of the scan, it leaves the offline set too.
    QCOMPARE(availabilityLines(recorder.takeLines()),
             (QStringList{offlineLine(2, false), offlineLine(1, true)}));
    QVERIFY(!model->isItemOffline(2));
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

// With nothing to scan, a request still sends its signal but starts neither a scan nor the timer,
// so the model is idle without any wait. The offline set stays as it was, unlike in the previous
// test, where clip 1 made a scan run.
void TestMediaAvailabilityMonitor::modelWithoutScannableClips()
{
    FakeFileCheck files;
    auto model = newModel(files);
    PlaylistSignalRecorder recorder(model.get());
    model->requestMediaAvailabilityCheck();
    QVERIFY(model->isMediaAvailabilityIdle());
    QVERIFY(!MonitorAccess::isStepTimerActive(monitorOf(*model)));

    addClip(*model, 1, kPathA);
    Access::setAnalysisState(*model, 1, {});
    Access::setOffline(*model, 1, true);  // not cleared: no scan runs at all
    model->requestMediaAvailabilityCheck();
    QVERIFY(model->isMediaAvailabilityIdle());
    QCOMPARE(files.callCount(kPathA), 0);
    QVERIFY(model->isItemOffline(1));
    QCOMPARE(recorder.lines(), (QStringList{QStringLiteral("mediaAvailabilityCheckRequested()"),
                                            QStringLiteral("mediaAvailabilityCheckRequested()")}));
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestMediaAvailabilityMonitor::suspendStopsEverything()
{
    FakeFileCheck files;
    auto model = newModel(files, kLongTimeoutMs);
    addClip(*model, 1, kPathA);
    addClip(*model, 2, kPathB);
    Access::setOffline(*model, 2, true);
    files.hang(kPathA);
    PlaylistSignalRecorder recorder(model.get());
    model->requestMediaAvailabilityCheck();
    QTRY_COMPARE(files.runningCount(), 1);
    recorder.clear();

    // Idle holds right after this call although the probe of A is still blocked: suspension gives
    // up the scan without waiting for its threads.
    model->suspendMediaAvailabilityChecks();
    QVERIFY(model->isMediaAvailabilityIdle());
    QVERIFY(!MonitorAccess::isStepTimerActive(monitorOf(*model)));
    files.release(kPathA);
    QVERIFY(files.waitUntilIdle(5000));
    QTest::qWait(100);
    // Both ways into a scan are tried after suspension. The empty recorder below shows that the
    // request does not even send its signal any more.
    model->requestMediaAvailabilityCheck();
    monitorOf(*model).startScanUnlessSuspended();
    QVERIFY(model->isMediaAvailabilityIdle());
    QVERIFY(recorder.lines().isEmpty());
    QCOMPARE(files.callCount(kPathA), 1);
    // The last state still answers.
    QVERIFY(!model->isItemOffline(1));
    QVERIFY(model->isItemOffline(2));
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestMediaAvailabilityMonitor::receiverChangingClipsStopsAnnouncements()
{
    FakeFileCheck files;
    auto model = newModel(files);
    addClip(*model, 1, kPathA);
    addClip(*model, 2, kPathB);
    addClip(*model, 3, QStringLiteral("/share/c.mp4"));
    QList<quint64> announced;
    // The handler runs inside the emission, so the clip set changes while the monitor is still
    // working through its announcements.
    QObject::connect(model.get(), &PlaylistModel::itemMediaAvailabilityChanged, model.get(),
                     [&](quint64 id, bool) {
                         announced << id;
                         // Restricts the removal to the first signal. All three files are missing,
                         // so clips 2 and 3 would have been next.
                         if (announced.size() == 1)
                             model->removeItem(3);
                     });
    runCheck(*model);
    // Clip 2 stays unannounced: it is already in the offline set, so a later scan sees no change
    // to report.
    QCOMPARE(announced, QList<quint64>{1});
    // The set already holds the scan's state; the removed clip left it.
    QVERIFY(model->isItemOffline(1) && model->isItemOffline(2));
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestMediaAvailabilityMonitor::receiverSuspendingStopsAnnouncements()
{
    FakeFileCheck files;
    auto model = newModel(files);
    addClip(*model, 1, kPathA);
    addClip(*model, 2, kPathB);
    QList<quint64> announced;
    QObject::connect(model.get(), &PlaylistModel::itemMediaAvailabilityChanged, model.get(),
                     [&](quint64 id, bool) {
                         announced << id;
                         // Suspending from inside the first signal cuts off the one for clip 2.
                         // Its state was stored before the signals began, so isItemOffline(2) is
                         // still true afterwards.
                         model->suspendMediaAvailabilityChecks();
                     });
    runCheck(*model);
    QCOMPARE(announced, QList<quint64>{1});
    QVERIFY(model->isItemOffline(2));
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestMediaAvailabilityMonitor::setOfflineDuringScan()
{
    FakeFileCheck files;
    auto model = newModel(files, kLongTimeoutMs);
    addClip(*model, 1, kPathA);  // throws: keeps what was set in between
    addClip(*model, 2, kPathB);  // present: takes its outcome
    files.setThrows(kPathA, true);
    files.setExists(kPathB, true);
    files.hang(kPathA);
    files.hang(kPathB);
    PlaylistSignalRecorder recorder(model.get());
    model->requestMediaAvailabilityCheck();
    // Both probes have to be under way before the states are set, or this would test a start state
    // and not a change during the scan.
    QTRY_COMPARE(files.runningCount(), 2);
    const quint64 generation = MonitorAccess::generation(monitorOf(*model));
    Access::setOffline(*model, 1, true);
    Access::setOffline(*model, 2, true);
    // Setting the offline state is not a clip change and does not restart the scan.
    QCOMPARE(MonitorAccess::generation(monitorOf(*model)), generation);
    files.releaseAll();
    QTRY_VERIFY(model->isMediaAvailabilityIdle());
    // The kept state is the one at the end of the scan. Clip 1 was online when the scan began, was
    // set offline during it, and stays offline after the throw.
    QVERIFY(model->isItemOffline(1));
    QVERIFY(!model->isItemOffline(2));
    // Clip 2 counts as changed because it is compared with the state set in between, not with the
    // one at the start. Clip 1 has no line, since Access::setOffline sends no such signal.
    QCOMPARE(availabilityLines(recorder.takeLines()), QStringList{offlineLine(2, false)});
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestMediaAvailabilityMonitor::lastAvailableIsPrunedToScannedPaths()
{
    FakeFileCheck files;
    auto model = newModel(files);
    addClip(*model, 1, kPathA);
    files.setExists(kPathA, true);
    // No clip uses this path, so the scan has to drop the entry. Otherwise the record would keep
    // growing as clips come and go.
    MonitorAccess::setLastAvailableAgo(monitorOf(*model), QStringLiteral("/gone.mp4"), 10);
    runCheck(*model);
    QCOMPARE(MonitorAccess::lastAvailablePaths(monitorOf(*model)), QStringList{kPathA});
    // A was found by the scan just now. B has no entry at all, which counts as not recently seen.
    QVERIFY(monitorOf(*model).wasRecentlyAvailable(kPathA));
    QVERIFY(!monitorOf(*model).wasRecentlyAvailable(kPathB));
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestMediaAvailabilityMonitor::modelDestroyedWhileProbesRun()
{
    FakeFileCheck files;
    {
        auto model = newModel(files, kLongTimeoutMs);
        addClip(*model, 1, kPathA);
        addClip(*model, 2, kPathB);
        files.hang(kPathA);
        files.hang(kPathB);
        model->requestMediaAvailabilityCheck();
        QTRY_COMPARE(files.runningCount(), 2);
    }
    // The threads own their job and their copy of the check; they end on their own.
    files.releaseAll();
    QVERIFY(files.waitUntilIdle(5000));
    // Gives anything a late probe may still post time to surface while the event loop runs, now
    // that the model is gone.
    QTest::qWait(50);
}

// The test class is declared in a .cpp file, so its moc output has to be included here, after the
// class, for Q_OBJECT to link.
PLOVIS_TEST_GUILESS_MAIN(TestMediaAvailabilityMonitor)
#include "tst_mediaavailabilitymonitor.moc"
