// The program's "ndisink": when it is registered, the colour conversion it sends, and pictures
// of a running pipeline arriving at a receiver under the "ndi-name". The same binary runs a
// second time from a folder without the add-on, where the factory stays unregistered.

#include "gst/ndi/ndi_sink.h"
#include "networkvideo/networkvideoaddon.h"
#include "support/ndistandin.h"
#include "support/testmain.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gst/gst.h>
#include <cstdlib>

namespace {

// Upper limit in milliseconds for the capture loop below. The loop ends at the third picture, so
// only a run in which too few arrive waits this long.
constexpr int kDeadlineMs = 20000;

// Filled by keepVideo through the user pointer given to nvCapture. Each picture overwrites the one
// before, so the checks at the end see the last picture's size and the total count.
struct Received
{
    int frames = 0;
    int width = 0, height = 0, stride = 0;
    QByteArray firstPixel;
};

void keepVideo(void* user, const NvVideoFrame* frame)
{
    auto* received = static_cast<Received*>(user);
    ++received->frames;
    received->width = frame->width;
    received->height = frame->height;
    received->stride = frame->stride;
    // Copies the four bytes of the top-left BGRX pixel, so they can still be checked after the
    // receiver and its frame memory are gone.
    received->firstPixel = QByteArray(reinterpret_cast<const char*>(frame->data), 4);
}
void keepAudio(void*, const NvAudioFrame*) {}

} // namespace

// Qt Test runs the slots in the order they are declared, after initTestCase. ORVANE_ADDON_BESIDE
// selects what each check expects, so one set of slots serves the build with the add-on and the
// one without.
class TestNdiSink : public QObject
{
    Q_OBJECT

    QTemporaryDir discovery_;

private slots:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        QVERIFY(discovery_.isValid());
        // The environment belongs to the process, so the sink and the receiver, which both run
        // here, see the same folder. It is set before any slot registers the sink or loads the
        // add-on.
        qputenv("ORVANE_NDI_STANDIN_DIR", discovery_.path().toUtf8());
        QCOMPARE(isNetworkVideoAddonInstalled(), bool(ORVANE_ADDON_BESIDE));
    }

    void registration()
    {
        QCOMPARE(registerNdiSinkElement(), bool(ORVANE_ADDON_BESIDE));
        GstElementFactory* factory = gst_element_factory_find("ndisink");
        QCOMPARE(factory != nullptr, bool(ORVANE_ADDON_BESIDE));
        if (factory) {
            // Compares the type as well as the name, because another plugin could provide an
            // element with the same name.
            QCOMPARE(gst_element_factory_get_element_type(factory), PLOVIS_TYPE_NDI_SINK);
            // gst_element_factory_find returned a reference that belongs to the caller.
            gst_object_unref(factory);
        }
    }

    // One UYVY pair (Y Y, U V) to BGRX; BT.709 limited range, ±1 per channel.
    void conversion_data()
    {
        QTest::addColumn<int>("luma");
        QTest::addColumn<int>("u");
        QTest::addColumn<int>("v");
        QTest::addColumn<QList<int>>("bgr");
        QTest::newRow("black") << 16 << 128 << 128 << QList<int>{0, 0, 0};
        QTest::newRow("white") << 235 << 128 << 128 << QList<int>{255, 255, 255};
        // Luma 0 comes out near -19 (-16 * 255 / 219). It has to stop at 0 and not wrap round to a
        // bright byte.
        QTest::newRow("below black clamps") << 0 << 128 << 128 << QList<int>{0, 0, 0};
        QTest::newRow("above white clamps") << 255 << 128 << 128 << QList<int>{255, 255, 255};
        // Limited range spreads 16..235 over 0..255: (126 - 16) * 255 / 219 = 128.08, so 128 in
        // each channel.
        QTest::newRow("mid grey") << 126 << 128 << 128 << QList<int>{128, 128, 128};
        // The expected list is in memory order: blue, green, red. Red is 1.164 * 47 + 1.793 * 112,
        // about 255.5. Blue is 1.164 * 47 - 2.112 * 26, about 0.
        QTest::newRow("red") << 63 << 102 << 240 << QList<int>{0, 0, 255};
        QTest::newRow("green") << 173 << 42 << 26 << QList<int>{0, 255, 0};
        QTest::newRow("blue") << 32 << 240 << 118 << QList<int>{255, 0, 0};
    }
    // The source stride is 12 although two pixels take 4 bytes, and the rest of each row is zero.
    // A conversion that took the rows as packed would read the second row from that padding and
    // get a dark green, which matches none of the cases.
    void conversion()
    {
        QFETCH(int, luma);
        QFETCH(int, u);
        QFETCH(int, v);
        QFETCH(QList<int>, bgr);
        // Two rows of two pixels, the source rows padded to 8 bytes more than they need.
        const std::uint8_t source[2][12] = {{std::uint8_t(u), std::uint8_t(luma), std::uint8_t(v), std::uint8_t(luma)},
                                            {std::uint8_t(u), std::uint8_t(luma), std::uint8_t(v), std::uint8_t(luma)}};
        // Starts at zero, so the 255 expected in the fourth byte of each pixel can only come from
        // the conversion.
        std::uint8_t target[2][8] = {};
        uyvyToBgrx(&source[0][0], 12, 2, 2, &target[0][0], 8);
        for (int row = 0; row < 2; ++row) {
            for (int pixel = 0; pixel < 2; ++pixel) {
                for (int channel = 0; channel < 3; ++channel)
                    QVERIFY2(std::abs(target[row][pixel * 4 + channel] - bgr[channel]) <= 1,
                             qPrintable(QStringLiteral("row %1 pixel %2 channel %3: %4")
                                            .arg(row).arg(pixel).arg(channel).arg(target[row][pixel * 4 + channel])));
                QCOMPARE(int(target[row][pixel * 4 + 3]), 255);
            }
        }
    }

    // A live pipeline into the sink: the receiver gets BGRX pictures of the pipeline's size
    // under the name given, also when the pipeline goes on while nobody receives.
    void sendsToReceiver()
    {
        if (!ORVANE_ADDON_BESIDE)
            QSKIP("needs the add-on");
        // Registered here too, so that this slot also works when it is run alone. gst_parse_launch
        // can't resolve "ndisink" without it.
        QVERIFY(registerNdiSinkElement());
        GError* error = nullptr;
        GstElement* pipeline = gst_parse_launch(
            "videotestsrc is-live=true pattern=white ! video/x-raw,format=UYVY,width=64,height=36,framerate=30/1 ! "
            "ndisink name=out ndi-name=\"Deck Out\"",
            &error);
        QVERIFY2(pipeline, error ? error->message : "");
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
        gchar* name = nullptr;
        // g_object_get hands out a copy of the string, which g_free releases below. The sink
        // reference from gst_bin_get_by_name is likewise the caller's to drop.
        g_object_get(sink, "ndi-name", &name, nullptr);
        QCOMPARE(QString::fromUtf8(name), QStringLiteral("Deck Out"));
        g_free(name);
        gst_object_unref(sink);
        // A state change may also be reported as asynchronous or, for a live source, as without
        // preroll, so only FAILURE is ruled out.
        QVERIFY(gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);

        // The pipeline is already playing at this point, so the sink has a stretch without a
        // receiver before the first capture.
        NetworkVideoAddon receiverSide = loadNetworkVideoAddon();
        QVERIFY2(receiverSide.usable(), qPrintable(receiverSide.error));
        const QByteArray source = (plovis::test::ndiStandInHost() + " (Deck Out)").toUtf8();
        NvReceiver receiver = receiverSide.api->nvCreateReceiver(receiverSide.context, source.constData(), 0);
        QVERIFY(receiver);
        Received received;
        QDeadlineTimer deadline(kDeadlineMs);
        while (received.frames < 3 && !deadline.hasExpired())
            receiverSide.api->nvCapture(receiverSide.context, receiver, 0, keepVideo, keepAudio, &received, 50);
        // The teardown comes before the checks, because a failing QVERIFY or QCOMPARE returns from
        // the slot at once and would leave the pipeline running. GStreamer also requires an
        // element to be in the NULL state before its last reference goes.
        receiverSide.api->nvDestroyReceiver(receiverSide.context, receiver);
        releaseNetworkVideoAddon(receiverSide);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);

        QVERIFY(received.frames >= 3);
        QCOMPARE(received.width, 64);
        QCOMPARE(received.height, 36);
        QCOMPARE(received.stride, 64 * 4);
        // White may be one step off after the conversion, as in the table above, while the fourth
        // byte must be exactly 255.
        for (int channel = 0; channel < 3; ++channel)
            QVERIFY(std::uint8_t(received.firstPixel.at(channel)) >= 254);
        QCOMPARE(std::uint8_t(received.firstPixel.at(3)), std::uint8_t(255));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestNdiSink)
#include "tst_ndisink.moc"
