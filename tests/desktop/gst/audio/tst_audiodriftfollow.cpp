// plovisdriftfollow: the control loop as a pure step fed virtual time, the element's test and
// pass-through modes through GstHarness, and a live pipeline into a simulated device sink.

#include "support/logcapture.h"
#include "support/testmain.h"

#include "audiotestbuffers.h"
#include "gst/audio/audio_drift_follow.h"
#include "gst/audio/kernels/driftfollowloop.h"
#include "simulatedaudiosink.h"

#include <gst/check/gstharness.h>

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <array>
#include <limits>
#include <vector>

using namespace plovis::test;

namespace {

// A device clock that runs `ppm` fast against the pipeline clock, read every `stepSeconds`;
// the applied offset grows by the rate the loop returns, as the resampler makes it.
struct VirtualDevice
{
    double ppm = 0.0;
    double stepSeconds = 0.02;
    double now = 1.0;
    double offset = 0.0;
    double rawBase = 0.003;
    double rawStep = 0.0;  // a persisting step in the reading (s)
    DriftCalibration calibration{1, 2, 1, 1};

    DriftLoopStep step(DriftFollowLoop& loop, double extraRaw = 0.0)
    {
        DriftLoopInput input;
        input.nowSeconds = now;
        input.rawSeconds = rawBase + ppm * 1e-6 * (now - 1.0) + rawStep + extraRaw;
        input.calibration = calibration;
        input.appliedOffsetSeconds = offset;
        input.haveOutput = true;
        const DriftLoopStep result = loop.step(input);
        if (result.events & DriftLoopStep::Jumped)
            offset += double(result.jumpNs) / 1e9;
        offset += result.rate * stepSeconds;
        now += stepSeconds;
        return result;
    }
};

} // namespace

class TestAudioDriftFollow : public QObject
{
    Q_OBJECT

private:
    static double doubleProperty(GstElement* element, const char* name)
    {
        double value = 0.0;
        g_object_get(element, name, &value, nullptr);
        return value;
    }
    static bool boolProperty(GstElement* element, const char* name)
    {
        gboolean value = FALSE;
        g_object_get(element, name, &value, nullptr);
        return value;
    }
    // A pipeline parsed from the description, playing on the system clock; null when it does not
    // parse. The caller unrefs both.
    static GstElement* playOnSystemClock(const char* description, GstClock** clock)
    {
        GstElement* pipeline = gst_parse_launch(description, nullptr);
        if (!pipeline)
            return nullptr;
        *clock = gst_system_clock_obtain();
        gst_pipeline_use_clock(GST_PIPELINE(pipeline), *clock);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        return pipeline;
    }

    enum class Quiet { DigitalSilence, GapBuffers, FaintNoise };

    // The left channel out of a follower at a fixed rate, fed 0.5 s of a tone, `quietBlocks` of
    // 10 ms of quiet and then 0.2 s of a 1 kHz cosine, whose first frame is a step to 0.5.
    static std::vector<float> toneAfterQuiet(double ppm, int quietBlocks, Quiet quiet, quint64* unfiltered)
    {
        GstHarness* h = gst_harness_new("plovisdriftfollow");
        gst_harness_set_src_caps(h, floatCaps(2));
        g_object_set(h->element, "test-ppm", ppm, nullptr);
        std::vector<float> left;
        const auto pull = [&] {
            while (GstBuffer* out = gst_harness_try_pull(h)) {
                const std::vector<float> samples = floatSamples(out);
                for (std::size_t i = 0; i < samples.size(); i += 2)
                    left.push_back(samples[i]);
                gst_buffer_unref(out);
            }
        };
        int block = 0;
        const auto push = [&](std::vector<float> samples, bool gap) {
            GstBuffer* in = floatBuffer(samples, GstClockTime(block) * 10 * GST_MSECOND, 10 * GST_MSECOND);
            if (gap)
                GST_BUFFER_FLAG_SET(in, GST_BUFFER_FLAG_GAP);
            gst_harness_push(h, in);
            ++block;
            pull();
        };
        for (int i = 0; i < 50; ++i)
            push(sineFrames(480, 2, 440.0, 0.5, std::size_t(i) * 480), false);
        for (int i = 0; i < quietBlocks; ++i)
            push(std::vector<float>(960, quiet == Quiet::FaintNoise ? 1e-9f * float(1 - 2 * (i % 2)) : 0.0f),
                 quiet == Quiet::GapBuffers);
        for (int i = 0; i < 20; ++i) {
            std::vector<float> tone(960);
            for (std::size_t f = 0; f < 480; ++f)
                tone[2 * f] = tone[2 * f + 1] = float(0.5 * std::cos(2.0 * M_PI * 1000.0 * double(i * 480 + int(f)) / 48000.0));
            push(tone, false);
        }
        g_object_get(h->element, "unfiltered-frames", unfiltered, nullptr);
        gst_harness_teardown(h);
        return left;
    }

private slots:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        QVERIFY(registerDriftFollowElement());
        QVERIFY(registerSimulatedAudioSink());
    }

    void loopSettlesOnDeviceDrift_data()
    {
        QTest::addColumn<double>("ppm");
        QTest::addColumn<bool>("bySettling");
        QTest::addColumn<uint>("maxJumps");
        QTest::newRow("+50 ppm settles") << 50.0 << true << 0u;
        QTest::newRow("-120 ppm by the time limit") << -120.0 << false << 0u;
        // The loop's lag lets a large drift pass 25 ms once or twice before it is followed.
        QTest::newRow("+800 ppm by the time limit") << 800.0 << false << 3u;
    }

    void loopSettlesOnDeviceDrift()
    {
        QFETCH(double, ppm);
        QFETCH(bool, bySettling);
        QFETCH(uint, maxJumps);
        DriftFollowLoop loop;
        VirtualDevice device;
        device.ppm = ppm;
        double syncedAt = -1.0;
        unsigned events = 0;
        for (int i = 0; i < 200 * 50 && syncedAt < 0.0; ++i) {
            const DriftLoopStep step = device.step(loop);
            events |= step.events;
            if (loop.synced())
                syncedAt = step.followSeconds;
            else
                QVERIFY(loop.progress() < 1.0);
        }
        QVERIFY2(syncedAt >= 60.0 && syncedAt < 180.0 + 0.05, qPrintable(QString::number(syncedAt)));
        QCOMPARE(bool(events & DriftLoopStep::SyncedBySettling), bySettling);
        QCOMPARE(bool(events & DriftLoopStep::SyncedByLimit), !bySettling);
        QVERIFY(loop.jumps() <= maxJumps);
        QVERIFY(loop.rate() * ppm > 0.0);  // following the right way
        QCOMPARE(loop.progress(), 1.0);
        // The loop's slowest mode decays in about two minutes: fifteen minutes on, the rate
        // sits on the device's drift.
        for (int i = 0; i < 50 * 900; ++i)
            device.step(loop);
        QVERIFY2(std::fabs(loop.rate() * 1e6 - ppm) < 1.0, qPrintable(QString::number(loop.rate() * 1e6)));
        QVERIFY(loop.synced());
    }

    // After the device's start-up has passed, a persistent step in the reading is held for 2 s
    // before it is taken, whether the loop has synced or not.
    void persistentStepIsTakenAfterTwoSecondsAndJumps_data()
    {
        QTest::addColumn<int>("followSeconds");
        QTest::addColumn<bool>("synced");
        QTest::newRow("synced") << 70 << true;
        QTest::newRow("just after the start-up") << 6 << false;
    }

    void persistentStepIsTakenAfterTwoSecondsAndJumps()
    {
        QFETCH(int, followSeconds);
        QFETCH(bool, synced);
        DriftFollowLoop loop;
        VirtualDevice device;
        for (int i = 0; i < 50 * followSeconds; ++i)
            device.step(loop);
        QCOMPARE(loop.synced(), synced);
        device.rawStep = 0.04;
        bool jumped = false;
        double jumpAfter = 0.0;
        bool lostSync = false;
        for (int i = 0; i < 50 * 3 && !jumped; ++i) {
            const DriftLoopStep step = device.step(loop);
            jumped = step.events & DriftLoopStep::Jumped;
            lostSync = step.events & DriftLoopStep::LostSync;
            jumpAfter = (i + 1) * device.stepSeconds;
            // Before the loop has settled, the jump also takes what is still left to follow of
            // the first reading (3 ms).
            if (jumped)
                QVERIFY2(std::fabs(step.jumpMs - 40.0) < (synced ? 2.0 : 4.0), qPrintable(QString::number(step.jumpMs)));
        }
        QVERIFY(jumped);
        QCOMPARE(lostSync, synced);
        QVERIFY2(jumpAfter >= 2.0 && jumpAfter < 2.1, qPrintable(QString::number(jumpAfter)));
        QCOMPARE(loop.jumps(), 1u);
        QVERIFY(!loop.synced());
    }

    // A sound server's sink that idled reports a latency it has not settled yet: its clock runs
    // for a moment, stands still for most of a second while the pipeline clock runs on, then
    // runs again that much behind. The follower takes the new offset at once, a quarter second
    // after the reading holds steady, not 2 s later: until then the sink holds the pipeline
    // back by the whole offset and the ON AIR sound breaks up. While the clock stands still the
    // reading is not taken, so the offset is set in one jump.
    void startUpSettlingIsTakenOnceTheReadingHolds_data()
    {
        QTest::addColumn<double>("runsFor");
        QTest::addColumn<double>("standsStill");
        QTest::newRow("stands still at once") << 0.1 << 0.72;
        QTest::newRow("runs for most of a second first") << 0.9 << 0.93;
        QTest::newRow("a larger idle block") << 0.3 << 1.4;
    }

    void startUpSettlingIsTakenOnceTheReadingHolds()
    {
        QFETCH(double, runsFor);
        QFETCH(double, standsStill);
        DriftFollowLoop loop;
        VirtualDevice device;
        device.stepSeconds = 0.01;
        const double stallStart = device.now + runsFor;
        const double stallEnd = stallStart + standsStill;
        std::vector<double> jumpsAt;
        double jumpMs = 0.0;
        while (device.now < stallEnd + 3.0) {
            const double stall = std::clamp(device.now - stallStart, 0.0, standsStill);
            const double now = device.now;
            const DriftLoopStep step = device.step(loop, -stall);
            if (step.events & DriftLoopStep::Jumped) {
                jumpsAt.push_back(now);
                jumpMs = step.jumpMs;
            }
        }
        QCOMPARE(jumpsAt.size(), std::size_t(1));
        const double after = jumpsAt.front() - stallEnd;
        QVERIFY2(after >= DriftFollowLoop::kSteadyAccept - 0.02 && after < DriftFollowLoop::kSteadyAccept + 0.05,
                 qPrintable(QString::number(after)));
        QVERIFY2(std::fabs(jumpMs + standsStill * 1000.0) < 5.0, qPrintable(QString::number(jumpMs)));
        QVERIFY(std::fabs(loop.filteredSeconds() - (device.rawBase - standsStill)) < 0.002);
    }

    // During the start-up an outlier shorter than the quarter second still changes nothing.
    void shortOutlierDuringStartUpChangesNothing()
    {
        DriftFollowLoop loop;
        VirtualDevice device;
        device.stepSeconds = 0.01;
        for (int i = 0; i < 50; ++i)
            device.step(loop);
        const double filtered = loop.filteredSeconds();
        for (int i = 0; i < 15; ++i)  // 0.15 s of readings 200 ms off
            device.step(loop, -0.2);
        for (int i = 0; i < 100; ++i)
            device.step(loop);
        QVERIFY(std::fabs(loop.filteredSeconds() - filtered) < 1e-3);
        QCOMPARE(loop.jumps(), 0u);
    }

    void shortOutlierChangesNothing()
    {
        DriftFollowLoop loop;
        VirtualDevice device;
        for (int i = 0; i < 50 * 10; ++i)
            device.step(loop);
        const double filtered = loop.filteredSeconds();
        for (int i = 0; i < 50; ++i)  // one second of readings 50 ms off
            device.step(loop, 0.05);
        QCOMPARE(loop.filteredSeconds(), filtered);
        QCOMPARE(loop.jumps(), 0u);
    }

    void rateIsLimitedAndLargeDriftIsJumped()
    {
        DriftFollowLoop loop;
        VirtualDevice device;
        device.ppm = 3000.0;
        for (int i = 0; i < 50 * 120; ++i) {
            device.step(loop);
            QVERIFY(std::fabs(loop.rate()) <= DriftFollowLoop::kMaxRate);
        }
        QVERIFY(loop.jumps() > 0);
    }

    void newCalibrationRestartsFollow()
    {
        DriftFollowLoop loop;
        VirtualDevice device;
        for (int i = 0; i < 50 * 70; ++i)
            device.step(loop);
        QVERIFY(loop.synced());
        device.calibration.internal += 1000;  // the device clock restarted
        device.step(loop);
        QVERIFY(!loop.synced());
        QVERIFY(loop.progress() < 0.01);
    }

    // A pause and a resume recalibrate the same device: its start-up offset is aligned without a
    // counted jump, and the loop stays synced (the operator's word clock state does not restart).
    void resumeKeepsTheSyncAndAlignsTheStart()
    {
        DriftFollowLoop loop;
        VirtualDevice device;
        for (int i = 0; i < 50 * 70; ++i)
            device.step(loop);
        QVERIFY(loop.synced());
        const unsigned jumps = loop.jumps();
        loop.resume();
        device.calibration.internal += 1000;  // recalibrated at the resume
        device.rawStep = -0.12;               // the device settles its start-up latency
        unsigned events = 0;
        for (int i = 0; i < 50 * 3; ++i) {
            events |= device.step(loop).events;
            QVERIFY(loop.synced());
        }
        QVERIFY(events & DriftLoopStep::StartAligned);
        QVERIFY(!(events & DriftLoopStep::LostSync));
        QCOMPARE(loop.jumps(), jumps);
        QCOMPARE(loop.progress(), 1.0);
    }

    // After a long stall of the whole machine the device clock was read as wrapped (an offset of
    // about 584 years) when it restarted; shifting by that overflowed and the ON AIR sound stayed
    // silent. Such readings are passed over, and the loop goes on once the clock reads true.
    void wrappedReadingIsNotJumpedTo_data()
    {
        QTest::addColumn<double>("wrappedSeconds");
        QTest::newRow("ahead") << 18402946044.0128;
        QTest::newRow("behind") << -18402946044.0128;
    }

    void wrappedReadingIsNotJumpedTo()
    {
        QFETCH(double, wrappedSeconds);
        DriftFollowLoop loop;
        VirtualDevice device;
        for (int i = 0; i < 50 * 10; ++i)
            device.step(loop);
        const double offset = device.offset;
        device.calibration.internal += 1000;  // the device clock restarted
        for (int i = 0; i < 50 * 3; ++i) {
            const DriftLoopStep step = device.step(loop, wrappedSeconds);
            QVERIFY(!(step.events & DriftLoopStep::Jumped));
            QVERIFY(std::fabs(step.rate) <= DriftFollowLoop::kMaxRate);
        }
        QVERIFY(std::fabs(device.offset - offset) < 0.01);
        for (int i = 0; i < 50 * 10; ++i)
            device.step(loop);
        QVERIFY(std::fabs(device.offset - offset) < 0.01);
        QCOMPARE(loop.jumps(), 0u);
    }

    void testRateAddsFramesWithoutSink()
    {
        GstHarness* h = gst_harness_new("plovisdriftfollow");
        gst_harness_set_src_caps(h, floatCaps(2));
        g_object_set(h->element, "test-ppm", 1000.0, nullptr);
        std::size_t framesOut = 0;
        const std::size_t framesIn = 480 * 1000;  // 10 s
        for (std::size_t i = 0; i < 1000; ++i) {
            GstBuffer* in = floatBuffer(sineFrames(480, 2, 440.0, 0.5, i * 480), i * 10 * GST_MSECOND, 10 * GST_MSECOND);
            QCOMPARE(gst_harness_push(h, in), GST_FLOW_OK);
            while (GstBuffer* out = gst_harness_try_pull(h)) {
                framesOut += gst_buffer_get_size(out) / 8;
                gst_buffer_unref(out);
            }
        }
        const double ppm = (double(framesOut) - double(framesIn)) / double(framesIn) * 1e6;
        // The resampler holds back its latency (a few dozen frames) of the last input.
        QVERIFY2(ppm > 850.0 && ppm < 1001.0, qPrintable(QString::number(ppm)));
        // Ten seconds at 1000 ppm: the output timeline is 10 ms ahead.
        QVERIFY2(std::fabs(doubleProperty(h->element, "offset-ms") - 10.0) < 0.1,
                 qPrintable(QString::number(doubleProperty(h->element, "offset-ms"))));
        QVERIFY(boolProperty(h->element, "active"));
        QVERIFY(boolProperty(h->element, "synced"));
        QVERIFY(std::fabs(doubleProperty(h->element, "ppm") - 1000.0) < 1e-9);
        gst_harness_teardown(h);
    }

    // Digital silence (zeros or buffers flagged GAP) is counted through without the resampler,
    // at the applied rate, so the cosine after it leaves at the frame it leaves at when the same
    // span carries faint noise that the resampler filters: without a click before it, and with
    // the same waveform after its first frame.
    void toneAfterSilenceLeavesAtItsFrame_data()
    {
        QTest::addColumn<double>("ppm");
        QTest::addColumn<int>("quietBlocks");
        QTest::addColumn<bool>("gapBuffers");
        QTest::newRow("3 s of zeros at +1000 ppm") << 1000.0 << 300 << false;
        QTest::newRow("3 s of zeros at -800 ppm") << -800.0 << 300 << false;
        QTest::newRow("3 s of GAP buffers at +1000 ppm") << 1000.0 << 300 << true;
        QTest::newRow("10 s of zeros at +60 ppm") << 60.0 << 1000 << false;
        QTest::newRow("20 ms of zeros at +1000 ppm") << 1000.0 << 2 << false;
        QTest::newRow("1 s of zeros at -10 %") << -kDriftFollowMaxTestPpm << 100 << false;
    }

    void toneAfterSilenceLeavesAtItsFrame()
    {
        QFETCH(double, ppm);
        QFETCH(int, quietBlocks);
        QFETCH(bool, gapBuffers);
        quint64 unfiltered = 0;
        quint64 filteredReference = 0;
        const std::vector<float> counted =
            toneAfterQuiet(ppm, quietBlocks, gapBuffers ? Quiet::GapBuffers : Quiet::DigitalSilence, &unfiltered);
        const std::vector<float> reference = toneAfterQuiet(ppm, quietBlocks, Quiet::FaintNoise, &filteredReference);
        QCOMPARE(filteredReference, quint64(0));
        // All of the silence but its first block or two, in which the resampler's history empties.
        QVERIFY2(unfiltered + 1000 >= quint64(quietBlocks) * 480 && unfiltered <= quint64(quietBlocks) * 480,
                 qPrintable(QString::number(unfiltered)));
        const std::size_t quietFrames = std::size_t(quietBlocks) * 480;
        const auto onset = [quietFrames](const std::vector<float>& left) {
            // The first step to 0.5 after a quiet stretch (the first tone has rung out after 200 frames).
            const std::size_t calm = std::min<std::size_t>(2000, quietFrames - 200);
            for (std::size_t i = left.size() > 12000 ? left.size() - 12000 : 1; i < left.size(); ++i)
                if (std::fabs(left[i]) > 0.25f) {
                    bool quietBefore = i > calm;
                    for (std::size_t j = i - calm; quietBefore && j < i; ++j)
                        quietBefore = std::fabs(left[j]) <= 0.25f;
                    if (quietBefore)
                        return qint64(i);
                }
            return qint64(-1);
        };
        const qint64 at = onset(counted);
        const qint64 expected = onset(reference);
        QVERIFY(expected > 0);
        QVERIFY2(std::llabs(at - expected) <= 1, qPrintable(QStringLiteral("%1 beside %2").arg(at).arg(expected)));
        // Before the step nothing but the filter's own ringing, as in the filtered run; after its
        // first frames the same waveform, within what a frame's phase is worth at 1 kHz.
        const auto largest = [](const std::vector<float>& left, qint64 from, qint64 to) {
            float peak = 0.0f;
            for (qint64 i = std::max<qint64>(from, 0); i < to && i < qint64(left.size()); ++i)
                peak = std::max(peak, std::fabs(left[std::size_t(i)]));
            return peak;
        };
        const qint64 calm = std::min<qint64>(2000, qint64(quietFrames) - 200);
        // (A frame's phase moves the step's own slope, so its last frames are left out.)
        const float ringing = largest(counted, at - calm, at - 8);
        QVERIFY2(ringing <= largest(reference, expected - calm, expected - 8) + 0.02f, qPrintable(QString::number(ringing)));
        float apart = 0.0f;
        for (qint64 i = 100; i < 4800 && expected + i < qint64(std::min(counted.size(), reference.size())); ++i)
            apart = std::max(apart, std::fabs(counted[std::size_t(at + i)] - reference[std::size_t(expected + i)]));
        QVERIFY2(apart < 0.07f, qPrintable(QString::number(apart)));
        QVERIFY2(std::llabs(qint64(counted.size()) - qint64(reference.size())) <= 1,
                 qPrintable(QStringLiteral("%1 beside %2 frames").arg(counted.size()).arg(reference.size())));
    }

    void testRateIsClampedAndNanSwitchesOff_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("stored");
        QTest::newRow("-1000000 would stop the output") << -1e6 << -kDriftFollowMaxTestPpm;
        QTest::newRow("inside") << 250.0 << 250.0;
        QTest::newRow("zero switches test mode on") << 0.0 << 0.0;
    }

    void testRateIsClampedAndNanSwitchesOff()
    {
        QFETCH(double, value);
        QFETCH(double, stored);
        GstElement* follow = gst_element_factory_make("plovisdriftfollow", nullptr);
        QVERIFY(std::isnan(doubleProperty(follow, "test-ppm")));
        g_object_set(follow, "test-ppm", value, nullptr);
        QCOMPARE(doubleProperty(follow, "test-ppm"), stored);
        gst_object_unref(follow);
    }

    void passesThroughWithoutSink()
    {
        GstHarness* h = gst_harness_new("plovisdriftfollow");
        gst_harness_set_src_caps(h, floatCaps(2));
        const std::vector<float> input = sineFrames(480, 2, 440.0, 0.5);
        GstBuffer* out = gst_harness_push_and_pull(h, floatBuffer(input, 0, 10 * GST_MSECOND));
        QVERIFY(floatSamples(out) == input);
        QCOMPARE(GST_BUFFER_PTS(out), GstClockTime(0));
        gst_buffer_unref(out);
        QVERIFY(!boolProperty(h->element, "active"));
        gst_harness_teardown(h);
    }

    void latencyAddsResamplerLatency()
    {
        GstHarness* h = gst_harness_new("plovisdriftfollow");
        gst_harness_set_src_caps(h, floatCaps(2));
        gst_harness_set_upstream_latency(h, 10 * GST_MSECOND);
        GstQuery* query = gst_query_new_latency();
        QVERIFY(gst_pad_peer_query(h->sinkpad, query));
        gboolean live = FALSE;
        GstClockTime minimum = 0;
        GstClockTime maximum = 0;
        gst_query_parse_latency(query, &live, &minimum, &maximum);
        QVERIFY(minimum > 10 * GST_MSECOND && minimum < 12 * GST_MSECOND);
        gst_query_unref(query);
        gst_harness_teardown(h);
    }

    void contiguityRules_data()
    {
        QTest::addColumn<qint64>("offsetNs");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<bool>("discont");
        QTest::newRow("0.5 ms late is contiguous") << qint64(500000) << false << false;
        QTest::newRow("0.5 ms early is contiguous") << qint64(-500000) << false << false;
        QTest::newRow("2 ms late is a discontinuity") << qint64(2000000) << false << true;
        QTest::newRow("2 ms early is a discontinuity") << qint64(-2000000) << false << true;
        QTest::newRow("ends within 1 ms of the expected position: dropped") << qint64(-9500000) << true << false;
    }

    void contiguityRules()
    {
        QFETCH(qint64, offsetNs);
        QFETCH(bool, dropped);
        QFETCH(bool, discont);
        GstHarness* h = gst_harness_new("plovisdriftfollow");
        gst_harness_set_src_caps(h, floatCaps(2));
        g_object_set(h->element, "test-ppm", 0.0, nullptr);
        for (int i = 0; i < 3; ++i)
            gst_harness_push(h, floatBuffer(sineFrames(480, 2, 440.0, 0.5, 480 * i), GstClockTime(i) * 10 * GST_MSECOND,
                                            10 * GST_MSECOND));
        while (GstBuffer* out = gst_harness_try_pull(h))
            gst_buffer_unref(out);
        const GstClockTime pts = GstClockTime(30 * qint64(GST_MSECOND) + offsetNs);
        gst_harness_push(h, floatBuffer(sineFrames(480, 2, 440.0, 0.5), pts, 10 * GST_MSECOND));
        GstBuffer* out = gst_harness_try_pull(h);
        QCOMPARE(out == nullptr, dropped);
        if (out) {
            QCOMPARE(GST_BUFFER_FLAG_IS_SET(out, GST_BUFFER_FLAG_DISCONT), discont);
            gst_buffer_unref(out);
        }
        // A shift moves both timelines alike: the applied offset stays at the resampler's few frames.
        QVERIFY2(std::fabs(doubleProperty(h->element, "offset-ms")) < 2.0,
                 qPrintable(QString::number(doubleProperty(h->element, "offset-ms"))));
        gst_harness_teardown(h);
    }

    // After a flush the output timeline keeps the applied offset; when that offset is negative
    // and the new input starts near 0, the first output lies before running time 0. That audio
    // was due before anything could play it: it is dropped instead of being stamped 0 (the sink
    // would play it first and everything after it late), the buffer across 0 loses only its
    // frames before 0, and the discontinuity marks the first buffer that goes out.
    void audioBeforeRunningTimeZeroIsDropped()
    {
        GstHarness* h = gst_harness_new("plovisdriftfollow");
        gst_harness_set_src_caps(h, floatCaps(2));
        g_object_set(h->element, "test-ppm", -kDriftFollowMaxTestPpm, nullptr);  // -10 %
        for (int i = 0; i < 100; ++i)
            gst_harness_push(h, floatBuffer(sineFrames(480, 2, 440.0, 0.5, 480 * i), GstClockTime(i) * 10 * GST_MSECOND,
                                            10 * GST_MSECOND));
        while (GstBuffer* out = gst_harness_try_pull(h))
            gst_buffer_unref(out);
        const double offsetMs = doubleProperty(h->element, "offset-ms");
        QVERIFY2(offsetMs < -95.0 && offsetMs > -101.0, qPrintable(QString::number(offsetMs)));

        QVERIFY(gst_harness_push_event(h, gst_event_new_flush_start()));
        QVERIFY(gst_harness_push_event(h, gst_event_new_flush_stop(TRUE)));
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        QVERIFY(gst_harness_push_event(h, gst_event_new_segment(&segment)));
        while (GstEvent* event = gst_harness_try_pull_event(h))
            gst_event_unref(event);
        // From 50 ms on: the output timeline starts near -50 ms.
        for (int i = 0; i < 20; ++i)
            gst_harness_push(h, floatBuffer(sineFrames(480, 2, 440.0, 0.5, 480 * i),
                                            GstClockTime(5 + i) * 10 * GST_MSECOND, 10 * GST_MSECOND));
        std::vector<GstBuffer*> outputs;
        while (GstBuffer* out = gst_harness_try_pull(h))
            outputs.push_back(out);
        QVERIFY(outputs.size() >= 10);
        QCOMPARE(GST_BUFFER_FLAG_IS_SET(outputs.front(), GST_BUFFER_FLAG_DISCONT), true);
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            GstBuffer* out = outputs[i];
            const GstClockTime frames = gst_buffer_get_size(out) / 8;
            const GstClockTime framesNs = gst_util_uint64_scale(frames, GST_SECOND, 48000);
            // Every buffer lasts as long as its frames, and the first one starts at 0.
            QVERIFY2(GST_BUFFER_DURATION(out) + 25000 >= framesNs && GST_BUFFER_DURATION(out) <= framesNs + 25000,
                     qPrintable(QStringLiteral("buffer %1: %2 frames, %3 ns").arg(i).arg(frames).arg(GST_BUFFER_DURATION(out))));
            if (i == 0)
                QVERIFY(GST_BUFFER_PTS(out) < 25000);
            else
                QCOMPARE(GST_BUFFER_FLAG_IS_SET(out, GST_BUFFER_FLAG_DISCONT), false);
            if (i + 1 < outputs.size()) {
                const qint64 gap = qint64(GST_BUFFER_PTS(outputs[i + 1])) - qint64(GST_BUFFER_PTS(out) + GST_BUFFER_DURATION(out));
                QVERIFY2(std::llabs(gap) < 25000, qPrintable(QString::number(gap)));
            }
        }
        for (GstBuffer* out : outputs)
            gst_buffer_unref(out);
        gst_harness_teardown(h);
    }

    // Live pipelines into devices whose word clocks run 50 ppm fast and 50 ppm slow, side by side:
    // the applied rate settles at each device's drift and the filtered error within 2 ms. The
    // short response (1 s) lets the loop settle in seconds instead of minutes.
    void settlesOnSimulatedDevices()
    {
        struct Follower
        {
            double devicePpm = 0.0;
            GstElement* pipeline = nullptr;
            GstElement* follow = nullptr;
            bool settled = false;
            QString last;
        };
        GstClock* clock = gst_system_clock_obtain();
        std::array<Follower, 2> followers{{{50.0}, {-50.0}}};
        for (Follower& f : followers) {
            const QByteArray description =
                "audiotestsrc is-live=true samplesperbuffer=480 ! audio/x-raw,format=F32LE,rate=48000,channels=2 ! "
                "plovisdriftfollow name=follow response=1 ! plovistestaudiosink name=device ppm="
                + QByteArray::number(f.devicePpm);
            f.pipeline = gst_parse_launch(description.constData(), nullptr);
            QVERIFY(f.pipeline);
            gst_pipeline_use_clock(GST_PIPELINE(f.pipeline), clock);
            gst_element_set_state(f.pipeline, GST_STATE_PLAYING);
            f.follow = gst_bin_get_by_name(GST_BIN(f.pipeline), "follow");
        }
        for (Follower& f : followers)
            QTRY_VERIFY_WITH_TIMEOUT(boolProperty(f.follow, "active"), 10000);

        // Settled: over a 3 s window the mean applied rate (from the samples and from the growth
        // of the applied offset) lies within 10 ppm of the drift, and the error stays within 2 ms.
        // The bound is a hang bound: on a busy machine late buffers read as error too, and the
        // loop settles later.
        QElapsedTimer overall;
        overall.start();
        while (overall.elapsed() < 90000
               && !std::all_of(followers.begin(), followers.end(), [](const Follower& f) { return f.settled; })) {
            std::array<double, 2> offsetBefore{};
            std::array<double, 2> ppmSum{};
            std::array<bool, 2> errorHeld{true, true};
            for (std::size_t i = 0; i < followers.size(); ++i)
                offsetBefore[i] = doubleProperty(followers[i].follow, "offset-ms");
            QElapsedTimer window;
            window.start();
            int samples = 0;
            while (window.elapsed() < 3000) {
                QTest::qWait(100);
                ++samples;
                for (std::size_t i = 0; i < followers.size(); ++i) {
                    ppmSum[i] += doubleProperty(followers[i].follow, "ppm");
                    errorHeld[i] = errorHeld[i] && std::fabs(doubleProperty(followers[i].follow, "error-ms")) <= 2.0;
                }
            }
            const double seconds = double(window.elapsed()) / 1000.0;
            for (std::size_t i = 0; i < followers.size(); ++i) {
                Follower& f = followers[i];
                if (f.settled)
                    continue;
                const double slopePpm = (doubleProperty(f.follow, "offset-ms") - offsetBefore[i]) / seconds * 1e3;
                const double meanPpm = ppmSum[i] / samples;
                f.last = QStringLiteral("%1 ppm device: mean %2 ppm, offset slope %3 ppm, error held %4")
                             .arg(f.devicePpm).arg(meanPpm).arg(slopePpm).arg(errorHeld[i]);
                f.settled = errorHeld[i] && std::fabs(meanPpm - f.devicePpm) < 10.0
                    && std::fabs(slopePpm - f.devicePpm) < 10.0;
            }
        }
        for (Follower& f : followers) {
            QVERIFY2(f.settled, qPrintable(f.last));
            gst_element_set_state(f.pipeline, GST_STATE_NULL);
            gst_object_unref(f.follow);
            gst_object_unref(f.pipeline);
        }
        gst_object_unref(clock);
    }

    // A device that plays its first segment only a while after taking it, as a sound server's
    // sink that idled does: its clock ends that much behind the pipeline clock, and so does the
    // sound, since the sink holds the pipeline back. The follower takes that offset once, as
    // the device's start, by dropping as much of its input: the sound runs on without a break
    // (no buffer stamped into time the device has already played), with no "set at once"
    // warning and no jump counted.
    void deviceStartOffsetIsTakenWithoutABreak_data()
    {
        QTest::addColumn<double>("startDelay");
        QTest::newRow("0.4 s") << 0.4;
        QTest::newRow("1.0 s") << 1.0;
        QTest::newRow("1.6 s") << 1.6;
    }

    void deviceStartOffsetIsTakenWithoutABreak()
    {
        QFETCH(double, startDelay);
        LogCapture log;
        const QByteArray description =
            "audiotestsrc is-live=true samplesperbuffer=480 freq=1000 volume=0.5 ! "
            "audio/x-raw,format=F32LE,rate=48000,channels=2 ! plovisdriftfollow name=follow ! "
            "plovistestaudiosink name=device start-delay="
            + QByteArray::number(startDelay);
        GstClock* clock = nullptr;
        GstElement* pipeline = playOnSystemClock(description.constData(), &clock);
        QVERIFY(pipeline);
        GstElement* follow = gst_bin_get_by_name(GST_BIN(pipeline), "follow");
        GstElement* device = gst_bin_get_by_name(GST_BIN(pipeline), "device");
        // Buffers stamped before the end of what the device was already given.
        struct Stamps
        {
            std::atomic<std::uint64_t> end{0};
            std::atomic<int> backwards{0};
        } stamps;
        GstPad* devicePad = gst_element_get_static_pad(device, "sink");
        gst_pad_add_probe(
            devicePad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo* info, gpointer data) {
                auto* seen = static_cast<Stamps*>(data);
                GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
                const std::uint64_t pts = GST_BUFFER_PTS(buffer);
                if (seen->end.load() > 0 && pts + GST_MSECOND < seen->end.load())
                    seen->backwards.fetch_add(1);
                seen->end.store(std::max<std::uint64_t>(seen->end.load(), pts + GST_BUFFER_DURATION(buffer)));
                return GST_PAD_PROBE_OK;
            },
            &stamps, nullptr);
        gst_object_unref(devicePad);
        // Taken: the applied offset matches the device's start within the loop's 25 ms.
        QTRY_VERIFY_WITH_TIMEOUT(std::fabs(doubleProperty(follow, "offset-ms") + startDelay * 1000.0) < 25.0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(std::fabs(doubleProperty(follow, "error-ms")) < 5.0, 5000);
        // Two more seconds of sound after it.
        const double pipelineAt = double(gst_clock_get_time(clock)) / 1e9;
        QTRY_VERIFY_WITH_TIMEOUT(double(gst_clock_get_time(clock)) / 1e9 - pipelineAt >= 2.0, 5000);
        guint silentWrites = 0;
        unsigned jumps = 0;
        g_object_get(device, "silent-writes", &silentWrites, nullptr);
        g_object_get(follow, "jumps", &jumps, nullptr);
        QString warnings;
        for (const LogCapture::Message& message : log.messages())
            warnings += message.text + QLatin1Char('\n');
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(follow);
        gst_object_unref(device);
        gst_object_unref(pipeline);
        gst_object_unref(clock);
        QCOMPARE(stamps.backwards.load(), 0);
        QCOMPARE(silentWrites, 0u);
        QVERIFY2(!warnings.contains(QStringLiteral("at once")), qPrintable(warnings));
        QCOMPARE(jumps, 0u);
        QVERIFY2(warnings.contains(QStringLiteral("Audio word clock follow: follow aligned to the device's start")),
                 qPrintable(warnings));
    }

    // A live pipeline on the system clock into a device whose word clock runs 500 ppm fast:
    // the follower finds the sink, turns its own correction off and follows the reading.
    void followsSimulatedDevice()
    {
        LogCapture log;
        GstClock* clock = nullptr;
        GstElement* pipeline = playOnSystemClock(
            "audiotestsrc is-live=true samplesperbuffer=480 ! audio/x-raw,format=F32LE,rate=48000,channels=2 ! "
            "plovisdriftfollow name=follow response=2 ! plovistestaudiosink name=device ppm=500",
            &clock);
        QVERIFY(pipeline);
        GstElement* follow = gst_bin_get_by_name(GST_BIN(pipeline), "follow");
        GstElement* device = gst_bin_get_by_name(GST_BIN(pipeline), "device");
        QTRY_VERIFY_WITH_TIMEOUT(boolProperty(follow, "active"), 5000);
        const double firstRaw = doubleProperty(follow, "raw-ms");
        QTest::qWait(3000);
        const double laterRaw = doubleProperty(follow, "raw-ms");
        QVERIFY(boolProperty(follow, "active"));
        // 500 ppm over about 3 s: the device clock gains about 1.5 ms.
        QVERIFY2(laterRaw - firstRaw > 1.0 && laterRaw - firstRaw < 2.2,
                 qPrintable(QStringLiteral("%1 -> %2").arg(firstRaw).arg(laterRaw)));
        QVERIFY(std::fabs(doubleProperty(follow, "ppm")) <= 1000.0);
        QVERIFY(doubleProperty(follow, "progress") > 0.0);
        gint slaveMethod = -1;
        g_object_get(device, "slave-method", &slaveMethod, nullptr);
        QCOMPARE(slaveMethod, gint(2));
        QVERIFY(log.contains(QStringLiteral("Audio word clock follow: follow -> device (smooth rate change, no 20 ms jumps)")));
        gst_element_set_state(pipeline, GST_STATE_NULL);
        QVERIFY(!boolProperty(follow, "active"));
        gst_object_unref(follow);
        gst_object_unref(device);
        gst_object_unref(pipeline);
        gst_object_unref(clock);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestAudioDriftFollow)
#include "tst_audiodriftfollow.moc"
