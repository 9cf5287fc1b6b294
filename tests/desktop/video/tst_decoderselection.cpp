// Decoder ranks per adapter, the software-only marker, the autoplug filter and the interlaced
// field-rate probe, with fake decoder elements registered in this process.

#include "video/decoderselection.h"

#include "support/logcapture.h"
#include "support/testmain.h"

#include <QtTest>

#include <gst/base/gstbasetransform.h>
#include <gst/check/gstharness.h>
#include <gst/gst.h>

namespace {

// Describes one decoder to register. The klass string and the name are what the classification
// goes by; hasLuid decides whether the element has an adapter property at all.
struct FakeDecoder
{
    const char* name;
    const char* klass;
    bool hasLuid;
    gint64 luid;
};

// Two hardware decoders on different adapters, one recognisable only by its "nv" prefix, a
// software decoder, and an audio decoder that calls itself hardware. The table needs static
// lifetime: the type system keeps pointers to its entries and reads them when a class is first
// used.
const FakeDecoder kFakes[] = {
    {"plovistesthwdeca", "Codec/Decoder/Video/Hardware", true, 10},
    {"plovistesthwdecb", "Codec/Decoder/Video/Hardware", true, 20},
    {"nvplovistestdec", "Codec/Decoder/Video", false, 0},
    {"plovistestswdec", "Codec/Decoder/Video", false, 0},
    {"plovistesthwaudiodec", "Codec/Decoder/Audio/Hardware", true, 10},
};

// The parent class must come first, because GObject casts between the two by address. The LUID
// lives in the class, so all instances of one fake share it.
struct FakeDecoderClass
{
    GstBaseTransformClass parent;
    gint64 luid;
};

void fakeGetProperty(GObject* object, guint id, GValue* value, GParamSpec* property)
{
    // Id 1 is the only property installed. The value comes from the class of the object, so this
    // one function serves all the fake types.
    if (id == 1)
        g_value_set_int64(value, reinterpret_cast<FakeDecoderClass*>(G_OBJECT_GET_CLASS(object))->luid);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property);
}

// Runs once per registered type, when its class is first needed; data is that type's entry in
// kFakes.
void fakeClassInit(gpointer klass, gpointer data)
{
    const auto* fake = static_cast<const FakeDecoder*>(data);
    G_OBJECT_CLASS(klass)->get_property = fakeGetProperty;
    // Without a LUID the property is absent rather than zero, so code that looks for it finds
    // nothing.
    if (fake->hasLuid)
        g_object_class_install_property(G_OBJECT_CLASS(klass), 1,
                                        g_param_spec_int64("adapter-luid", "Adapter LUID", "Adapter of the decoder",
                                                           G_MININT64, G_MAXINT64, 0, G_PARAM_READABLE));
    auto* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(element, fake->name, fake->klass, "Test decoder", "Orvane");
    // GstBaseTransform builds its pads from templates named exactly "sink" and "src", so both must
    // exist before an instance is made.
    gst_element_class_add_pad_template(element, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_CAPS_ANY));
    gst_element_class_add_pad_template(element, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_CAPS_ANY));
    reinterpret_cast<FakeDecoderClass*>(klass)->luid = fake->luid;
}

void fakeInstanceInit(GTypeInstance* instance, gpointer)
{
    // Buffers go through untouched, so a change seen behind the element comes from what the test
    // attached to it.
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(instance), TRUE);
}

void registerFakes()
{
    // The loop variable must be a reference: its address is stored as class data, and that of a
    // copy would dangle.
    for (const FakeDecoder& fake : kFakes) {
        GTypeInfo info{};
        // The class size covers the added LUID, while the instance size below is that of the base,
        // because instances hold nothing extra.
        info.class_size = sizeof(FakeDecoderClass);
        info.class_init = fakeClassInit;
        info.class_data = &fake;
        info.instance_size = sizeof(GstBaseTransform);
        info.instance_init = fakeInstanceInit;
        // Type names are unique within a process, so each fake gets one of its own.
        const QByteArray typeName = QByteArray("PlovisTest_") + fake.name;
        const GType type = g_type_register_static(GST_TYPE_BASE_TRANSFORM, typeName.constData(), &info, GTypeFlags(0));
        // Without a plugin the element is known to this process only. All fakes start at
        // GST_RANK_PRIMARY, which is 256, so both 0 and 512 stand out as changes.
        gst_element_register(nullptr, fake.name, GST_RANK_PRIMARY, type);
    }
}

GstElementFactory* factory(const char* name)
{
    return gst_element_factory_find(name);  // the registry keeps it alive; the test drops the ref
}

// For registered names only: the lookup result is used without a check.
guint rankOf(const char* name)
{
    GstElementFactory* found = gst_element_factory_find(name);
    const guint rank = gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(found));
    gst_object_unref(found);
    return rank;
}

} // namespace

// The tests share one registry, and the ranks set by ranksFollowTheAdapter stay in force
// afterwards. The other tests do not depend on them, since they fetch their elements by name and
// not by rank.
class TestDecoderSelection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        registerFakes();
    }

    void hardwareFactories_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hardware");
        QTest::newRow("klass Hardware") << "plovistesthwdeca" << true;
        // The klass of this one does not say Hardware, so the name alone has to decide.
        QTest::newRow("nv prefix") << "nvplovistestdec" << true;
        QTest::newRow("software") << "plovistestswdec" << false;
        // Hardware in the klass does not suffice; the factory must be a video decoder.
        QTest::newRow("audio") << "plovistesthwaudiodec" << false;
    }

    void hardwareFactories()
    {
        QFETCH(QString, name);
        QFETCH(bool, hardware);
        GstElementFactory* found = factory(qPrintable(name));
        QVERIFY(found);
        QCOMPARE(isHardwareDecoderFactory(found), hardware);
        gst_object_unref(found);
        // A null factory is an ordinary "no", not an error.
        QVERIFY(!isHardwareDecoderFactory(nullptr));
    }

    void ranksFollowTheAdapter_data()
    {
        QTest::addColumn<qint64>("luid");
        QTest::addColumn<bool>("software");
        QTest::addColumn<uint>("rankA");
        QTest::addColumn<uint>("rankB");
        // 512 is twice the primary rank, so the matching decoder wins over the software one at
        // 256, and 0 keeps the other out of automatic selection. The rows run in sequence on the
        // same registry, so the second one also shows that a decoder set to 0 is raised again.
        QTest::newRow("adapter a") << qint64(10) << false << 512u << 0u;
        QTest::newRow("adapter b") << qint64(20) << false << 0u << 512u;
        // The LUID matches adapter a, yet software decoding overrides the match.
        QTest::newRow("software decoding") << qint64(10) << true << 0u << 0u;
        QTest::newRow("other adapter") << qint64(30) << false << 0u << 0u;
    }

    void ranksFollowTheAdapter()
    {
        QFETCH(qint64, luid);
        QFETCH(bool, software);
        QFETCH(uint, rankA);
        QFETCH(uint, rankB);
        plovis::test::LogCapture log;
        configureDecoderDevice(luid, software);
        QCOMPARE(rankOf("plovistesthwdeca"), rankA);
        QCOMPARE(rankOf("plovistesthwdecb"), rankB);
        // With no adapter property it cannot be matched to a device, so it gets 0 in each row.
        QCOMPARE(rankOf("nvplovistestdec"), 0u);
        // Decoders that are not video hardware keep the rank they were registered with, and the
        // log does not mention them.
        QCOMPARE(rankOf("plovistestswdec"), guint(GST_RANK_PRIMARY));
        QCOMPARE(rankOf("plovistesthwaudiodec"), guint(GST_RANK_PRIMARY));
        QVERIFY(log.contains(QStringLiteral("GPU_DECODER plovistesthwdeca rank= %1").arg(rankA)));
        QVERIFY(log.contains(QStringLiteral("GPU_DECODER nvplovistestdec rank= 0")));
        QVERIFY(!log.contains(QStringLiteral("plovistestswdec")));
    }

    void autoplugFilter_data()
    {
        QTest::addColumn<QString>("factoryName");
        QTest::addColumn<int>("marked");  // 0 none, 1 the bin, 2 its parent
        QTest::addColumn<QString>("caps");
        // The numbers are those GStreamer expects from an autoplug-select handler: 0 tries the
        // factory, 2 skips it.
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("line");
        const QString progressive = QStringLiteral("video/x-h264,interlace-mode=progressive");
        QTest::newRow("hardware, plain") << "plovistesthwdeca" << 0 << progressive << 0 << "";
        QTest::newRow("hardware, bin marked") << "plovistesthwdeca" << 1 << progressive << 2
                                              << "DECODE software only; skipped plovistesthwdeca";
        QTest::newRow("hardware, parent marked") << "nvplovistestdec" << 2 << progressive << 2
                                                 << "DECODE software only; skipped nvplovistestdec";
        QTest::newRow("hardware, interlaced") << "plovistesthwdeca" << 0 << "video/x-h264,interlace-mode=interleaved" << 2
                                              << "INTERLACED_DECODE software; skipped plovistesthwdeca";
        // Field pictures count as interlaced even when the caps carry no interlace-mode.
        QTest::newRow("hardware, field pictures") << "plovistesthwdeca" << 0 << "video/x-h264,coded-picture-structure=field"
                                                  << 2 << "INTERLACED_DECODE software; skipped plovistesthwdeca";
        // Both reasons to skip apply here, but they concern hardware decoders only, so the
        // software decoder passes and nothing is logged.
        QTest::newRow("software, marked") << "plovistestswdec" << 1 << "video/x-h264,interlace-mode=interleaved" << 0 << "";
    }

    void autoplugFilter()
    {
        QFETCH(QString, factoryName);
        QFETCH(int, marked);
        QFETCH(QString, caps);
        QFETCH(int, result);
        QFETCH(QString, line);
        GstElement* pipeline = gst_pipeline_new("outer");
        GstElement* bin = gst_bin_new("decodebin-like");
        // The pipeline takes over the bin, so the single unref of the pipeline at the end frees
        // both.
        gst_bin_add(GST_BIN(pipeline), bin);
        if (marked == 1)
            markSoftwareDecodingOnly(bin, true);
        // The filter is asked about the inner bin, so it has to look at the parents to find this
        // marker.
        if (marked == 2)
            markSoftwareDecodingOnly(pipeline, true);
        GstCaps* parsed = gst_caps_from_string(qPrintable(caps));
        GstElementFactory* found = factory(qPrintable(factoryName));
        plovis::test::LogCapture log;
        QCOMPARE(selectDecoder(bin, nullptr, parsed, found, nullptr), result);
        // A decoder that is let through must leave no log line at all.
        if (line.isEmpty())
            QVERIFY(log.messages().isEmpty());
        else
            QVERIFY(log.contains(line));
        // Clearing the marker lets the decoder through again.
        markSoftwareDecodingOnly(bin, false);
        // Both are cleared whichever row runs, so no marker is left on either level.
        markSoftwareDecodingOnly(pipeline, false);
        // Unmarked rows are left out, since an interlaced stream is still skipped without any
        // marker.
        if (marked != 0)
            QCOMPARE(selectDecoder(bin, nullptr, parsed, found, nullptr), 0);
        gst_object_unref(found);
        gst_caps_unref(parsed);
        gst_object_unref(pipeline);
    }

    void hardwareDecoderParents()
    {
        GstElement* bin = gst_bin_new("deck");
        GstElement* hardware = gst_element_factory_make("plovistesthwdeca", nullptr);
        GstElement* software = gst_element_factory_make("plovistestswdec", nullptr);
        // The bin takes ownership of both elements, so only the pad reference and the bin are
        // released below.
        gst_bin_add_many(GST_BIN(bin), hardware, software, nullptr);
        GstPad* pad = gst_element_get_static_pad(hardware, "src");
        QVERIFY(isInsideHardwareDecoder(GST_OBJECT(hardware)));
        // A pad belongs to its element, so the answer is found by going up the parents.
        QVERIFY(isInsideHardwareDecoder(GST_OBJECT(pad)));
        QVERIFY(!isInsideHardwareDecoder(GST_OBJECT(software)));
        // The search goes upwards only: holding a hardware decoder does not make the bin part of
        // one.
        QVERIFY(!isInsideHardwareDecoder(GST_OBJECT(bin)));
        QVERIFY(!isInsideHardwareDecoder(nullptr));
        gst_object_unref(pad);
        gst_object_unref(bin);
    }

    void signalsAreConnected()
    {
        // All three accept null and simply return.
        attachDecoderSelection(nullptr);
        attachElementSetup(nullptr);
        markSoftwareDecodingOnly(nullptr, true);
        GstElement* decodebin = gst_element_factory_make("uridecodebin", nullptr);
        if (!decodebin)
            QFAIL("uridecodebin is not installed: gstreamer1.0-plugins-base (scripts/bootstrap) installs it");
        attachDecoderSelection(decodebin);
        // The last argument leaves blocked handlers out, so only a handler that can really run
        // counts.
        QVERIFY(g_signal_has_handler_pending(decodebin, g_signal_lookup("autoplug-select", G_OBJECT_TYPE(decodebin)), 0, FALSE));
        QVERIFY(g_signal_has_handler_pending(decodebin, g_signal_lookup("deep-element-added", GST_TYPE_BIN), 0, FALSE));
        gst_object_unref(decodebin);
    }

    void decoderThreadsScaleWithThePictures_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("cores");
        QTest::addColumn<int>("threads");
        // 1920 x 1080 x 60 is about 124 million pixels a second and gives four threads. 2160p60
        // has four times as many pixels and gives 16.
        QTest::newRow("1080p60") << 1920 << 1080 << 60.0 << 16 << 4;
        QTest::newRow("1080p25") << 1920 << 1080 << 25.0 << 16 << 2;
        QTest::newRow("2160p60") << 3840 << 2160 << 60.0 << 32 << 16;
        // The picture would take 16 threads, but there are never more than cores.
        QTest::newRow("2160p60 on 8 cores") << 3840 << 2160 << 60.0 << 8 << 8;
        // About a twelfth of the pixel rate of 1080p60, yet it gets the same two threads as
        // 1080p25.
        QTest::newRow("576i as 25 frames") << 720 << 576 << 25.0 << 16 << 2;
        // The core count wins over that lower bound of two.
        QTest::newRow("one core") << 1920 << 1080 << 60.0 << 1 << 1;
        QTest::newRow("unknown rate as 60") << 1920 << 1080 << 0.0 << 16 << 4;
        // Neither the rate nor 64 cores lift the count above 16.
        QTest::newRow("absurd rate capped") << 1920 << 1080 << 1e9 << 64 << 16;
        // Without a usable size or core count the result is 0, which as max-threads leaves the
        // choice to the decoder.
        QTest::newRow("unknown size") << 0 << 1080 << 60.0 << 16 << 0;
        QTest::newRow("negative size") << -1920 << 1080 << 60.0 << 16 << 0;
        QTest::newRow("no cores known") << 1920 << 1080 << 60.0 << 0 << 0;
    }

    void decoderThreadsScaleWithThePictures()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, rate);
        QFETCH(int, cores);
        QFETCH(int, threads);
        QCOMPARE(decoderThreadsFor(width, height, rate, cores), threads);
    }

    // The count is set from the caps before the decoder opens its codec; one set before stays.
    void decoderThreadsAreSetFromTheCaps_data()
    {
        QTest::addColumn<int>("preset");
        QTest::newRow("decoder's own choice") << 0;
        QTest::newRow("set before: one thread") << 1;
    }

    void decoderThreadsAreSetFromTheCaps()
    {
        QFETCH(int, preset);
        GstHarness* harness = gst_harness_new("avdec_h264");
        if (!harness || !harness->element)
            QFAIL("avdec_h264 is not installed: gstreamer1.0-libav (scripts/bootstrap) installs it");
        // The preset is in place before the sizing is attached, as it would be for a decoder
        // someone configured beforehand.
        g_object_set(harness->element, "max-threads", preset, nullptr);
        // Called directly with the arguments of a deep-element-added handler; only the element
        // matters here. It has to come before the caps, because the count is derived when they
        // arrive.
        sizeDecoderThreads(nullptr, nullptr, harness->element, nullptr);
        gst_harness_set_src_caps_str(harness, "video/x-h264,stream-format=byte-stream,alignment=au,width=1920,"
                                              "height=1080,framerate=60/1");
        gint threads = -1;
        g_object_get(harness->element, "max-threads", &threads, nullptr);
        // A preset of 1 stays 1. With 0 the count follows the machine: 4 on 16 cores, as in the
        // 1080p60 row above.
        QCOMPARE(threads, preset ? preset : decoderThreadsFor(1920, 1080, 60.0, int(g_get_num_processors())));
        gst_harness_teardown(harness);
    }

    void interlacedFieldRate_data()
    {
        QTest::addColumn<QString>("caps");
        QTest::addColumn<QString>("expectedRate");
        QTest::addColumn<qint64>("expectedDuration");
        QTest::addColumn<bool>("logged");
        // 20 ms, the duration each pushed buffer carries; rows that expect it back are those where
        // nothing is changed.
        const qint64 field = GST_SECOND / 50;
        // Fifty fields a second make 25 frames, so the rate is halved through the denominator and
        // each buffer lasts 40 ms instead of 20.
        QTest::newRow("1080i50") << "video/x-raw,interlace-mode=interleaved,framerate=50/1,width=1920,height=1080"
                                 << "50/2" << qint64(40000000) << true;
        // 2002 / 60000 of a second is 33366666.67 ns, cut down to whole nanoseconds.
        QTest::newRow("1080i59.94") << "video/x-raw,interlace-mode=mixed,framerate=60000/1001,width=1920,height=1080"
                                    << "60000/2002" << qint64(33366666) << true;
        // Interlaced, but 25 is already a frame rate and must not be halved again.
        QTest::newRow("25 fields") << "video/x-raw,interlace-mode=interleaved,framerate=25/1,width=1920,height=1080"
                                   << "25/1" << field << false;
        // The same rate and interlace mode as 1080i50; only the picture size keeps it unchanged.
        QTest::newRow("small picture") << "video/x-raw,interlace-mode=interleaved,framerate=50/1,width=576,height=360"
                                       << "50/1" << field << false;
        QTest::newRow("progressive") << "video/x-raw,interlace-mode=progressive,framerate=50/1,width=1920,height=1080"
                                     << "50/1" << field << false;
        QTest::newRow("no interlace mode") << "video/x-raw,framerate=50/1,width=1920,height=1080" << "50/1" << field << false;
    }

    void interlacedFieldRate()
    {
        QFETCH(QString, caps);
        QFETCH(QString, expectedRate);
        QFETCH(qint64, expectedDuration);
        QFETCH(bool, logged);
        GstHarness* harness = gst_harness_new("plovistestswdec");
        // Attached before the caps are pushed, since the probe works out the rate from them.
        addInterlacedRateProbe(nullptr, nullptr, harness->element, nullptr);
        plovis::test::LogCapture log;
        gst_harness_set_src_caps_str(harness, qPrintable(caps));
        GstBuffer* in = gst_buffer_new_allocate(nullptr, 16, nullptr);
        GST_BUFFER_PTS(in) = 0;
        GST_BUFFER_DURATION(in) = GST_SECOND / 50;
        QCOMPARE(gst_harness_push(harness, in), GST_FLOW_OK);
        GstBuffer* out = gst_harness_pull(harness);
        QVERIFY(out);
        QCOMPARE(qint64(GST_BUFFER_DURATION(out)), expectedDuration);
        gst_buffer_unref(out);
        // These are the caps as they arrive behind the decoder, after the probe had its chance to
        // change them.
        GstCaps* received = gst_pad_get_current_caps(harness->sinkpad);
        QVERIFY(received);
        gint numerator = 0, denominator = 0;
        QVERIFY(gst_structure_get_fraction(gst_caps_get_structure(received, 0), "framerate", &numerator, &denominator));
        // GStreamer keeps fractions reduced: 50/2 arrives as 25/1.
        const QStringList expected = expectedRate.split('/');
        // Cross-multiplying compares the values and not the spelling: for 25/1 against 50/2 both
        // sides are 50.
        QCOMPARE(qint64(numerator) * expected[1].toLongLong(), expected[0].toLongLong() * qint64(denominator));
        gst_caps_unref(received);
        QCOMPARE(log.contains(QStringLiteral("INTERLACED_DECODE field rate")), logged);
        if (logged && expectedRate == "50/2")
            QVERIFY(log.contains(QStringLiteral("INTERLACED_DECODE field rate 50 / 1 -> frame rate 50 / 2")));
        // New caps reset the forced duration.
        gst_harness_set_src_caps_str(harness, "video/x-raw,interlace-mode=progressive,framerate=25/1,width=1920,height=1080");
        in = gst_buffer_new_allocate(nullptr, 16, nullptr);
        // If the duration forced in the 59.94 row were still in force, this buffer would come out
        // with 33366666 ns instead of 40000000.
        GST_BUFFER_DURATION(in) = GST_SECOND / 25;
        QCOMPARE(gst_harness_push(harness, in), GST_FLOW_OK);
        out = gst_harness_pull(harness);
        QCOMPARE(qint64(GST_BUFFER_DURATION(out)), qint64(GST_SECOND / 25));
        gst_buffer_unref(out);
        gst_harness_teardown(harness);
    }
};

// No window is created here, so the test runs without a GUI application.
PLOVIS_TEST_GUILESS_MAIN(TestDecoderSelection)
#include "tst_decoderselection.moc"
