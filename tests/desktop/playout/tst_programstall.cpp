/*
 * Checks how a frozen program output is recognised and reported, in two layers. The first feeds
 * plain values to the stall classifier, the freshness and end-margin checks, the once-per-change
 * claim and the log line formatter, with rows on both sides of each limit. The second drives a
 * real controller over the fake engine: a TAKE, then polls that move time on, with render and deck
 * frame ages injected where a stall is wanted. Results are read from the controller's queries, the
 * captured log and the recording message centre, so a stall has to show up in all three.
 */
#include "playout/programplayoutcontroller.h"
#include "playout/programstall.h"

#include "support/logcapture.h"
#include "support/programplayoutrig.h"
#include "support/recordingmessagecentre.h"
#include "support/recordingplayoutview.h"
#include "support/testmain.h"
#include "video/fakedualdeckengine.h"

#include <QtTest>

#include <limits>
#include <memory>

using plovis::test::LogCapture;

// The data-driven tests carry these types through addColumn and QFETCH, which look them up in Qt's
// meta-type system. The macro specialises a Qt template, so it stands at global scope, ahead of
// the first use.
Q_DECLARE_METATYPE(ProgramStallSample)
Q_DECLARE_METATYPE(ProgramStallKind)

namespace {

// A 25 fps video file playing normally, 3 s after its TAKE, render loop fresh.
ProgramStallSample playingVideo()
{
    ProgramStallSample sample;
    sample.renderRunning = true;
    sample.renderFrameAgeMs = 16;
    sample.onAirActive = true;
    sample.playingFile = true;
    sample.deckVideoFile = true;
    sample.rate = 1.0;
    // Far enough past the TAKE that the quiet time after it is over, and the 40 ms old frame
    // clearly arrived after the change. Rows derived from this sample therefore start from a state
    // with nothing to report.
    sample.sinceChangeMs = 3000;
    sample.deckFrameAgeMs = 40;
    sample.deckFrameIntervalMs = 40;
    return sample;
}

// The deck's newest frame this old, everything else as playingVideo.
ProgramStallSample frozenVideo(qint64 frameAgeMs, qint64 intervalMs = 40, qint64 sinceChangeMs = 3000)
{
    // The relation of frameAgeMs to sinceChangeMs matters as much as the age itself. With 1000 and
    // 3000 the newest frame came 2000 ms after the TAKE; with 9000 and 5000 it is 4000 ms older
    // than the TAKE, so the new clip has not shown a frame yet.
    ProgramStallSample sample = playingVideo();
    sample.deckFrameAgeMs = frameAgeMs;
    sample.deckFrameIntervalMs = intervalMs;
    sample.sinceChangeMs = sinceChangeMs;
    return sample;
}

// What differs between the clips of a rig; the start and end modes are fixed in requestsOf.
// Without an Out point the clip runs to the end of its file.
struct TestClip
{
    PlaylistMediaType mediaType = PlaylistMediaType::Video;
    std::optional<qint64> outPointMs;
};

// Clips that start with Play and end with Pause, two videos unless given.
struct Rig : ProgramPlayoutRig<RecordingPlayoutView, RecordingMessageCentre>
{
    explicit Rig(const QList<TestClip>& clips = {TestClip{}, TestClip{}})
        : ProgramPlayoutRig(requestsOf(clips))
    {
    }

    // Static because it runs while the base class is still being constructed, before any member of
    // the rig may be used. The requests keep the order of the clips, so ids[n] belongs to
    // clips[n].
    static QList<PlaylistItemRequest> requestsOf(const QList<TestClip>& clips)
    {
        QList<PlaylistItemRequest> requests;
        for (const TestClip& clip : clips) {
            PlaylistItemRequest request = playoutClip(clip.mediaType, PlaylistStartMode::Play, PlaylistEndMode::Pause);
            request.settings.outPointMs = clip.outPointMs;
            requests.append(request);
        }
        return requests;
    }
};

} // namespace

// Declared here because the macro cannot stand inside the unnamed namespace that holds TestClip.
Q_DECLARE_METATYPE(TestClip)

class TestProgramStall : public QObject
{
    Q_OBJECT

private slots:
    void classify_data();
    void classify();
    void kindNames();
    void renderFreshness_data();
    void renderFreshness();
    void endMargin_data();
    void endMargin();
    void reportOncePerOnAirChange();
    void stallLineFormat();
    void stallLineWithoutStatus();
    void healthyPlayoutNeverReports();
    void stalledOutputReportsOncePerOnAirChange();
    void stoppedRenderLoopReportsWithNothingOnAir();
    void positionTimedWhilePlayingVideo();
    void positionNotTimedNearEnd();
    void positionNotTimedAtPendingEnd();
    void positionNotTimedForStill_data();
    void positionNotTimedForStill();
    void nothingOnAir();
};

// The rows pin down the order of the checks and the limits. The frame timeout is the larger of
// 1000 ms and three frame intervals: 40 ms gives 120, so 1000 applies, while 1000 ms gives 3000.
// Limits are inclusive, so an age equal to the timeout already counts as a stall.
void TestProgramStall::classify_data()
{
    QTest::addColumn<ProgramStallSample>("sample");
    QTest::addColumn<ProgramStallKind>("expected");

    const auto None = ProgramStallKind::None;
    const auto Render = ProgramStallKind::Render;
    const auto Frames = ProgramStallKind::OnAirFrames;

    // Nothing is on air in this sample, so the result comes from the render loop alone. An age of
    // -1 means unknown and is not treated as a stall, and neither is any age while the loop is not
    // running.
    ProgramStallSample idle;
    idle.renderRunning = true;
    idle.renderFrameAgeMs = 1000;
    QTest::newRow("render 1000 ms old, nothing on air") << idle << Render;
    idle.renderFrameAgeMs = 999;
    QTest::newRow("render 999 ms old") << idle << None;
    idle.renderFrameAgeMs = -1;
    QTest::newRow("render age unknown") << idle << None;
    idle.renderRunning = false;
    idle.renderFrameAgeMs = 60000;
    QTest::newRow("render loop not running") << idle << None;

    // A render stall affects the output whatever the deck does, so it has to win even for a paused
    // clip, which is exempt from the frame check.
    ProgramStallSample paused = frozenVideo(60000);
    paused.playingFile = false;
    paused.renderFrameAgeMs = 1000;
    QTest::newRow("render before every program exemption") << paused << Render;

    QTest::newRow("playing normally") << playingVideo() << None;
    QTest::newRow("25 fps, frame 1000 ms old, 3000 ms after take") << frozenVideo(1000) << Frames;
    QTest::newRow("25 fps, frame 999 ms old") << frozenVideo(999) << None;
    QTest::newRow("1 fps, frame 2999 ms old") << frozenVideo(2999, 1000, 10000) << None;
    QTest::newRow("1 fps, frame 3000 ms old") << frozenVideo(3000, 1000, 10000) << Frames;
    // An unknown or zero interval must not shrink the timeout to nothing; the 1000 ms floor
    // applies, as the 999 and 1000 ms rows show.
    QTest::newRow("interval unknown: timeout 1000") << frozenVideo(1000, -1) << Frames;
    QTest::newRow("interval 0: timeout 1000") << frozenVideo(999, 0) << None;
    // With -1 there is no change to wait for, so neither the quiet time after a TAKE nor the
    // longer wait for a first frame holds the report back.
    QTest::newRow("never changed counts as long ago") << frozenVideo(1000, 40, -1) << Frames;
    QTest::newRow("deck frame age unknown") << frozenVideo(-1) << None;

    // Right after a TAKE nothing is reported.
    QTest::newRow("since change 0") << frozenVideo(0, 40, 0) << None;
    // The frame came 99 ms after the TAKE and is past the 1000 ms timeout, so it is the quiet time
    // of 1500 ms that holds the report back here. One millisecond later that time is over.
    QTest::newRow("since change 1499") << frozenVideo(1400, 40, 1499) << None;
    QTest::newRow("since change 1500, frame after take") << frozenVideo(1000, 40, 1500) << Frames;

    // No frame since the TAKE: wait for max(5000, timeout).
    QTest::newRow("no frame since take, 4999 ms") << frozenVideo(9000, 40, 4999) << None;
    QTest::newRow("no frame since take, 5000 ms") << frozenVideo(9000, 40, 5000) << Frames;
    // At 0.5 fps the interval is 2000 ms and the timeout 6000 ms, which exceeds the 5000 ms floor.
    // A slow file gets the longer wait for its first frame.
    QTest::newRow("no frame since take, 0.5 fps, 5999 ms") << frozenVideo(9000, 2000, 5999) << None;
    QTest::newRow("no frame since take, 0.5 fps, 6000 ms") << frozenVideo(9000, 2000, 6000) << Frames;

    // Builds a new sample for each row, so a change made for one exemption does not carry over
    // into the next.
    const auto exempt = [&](const char* name, auto change) {
        ProgramStallSample sample = frozenVideo(60000);
        change(sample);
        QTest::newRow(name) << sample << None;
    };
    exempt("nothing on air", [](ProgramStallSample& s) { s.onAirActive = false; });
    exempt("paused", [](ProgramStallSample& s) { s.playingFile = false; });
    exempt("audio-only file", [](ProgramStallSample& s) { s.deckVideoFile = false; });
    exempt("still image", [](ProgramStallSample& s) { s.stillImage = true; });
    exempt("at or near the end", [](ProgramStallSample& s) { s.atEnd = true; });
    exempt("parked or preparing deck", [](ProgramStallSample& s) { s.deckBusy = true; });
    exempt("full FTB", [](ProgramStallSample& s) { s.fullyBlack = true; });
    exempt("rate 0", [](ProgramStallSample& s) { s.rate = 0.0; });

    // A quarter of the speed spreads 40 ms frames to 160 ms, still far below the 1000 ms timeout,
    // so slow playback is no reason to stay quiet. A rate of 0 is different, since no new frame is
    // due.
    ProgramStallSample slow = frozenVideo(1000);
    slow.rate = 0.25;
    QTest::newRow("slow rate still reports") << slow << Frames;
    QTest::newRow("huge interval, no overflow")
        << frozenVideo(std::numeric_limits<qint64>::max() - 1, std::numeric_limits<qint64>::max() / 2) << None;
}

void TestProgramStall::classify()
{
    QFETCH(ProgramStallSample, sample);
    QFETCH(ProgramStallKind, expected);
    QCOMPARE(classifyProgramStall(sample), expected);
}

void TestProgramStall::kindNames()
{
    QCOMPARE(stallKindName(ProgramStallKind::None), "none");
    QCOMPARE(stallKindName(ProgramStallKind::Render), "render");
    QCOMPARE(stallKindName(ProgramStallKind::OnAirFrames), "on-air-frames");
    // A value outside the enumerators must still give a printable name for the log.
    QCOMPARE(stallKindName(ProgramStallKind(7)), "none");
}

// Freshness needs positive evidence: a running loop and a known age below 1000 ms. An unknown age
// is therefore not fresh, although the classifier does not call it a stall either.
void TestProgramStall::renderFreshness_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<qint64>("ageMs");
    QTest::addColumn<bool>("fresh");
    QTest::newRow("0 ms") << true << qint64(0) << true;
    QTest::newRow("999 ms") << true << qint64(999) << true;
    QTest::newRow("1000 ms") << true << qint64(1000) << false;
    QTest::newRow("unknown") << true << qint64(-1) << false;
    QTest::newRow("loop stopped") << false << qint64(10) << false;
}

void TestProgramStall::renderFreshness()
{
    QFETCH(bool, running);
    QFETCH(qint64, ageMs);
    QFETCH(bool, fresh);
    QCOMPARE(isRenderLoopFresh(running, ageMs), fresh);
    // Fresh and a render stall never hold together.
    ProgramStallSample sample;
    sample.renderRunning = running;
    sample.renderFrameAgeMs = ageMs;
    // The reverse cannot be asserted: an unknown age or a stopped loop is not fresh, yet
    // classifies as None.
    if (fresh)
        QCOMPARE(classifyProgramStall(sample), ProgramStallKind::None);
}

// The margin is the larger of 500 ms and two frame intervals: 40 ms gives 80, so 500 applies,
// while 1000 ms gives 2000. A remainder equal to the margin counts as near, and an unknown
// position or end never does in these rows.
void TestProgramStall::endMargin_data()
{
    QTest::addColumn<qint64>("positionMs");
    QTest::addColumn<qint64>("endMs");
    QTest::addColumn<qint64>("intervalMs");
    QTest::addColumn<bool>("near");
    QTest::newRow("25 fps, 501 ms before") << qint64(9499) << qint64(10000) << qint64(40) << false;
    QTest::newRow("25 fps, 500 ms before") << qint64(9500) << qint64(10000) << qint64(40) << true;
    QTest::newRow("past the end") << qint64(10500) << qint64(10000) << qint64(40) << true;
    QTest::newRow("1 fps, 2001 ms before") << qint64(7999) << qint64(10000) << qint64(1000) << false;
    QTest::newRow("1 fps, 2000 ms before") << qint64(8000) << qint64(10000) << qint64(1000) << true;
    QTest::newRow("interval unknown") << qint64(9500) << qint64(10000) << qint64(-1) << true;
    QTest::newRow("position unknown") << qint64(-1) << qint64(10000) << qint64(40) << false;
    QTest::newRow("end unknown") << qint64(9999) << qint64(-1) << qint64(40) << false;
    // The whole clip is shorter than the margin, so it is near its end from the first frame.
    QTest::newRow("short clip") << qint64(0) << qint64(300) << qint64(40) << true;
    // Twice this interval does not fit a qint64. The margin must still come out larger than the
    // 10000 ms left; a product wrapped to a negative value would fall back to 500 and give false.
    QTest::newRow("huge interval")
        << qint64(0) << qint64(10000) << std::numeric_limits<qint64>::max() << true;
}

void TestProgramStall::endMargin()
{
    QFETCH(qint64, positionMs);
    QFETCH(qint64, endMs);
    QFETCH(qint64, intervalMs);
    QFETCH(bool, near);
    QCOMPARE(isWithinEndMargin(positionMs, endMs, intervalMs), near);
}

void TestProgramStall::reportOncePerOnAirChange()
{
    // The caller keeps both values between polls, and the claim updates them. The flag is needed
    // beside the counter because a remembered 0 would otherwise look like a report already made
    // for change counter 0.
    quint64 reportedCount = 0;
    bool reported = false;
    // The first stall after start is reported, even at change counter 0.
    int reports = 0;
    // Ten minutes of 100 ms polls on one ON AIR clip.
    for (int poll = 0; poll < 6000; ++poll)
        reports += claimProgramStallReport(0, reportedCount, reported) ? 1 : 0;
    QCOMPARE(reports, 1);
    QVERIFY(reported);

    // The next TAKE (and OFF AIR) moves the counter: reported again, once.
    QVERIFY(claimProgramStallReport(2, reportedCount, reported));
    QVERIFY(!claimProgramStallReport(2, reportedCount, reported));
    QCOMPARE(reportedCount, quint64(2));
    QVERIFY(claimProgramStallReport(3, reportedCount, reported));
}

// The kind is written as a name, while phase and cue state stay plain numbers. Rates have six
// significant digits, so 1/3 becomes 0.333333, and the status text is appended as it is, quotes
// included.
void TestProgramStall::stallLineFormat()
{
    ProgramStallLogFields fields;
    fields.kind = ProgramStallKind::OnAirFrames;
    fields.itemId = 12;
    fields.phase = 2;
    fields.playing = true;
    fields.rate = 1.0 / 3.0;
    fields.ftbCoverage = 1.0;
    fields.positionMs = 4321;
    fields.presentedMs = 4280;
    fields.epoch = 9;
    fields.sinceChangeMs = 61000;
    fields.cueItemId = 13;
    fields.cueState = 3;
    fields.statusText = QStringLiteral("onAirDeck=0 cueDeck=1 \"quoted\"");
    QCOMPARE(formatProgramStallLine(fields),
             QStringLiteral("PROGRAM_STALL kind=on-air-frames item=12 phase=2 playing=1 rate=0.333333 ftb=1 "
                            "positionMs=4321 presentedMs=4280 epoch=9 sinceChangeMs=61000 cue=13 cueState=3 "
                            "onAirDeck=0 cueDeck=1 \"quoted\""));
}

// Fields left alone print their defaults: -1 for times that are unknown and 0 for items and
// states. Without a status text the line ends after cueState, with no trailing space.
void TestProgramStall::stallLineWithoutStatus()
{
    ProgramStallLogFields fields;
    fields.kind = ProgramStallKind::Render;
    fields.rate = 1.25;
    QCOMPARE(formatProgramStallLine(fields),
             QStringLiteral("PROGRAM_STALL kind=render item=0 phase=0 playing=0 rate=1.25 ftb=0 positionMs=-1 "
                            "presentedMs=-1 epoch=0 sinceChangeMs=-1 cue=0 cueState=0"));
}

// The fake's compositor reports no frame ages: ten minutes of playout and a second TAKE stay
// quiet, and the sync link's queries agree.
void TestProgramStall::healthyPlayoutNeverReports()
{
    Rig rig;
    LogCapture log;
    rig.takeOnAir(rig.ids[0]);
    // The polls add up to ten minutes, far beyond the fake's 10000 ms files, so they also cover a
    // clip that has reached its end and paused there.
    for (int poll = 0; poll < 600; ++poll)
        rig.poll(1000);
    rig.takeOnAir(rig.ids[1]);
    rig.poll(5000);
    QVERIFY(!log.contains(QStringLiteral("PROGRAM_STALL")));
    QVERIFY(rig.centre.messages.isEmpty());
    QVERIFY(!rig.controller->isProgramStalled());
    // An unknown render age is not fresh.
    QVERIFY(!rig.controller->isRenderFresh());
}

// Frames stop arriving while a video plays: one line and one message however long it lasts, and
// a new report after the next TAKE.
void TestProgramStall::stalledOutputReportsOncePerOnAirChange()
{
    Rig rig;
    LogCapture log;
    rig.takeOnAir(rig.ids[0]);
    rig.poll(3000);
    QVERIFY(!rig.controller->isProgramStalled());

    // The newest deck frame stays 2000 ms old at every poll. At 3000 ms after the TAKE that frame
    // came after the change and is past the 1000 ms timeout, while the 20 ms render age keeps the
    // render check out of it.
    FakeDualDeckEngine::RenderTiming frozen;
    frozen.renderAgeMs = 20;
    frozen.deckFrameAgeMs = 2000;
    frozen.deckFrameIntervalMs = 40;
    rig.engine->setRenderTiming(frozen);
    for (int poll = 0; poll < 6000; ++poll)
        rig.poll();
    QVERIFY(rig.controller->isProgramStalled());
    QVERIFY(rig.controller->isRenderFresh());
    // The space after the item id keeps item 1 from matching a line for item 12.
    const auto lines = log.matching(QStringLiteral("PROGRAM_STALL kind=on-air-frames item=%1 ").arg(rig.ids[0]));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtWarningMsg);
    QCOMPARE(rig.centre.count(RecordingMessageCentre::Severity::Error, QStringLiteral("PROGRAM")), 1);

    // Right after the next TAKE nothing is reported; once the new deck should have frames, it is.
    rig.takeOnAir(rig.ids[1]);
    // The frozen timing is still set on the engine. At 1000 ms the new clip is within the quiet
    // time; at 3000 ms the 2000 ms old frame counts as having arrived after this TAKE, so the
    // stall is reported again under the new item.
    rig.poll(1000);
    QCOMPARE(log.matching(QStringLiteral("PROGRAM_STALL")).size(), 1);
    rig.poll(2000);
    QCOMPARE(log.matching(QStringLiteral("PROGRAM_STALL kind=on-air-frames item=%1 ").arg(rig.ids[1])).size(), 1);
    QCOMPARE(log.matching(QStringLiteral("PROGRAM_STALL")).size(), 2);
    QCOMPARE(rig.centre.count(RecordingMessageCentre::Severity::Error, QStringLiteral("PROGRAM")), 2);
}

// Needs no TAKE, because the render check does not depend on a clip. Two polls at 1000 ms give a
// single line, with item 0 for nothing on air.
void TestProgramStall::stoppedRenderLoopReportsWithNothingOnAir()
{
    Rig rig;
    LogCapture log;
    FakeDualDeckEngine::RenderTiming timing;
    timing.renderAgeMs = 999;
    rig.engine->setRenderTiming(timing);
    rig.poll();
    QVERIFY(rig.controller->isRenderFresh());
    QVERIFY(!rig.controller->isProgramStalled());

    timing.renderAgeMs = 1000;
    rig.engine->setRenderTiming(timing);
    rig.poll();
    rig.poll();
    QVERIFY(!rig.controller->isRenderFresh());
    QVERIFY(rig.controller->isProgramStalled());
    QCOMPARE(log.matching(QStringLiteral("PROGRAM_STALL kind=render item=0 ")).size(), 1);
}

void TestProgramStall::positionTimedWhilePlayingVideo()
{
    Rig rig;
    rig.takeOnAir(rig.ids[0]);
    rig.poll(2000);
    QVERIFY(rig.controller->isOnAirPositionTimed());
    // The controller hands on the engine's presented position while video is on air, and -1 stands
    // for none.
    const qint64 presented = rig.controller->presentedPositionMs();
    QVERIFY(presented >= 0);
    QCOMPARE(presented, rig.controller->playoutBackend().engine().presentedPositionMs());
    QVERIFY(rig.controller->isOnAirPlaying());
}

void TestProgramStall::positionNotTimedNearEnd()
{
    // The fake's files last 10000 ms; an Out point at 6000 ends the clip earlier.
    Rig rig({TestClip{}, TestClip{PlaylistMediaType::Video, 6000}});
    rig.takeOnAir(rig.ids[0]);
    // Leaves 501 ms of the 10000 ms file, just outside the 500 ms margin; the next millisecond
    // reaches it.
    rig.poll(9499);
    QVERIFY(rig.controller->isOnAirPositionTimed());
    rig.poll(1);  // within 500 ms of the end
    QVERIFY(!rig.controller->isOnAirPositionTimed());

    rig.takeOnAir(rig.ids[1]);
    // The Out point at 6000 sets the end here: 600 ms are left at 5400, and 500 ms at 5500.
    // Measured against the file's own end, both positions would still be timed.
    rig.poll(5400);
    QVERIFY(rig.controller->isOnAirPositionTimed());
    rig.poll(100);
    QVERIFY(!rig.controller->isOnAirPositionTimed());
}

void TestProgramStall::positionNotTimedAtPendingEnd()
{
    Rig rig;
    rig.takeOnAir(rig.ids[0]);
    rig.poll(1000);
    QVERIFY(rig.controller->isOnAirPositionTimed());
    // At 1000 ms the clip is far from the end margin, so the pending end of stream is what must
    // switch the timing off. Polling the controller instead of servicing the backend would let it
    // take the end first.
    rig.engine->injectEndOfStream();
    rig.controller->playoutBackend().service();  // the end is pending, the poll has not taken it yet
    QVERIFY(!rig.controller->isOnAirPositionTimed());
}

void TestProgramStall::positionNotTimedForStill_data()
{
    QTest::addColumn<TestClip>("clip");
    QTest::newRow("still image") << TestClip{PlaylistMediaType::StillImage, std::nullopt};
    QTest::newRow("timed still image") << TestClip{PlaylistMediaType::StillImage, 5000};
}

// The phase check makes sure the still is really on air and playing, so its media type is the
// reason for the missing position. The timed still has 4000 ms left, well outside the end margin.
void TestProgramStall::positionNotTimedForStill()
{
    QFETCH(TestClip, clip);
    Rig rig({clip});
    rig.takeOnAir(rig.ids[0]);
    rig.poll(1000);
    QCOMPARE(rig.controller->programDeckClip().phase(), DeckClipPhase::Playing);
    QVERIFY(!rig.controller->isOnAirPositionTimed());
    QCOMPARE(rig.controller->presentedPositionMs(), -1);
    QVERIFY(!rig.controller->isProgramStalled());
}

// Covers both ways to have nothing on air, before the first TAKE and after OFF AIR. The second
// shows that the position of the cleared clip does not linger.
void TestProgramStall::nothingOnAir()
{
    Rig rig;
    rig.poll(100);
    QVERIFY(!rig.controller->isOnAirPositionTimed());
    QCOMPARE(rig.controller->presentedPositionMs(), -1);
    QVERIFY(!rig.controller->isProgramStalled());

    rig.takeOnAir(rig.ids[0]);
    rig.controller->clearOnAir();
    QVERIFY(!rig.controller->isOnAirPositionTimed());
    QCOMPARE(rig.controller->presentedPositionMs(), -1);
}

PLOVIS_TEST_GUILESS_MAIN(TestProgramStall)

#include "tst_programstall.moc"
