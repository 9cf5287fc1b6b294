/*
 * Checks the test support code itself: isolated user folders, log capture, the splitting of gaps
 * from a recording, and generated media. The picture layout tests write clips into a temporary
 * folder and read them back through videoLayoutOf(), which fills in either the stream's values or
 * an error text, so the callers check the error before the values. QTest runs a function ending in
 * _data first and then calls the test of the same name once per row. The main() from the macro at
 * the end isolates the user folders before a test runs.
 */
#include "support/audiblesection.h"
#include "support/logcapture.h"
#include "support/mediagenerator.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gst/pbutils/pbutils.h>

#include <cmath>
#include <thread>
#include <vector>

using namespace plovis::test;

namespace {

// What a user's probe reports of a file's video stream, as gst-discoverer-1.0 prints it.
struct VideoLayout
{
    QString chromaFormat;
    int bitDepth = 0;
    QString error;
};

// Runs GStreamer's discoverer synchronously, with a limit of 30 seconds, and reads the first video
// stream only. Fields that the caps do not carry keep their defaults: an empty chroma format and a
// bit depth of 0.
VideoLayout videoLayoutOf(const QString& path)
{
    ensureGStreamer();
    VideoLayout layout;
    GError* error = nullptr;
    GstDiscoverer* discoverer = gst_discoverer_new(30 * GST_SECOND, &error);
    if (!discoverer) {
        layout.error = QString::fromUtf8(error ? error->message : "no discoverer");
        g_clear_error(&error);
        return layout;
    }
    gchar* uri = gst_filename_to_uri(path.toUtf8().constData(), nullptr);
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri, &error);
    g_free(uri);
    // The discoverer can return an info object and set the error as well, so the stream list
    // decides whether this worked, and both are released further down on either path.
    GList* streams = info ? gst_discoverer_info_get_video_streams(info) : nullptr;
    if (!streams) {
        layout.error = QString::fromUtf8(error ? error->message : "no video stream");
    } else if (GstCaps* caps = gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(streams->data))) {
        const GstStructure* structure = gst_caps_get_structure(caps, 0);
        // The string belongs to the caps, so it is copied into the layout before they are
        // released.
        layout.chromaFormat = QString::fromUtf8(gst_structure_get_string(structure, "chroma-format"));
        guint depth = 0;
        if (gst_structure_get_uint(structure, "bit-depth-luma", &depth))
            layout.bitDepth = int(depth);
        gst_caps_unref(caps);
    }
    gst_discoverer_stream_info_list_free(streams);
    g_clear_error(&error);
    if (info)
        gst_discoverer_info_unref(info);
    g_object_unref(discoverer);
    return layout;
}

} // namespace

class TestSupportTest : public QObject
{
    Q_OBJECT
private slots:
    void userFoldersAreIsolated()
    {
        const QString home = isolatedHome();
        // Every string starts with an empty one, so without this check an empty home would let the
        // three checks below pass.
        QVERIFY(!home.isEmpty());
        QVERIFY(QDir::homePath().startsWith(home));
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).startsWith(home));
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::CacheLocation).startsWith(home));
    }

    void logCaptureSeesMessagesFromOtherThreads()
    {
        LogCapture capture;
        qWarning("main thread marker");
        // The join ends the worker before the capture is searched, so its message has already been
        // logged by then.
        std::thread([] { qInfo("worker marker"); }).join();
        QVERIFY(capture.contains(QStringLiteral("main thread marker")));
        QVERIFY(capture.contains(QStringLiteral("worker marker")));
    }

    // Silence of a millisecond and more is a gap, split off and counted; a shorter quiet stretch
    // (a zero crossing, a sound that is quiet on one channel) stays in the sound.
    void gapsAreSplitOffTheRecordedSound()
    {
        std::vector<float> samples;
        // Runs on across the calls of add(), so the sine continues by frame position instead of
        // starting anew with each stretch.
        int frames = 0;
        auto add = [&](int count, bool sound) {
            for (int i = 0; i < count; ++i, ++frames) {
                // The offset keeps the wave between 0.25 and 0.75. A sound frame therefore never
                // has a zero on the left channel, and only the stretches added as quiet can count
                // as silence.
                const float value = sound ? 0.25f * float(std::sin(frames * 0.13)) + 0.5f : 0.0f;
                samples.push_back(value);
                samples.push_back(0.0f);  // the right channel silent throughout
            }
        };
        add(30, false);   // quiet at the start, too short for a gap
        add(1000, true);
        add(200, false);  // a gap
        add(500, true);
        add(47, false);   // too short for a gap
        add(300, true);
        add(48, false);   // a gap at the end
        const QByteArray recording(reinterpret_cast<const char*>(samples.data()),
                                   qsizetype(samples.size() * sizeof(float)));
        // Two channels, and 48 frames as the shortest gap: the stretch of 47 frames has to stay
        // and the one of 48 has to go.
        const GapFreeSound split = withoutGaps(recording, 2, 48);
        QCOMPARE(split.gaps, 2);
        // 200 frames in the middle and 48 at the end.
        QCOMPARE(split.gapFrames, 248);
        // 1877 frames remain. With two 4-byte floats to a frame that makes 15016 bytes, and the
        // offsets below count 8 bytes to a frame for the same reason.
        QCOMPARE(split.sound.size(), qsizetype((30 + 1000 + 500 + 47 + 300) * 2 * sizeof(float)));
        // The frames around a gap join without one lost.
        QCOMPARE(split.sound.mid(30 * 8, 1000 * 8), recording.mid(30 * 8, 1000 * 8));
        // Frame 1030 of the result is frame 1230 of the recording, because the 200 frames of the
        // gap before it are gone. The 847 frames compared are 500 + 47 + 300, so the short quiet
        // stretch is checked as well.
        QCOMPARE(split.sound.mid(1030 * 8, 847 * 8), recording.mid(1230 * 8, 847 * 8));
    }

    void generatesEveryKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("video+audio mkv") << int(MediaSpec::Kind::VideoWithAudio) << "clip.mkv";
        QTest::newRow("video+audio mp4") << int(MediaSpec::Kind::VideoWithAudio) << "clip.mp4";
        QTest::newRow("audio wav") << int(MediaSpec::Kind::AudioOnly) << "tone.wav";
        QTest::newRow("still png") << int(MediaSpec::Kind::StillImage) << "still.png";
    }

    // The two video rows differ in nothing but the file name, so its extension is all that tells
    // the generator which container is wanted.
    void generatesEveryKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, fileName);
        QTemporaryDir dir;
        MediaSpec media;
        media.kind = MediaSpec::Kind(kind);
        media.durationMs = 500;
        QString error;
        QVERIFY2(generateMediaFile(dir.filePath(fileName), media, &error), qPrintable(error));
    }

    // Generated clips are what users have: 8-bit 4:2:0 unless a test asks for another layout.
    void generatedClipsHaveTheirPictureLayout_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("pictureFormat");
        QTest::addColumn<QString>("chromaFormat");
        QTest::addColumn<int>("bitDepth");
        QTest::newRow("mp4 by default") << "clip.mp4" << QString() << "4:2:0" << 8;
        QTest::newRow("mkv by default") << "clip.mkv" << QString() << "4:2:0" << 8;
        QTest::newRow("4:2:0 10-bit") << "clip10.mkv" << "I420_10LE" << "4:2:0" << 10;
        QTest::newRow("4:2:2 10-bit") << "clip422.mkv" << "I422_10LE" << "4:2:2" << 10;
        QTest::newRow("4:4:4 8-bit") << "clip444.mkv" << "Y444" << "4:4:4" << 8;
    }

    void generatedClipsHaveTheirPictureLayout()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, pictureFormat);
        QFETCH(QString, chromaFormat);
        QFETCH(int, bitDepth);
        QTemporaryDir dir;
        MediaSpec media;
        media.durationMs = 400;
        // An empty column leaves the default of MediaSpec in place, which is what the "by default"
        // rows are there to check.
        if (!pictureFormat.isEmpty())
            media.pictureFormat = pictureFormat;
        QString error;
        QVERIFY2(generateMediaFile(dir.filePath(fileName), media, &error), qPrintable(error));
        const VideoLayout layout = videoLayoutOf(dir.filePath(fileName));
        QVERIFY2(layout.error.isEmpty(), qPrintable(layout.error));
        QCOMPARE(layout.chromaFormat, chromaFormat);
        QCOMPARE(layout.bitDepth, bitDepth);
    }

    // scripts/demo's clips come from scripts/make-demo-media.
    void demoClipsAreEightBit420()
    {
        // With the variable unset the path begins at /scripts, where normally no such file exists,
        // and the test is skipped.
        const QString script = qEnvironmentVariable("ORVANE_SOURCE_DIR") + QStringLiteral("/scripts/make-demo-media");
        if (!QFileInfo::exists(script))
            QSKIP("the source tree is not beside this test");
        QTemporaryDir dir;
        QProcess make;
        make.start(script, {dir.path(), QStringLiteral("1")});
        // Also false when the script could not be started, or still runs after two minutes.
        QVERIFY(make.waitForFinished(120000));
        // The exit code means something only after a normal exit, so the exit status is checked
        // with it.
        QVERIFY2(make.exitStatus() == QProcess::NormalExit && make.exitCode() == 0,
                 make.readAllStandardError().constData());
        for (const char* clip : {"Opening.mp4", "Interview.mp4", "Closing.mp4"}) {
            const VideoLayout layout = videoLayoutOf(dir.filePath(QString::fromLatin1(clip)));
            QVERIFY2(layout.error.isEmpty(), qPrintable(layout.error));
            QCOMPARE(layout.chromaFormat, QStringLiteral("4:2:0"));
            QCOMPARE(layout.bitDepth, 8);
        }
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Logo.png"))).size() > 0);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSupportTest)
#include "tst_testsupport.moc"
