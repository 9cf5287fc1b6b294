// EditPlayerAudio's reading of the EDIT chain's level messages, inside a real (unloaded) EDIT
// player: the stereo pairs before and after the nominal volume (clamped to -60..+6 dB, NaN as
// silence, a mono message on both sides, a peak of 0 dBFS or more as a clip), messages of other
// elements ignored, and a meter reset.

#include "edit/player/editplayer_p.h"

#include "support/mediagenerator.h"
#include "support/testmain.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace plovis;

namespace {

// A "level" message from source with the given peak and rms values (one per channel).
GstMessage* levelMessage(GstElement* source, const QList<double>& peaks, const QList<double>& rms)
{
    GstStructure* structure = gst_structure_new_empty("level");
    for (const auto& [field, values] : {std::pair{"peak", peaks}, std::pair{"rms", rms}}) {
        GValue array = G_VALUE_INIT;
        gst_value_array_init(&array, guint(values.size()));
        for (double value : values) {
            GValue item = G_VALUE_INIT;
            g_value_init(&item, G_TYPE_DOUBLE);
            g_value_set_double(&item, value);
            gst_value_array_append_and_take_value(&array, &item);
        }
        gst_structure_take_value(structure, field, &array);
    }
    return gst_message_new_element(GST_OBJECT(source), structure);
}

} // namespace

Q_DECLARE_METATYPE(EditMeterLevels)

class EditPlayerAudioTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EditPlayer::Impl> impl_;

    // An element of the audio bin (not yet inside the playbin while nothing is loaded).
    GstElement* element(const char* name) const
    {
        GstElement* audioSink = nullptr;
        g_object_get(impl_->playbin, "audio-sink", &audioSink, nullptr);
        if (!audioSink)
            return nullptr;
        GstElement* found = gst_bin_get_by_name(GST_BIN(audioSink), name);
        gst_object_unref(audioSink);
        return found;
    }

    void deliver(const char* elementName, const QList<double>& peaks, const QList<double>& rms)
    {
        GstElement* source = element(elementName);
        QVERIFY(source);
        GstMessage* message = levelMessage(source, peaks, rms);
        impl_->audio.handleLevel(message);
        gst_message_unref(message);
        gst_object_unref(source);
    }

private slots:
    void initTestCase() { test::ensureGStreamer(); }

    void init()
    {
        impl_ = std::make_unique<EditPlayer::Impl>(nullptr);
        QVERIFY(impl_->usable);
    }

    void cleanup()
    {
        impl_->shutdown();
        QTRY_VERIFY_WITH_TIMEOUT(impl_->pendingStop && impl_->pendingStop->finished(), 30000);
        impl_->releasable = impl_->pendingStop->stoppedCleanly();
        impl_->release();
        if (impl_->releasable)
            impl_.reset();
        else
            (void)impl_.release();
    }

    void stereoPairsAreReadClampedAndMarkedClipped_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<QList<double>>("peaks");
        QTest::addColumn<QList<double>>("rms");
        QTest::addColumn<EditMeterLevels>("expected");
        QTest::newRow("stereo") << QList<double>{-12.0, -18.0} << QList<double>{-20.0, -24.0}
                                << EditMeterLevels{-12.0, -18.0, -20.0, -24.0, false};
        QTest::newRow("mono on both sides") << QList<double>{-6.0} << QList<double>{-9.0}
                                            << EditMeterLevels{-6.0, -6.0, -9.0, -9.0, false};
        QTest::newRow("over the top: clamped, clipped") << QList<double>{10.0, -70.0} << QList<double>{8.0, -80.0}
                                                        << EditMeterLevels{6.0, -60.0, 6.0, -60.0, true};
        QTest::newRow("0 dBFS is a clip") << QList<double>{-1.0, 0.0} << QList<double>{-3.0, -3.0}
                                          << EditMeterLevels{-1.0, 0.0, -3.0, -3.0, true};
        QTest::newRow("NaN and infinity are silence") << QList<double>{nan, -std::numeric_limits<double>::infinity()}
                                                      << QList<double>{nan, nan}
                                                      << EditMeterLevels{-60.0, -60.0, -60.0, -60.0, false};
    }

    void stereoPairsAreReadClampedAndMarkedClipped()
    {
        QFETCH(QList<double>, peaks);
        QFETCH(QList<double>, rms);
        QFETCH(EditMeterLevels, expected);
        for (const auto& [name, output] : {std::pair{"edit-input-audio-level", false}, std::pair{"edit-audio-level", true}}) {
            impl_->audio.resetMeters();
            deliver(name, peaks, rms);
            const EditMeterLevels read = output ? impl_->audio.outputLevels() : impl_->audio.inputLevels();
            const EditMeterLevels other = output ? impl_->audio.inputLevels() : impl_->audio.outputLevels();
            QCOMPARE(read.peakLeftDb, expected.peakLeftDb);
            QCOMPARE(read.peakRightDb, expected.peakRightDb);
            QCOMPARE(read.rmsLeftDb, expected.rmsLeftDb);
            QCOMPARE(read.rmsRightDb, expected.rmsRightDb);
            QCOMPARE(read.clipped, expected.clipped);
            // The other pair is untouched.
            QCOMPARE(other.peakLeftDb, -60.0);
            QVERIFY(!other.clipped);
        }
    }

    void otherElementsAndResetsLeaveSilence()
    {
        deliver("edit-nominal-audio-volume", {-3.0, -3.0}, {-6.0, -6.0});
        QCOMPARE(impl_->audio.inputLevels().peakLeftDb, -60.0);
        QCOMPARE(impl_->audio.outputLevels().peakLeftDb, -60.0);
        deliver("edit-audio-level", {0.0, 0.0}, {-6.0, -6.0});
        QVERIFY(impl_->audio.outputLevels().clipped);
        impl_->audio.resetMeters();
        QCOMPARE(impl_->audio.outputLevels().peakLeftDb, -60.0);
        QVERIFY(!impl_->audio.outputLevels().clipped);
    }
};

PLOVIS_TEST_MAIN(EditPlayerAudioTest)
#include "tst_editplayeraudio.moc"
