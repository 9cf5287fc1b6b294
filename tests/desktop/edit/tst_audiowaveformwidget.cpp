// The EDIT waveform strip: peak reduction, extraction through real pipelines on generated
// files, painting, seeking, stale results, rapid source changes and hostile files.

#include "edit/audiowaveformextraction.h"
#include "edit/waveformpeakreducer.h"
#include "edit/widgets/audiowaveformwidget.h"

#include "support/hostilefiles.h"
#include "support/mediagenerator.h"
#include "support/testmain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <gst/app/gstappsrc.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

// An upper limit for a wait, not a delay: the waits that use it return as soon as their condition
// holds.
constexpr int kDeadlineMs = 60000;

// An audio "decoder" for Vorbis that keeps what it gets. While refusing, it cannot leave PAUSED
// (its pipeline misses NULL); otherwise it refuses to start, so decodebin takes the real one.
std::atomic<bool> stuckDecoderRefuses{false};
// Set by whichever thread changes the element's state and polled by the test, hence atomic. It can
// only become true while the decoder refuses, because otherwise the element never gets past NULL.
std::atomic<bool> stuckDecoderPaused{false};
// Filled in by stuckClassInit(), which GObject runs before the first instance exists, so
// stuckChangeState() can rely on it.
GstElementClass* stuckParentClass = nullptr;

// With the flag off, NULL to READY fails and decodebin tries the next decoder. With it on, the
// element starts normally and reaches PAUSED, but the way back to READY fails, so it never gets
// down to NULL.
GstStateChangeReturn stuckChangeState(GstElement* element, GstStateChange transition)
{
    const bool refusing = stuckDecoderRefuses.load();
    if (transition == GST_STATE_CHANGE_NULL_TO_READY && !refusing)
        return GST_STATE_CHANGE_FAILURE;
    if (transition == GST_STATE_CHANGE_PAUSED_TO_READY && refusing)
        return GST_STATE_CHANGE_FAILURE;
    // The other transitions must go through the base class, which activates the pads; without that
    // the element could not take data.
    const GstStateChangeReturn result = stuckParentClass->change_state(element, transition);
    if (transition == GST_STATE_CHANGE_READY_TO_PAUSED)
        stuckDecoderPaused.store(true);
    return result;
}

// The sink caps and the class string "Codec/Decoder/Audio" are what decodebin selects by, so
// together they make the element a candidate for Vorbis streams and for nothing else.
void stuckClassInit(gpointer klass, gpointer)
{
    stuckParentClass = GST_ELEMENT_CLASS(g_type_class_peek_parent(klass));
    auto* element = GST_ELEMENT_CLASS(klass);
    element->change_state = stuckChangeState;
    gst_element_class_add_pad_template(
        element, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, gst_caps_from_string("audio/x-vorbis")));
    gst_element_class_add_pad_template(
        element, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, gst_caps_from_string("audio/x-raw")));
    gst_element_class_set_static_metadata(element, "Stuck audio decoder", "Codec/Decoder/Audio",
                                          "Keeps its buffers and does not let go", "Orvane");
}

// Creates both pads from the templates of the class. They are named "sink" and "src" like their
// templates, and both exist from the start, as GST_PAD_ALWAYS promises.
void stuckInit(GTypeInstance* instance, gpointer klass)
{
    auto* element = GST_ELEMENT(instance);
    GstPad* sink = gst_pad_new_from_template(gst_element_class_get_pad_template(GST_ELEMENT_CLASS(klass), "sink"), "sink");
    gst_pad_set_chain_function(sink, [](GstPad*, GstObject*, GstBuffer* buffer) {
        // A chain function owns the buffer it is given, so it has to be released here. The OK
        // result keeps upstream sending, as if the data had been decoded.
        gst_buffer_unref(buffer);
        return GST_FLOW_OK;
    });
    // No caps ever reach the source pad, so decodebin waits for it for good.
    gst_pad_set_event_function(sink, [](GstPad*, GstObject*, GstEvent* event) {
        // The event is owned here too. Dropping it instead of passing it on holds back caps and
        // end of stream alike, while TRUE tells upstream that it was handled.
        gst_event_unref(event);
        return gboolean(TRUE);
    });
    gst_element_add_pad(element, sink);
    gst_element_add_pad(element,
                        gst_pad_new_from_template(gst_element_class_get_pad_template(GST_ELEMENT_CLASS(klass), "src"), "src"));
}

void registerStuckDecoder()
{
    // A type name can be registered only once per process, so the result is kept in a static and
    // further calls only check it.
    static const bool registered = [] {
        GTypeInfo info{};
        info.class_size = sizeof(GstElementClass);
        info.class_init = stuckClassInit;
        info.instance_size = sizeof(GstElement);
        info.instance_init = stuckInit;
        const GType type = g_type_register_static(GST_TYPE_ELEMENT, "OrvaneTestStuckAudioDecoder", &info, GTypeFlags(0));
        // A rank 100 above primary puts this decoder ahead of those of primary rank, so decodebin
        // tries it first for every Vorbis stream. That is why it has to decline while the flag is
        // off.
        return gst_element_register(nullptr, "orvaneteststuckaudiodec", GST_RANK_PRIMARY + 100, type);
    }();
    QVERIFY(registered);
}

// A mono 8000 Hz float WAV file holding exactly these samples, so decoding passes them through.
bool writeSamples(const QString& path, const std::vector<float>& samples)
{
    // The caps are fixed in appsrc as mono 32-bit float at 8000 Hz, and there is no converter in
    // between that could alter a sample.
    const QString description = QStringLiteral(
        "appsrc name=source format=time caps=audio/x-raw,format=F32LE,rate=8000,channels=1,layout=interleaved "
        "! wavenc ! filesink location=\"%1\"").arg(path);
    return plovis::test::runPipelineDescription(description, [&samples](GstElement* pipeline) {
        GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
        // Zero lifts the limit on queued bytes. All samples go in as one buffer, and 80000 floats
        // are already 320000 bytes.
        g_object_set(source, "max-bytes", guint64(0), nullptr);
        if (!samples.empty()) {
            GstBuffer* buffer = gst_buffer_new_memdup(samples.data(), samples.size() * sizeof(float));
            // The source runs in time format, so the buffer gets a start and a length: 80000
            // samples at 8000 Hz make 10 seconds.
            GST_BUFFER_PTS(buffer) = 0;
            GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(samples.size(), GST_SECOND, 8000);
            // appsrc takes over the buffer's reference, so it is not released here. The samples
            // were copied into it before.
            gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
        }
        // Needed even without samples: only the end of stream lets the pipeline finish and wavenc
        // complete the header.
        gst_app_src_end_of_stream(GST_APP_SRC(source));
        // gst_bin_get_by_name() returned a reference of its own, which is given back here.
        gst_object_unref(source);
    });
}

// Cuts off the alpha byte, which is 0xFF in an opaque image and would never match the 24-bit
// colours below.
QRgb pixel(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

constexpr QRgb kBackground = 0x16191D;
constexpr QRgb kCentre = 0x252930;
constexpr QRgb kTeal = 0x2BD1BE;
constexpr QRgb kGrey = 0x3E434C;

// Rows of a column painted in the colour.
QList<int> rowsIn(const QImage& image, int x, QRgb colour)
{
    // Filled from top to bottom, so the result can be compared directly with an ascending list of
    // expected rows.
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        if (pixel(image, x, y) == colour)
            rows.append(y);
    }
    return rows;
}

// Only the width changes, since the strip's height is fixed. grab() paints the widget without
// showing it, so no window is needed.
QImage render(AudioWaveformWidget& widget, int width)
{
    widget.resize(width, widget.height());
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The GUI thread stays busy (no events) until every extraction thread has ended, so whatever
// they reported is queued and not yet delivered.
bool waitThreadsWithoutEvents()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    // Sleeps rather than using QTest::qWait(), which would process events and deliver the very
    // chunks that the callers want to find still queued.
    while (runningWaveformExtractionCount() > 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

// Tests run in the order they are declared, and one of them depends on it: the last leaves the
// stuck decoder switched on. The media files are made once and only read after that, so the tests
// can share them.
class TestAudioWaveformWidget : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;
    QString samples80000;   // 80000 samples: the first 156 blocks at 0.5, the rest silent
    QString fullScale;      // 80000 samples at full scale
    QString silent;         // 80000 zero samples
    QString fiveSeconds;    // generated tone, Vorbis
    QString tenSeconds;     // generated tone, Vorbis
    // Filled in initTestCase(), which runs before the _data functions, so those can turn the
    // entries into rows.
    QList<plovis::test::HostileFile> hostile;

    QString path(const QString& name) const { return folder.filePath(name); }

    // Extracts the source to its end with a fresh widget.
    QList<float> referencePeaks(const QString& source)
    {
        // A fresh widget has no earlier source, so its peaks can only come from this extraction.
        // On a timeout the list is empty, which the caller has to check.
        AudioWaveformWidget widget;
        widget.setSource(source);
        if (!QTest::qWaitFor([&] { return widget.isFinished(); }, kDeadlineMs))
            return {};
        return widget.peaks();
    }

    // Keeps the first half of the bytes: the header still names a format, but the data breaks off.
    // Any failure gives an empty path, which badFiles() rejects before using it.
    QString truncatedCopy(const QString& source, const QString& name)
    {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        QFile copy(path(name));
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes.left(bytes.size() / 2)) != bytes.size() / 2)
            return {};
        return copy.fileName();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        // Has to come before writeSamples() and generateMediaFile(), which run pipelines.
        plovis::test::ensureGStreamer();
        std::vector<float> halfLoud(80000, 0.0f);
        // 156 blocks of 256 samples are 39936 samples. Ending the loud part on a block's edge
        // leaves no mixed block: peak 155 is 0.5 and peak 156 is 0.
        std::fill(halfLoud.begin(), halfLoud.begin() + 156 * 256, 0.5f);
        samples80000 = path(QStringLiteral("samples80000.wav"));
        QVERIFY(writeSamples(samples80000, halfLoud));
        fullScale = path(QStringLiteral("full.wav"));
        std::vector<float> full(80000);
        // Alternates between -1 and 1, so every block of 256 samples has a peak of exactly 1.
        for (size_t i = 0; i < full.size(); ++i)
            full[i] = i % 2 ? 1.0f : -1.0f;
        QVERIFY(writeSamples(fullScale, full));
        silent = path(QStringLiteral("silent.wav"));
        QVERIFY(writeSamples(silent, std::vector<float>(80000, 0.0f)));

        plovis::test::MediaSpec tone;
        tone.kind = plovis::test::MediaSpec::Kind::AudioOnly;
        tone.durationMs = 5000;
        fiveSeconds = path(QStringLiteral("five.ogg"));
        QString error;
        QVERIFY2(plovis::test::generateMediaFile(fiveSeconds, tone, &error), qPrintable(error));
        tone.durationMs = 10000;
        tenSeconds = path(QStringLiteral("ten.ogg"));
        QVERIFY2(plovis::test::generateMediaFile(tenSeconds, tone, &error), qPrintable(error));
        QDir(folder.path()).mkdir(QStringLiteral("hostile"));
        hostile = plovis::test::makeHostileFiles(path(QStringLiteral("hostile")));
        // From here on every Vorbis file meets the stuck decoder first. It declines until
        // pipelineMissingNullIsKept() sets the flag.
        registerStuckDecoder();
    }

    // Runs when the test's own widgets are already gone, so it also waits for extractions that
    // were cut off by a widget's destruction.
    void cleanup()
    {
        // Every test leaves no extraction behind.
        QTRY_COMPARE_WITH_TIMEOUT(runningWaveformExtractionCount(), 0, kDeadlineMs);
    }

    void construction()
    {
        QWidget parent;
        auto* widget = new AudioWaveformWidget(&parent);
        QCOMPARE(widget->objectName(), QStringLiteral("editAudioWaveform"));
        QCOMPARE(widget->accessibleName(), QStringLiteral("Audio waveform"));
        // The painting tests build on this height: row 13 is the centre, and rows 2 to 23 are a
        // full envelope.
        QCOMPARE(widget->height(), 26);
        QCOMPARE(widget->minimumHeight(), 26);
        QCOMPARE(widget->maximumHeight(), 26);
        QCOMPARE(widget->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(widget->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(widget->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(widget->peaks().isEmpty());
    }

    void peakReduction_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("bufferSize");
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("peaks");
        QTest::addColumn<float>("peak");
        // 312 x 256 = 79872 samples, which leaves 128 for a last, shorter block. With buffers of
        // 1000 samples, block edges and buffer edges mostly differ.
        QTest::newRow("80000 samples: 312 blocks and one of 128") << 80000 << 1000 << 0.5f << 313 << 0.5f;
        QTest::newRow("one short block") << 128 << 128 << 0.25f << 1 << 0.25f;
        // 36 buffers of 7 samples and one of 4 fill the block, and the following finish() must not
        // add an empty one.
        QTest::newRow("exactly one block") << 256 << 7 << 0.25f << 1 << 0.25f;
        QTest::newRow("blocks across buffers") << 512 << 100 << 0.25f << 2 << 0.25f;
        // The buffer size is the loop's step in the test, so it has to be above zero even when
        // there is nothing to feed.
        QTest::newRow("nothing") << 0 << 1 << 0.25f << 0 << 0.0f;
        // 300 samples give a full block and one of 44, both with the peak 0.75.
        QTest::newRow("negative samples count by size") << 300 << 300 << -0.75f << 2 << 0.75f;
        QTest::newRow("above full scale clips to 1") << 256 << 256 << 3.5f << 1 << 1.0f;
        // The block still counts, so the later peaks keep their place in time, but its value is 0.
        QTest::newRow("NaN is no peak") << 256 << 256 << std::numeric_limits<float>::quiet_NaN() << 1 << 0.0f;
    }

    // Takes the pending peaks after each buffer, so a block that spans several buffers must be
    // carried over and appear exactly once. finish() then closes a partly filled last block.
    void peakReduction()
    {
        QFETCH(int, samples);
        QFETCH(int, bufferSize);
        QFETCH(float, value);
        QFETCH(int, peaks);
        QFETCH(float, peak);
        const std::vector<float> input(size_t(samples), value);
        WaveformPeakReducer reducer;
        QList<float> result;
        for (int at = 0; at < samples; at += bufferSize) {
            reducer.addSamples(input.data() + at, std::min(bufferSize, samples - at));
            result.append(reducer.takePending());
        }
        reducer.finish();
        result.append(reducer.takePending());
        QCOMPARE(result.size(), peaks);
        for (float each : result)
            QCOMPARE(each, peak);
    }

    // 80000 decoded samples, 313 peaks; without a duration they span 313 x 32 = 10016 ms, so
    // at 313 pixels every column is one peak: the loud first 156 blocks end at column 155.
    void extractsAndSpansThePeaks()
    {
        AudioWaveformWidget widget;
        widget.setSource(samples80000);
        // Results reach the widget through the event loop, which has not run since setSource(), so
        // it cannot be finished yet.
        QVERIFY(!widget.isFinished());
        QTRY_VERIFY_WITH_TIMEOUT(widget.isFinished(), kDeadlineMs);
        const QList<float> peaks = widget.peaks();
        QCOMPARE(peaks.size(), 313);
        QCOMPARE(peaks.first(), 0.5f);
        QCOMPARE(peaks.at(155), 0.5f);
        QCOMPARE(peaks.at(156), 0.0f);
        QCOMPARE(peaks.last(), 0.0f);

        QImage image = render(widget, 313);
        // A loud column has an envelope of several rows, while silence still paints a single one.
        // Counting the teal rows therefore tells loud, silent and empty columns apart.
        QVERIFY(rowsIn(image, 155, kTeal).size() > 1);
        QCOMPARE(rowsIn(image, 156, kTeal).size(), 1);
        QCOMPARE(rowsIn(image, 312, kTeal).size(), 1);

        // A duration beyond the decoded audio leaves the right part of the strip empty.
        widget.setDurationMs(20032);
        // 20032 ms are twice the 10016 ms of audio, so each column now covers two peaks. Column 77
        // takes peaks 154 and 155, the last loud ones. The 313 peaks fill 156.5 columns, so column
        // 156 still has the last peak and column 157 has none.
        image = render(widget, 313);
        QVERIFY(rowsIn(image, 77, kTeal).size() > 1);
        QCOMPARE(rowsIn(image, 156, kTeal).size(), 1);
        QCOMPARE(rowsIn(image, 157, kTeal).size(), 0);
        // Without a peak the centre line shows at row 13, and plain background shows away from it.
        QCOMPARE(pixel(image, 200, 13), kCentre);
        QCOMPARE(pixel(image, 200, 5), kBackground);
    }

    void envelopeHeights_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<int>>("rows");
        QList<int> fullRows;
        // 22 rows, which leave rows 0 and 1 free above and rows 24 and 25 below in a strip 26
        // pixels high.
        for (int y = 2; y <= 23; ++y)
            fullRows.append(y);
        QTest::newRow("silent: one pixel at the centre") << QStringLiteral("silent.wav") << QList<int>{13};
        QTest::newRow("full scale: two pixels from top and bottom") << QStringLiteral("full.wav") << fullRows;
    }

    void envelopeHeights()
    {
        QFETCH(QString, file);
        QFETCH(QList<int>, rows);
        AudioWaveformWidget widget;
        widget.setSource(path(file));
        QTRY_VERIFY_WITH_TIMEOUT(widget.isFinished(), kDeadlineMs);
        QCOMPARE(widget.peaks().size(), 313);
        const QImage image = render(widget, 200);
        // Checks both edges and the middle. At 200 pixels the 313 peaks have to share columns,
        // which must not change the height of an even signal.
        for (int x : {0, 100, 199})
            QCOMPARE(rowsIn(image, x, kTeal), rows);
    }

    void rangeColours_data()
    {
        QTest::addColumn<qint64>("inMs");
        QTest::addColumn<qint64>("outMs");
        QTest::addColumn<int>("column");
        QTest::addColumn<uint>("colour");
        QTest::newRow("no markers, second column") << qint64(-1) << qint64(-1) << 1 << uint(kTeal);
        QTest::newRow("no markers, last column") << qint64(-1) << qint64(-1) << 999 << uint(kTeal);
        // 10000 ms over 1000 pixels make 10 ms per column, so In at 2000 falls on column 200 and
        // column 199 is the last one outside.
        QTest::newRow("before In 2000") << qint64(2000) << qint64(-1) << 199 << uint(kGrey);
        QTest::newRow("at In 2000") << qint64(2000) << qint64(-1) << 200 << uint(kTeal);
        // Both markers belong to the range: Out at 5000 still colours column 500, and the grey
        // begins at 501.
        QTest::newRow("at Out 5000") << qint64(-1) << qint64(5000) << 500 << uint(kTeal);
        QTest::newRow("after Out 5000") << qint64(-1) << qint64(5000) << 501 << uint(kGrey);
        QTest::newRow("inside both") << qint64(2000) << qint64(5000) << 300 << uint(kTeal);
    }

    void rangeColours()
    {
        QFETCH(qint64, inMs);
        QFETCH(qint64, outMs);
        QFETCH(int, column);
        QFETCH(uint, colour);
        AudioWaveformWidget widget;
        widget.setSource(fullScale);
        QTRY_VERIFY_WITH_TIMEOUT(widget.isFinished(), kDeadlineMs);
        widget.setDurationMs(10000);
        widget.setRangeMarkers(inMs, outMs);
        // Row 5 lies inside the full-scale envelope but off the centre line, so its colour is that
        // of the envelope.
        QCOMPARE(pixel(render(widget, 1000), column, 5), QRgb(colour));
        widget.clearRangeMarkers();
        QCOMPARE(pixel(render(widget, 1000), column, 5), kTeal);
    }

    void positionLine_data()
    {
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<int>("column");  // -1: no line
        // 5000 of 10000 ms in a strip of 1000 pixels is column 500.
        QTest::newRow("middle") << qint64(10000) << qint64(5000) << 500;
        QTest::newRow("start") << qint64(10000) << qint64(0) << 0;
        QTest::newRow("no duration") << qint64(0) << qint64(5000) << -1;
        QTest::newRow("negative duration") << qint64(-1) << qint64(5000) << -1;
        QTest::newRow("negative position") << qint64(10000) << qint64(-50) << -1;
        // The position times the width does not fit into 64 bits, so a plain product would
        // overflow and could land on some visible column.
        QTest::newRow("far beyond the end") << qint64(1) << std::numeric_limits<qint64>::max() << -1;
    }

    void positionLine()
    {
        QFETCH(qint64, durationMs);
        QFETCH(qint64, positionMs);
        QFETCH(int, column);
        AudioWaveformWidget widget;
        widget.setSource(silent);
        QTRY_VERIFY_WITH_TIMEOUT(widget.isFinished(), kDeadlineMs);
        widget.setDurationMs(durationMs);
        widget.setPositionMs(positionMs);
        const QImage image = render(widget, 1000);
        QList<int> white;
        for (int x = 0; x < image.width(); ++x) {
            // The silent envelope stays on row 13, so only the position line can brighten row 0.
            // The background's red is 0x16, far below the limit of 200. All matching columns are
            // collected, so a second or a wider line fails as well.
            if (qRed(image.pixel(x, 0)) > 200)
                white.append(x);
        }
        QCOMPARE(white, column < 0 ? QList<int>{} : QList<int>{column});
    }

    void seekFromMouse_data()
    {
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<bool>("press");  // else a move
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qint64>("expected");  // -1: no request
        const int left = int(Qt::LeftButton);
        QTest::newRow("click in the middle") << qint64(10000) << true << left << 500 << true << qint64(5000);
        // Column 1500 would be 15000 ms, so the request is limited to the duration. A drag to the
        // left of the strip is limited to 0 in the same way.
        QTest::newRow("drag beyond the right edge") << qint64(10000) << false << left << 1500 << true << qint64(10000);
        QTest::newRow("drag beyond the left edge") << qint64(10000) << false << left << -20 << true << qint64(0);
        QTest::newRow("no duration") << qint64(0) << true << left << 500 << true << qint64(-1);
        QTest::newRow("negative duration") << qint64(-1) << true << left << 500 << true << qint64(-1);
        QTest::newRow("right button") << qint64(10000) << true << int(Qt::RightButton) << 500 << true << qint64(-1);
        QTest::newRow("move without a button") << qint64(10000) << false << int(Qt::NoButton) << 500 << true << qint64(-1);
        QTest::newRow("disabled") << qint64(10000) << true << left << 500 << false << qint64(-1);
        // The right edge must give exactly the duration. Multiplying it by the width would
        // overflow, and a double cannot hold this value without rounding.
        QTest::newRow("longest duration at the edge") << std::numeric_limits<qint64>::max() << false << left << 1000
                                                      << true << std::numeric_limits<qint64>::max();
    }

    // No source is set, so seeking is shown to need a duration but no peaks.
    void seekFromMouse()
    {
        QFETCH(qint64, durationMs);
        QFETCH(bool, press);
        QFETCH(int, button);
        QFETCH(int, x);
        QFETCH(bool, enabled);
        QFETCH(qint64, expected);
        AudioWaveformWidget widget;
        widget.resize(1000, widget.height());
        widget.setDurationMs(durationMs);
        widget.setEnabled(enabled);
        QSignalSpy seeks(&widget, &AudioWaveformWidget::seekRequested);
        const QPointF point(x, 10);
        const auto mouseButton = Qt::MouseButton(button);
        // A move event names no button of its own; the held ones are in the button set. A press
        // carries its button in both places.
        QMouseEvent event(press ? QEvent::MouseButtonPress : QEvent::MouseMove, point, widget.mapToGlobal(point),
                          press ? mouseButton : Qt::NoButton, Qt::MouseButtons(mouseButton), Qt::NoModifier);
        // Delivered directly, so the spy already has any request when the call returns. A disabled
        // widget ignores mouse events.
        QApplication::sendEvent(&widget, &event);
        if (expected < 0) {
            QCOMPARE(seeks.size(), 0);
        } else {
            QCOMPARE(seeks.size(), 1);
            QCOMPARE(seeks.first().first().toLongLong(), expected);
        }
    }

    // The same path twice starts one extraction; a failed one is not retried until another
    // path came in between.
    void samePathStartsOnce()
    {
        AudioWaveformWidget widget;
        const QString missing = path(QStringLiteral("missing.wav"));
        // The counter covers the whole process, so only the difference from this value says
        // something about this test.
        const int before = startedWaveformExtractionCount();
        widget.setSource(missing);
        widget.setSource(missing);
        QTRY_VERIFY_WITH_TIMEOUT(widget.isFinished(), kDeadlineMs);
        widget.setSource(missing);
        // Three calls with the same path, the last after the failure, have started only one
        // extraction.
        QCOMPARE(startedWaveformExtractionCount(), before + 1);
        widget.clear();
        // A cleared widget has nothing to wait for and counts as finished.
        QVERIFY(widget.isFinished());
        QVERIFY(widget.source().isEmpty());
        // clear() has forgotten the path, so the same one counts as new and is tried again.
        widget.setSource(missing);
        QCOMPARE(startedWaveformExtractionCount(), before + 2);
    }

    void badFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("fewest");
        QTest::addColumn<int>("most");
        QTest::newRow("missing") << path(QStringLiteral("nowhere/missing.ogg")) << 0 << 0;
        QTest::newRow("folder") << folder.path() << 0 << 0;
        QFile empty(path(QStringLiteral("empty.ogg")));
        empty.open(QIODevice::WriteOnly);
        QTest::newRow("empty file") << empty.fileName() << 0 << 0;
        QFile text(path(QStringLiteral("text.wav")));
        // Both files are closed when this function returns, before the first row runs, so the 3800
        // bytes of text are on disk by then.
        text.open(QIODevice::WriteOnly);
        text.write(QByteArray("not a sound at all\n").repeated(200));
        QTest::newRow("text named .wav") << text.fileName() << 0 << 0;
        QTest::newRow("silent") << silent << 313 << 313;
        // Half of 80000 samples make about 156 peaks. What was decoded before the break is kept,
        // not thrown away.
        QTest::newRow("truncated wav") << truncatedCopy(samples80000, QStringLiteral("half.wav")) << 100 << 200;
        // The whole file would give about 312 peaks of 32 ms each. Half the bytes of compressed
        // audio are not exactly half the time, hence the wide range.
        QTest::newRow("truncated ogg") << truncatedCopy(tenSeconds, QStringLiteral("half.ogg")) << 50 << 250;
        for (const plovis::test::HostileFile& file : hostile)
            QTest::newRow(qPrintable(file.name)) << file.path << 0 << 0;
    }

    void badFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, fewest);
        QFETCH(int, most);
        // An empty path means that the truncated copy could not be made, which would otherwise
        // look like a file without peaks.
        QVERIFY(!file.isEmpty());
        AudioWaveformWidget widget;
        widget.setSource(file);
        QTRY_VERIFY_WITH_TIMEOUT(widget.isFinished(), kDeadlineMs);
        QVERIFY2(widget.peaks().size() >= fewest && widget.peaks().size() <= most,
                 qPrintable(QString::number(widget.peaks().size())));
        // Checked after every row, for all the special files: an extraction must leave each of
        // them in place and of the same kind.
        for (const plovis::test::HostileFile& each : hostile)
            QVERIFY(plovis::test::isSameSpecialFile(each.node, plovis::test::hostileKind(each)));
    }

    // Only audio is decoded; of two audio streams one is shown, never both.
    void streamsOfAFile_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QList<int>>("peakCounts");  // any of them, give or take 3
        // 141 buffers of 1024 samples at 48000 Hz last 3008 ms, which at 32 ms per peak makes 94
        // peaks.
        QTest::newRow("video and audio") << QStringLiteral(
            "videotestsrc num-buffers=75 ! video/x-raw,format=I420,width=320,height=180,framerate=25/1 ! x264enc speed-preset=ultrafast ! queue ! m. "
            "audiotestsrc num-buffers=141 samplesperbuffer=1024 ! audio/x-raw,rate=48000 ! vorbisenc ! queue ! m. "
            "matroskamux name=m ! filesink location=\"%1\"") << QList<int>{94};
        // The streams last about 2005 and 4011 ms, so one of them alone gives 63 or 125 peaks.
        // Both together would give about 188, far outside the tolerance.
        QTest::newRow("two audio streams") << QStringLiteral(
            "audiotestsrc num-buffers=94 samplesperbuffer=1024 ! audio/x-raw,rate=48000 ! vorbisenc ! queue ! m. "
            "audiotestsrc num-buffers=188 samplesperbuffer=1024 ! audio/x-raw,rate=48000 ! vorbisenc ! queue ! m. "
            "matroskamux name=m ! filesink location=\"%1\"") << QList<int>{63, 125};
    }

    void streamsOfAFile()
    {
        QFETCH(QString, description);
        QFETCH(QList<int>, peakCounts);
        // Named after the row, so each row writes a file of its own.
        const QString file = path(QStringLiteral("%1.mkv").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
        QString error;
        QVERIFY2(plovis::test::runPipelineDescription(description.arg(file), {}, &error), qPrintable(error));
        AudioWaveformWidget widget;
        widget.setSource(file);
        QTRY_VERIFY_WITH_TIMEOUT(widget.isFinished(), kDeadlineMs);
        const qsizetype count = widget.peaks().size();
        // Encoding and decoding may add or drop a few samples at the ends, which can shift the
        // count by a peak or so.
        QVERIFY2(std::any_of(peakCounts.begin(), peakCounts.end(), [count](int each) { return std::abs(count - each) <= 3; }),
                 qPrintable(QString::number(count)));
    }

    // Without an audio stream the app sink never ends, so the extraction waits for its
    // cancellation: clearing must still end the thread and release the pipeline.
    void videoOnlyEndsWhenCleared()
    {
        const QString file = path(QStringLiteral("video-only.mkv"));
        QString error;
        QVERIFY2(plovis::test::runPipelineDescription(
                     QStringLiteral("videotestsrc num-buffers=25 ! video/x-raw,format=I420,width=320,height=180,framerate=25/1 ! "
                                    "x264enc speed-preset=ultrafast ! matroskamux ! filesink location=\"%1\"").arg(file), {}, &error),
                 qPrintable(error));
        const int retained = retainedWaveformPipelineCount();
        AudioWaveformWidget widget;
        widget.setSource(file);
        QTest::qWait(500);  // whatever the extraction has reached by now, clearing ends it
        QVERIFY(widget.peaks().isEmpty());
        widget.clear();
        QTRY_COMPARE_WITH_TIMEOUT(runningWaveformExtractionCount(), 0, kDeadlineMs);
        // An unchanged count means that the pipeline reached NULL and was released, not just given
        // up when the thread ended.
        QCOMPARE(retainedWaveformPipelineCount(), retained);
    }

    // Chunks still queued for the old source never reach the new one, nor a deleted widget.
    void staleChunksDropped_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<int>("peaks");
        // An empty path has the same effect here as no source: no peaks, and finished.
        QTest::newRow("cleared") << QString() << 0;
        QTest::newRow("missing file") << path(QStringLiteral("gone.wav")) << 0;
        QTest::newRow("another file") << samples80000 << 313;
    }

    void staleChunksDropped()
    {
        QFETCH(QString, next);
        QFETCH(int, peaks);
        AudioWaveformWidget widget;
        widget.setSource(fiveSeconds);
        // By now the whole result of the first file is queued and nothing has been delivered, so
        // the next setSource() meets as many stale chunks as possible.
        QVERIFY(waitThreadsWithoutEvents());
        widget.setSource(next);
        QVERIFY(widget.peaks().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(widget.isFinished(), kDeadlineMs);
        QTRY_COMPARE_WITH_TIMEOUT(runningWaveformExtractionCount(), 0, kDeadlineMs);
        // Delivers what the last thread may have queued just before it ended, so a late chunk
        // would still show up in the count below.
        QCoreApplication::processEvents();
        QCOMPARE(widget.peaks().size(), peaks);
    }

    // There is nothing left to compare after the deletion. The test passes if handling the queued
    // chunks does not touch the deleted widget.
    void deletedWidgetDropsItsChunks()
    {
        auto* widget = new AudioWaveformWidget;
        widget->setSource(fiveSeconds);
        QVERIFY(waitThreadsWithoutEvents());
        delete widget;
        QCoreApplication::processEvents();
    }

    // Fifty quick changes: every thread ends, none keeps its pipeline, and the last source's
    // envelope is whole and its own.
    void quickSourceChanges()
    {
        // Extracted alone, before the quick changes begin, so the result at the end has something
        // undisturbed to be compared with.
        const QList<float> expected = referencePeaks(fiveSeconds);
        QVERIFY(!expected.isEmpty());
        const int retained = retainedWaveformPipelineCount();
        const QString sources[] = {tenSeconds, samples80000, path(QStringLiteral("missing.ogg")), QString(), fiveSeconds};
        AudioWaveformWidget widget;
        // The 50 rounds end with index 49 % 5 = 4, which is fiveSeconds. Events run in every third
        // round only; as 3 and 5 share no factor, each source is sometimes followed by event
        // handling and sometimes replaced at once.
        for (int i = 0; i < 50; ++i) {
            widget.setSource(sources[i % 5]);
            if (i % 3 == 0)
                QCoreApplication::processEvents();
        }
        QCOMPARE(widget.source(), fiveSeconds);
        QTRY_VERIFY_WITH_TIMEOUT(widget.isFinished(), kDeadlineMs);
        QTRY_COMPARE_WITH_TIMEOUT(runningWaveformExtractionCount(), 0, kDeadlineMs);
        QCoreApplication::processEvents();
        // Compares every peak, so a chunk of another source, a missing one or a doubled one would
        // show.
        QCOMPARE(widget.peaks(), expected);
        QCOMPARE(retainedWaveformPipelineCount(), retained);
    }

    void threadCreationFails()
    {
        AudioWaveformWidget widget;
        // The fault is a process-wide switch, so it is on for this one call only and cannot reach
        // the extractions of later tests.
        setWaveformThreadFaultForTesting(true);
        widget.setSource(samples80000);
        setWaveformThreadFaultForTesting(false);
        // No events have run since setSource(), so the failure must be settled within the call.
        // Otherwise the widget would wait for a thread that does not exist.
        QVERIFY(widget.isFinished());
        QVERIFY(widget.peaks().isEmpty());
    }

    // Last: the stuck decoder's pipeline stays alive in PAUSED for the rest of the process.
    void pipelineMissingNullIsKept()
    {
        const int retained = retainedWaveformPipelineCount();
        // Must be set before the extraction starts, because the decoder checks it on its way from
        // NULL to READY. The source has to be a Vorbis file, as the decoder takes nothing else.
        stuckDecoderRefuses.store(true);
        AudioWaveformWidget widget;
        widget.setSource(tenSeconds);
        // Clearing earlier could catch the pipeline before the decoder is in PAUSED, and it would
        // then reach NULL like any other.
        QTRY_VERIFY_WITH_TIMEOUT(stuckDecoderPaused.load(), kDeadlineMs);
        // Has to be announced before clear() causes it. Qt Test also fails the test if an
        // announced message never comes, so this checks the warning as well.
        QTest::ignoreMessage(QtWarningMsg, "Waveform pipeline did not reach NULL; keeping it unreleased");
        widget.clear();
        QTRY_COMPARE_WITH_TIMEOUT(runningWaveformExtractionCount(), 0, kDeadlineMs);
        // The thread ends all the same, and exactly one more pipeline is kept: freeing an element
        // that is not in NULL is not allowed in GStreamer.
        QCOMPARE(retainedWaveformPipelineCount(), retained + 1);
        QVERIFY(widget.peaks().isEmpty());
    }
};

PLOVIS_TEST_MAIN(TestAudioWaveformWidget)
#include "tst_audiowaveformwidget.moc"
