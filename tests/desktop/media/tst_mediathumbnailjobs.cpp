/*
 * Runs the real thumbnail jobs: the small helpers on tables of numbers, makeThumbnail() directly
 * on generated media files, and a few whole MediaThumbnailer objects on the real pool.
 * initTestCase() writes the shared clips once into a temporary folder, and the later tests read
 * them or copy them. Many tests get their rows from a _data slot, and some rows create their files
 * while the table is being built. A failed job still hands back a picture, so failures are judged
 * by ok, the error text and the badge together.
 */
#include "media/mediathumbnailjobs.h"

#include "media/picturesizelimit.h"
#include "support/hostilefiles.h"
#include "support/livepictures.h"
#include "support/mediagenerator.h"
#include "support/picturefiles.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>


// Needed for MediaSpec to be a test table column. It has to stand outside the namespaces and
// before the first use of the type as a column.
Q_DECLARE_METATYPE(plovis::test::MediaSpec)

namespace {

using plovis::test::MediaSpec;

const QSize kSize(MediaThumbnailer::thumbnailWidth, MediaThumbnailer::thumbnailHeight);

// 5 s at 25 frames per second: black for the first 1.2 s, then white.
bool writeDarkThenBright(const QString& path, QString* error)
{
    // Both sources get these same caps, so the encoder sees one unchanged format across the join.
    // At 25 frames a second 30 buffers are 1.2 s and 95 are 3.8 s. A key frame at least every 5
    // frames leaves a seek at most a few frames to decode.
    const QString caps = QStringLiteral("video/x-raw,format=I420,width=320,height=180,framerate=25/1");
    return plovis::test::runPipelineDescription(
        QStringLiteral("concat name=c ! x264enc speed-preset=ultrafast key-int-max=5 ! h264parse ! mp4mux ! "
                       "filesink location=\"%1\" "
                       "videotestsrc pattern=black num-buffers=30 ! %2 ! c. "
                       "videotestsrc pattern=white num-buffers=95 ! %2 ! c.")
            .arg(path, caps),
        {}, error);
}

// For 240 x 136 this is pixel (120, 68).
QColor centre(const MediaThumbnailResult& result)
{
    return result.image.pixelColor(result.image.width() / 2, result.image.height() / 2);
}

// The waveform's curve is drawn in green on black.
bool hasWaveformGreen(const QImage& image)
{
    // White and grey have equal red and green and never match. The curve's #4db858 (77, 184, 88)
    // does, and so does the middle line's #254d2c (37, 77, 44), as 77 is above 60 and above 37 +
    // 30; a silent waveform therefore counts as well.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.green() > 60 && c.green() > c.red() + 30)
                return true;
    return false;
}

// A QCOMPARE that fails in here marks the test as failed but returns only from this helper, so the
// calling test goes on to its next line.
void checkShape(const MediaThumbnailResult& result)
{
    QCOMPARE(result.image.size(), kSize);
    QCOMPARE(result.image.format(), QImage::Format_RGBA8888);
}

} // namespace

// The folder lives as long as the test object, so files made by one test are still there for the
// next. Each test therefore needs names of its own.
class TestMediaThumbnailJobs : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QString video;         // 10 s, 320 x 180 at 25 p, stereo
    QString shortVideo;    // 0.5 s
    QString darkThenBright;
    QString wave;          // 1 s stereo WAV

    QString path(const QString& name) const { return folder.filePath(name); }

private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so they can rely on the
    // four files.
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QString error;
        MediaSpec spec;
        spec.durationMs = 10000;
        video = path("video.mp4");
        QVERIFY2(plovis::test::generateMediaFile(video, spec, &error), qPrintable(error));
        // Only the length changes; the spec keeps the size, rate and sound of the first video.
        spec.durationMs = 500;
        shortVideo = path("short.mkv");
        QVERIFY2(plovis::test::generateMediaFile(shortVideo, spec, &error), qPrintable(error));
        darkThenBright = path("darkbright.mp4");
        QVERIFY2(writeDarkThenBright(darkThenBright, &error), qPrintable(error));
        MediaSpec audio;
        audio.kind = MediaSpec::Kind::AudioOnly;
        wave = path("tone.wav");
        QVERIFY2(plovis::test::generateMediaFile(wave, audio, &error), qPrintable(error));
    }

    // Without a position the rows fit a tenth of the length, held between 100 ms and 1 s: 5 s
    // gives 500 ms, and 0.5 s gives 100 ms, not 50. A given position is held between 0 and 50 ms
    // before the end; for the 40 ms clip that end point would be -10, so it becomes 0.
    void seekTargets_data()
    {
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<std::optional<qint64>>("positionMs");
        QTest::addColumn<qint64>("expectedMs");
        const std::optional<qint64> none;
        QTest::newRow("10 s: 1 s") << qint64(10000) << none << qint64(1000);
        QTest::newRow("0.5 s: 0.1 s") << qint64(500) << none << qint64(100);
        QTest::newRow("5 s: 0.5 s") << qint64(5000) << none << qint64(500);
        QTest::newRow("1 h: 1 s") << qint64(3600000) << none << qint64(1000);
        QTest::newRow("position") << qint64(10000) << std::optional<qint64>(2500) << qint64(2500);
        QTest::newRow("past the end: 50 ms before") << qint64(10000) << std::optional<qint64>(60000) << qint64(9950);
        // INT64_MAX milliseconds do not fit in 64 bits once turned into nanoseconds, so the limit
        // has to be applied before the multiplication.
        QTest::newRow("huge position") << qint64(10000) << std::optional<qint64>(INT64_MAX) << qint64(9950);
        QTest::newRow("negative: first frame") << qint64(10000) << std::optional<qint64>(-500) << qint64(0);
        QTest::newRow("40 ms clip: start") << qint64(40) << std::optional<qint64>(30) << qint64(0);
    }
    void seekTargets()
    {
        QFETCH(qint64, durationMs);
        QFETCH(std::optional<qint64>, positionMs);
        QFETCH(qint64, expectedMs);
        // The table is in milliseconds and the function works in nanoseconds, a factor of
        // 1,000,000 on both sides.
        QCOMPARE(videoThumbnailSeekNs(durationMs * GST_MSECOND, positionMs), expectedMs * qint64(GST_MSECOND));
    }

    // The rows fit a tenth of the length held between 3 s and 30 s: 5 s would give 0.5 s and is
    // raised to 3 s, 1 h would give 360 s and is cut to 30 s. A video of just 3 s has no frame at
    // that point, so there is no retry.
    void darkRetryTargets_data()
    {
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<qint64>("expectedMs");  // -1: no retry
        QTest::newRow("3 s: none") << qint64(3000) << qint64(-1);
        QTest::newRow("5 s: 3 s") << qint64(5000) << qint64(3000);
        QTest::newRow("100 s: 10 s") << qint64(100000) << qint64(10000);
        QTest::newRow("1 h: 30 s") << qint64(3600000) << qint64(30000);
    }
    void darkRetryTargets()
    {
        QFETCH(qint64, durationMs);
        QFETCH(qint64, expectedMs);
        const std::optional<qint64> target = darkFrameRetrySeekNs(durationMs * GST_MSECOND);
        // An empty result becomes minus one millisecond in nanoseconds, which is what the table's
        // -1 gives after the multiplication, so "no retry" compares like a number.
        QCOMPARE(target.value_or(-GST_MSECOND), expectedMs * qint64(GST_MSECOND));
    }

    // Long files are read at a lower rate, which bounds the samples to go through: 300 s at 48000
    // is 14.4 million, and 3600 s at 4444 is just under 16 million. The rate goes no lower than
    // 2000 for 10 h, and an unknown or zero length gets the full 48000.
    void sampleRates_data()
    {
        QTest::addColumn<std::optional<qint64>>("durationMs");
        QTest::addColumn<int>("rate");
        QTest::newRow("unknown") << std::optional<qint64>() << 48000;
        QTest::newRow("zero") << std::optional<qint64>(0) << 48000;
        QTest::newRow("0.5 s") << std::optional<qint64>(500) << 48000;
        QTest::newRow("300 s") << std::optional<qint64>(300000) << 48000;
        QTest::newRow("3600 s") << std::optional<qint64>(3600000) << 4444;
        QTest::newRow("10 h") << std::optional<qint64>(36000000) << 2000;
    }
    void sampleRates()
    {
        QFETCH(std::optional<qint64>, durationMs);
        QFETCH(int, rate);
        QCOMPARE(waveformSampleRate(durationMs), rate);
    }

    // Buffers of samples as the sink hands them over, with or without stamps; the columns must be
    // those that placing every sample one by one gives.
    void waveformColumnsAsEverySampleGivesThem_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rate");
        QTest::addColumn<qint64>("totalNs");
        QTest::addColumn<QList<qint64>>("bufferSamples");
        QTest::addColumn<bool>("stamped");
        QTest::addColumn<qint64>("offsetNs");
        const qint64 second = 1000000000;
        // 14063 x 1024 is 14,400,512 samples, 512 more than 300 s hold, and each column spans
        // 60,000 of them, so one column takes many buffers.
        QTest::newRow("5 minutes at 48 kHz in 1024s") << 240 << 48000 << 300 * second
                                                      << QList<qint64>(14063, 1024) << true << qint64(0);
        // The buffers add up to 44,100 samples, exactly one second. Their odd sizes put buffer
        // borders at uneven places within the columns.
        QTest::newRow("a second at 44.1 kHz, odd buffers, no stamps")
            << 240 << 44100 << second << QList<qint64>{1, 7, 183, 999, 4096, 38814} << false << qint64(0);
        // 100 samples for 240 columns: at least 140 columns get none and must stay marked as
        // unfilled.
        QTest::newRow("more columns than samples") << 240 << 2000 << qint64(50000000) << QList<qint64>{3, 40, 57}
                                                   << true << qint64(0);
        // With a single column the highest index is 0, so each sample belongs there and the first
        // one decides the value.
        QTest::newRow("one column") << 1 << 48000 << second << QList<qint64>{480, 48000} << true << qint64(0);
        // 60 x 1024 samples last 1.28 s in a file said to last 1 s. What lies past the end falls
        // into the last column, which keeps its first sample.
        QTest::newRow("stamps past the end") << 240 << 48000 << second << QList<qint64>(60, 1024) << true
                                             << qint64(0);
        // Starting at 1.5 s of 2 s, the first sample lands in column 180, and columns 0 to 179
        // stay unfilled.
        QTest::newRow("stamps starting late") << 240 << 48000 << 2 * second << QList<qint64>(50, 960) << true
                                              << qint64(1500000000);
        QTest::newRow("one buffer of the whole file") << 240 << 4444 << 3600 * second
                                                      << QList<qint64>{qint64(4444) * 3600} << false << qint64(0);
    }
    void waveformColumnsAsEverySampleGivesThem()
    {
        QFETCH(int, width);
        QFETCH(int, rate);
        QFETCH(qint64, totalNs);
        QFETCH(QList<qint64>, bufferSamples);
        QFETCH(bool, stamped);
        QFETCH(qint64, offsetNs);
        // Both vectors go through the calls for all buffers, since a column filled by one buffer
        // must not be changed by the next.
        std::vector<float> values(size_t(width), 0.0f);
        std::vector<bool> filled(size_t(width), false);
        std::vector<float> expectedValues = values;
        std::vector<bool> expectedFilled = filled;
        std::vector<float> samples;
        qint64 consumed = 0;
        for (const qint64 count : bufferSamples) {
            samples.resize(size_t(count));
            for (qint64 i = 0; i < count; ++i) {
                // The sample's number in the whole file, not in its buffer, so values differ
                // across buffer borders too and picking a neighbouring sample would show.
                const qint64 n = consumed + i;
                // Every value tells its sample apart; some are not numbers.
                samples[size_t(i)] = n % 97 == 13 ? std::numeric_limits<float>::quiet_NaN()
                    : n % 89 == 5                 ? std::numeric_limits<float>::infinity()
                                                  : float(n % 65521) / 65521.0f;
            }
            // Stamps are whole nanoseconds, cut off by the integer division: after 1024 samples at
            // 48 kHz the start is 21,333,333 ns. Without stamps the time is worked out from the
            // sample count and keeps its fraction.
            const double startNs = stamped ? double(offsetNs + consumed * 1000000000 / rate)
                                           : double(consumed) * 1e9 / rate;
            for (qint64 i = 0; i < count; ++i) {
                const double timeNs = startNs + double(i) * 1e9 / rate;
                const double at = double(width) * timeNs / double(totalNs);
                // The clamp comes before the cast, so late samples land in the last column instead
                // of outside the vector. For example, 0.5 s of 1 s across 240 columns gives column
                // 120.
                const int column = static_cast<int>(std::clamp(at, 0.0, double(width - 1)));
                // The first sample to fall into a column decides it. A NaN or an infinity is
                // stored as 0 but still fills the column, so a good sample after it does not take
                // its place.
                if (!expectedFilled[size_t(column)]) {
                    const float value = samples[size_t(i)];
                    expectedValues[size_t(column)] = std::isfinite(value) ? value : 0.0f;
                    expectedFilled[size_t(column)] = true;
                }
            }
            fillWaveformColumns(samples.data(), count, startNs, rate, totalNs, values, filled);
            consumed += count;
        }
        // Compared apart from the values, because an unfilled column and one filled by a silent
        // sample both hold 0.
        QCOMPARE(filled, expectedFilled);
        // Exact equality is right here: each value is a plain copy of one sample or 0, with no
        // arithmetic that could round differently.
        for (int column = 0; column < width; ++column)
            QVERIFY2(values[size_t(column)] == expectedValues[size_t(column)],
                     qPrintable(QStringLiteral("column %1: %2 beside %3")
                                    .arg(column)
                                    .arg(double(values[size_t(column)]))
                                    .arg(double(expectedValues[size_t(column)]))));
    }

    // A known short name found inside the text replaces all of it, and other texts are only
    // trimmed. The search minds the letter case, so "h.264" stays as it is, and "Uncompressed"
    // alone does not make PCM.
    void codecTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("H.264 / AVC") << "H.264 / AVC" << "H.264";
        QTest::newRow("H.265") << "  H.265 (Main Profile)" << "H.265";
        QTest::newRow("AAC") << "MPEG-4 AAC" << "AAC";
        QTest::newRow("PCM") << "Uncompressed 16-bit PCM audio" << "PCM";
        QTest::newRow("uncompressed video") << "Uncompressed packed YUV 4:2:2" << "Uncompressed packed YUV 4:2:2";
        QTest::newRow("lower case stays") << "h.264" << "h.264";
        QTest::newRow("trimmed") << " Opus " << "Opus";
    }
    void codecTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(codecDisplayName(text), shown);
    }

    // The rate is rounded to a whole number, so 30000/1001 = 29.97 shows as 30. Interlaced rates
    // count fields, hence 25 gives 50i, but 50 interlaced stays 50i instead of doubling to 100. A
    // zero on either side gives an empty text, with no division by zero.
    void frameRates_data()
    {
        QTest::addColumn<int>("num");
        QTest::addColumn<int>("den");
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<QString>("text");
        QTest::newRow("29.97p") << 30000 << 1001 << false << "30p";
        QTest::newRow("29.97i") << 30000 << 1001 << true << "60i";
        QTest::newRow("25i") << 25 << 1 << true << "50i";
        QTest::newRow("50i") << 50 << 1 << true << "50i";
        QTest::newRow("zero denominator") << 25 << 0 << false << "";
        QTest::newRow("zero numerator") << 0 << 1 << false << "";
    }
    void frameRates()
    {
        QFETCH(int, num);
        QFETCH(int, den);
        QFETCH(bool, interlaced);
        QFETCH(QString, text);
        QCOMPARE(formatFrameRate(num, den, interlaced), text);
    }

    // The limit is a mean of 14, and a mean of exactly 14 is no longer dark.
    void darkFrames_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("dark");
        QTest::newRow("black") << QColor(Qt::black) << true;
        QTest::newRow("mean just under 14") << QColor(13, 13, 13) << true;
        QTest::newRow("mean 14") << QColor(14, 14, 14) << false;
        QTest::newRow("white") << QColor(Qt::white) << false;
    }
    void darkFrames()
    {
        QFETCH(QColor, colour);
        QFETCH(bool, dark);
        QImage image(64, 36, QImage::Format_RGBA8888);
        image.fill(colour);
        QCOMPARE(isDarkFrame(image), dark);
        // A null image has no pixels to average and must count as not dark.
        QVERIFY(!isDarkFrame(QImage()));
    }

    void videoFrame()
    {
        const MediaThumbnailResult result = makeThumbnail(video, 1, std::nullopt, kSize, false, nullptr, std::nullopt);
        QVERIFY2(result.ok, qPrintable(result.errorText));
        checkShape(result);
        QCOMPARE(result.mediaType, 1);
        // The source's own size, not that of the thumbnail.
        QCOMPARE(result.videoSize, QSize(320, 180));
        // The optional is tested before it is read, as reading an empty one is undefined. The 200
        // ms leave room for a file that does not come out at exactly 10,000 ms.
        QVERIFY(result.durationMs && qAbs(*result.durationMs - 10000) < 200);
        QCOMPARE(result.codecText, QStringLiteral("H.264"));
        QCOMPARE(result.audioChannels, 2);
        QCOMPARE(result.frameRateText, QStringLiteral("25p"));
        // 320 x 180 is 16:9 like 240 x 135: one black row of border at most.
        QVERIFY(!isDarkFrame(result.image));
    }

    // A picture far larger than the thumbnail is scaled down before its conversion to RGBA: the
    // job never holds an RGBA picture of the source's size (256 MiB at 8192x8192) beside what
    // its decoder keeps.
    void aLargePictureIsScaledBeforeItsConversion()
    {
        const QSize large(4096, 4096);
        // Three frames at 5 a second make a clip of 0.6 s, which keeps the encoding of such large
        // frames short.
        const QString file = path(QStringLiteral("large.mp4"));
        QString error;
        QVERIFY2(plovis::test::runPipelineDescription(
                     QStringLiteral("videotestsrc pattern=white num-buffers=3 ! video/x-raw,format=I420,width=%1,"
                                    "height=%2,framerate=5/1 ! videoconvert ! %3 ! mp4mux ! filesink location=\"%4\"")
                         .arg(large.width())
                         .arg(large.height())
                         .arg(plovis::test::h264EncoderDescription(10, QStringLiteral("I420"), QStringLiteral("bitrate=100")),
                              file),
                     {}, &error, 300),
                 qPrintable(error));
        // 4096 x 4096 x 4 bytes is 64 MiB, the size of one full RGBA frame. The counter has to
        // exist before the job starts, so that its peak covers the whole job.
        const plovis::test::LivePictureCounter rgbaPictures(qint64(large.width()) * large.height() * 4);
        const MediaThumbnailResult result = makeThumbnail(file, 1, std::nullopt, kSize, false, nullptr, std::nullopt);
        QVERIFY2(result.ok, qPrintable(result.errorText));
        checkShape(result);
        QCOMPARE(result.videoSize, large);
        QVERIFY(!isDarkFrame(result.image));
        QCOMPARE(rgbaPictures.peak(), 0);
    }

    // The facts a decoding job reads from its own pipeline are the discoverer's for the file.
    void mediaFactsAsTheDiscovererReadsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mediaType");
        QTest::addColumn<MediaSpec>("spec");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("rate");
        MediaSpec stereo;
        QTest::newRow("video, stereo, 25p") << "facts-stereo.mp4" << 1 << stereo << 2 << "25p";
        MediaSpec silent;
        silent.kind = MediaSpec::Kind::VideoOnly;
        // A file without sound reports 0 channels.
        QTest::newRow("video without sound") << "facts-silent.mkv" << 1 << silent << 0 << "25p";
        MediaSpec interlaced;
        interlaced.interlaced = true;
        interlaced.audioChannels = 1;
        // The interlaced 25 is expected as 50 fields, as in frameRates_data().
        QTest::newRow("interlaced 25 with mono sound") << "facts-interlaced.mkv" << 1 << interlaced << 1 << "50i";
        MediaSpec sixty;
        sixty.framesPerSecond = 60;
        sixty.audioChannels = 6;
        QTest::newRow("60p with six channels") << "facts-sixty.mkv" << 1 << sixty << 6 << "60p";
        MediaSpec mono;
        mono.kind = MediaSpec::Kind::AudioOnly;
        mono.audioChannels = 1;
        QTest::newRow("mono audio") << "facts-mono.wav" << 2 << mono << 1 << "";
    }
    void mediaFactsAsTheDiscovererReadsThem()
    {
        QFETCH(QString, name);
        QFETCH(int, mediaType);
        QFETCH(MediaSpec, spec);
        QFETCH(int, channels);
        QFETCH(QString, rate);
        QString error;
        const QString file = path(name);
        QVERIFY2(plovis::test::generateMediaFile(file, spec, &error), qPrintable(error));
        QString discoveredRate;
        // No rate is asked for with audio, so the text stays empty and matches the empty rate of
        // the audio row.
        const int discovered = readMediaInfo(file, nullptr, mediaType == 1 ? &discoveredRate : nullptr);
        // First the discoverer is held to the table, then the job to the discoverer, so a failure
        // shows which of the two went wrong.
        QCOMPARE(discovered, channels);
        QCOMPARE(discoveredRate, rate);
        const MediaThumbnailResult result =
            makeThumbnail(file, mediaType, std::nullopt, kSize, false, nullptr, std::nullopt);
        QVERIFY2(result.ok, qPrintable(result.errorText));
        QCOMPARE(result.audioChannels, discovered);
        QCOMPARE(result.frameRateText, discoveredRate);
    }

    // The clip is black until 1.2 s and white after that, so the brightness tells where the frame
    // came from. With no position, a tenth of 5 s is 0.5 s and black, and the retry at 3 s finds
    // white. A chosen position is kept even if it is dark; 99 s is pulled back to 4.95 s, and -1 s
    // becomes the first frame.
    void videoPositions_data()
    {
        QTest::addColumn<std::optional<qint64>>("positionMs");
        QTest::addColumn<bool>("dark");
        QTest::newRow("none: dark at 0.5 s, retried at 3 s") << std::optional<qint64>() << false;
        QTest::newRow("chosen 0.5 s: no retry") << std::optional<qint64>(500) << true;
        QTest::newRow("chosen 2 s") << std::optional<qint64>(2000) << false;
        QTest::newRow("past the end") << std::optional<qint64>(99000) << false;
        QTest::newRow("negative: first frame") << std::optional<qint64>(-1000) << true;
    }
    void videoPositions()
    {
        QFETCH(std::optional<qint64>, positionMs);
        QFETCH(bool, dark);
        const MediaThumbnailResult result =
            makeThumbnail(darkThenBright, 1, std::nullopt, kSize, false, nullptr, positionMs);
        QVERIFY2(result.ok, qPrintable(result.errorText));
        checkShape(result);
        QCOMPARE(isDarkFrame(result.image), dark);
    }

    void shortVideoFrame()
    {
        // The clip is 500 ms long, so the frame is sought at 100 ms, the lower limit, where a
        // tenth would be 50 ms.
        const MediaThumbnailResult result =
            makeThumbnail(shortVideo, 1, std::nullopt, kSize, false, nullptr, std::nullopt);
        QVERIFY2(result.ok, qPrintable(result.errorText));
        checkShape(result);
    }

    // Two hours are 7,200,000 ms and still get a waveform; one millisecond more gives the badge.
    // The WAV itself lasts only 1 s, so it is the Out point handed in that decides, not the file's
    // length.
    void audioLength_data()
    {
        QTest::addColumn<std::optional<qint64>>("outPointMs");
        QTest::addColumn<bool>("badge");
        QTest::newRow("unknown: waveform") << std::optional<qint64>() << false;
        QTest::newRow("7200000 ms: waveform") << std::optional<qint64>(7200000) << false;
        QTest::newRow("7200001 ms: badge") << std::optional<qint64>(7200001) << true;
    }
    void audioLength()
    {
        QFETCH(std::optional<qint64>, outPointMs);
        QFETCH(bool, badge);
        const MediaThumbnailResult result = makeThumbnail(wave, 2, outPointMs, kSize, false, nullptr, std::nullopt);
        QVERIFY2(result.ok, qPrintable(result.errorText));
        checkShape(result);
        QCOMPARE(result.mediaType, 2);
        // The last argument is false for a file that is merely not drawn; badFiles() compares with
        // true for one that failed.
        const QImage plainBadge = makePlaceholderBadge(wave, 2, kSize, false);
        QCOMPARE(result.image == plainBadge, badge);
        // The badge is made without decoding (no duration); the channel probe still runs.
        QCOMPARE(result.audioChannels, 2);
        // The length comes from decoding, so the badge goes without one even though an Out point
        // was given.
        QCOMPARE(result.durationMs.has_value(), !badge);
        QCOMPARE(hasWaveformGreen(result.image), !badge);
        if (!badge)
            QCOMPARE(result.codecText, QStringLiteral("PCM"));
    }

    // MP3s as encoders and taggers write them. Without a Xing or VBRI header the pipeline knows
    // no length while it starts to play, with or without the clip's Out point.
    void mp3Waveform_data()
    {
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<std::optional<qint64>>("outPointMs");
        const std::optional<qint64> unknown;
        // Shorter than the tone of about 2 s. The check of durationMs below holds for this row
        // too, so the Out point must not be passed off as the file's length.
        const std::optional<qint64> out(1500);
        QTest::newRow("ABR, ID3v2, no Out point") << "lamemp3enc ! id3v2mux" << 44100 << 2 << unknown;
        QTest::newRow("ABR, ID3v2, Out point") << "lamemp3enc ! id3v2mux" << 44100 << 2 << out;
        QTest::newRow("CBR, untagged") << "lamemp3enc cbr=true bitrate=192" << 44100 << 2 << unknown;
        QTest::newRow("CBR, ID3v2 and ID3v1, mono 48 kHz")
            << "lamemp3enc cbr=true bitrate=128 ! taginject tags=\"title=Tone\" ! id3mux write-v1=true" << 48000 << 1
            << unknown;
        QTest::newRow("VBR, untagged, mono 48 kHz") << "lamemp3enc target=quality quality=4" << 48000 << 1 << unknown;
        QTest::newRow("CBR, Info header, ID3v2")
            << "lamemp3enc cbr=true bitrate=192 ! xingmux ! id3v2mux" << 44100 << 2 << unknown;
        QTest::newRow("VBR, Xing header, mono 48 kHz")
            << "lamemp3enc target=quality quality=4 ! xingmux" << 48000 << 1 << unknown;
    }
    void mp3Waveform()
    {
        QFETCH(QString, encoder);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(std::optional<qint64>, outPointMs);
        QString name = QString::fromLatin1(QTest::currentDataTag());
        // Each run of other characters becomes one dash, so "ABR, ID3v2, Out point" turns into
        // "ABR-ID3v2-Out-point": a plain file name for the pipeline text, and a different one for
        // each row.
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
        const QString file = path(QStringLiteral("tone-%1.mp3").arg(name));
        // 2 s of tone; the encoder adds its delay and padding, some tens of ms.
        const int buffers = 2 * rate / 1024;
        // Computed from whole buffers: at 44.1 kHz, 86 buffers give 1996 ms, and at 48 kHz, 93
        // buffers give 1984 ms.
        const qint64 toneMs = qint64(buffers) * 1024 * 1000 / rate;
        QString error;
        QVERIFY2(plovis::test::runPipelineDescription(
                     QStringLiteral("audiotestsrc num-buffers=%1 samplesperbuffer=1024 ! "
                                    "audio/x-raw,rate=%2,channels=%3 ! %4 ! filesink location=\"%5\"")
                         .arg(buffers)
                         .arg(rate)
                         .arg(channels)
                         .arg(encoder, file),
                     {}, &error),
                 qPrintable(error));
        const MediaThumbnailResult result = makeThumbnail(file, 2, outPointMs, kSize, false, nullptr, std::nullopt);
        QVERIFY2(result.ok, qPrintable(result.errorText));
        checkShape(result);
        QVERIFY(hasWaveformGreen(result.image));
        QVERIFY(result.durationMs.has_value());
        // Below toneMs some of the tone would have been lost. The 150 ms above it leave room for
        // the encoder's delay and padding.
        QVERIFY2(*result.durationMs >= toneMs && *result.durationMs <= toneMs + 150,
                 qPrintable(QStringLiteral("%1 ms for %2 ms of tone").arg(*result.durationMs).arg(toneMs)));
        QCOMPARE(result.audioChannels, channels);
    }

    // The waveform's curve as one stroke of the whole path draws it, for curves that make Qt's
    // rasterizer slow (full swing, noise) and those that do not.
    void curveInStripsIsOneStroke_data()
    {
        QTest::addColumn<QPolygonF>("points");
        // A fixed seed gives the same curves on each run, so a difference can be reproduced. The
        // rows draw from this one generator in turn, so adding a noise row changes the curves of
        // those after it.
        std::mt19937 random(7);
        // 272 is the canvas height in curveInStripsIsOneStroke(), so the noise swings from edge to
        // edge.
        std::uniform_real_distribution<double> swing(0.0, 272.0);
        const auto curve = [&](int count, double step, const std::function<double(int)>& y) {
            QPolygonF points;
            for (int i = 0; i < count; ++i)
                points.append(QPointF(step * i, std::round(y(i))));
            return points;
        };
        // 240 points 2 pixels apart run from x = 0 to 478 on a canvas 480 wide.
        QTest::newRow("full swing, every other point at a rail")
            << curve(240, 2.0, [](int i) { return i % 2 ? 0.0 : 272.0; });
        QTest::newRow("noise at full scale") << curve(240, 2.0, [&](int) { return swing(random); });
        QTest::newRow("quiet noise") << curve(240, 2.0, [&](int) { return 130.0 + swing(random) / 20.0; });
        QTest::newRow("slow sine") << curve(240, 2.0, [](int i) { return 136.0 - 100.0 * std::sin(i * 0.05); });
        QTest::newRow("flat") << curve(240, 2.0, [](int) { return 136.0; });
        QTest::newRow("points a pixel and a half apart") << curve(320, 1.5, [&](int) { return swing(random); });
        QTest::newRow("two points: stroked whole") << curve(2, 300.0, [](int i) { return i ? 20.0 : 250.0; });
        QTest::newRow("a point a pixel") << curve(480, 1.0, [&](int) { return swing(random); });
        // The last of the 14 points is at x = 481, just beyond the right edge.
        QTest::newRow("points 37 pixels apart: stroked whole") << curve(14, 37.0, [&](int) { return swing(random); });
        // Starts at x = 470 and falls by 4 a point to 74, so the curve runs from right to left.
        QTest::newRow("x falling: stroked whole")
            << curve(100, -4.0, [&](int) { return swing(random); }).translated(470.0, 0.0);
    }
    void curveInStripsIsOneStroke()
    {
        QFETCH(QPolygonF, points);
        const QPen pen(QColor(QStringLiteral("#4db858")), 2.0, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        QImage reference(480, 272, QImage::Format_RGBA8888);
        // The background and middle line come first because the antialiased curve blends with what
        // lies under it; both images must have the same pixels below.
        reference.fill(Qt::black);
        {
            QPainter painter(&reference);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(QColor(QStringLiteral("#254d2c")), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.drawLine(QPointF(0, 136), QPointF(479, 136));
        }
        // A copy made after the middle line and before the curve. The painter's scope has closed
        // by now, so the drawing is complete.
        QImage strips = reference.copy();
        {
            // One path through all points, stroked in a single call, is the picture that the
            // strips have to match.
            QPainterPath path(points.first());
            for (qsizetype i = 1; i < points.size(); ++i)
                path.lineTo(points.at(i));
            QPainter painter(&reference);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(pen);
            painter.drawPath(path);
        }
        strokeCurveInStrips(strips, points, pen);
        int differing = 0;
        for (int y = 0; y < reference.height(); ++y)
            for (int x = 0; x < reference.width(); ++x)
                differing += reference.pixel(x, y) != strips.pixel(x, y);
        // Not a single pixel may differ, seams between strips included. Counting them all tells a
        // lone seam from a curve that is wrong throughout.
        QCOMPARE(differing, 0);
    }

    // Silence and then, in the file's last tenth, a burst of tone. Compressed sound is decoded in
    // stretches of many packets; the stretch left when the file ends must still be drawn.
    void waveformReachesTheLastColumn_data()
    {
        // Each row sends the same sound through another codec and container, as these differ in
        // how much is still gathered at the end.
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("encoder");
        QTest::newRow("WAV") << "wav" << "wavenc";
        QTest::newRow("Vorbis") << "ogg" << "vorbisenc ! oggmux";
        QTest::newRow("Opus") << "opus" << "opusenc ! oggmux";
        QTest::newRow("FLAC") << "flac" << "flacenc";
        QTest::newRow("MP3") << "mp3" << "lamemp3enc cbr=true bitrate=128 ! xingmux";
        QTest::newRow("AAC in MP4") << "m4a" << "avenc_aac ! mp4mux";
    }
    void waveformReachesTheLastColumn()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, encoder);
        QString name = QString::fromLatin1(QTest::currentDataTag());
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
        const QString file = path(QStringLiteral("late-burst-%1.%2").arg(name, suffix));
        // 2.1 s at 48 kHz; a tick of 40 periods at 1 kHz (40 ms) starts at 0 and again at 2.04 s, so
        // that the second lies in what is left gathered when the file ends.
        QString error;
        QVERIFY2(plovis::test::runPipelineDescription(
                     QStringLiteral("audiotestsrc wave=ticks freq=1000 sine-periods-per-tick=40 "
                                    "tick-interval=2040000000 volume=0.9 num-buffers=105 samplesperbuffer=960 ! "
                                    "audio/x-raw,rate=48000,channels=1 ! audioconvert ! %1 ! filesink location=\"%2\"")
                         .arg(encoder, file),
                     {}, &error),
                 qPrintable(error));
        // The Out point equals the file's length of 105 x 960 samples at 48 kHz, 2.1 s, so the
        // columns span the same time either way.
        const MediaThumbnailResult result =
            makeThumbnail(file, 2, std::optional<qint64>(2100), kSize, false, nullptr, std::nullopt);
        QVERIFY2(result.ok, qPrintable(result.errorText));
        checkShape(result);
        // Green well off the middle line: the trace's swing, not the line itself.
        const auto swings = [&](int from, int to) {
            // The middle row is 68. Leaving out 12 rows on each side skips the middle line, which
            // would pass the colour test by itself.
            const int mid = kSize.height() / 2;
            for (int x = from; x < to; ++x)
                for (int y = 0; y < kSize.height(); ++y)
                    if (const QColor c = result.image.pixelColor(x, y);
                        std::abs(y - mid) > 12 && c.green() > 60 && c.green() > c.red() + 30)
                        return true;
            return false;
        };
        // The first tick covers 0 to 40 ms, roughly columns 0 to 4 of 240, and these 24 columns
        // hold it.
        QVERIFY(swings(0, kSize.width() / 10));
        // Columns 72 to 167 lie between the ticks and must be flat; this catches a burst drawn in
        // the wrong place.
        QVERIFY(!swings(kSize.width() * 3 / 10, kSize.width() * 7 / 10));
        // The second tick at 2.04 s falls near column 233, inside the last tenth that begins at
        // 216. If the rest left at the end were dropped, this part would be flat.
        QVERIFY(swings(kSize.width() * 9 / 10, kSize.width()));
    }

    void albumArt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<bool>("preferred");
        QTest::addColumn<bool>("cover");
        QTest::newRow("ID3 cover") << "cover.mp3" << "lamemp3enc ! id3v2mux" << true << true;
        QTest::newRow("MP4 cover") << "cover.m4a" << "avenc_aac ! mp4mux" << true << true;
        QTest::newRow("not preferred: waveform") << "cover2.mp3" << "lamemp3enc ! id3v2mux" << false << false;
        // An empty encoder means that the shared WAV is used; no file is made and the name in this
        // row goes unused.
        QTest::newRow("no cover: waveform") << "plain.wav" << "" << true << false;
    }
    void albumArt()
    {
        QFETCH(QString, name);
        QFETCH(QString, encoder);
        QFETCH(bool, preferred);
        QFETCH(bool, cover);
        QString file = wave;
        if (!encoder.isEmpty()) {
            file = path(name);
            QString error;
            QVERIFY2(plovis::test::generateAudioWithCover(file, encoder, &error), qPrintable(error));
        }
        // A fresh MP3 tells no duration while playing: the clip's Out point stands in, as in the store.
        const MediaThumbnailResult result =
            makeThumbnail(file, 2, std::optional<qint64>(1000), kSize, preferred, nullptr, std::nullopt);
        QVERIFY2(result.ok, qPrintable(result.errorText));
        checkShape(result);
        const QColor middle = centre(result);
        if (cover) {
            // The 2:1 cover fills 240 x 120, centred, black above and below.
            QCOMPARE(middle, QColor(0, 0, 255));
            // The cover is 120 rows high in 136, which leaves 8 black rows at the top and bottom;
            // row 2 is one of them.
            QCOMPARE(result.image.pixelColor(120, 2), QColor(Qt::black));
            QVERIFY(result.durationMs.has_value());
        } else {
            // Here the middle shows the waveform, so the cover's blue must not appear.
            QVERIFY(middle != QColor(0, 0, 255));
            QVERIFY(hasWaveformGreen(result.image));
        }
    }

    void still()
    {
        QString error;
        MediaSpec spec;
        spec.kind = MediaSpec::Kind::StillImage;
        spec.width = 640;
        spec.height = 480;
        const QString png = path("still.png");
        QVERIFY2(plovis::test::generateMediaFile(png, spec, &error), qPrintable(error));
        const MediaThumbnailResult result = makeThumbnail(png, 3, std::nullopt, kSize, false, nullptr, std::nullopt);
        QVERIFY2(result.ok, qPrintable(result.errorText));
        checkShape(result);
        QCOMPARE(result.videoSize, QSize(640, 480));
        // 4:3 in 240 x 136: pillarboxed, black at the sides.
        QCOMPARE(result.image.pixelColor(2, 68), QColor(Qt::black));
    }

    // A 16-bit picture within the players' limit gets its thumbnail, though Qt decodes it whole
    // at 8 bytes a pixel (more than its default limit of 128 MiB).
    void deepStill_data()
    {
        QTest::addColumn<QSize>("pictureSize");
        // 6000 x 4000 x 8 bytes is 192 MB, and the 8192 x 8192 row needs 512 MiB.
        QTest::newRow("24 megapixel photo") << QSize(6000, 4000);
        QTest::newRow("largest the players show") << QSize(8192, 8192);
    }
    void deepStill()
    {
        QFETCH(QSize, pictureSize);
        // Checks the test's own footing: for a size over the players' limit a refusal would be the
        // right answer.
        QVERIFY(plovis::pictureSizeAllowed(pictureSize));
        const QString png = path("deep.png");
        QFile out(png);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(out.write(plovis::test::deepPng(pictureSize.width(), pictureSize.height(), QColor(255, 0, 0))) > 0);
        // Closed by hand because the file object is still in scope when the job reads the picture;
        // without this the last buffered bytes might not be on disk.
        out.close();
        const MediaThumbnailResult result = makeThumbnail(png, 3, std::nullopt, kSize, false, nullptr, std::nullopt);
        QVERIFY2(result.ok, qPrintable(result.errorText));
        checkShape(result);
        QCOMPARE(result.videoSize, pictureSize);
        QCOMPARE(centre(result), QColor(255, 0, 0));
    }

    void badFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("mediaType");
        QTest::addColumn<QString>("errorText");  // empty: any text
        // The file closes when the lambda returns, so the row holds the path of a finished file.
        const auto write = [this](const QString& name, const QByteArray& bytes) {
            QFile out(path(name));
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
            return out.fileName();
        };
        QTest::newRow("corrupt video") << write("corrupt.mp4", QByteArray(4096, 'x')) << 1 << QString();
        QTest::newRow("corrupt audio") << write("corrupt.mp3", QByteArray(4096, 'x')) << 2 << QString();
        QTest::newRow("zero-length video") << write("empty.mp4", {}) << 1 << QString();
        QTest::newRow("zero-length still") << write("empty.png", {}) << 3 << QString();
        // Readable video under a picture's name, asked for as a still: the request must fail
        // although the content itself is good.
        QFile::copy(video, path("movie.png"));
        QTest::newRow("MP4 named .png") << path("movie.png") << 3 << QString();
        // Only the header: decoding would allocate 14 GB.
        const QString hugePng = path("huge.png");
        QVERIFY(plovis::test::writePictureWithStatedSize(hugePng, QStringLiteral("png"), 60000, 60000));
        // An empty text in this column means that any error will do, so an empty message here
        // would quietly weaken the row below.
        QVERIFY(!plovis::oversizedPictureMessage(hugePng).isEmpty());
        QTest::newRow("PNG claiming 60000 x 60000") << hugePng << 3 << plovis::oversizedPictureMessage(hugePng);
        // A whole 20000x20000 PNG behind an ID3 tag: "audio" to a sniffer, a picture to the decoder.
        const QString disguised = write("disguised.mp3", plovis::test::behindId3Tag(plovis::test::decodablePng(20000, 20000)));
        const QString refusal = plovis::oversizedPictureText(QSize(20000, 20000));
        // One file asked for as both video and audio: the size limit has to hold on either way in,
        // with the same text.
        QTest::newRow("PNG behind an ID3 tag as video") << disguised << 1 << refusal;
        QTest::newRow("PNG behind an ID3 tag as audio") << disguised << 2 << refusal;
        QDir().mkpath(path("folder.mp4"));
        QTest::newRow("folder") << path("folder.mp4") << 1 << "The media file is not a regular file.";
        QTest::newRow("missing") << path("missing.mp4") << 1 << "The media file does not exist.";
        QTest::newRow("empty path") << QString() << 1 << "The thumbnail request is invalid.";
        // The file is good, so it is the type number alone that causes the failure.
        QTest::newRow("unknown type") << video << 7 << "Could not determine the media type.";
        QDir().mkpath(path("special"));
        for (const plovis::test::HostileFile& hostile : plovis::test::makeHostileFiles(path("special")))
            QTest::newRow(qPrintable(hostile.name)) << hostile.path << 1 << "The media file is not a regular file.";
    }
    void badFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, mediaType);
        QFETCH(QString, errorText);
        const MediaThumbnailResult result = makeThumbnail(file, mediaType, std::nullopt, kSize, false, nullptr, std::nullopt);
        QVERIFY(!result.ok);
        QVERIFY(!result.errorText.isEmpty());
        if (!errorText.isEmpty())
            QCOMPARE(result.errorText, errorText);
        // The type that was asked for comes back even on failure, the unknown 7 included.
        QCOMPARE(result.mediaType, mediaType);
        if (!file.isEmpty())
            QCOMPARE(result.image, makePlaceholderBadge(file, mediaType, kSize, true));
    }

    // A FIFO must not hold a pool thread: the job ends and shutdown is not held up.
    void specialFilesDoNotHoldThePool()
    {
        // A folder of its own, apart from the nodes that badFiles_data() makes.
        QTemporaryDir special;
        MediaThumbnailer thumbnailer;
        QSignalSpy ready(&thumbnailer, &MediaThumbnailer::thumbnailReady);
        quint64 itemId = 0;
        const QList<plovis::test::HostileFile> files = plovis::test::makeHostileFiles(special.path());
        // Counts up before use, so the first clip is 1; a request for clip 0 is refused and would
        // never be answered.
        for (const plovis::test::HostileFile& file : files)
            thumbnailer.request(++itemId, file.path, 1, std::nullopt, false, std::nullopt);
        // One answer for each file. A job stuck opening a FIFO would leave the count short until
        // the time runs out.
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), int(files.size()), 20000);
        for (const QList<QVariant>& signal : ready)
            QVERIFY(!signal.at(1).value<MediaThumbnailResult>().ok);
        // The jobs must also leave the nodes alone: each has to be there still, and of the same
        // kind.
        for (const plovis::test::HostileFile& file : files)
            QVERIFY(plovis::test::isSameSpecialFile(file.node, plovis::test::hostileKind(file)));
        thumbnailer.shutdown();
        QTRY_VERIFY_WITH_TIMEOUT(thumbnailer.isIdle(), 20000);
    }

    void fileDeletedMidJob()
    {
        // A copy, since the shared video is needed by other tests.
        const QString copy = path("deleted.mp4");
        QVERIFY(QFile::copy(video, copy));
        MediaThumbnailer thumbnailer;
        QSignalSpy ready(&thumbnailer, &MediaThumbnailer::thumbnailReady);
        thumbnailer.request(1, copy, 1, std::nullopt, false, std::nullopt);
        // Comes right after the request, so the job may not have begun, or may be opening or
        // reading the file. The first answer can go either way, and only its arrival is checked.
        QVERIFY(QFile::remove(copy));
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 30000);
        // Whatever the job got to read, the answer comes; a missing file is never cached.
        thumbnailer.request(2, copy, 1, std::nullopt, false, std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 2, 30000);
        // By now the file is gone for certain, so this job must fail; a success would mean that
        // the first result had been kept.
        QVERIFY(!ready.at(1).at(1).value<MediaThumbnailResult>().ok);
    }

    void realThumbnailerAnswersOnTheGuiThread()
    {
        MediaThumbnailer thumbnailer;
        QThread* guiThread = QThread::currentThread();
        QThread* answeredOn = nullptr;
        connect(&thumbnailer, &MediaThumbnailer::thumbnailReady, this,
                [&](quint64, const MediaThumbnailResult&) { answeredOn = QThread::currentThread(); });
        QSignalSpy ready(&thumbnailer, &MediaThumbnailer::thumbnailReady);
        thumbnailer.request(1, video, 1, std::nullopt, false, std::nullopt);
        // Same file and settings as clip 1, so both fall under one cache key, yet each clip must
        // get an answer of its own.
        thumbnailer.request(2, video, 1, std::nullopt, false, std::nullopt);
        QVERIFY(thumbnailer.isPending(1));
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 2, 30000);
        QCOMPARE(answeredOn, guiThread);
        QVERIFY(ready.at(0).at(1).value<MediaThumbnailResult>().ok);
        QTRY_VERIFY_WITH_TIMEOUT(thumbnailer.isIdle(), 20000);
    }
};

PLOVIS_TEST_GUI_MAIN(TestMediaThumbnailJobs)
#include "tst_mediathumbnailjobs.moc"
