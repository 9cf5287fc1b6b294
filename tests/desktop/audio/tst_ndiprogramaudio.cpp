// The NDI audio taps: what a tap's buffer carries on to the senders, and when it is left alone.

#include "support/testmain.h"

#include "audio/ndiprogramaudio.h"

#include <gst/gst.h>

#include <QtTest>

class TestNdiProgramAudio : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { gst_init(nullptr, nullptr); }

    // Every buffer goes on while a sender takes the sound, or when nobody says; without a
    // sender nothing is worked out for it (no clock reading, no timecode).
    void forwardsOnlyWhileSending_data()
    {
        QTest::addColumn<int>("sending");  // -1: the owner does not say
        QTest::addColumn<bool>("forwarded");
        QTest::newRow("a sender takes the sound") << 1 << true;
        QTest::newRow("no sender") << 0 << false;
        QTest::newRow("not told") << -1 << true;
    }

    void forwardsOnlyWhileSending()
    {
        QFETCH(int, sending);
        QFETCH(bool, forwarded);
        int pushes = 0;
        int clockReadings = 0;
        ProgramAudioNdiTaps taps;
        taps.pushProgramAudio = [&](GstBuffer*, qint64 timecode, int channels, int tap) {
            QCOMPARE(timecode, qint64(1234));  // no segment on the pad: now alone
            QCOMPARE(channels, 2);
            QCOMPARE(tap, 0);
            ++pushes;
        };
        taps.timecodeNow = [&] {
            ++clockReadings;
            return qint64(1234);
        };
        if (sending >= 0)
            taps.sending = [sending] { return sending == 1; };
        GstPad* pad = gst_pad_new("src", GST_PAD_SRC);
        GstElement* pipeline = gst_pipeline_new(nullptr);
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, 3840, nullptr);
        GST_BUFFER_PTS(buffer) = 0;
        QCOMPARE(forwardProgramAudio(taps, pad, buffer, pipeline, 2, 0), forwarded);
        QCOMPARE(pushes, forwarded ? 1 : 0);
        QCOMPARE(clockReadings, forwarded ? 1 : 0);
        gst_buffer_unref(buffer);
        gst_object_unref(pipeline);
        gst_object_unref(pad);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestNdiProgramAudio)
#include "tst_ndiprogramaudio.moc"
