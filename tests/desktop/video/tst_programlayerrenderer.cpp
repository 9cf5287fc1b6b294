// Pixel tests of the program layer renderer: the fused kernel against expected values and
// against the reference kernel, pixel by pixel within one step per channel.

#include "support/testmain.h"

#include "video/gpudevicemeta.h"
#include "video/programlayerrenderer.h"

#include <QtTest>

#include <gst/gst.h>

#include <gst/video/video.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using plovis::platform::GpuDevice;
using plovis::platform::GpuTexture;

namespace {

// Channels in the byte order of BGRA memory, but as ints, so tests can subtract and scale them
// without wrapping at 0 or 255. makeSample narrows them to bytes again, so values have to lie in 0
// to 255.
struct Bgra
{
    int b, g, r, a;
};

// Goes through row(y), so the distance between two rows of the texture is not assumed to be width
// * 4. There is no bounds check: x and y have to lie inside the texture.
Bgra pixelAt(const GpuTexture& texture, int x, int y)
{
    const std::uint8_t* p = texture.row(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A BGRA sample of the device; fill(x, y) gives the straight-alpha pixel.
GstSample* makeSample(const std::shared_ptr<GpuDevice>& device, int width, int height,
                      const std::function<Bgra(int, int)>& fill, int parN = 1, int parD = 1, bool opaque = false)
{
    // Rows are packed without padding. At 4 bytes a pixel this is also the stride GStreamer
    // derives from the caps, so no video meta is needed.
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, gsize(width) * gsize(height) * 4, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    // fill is called row by row, left to right, once per pixel. Callbacks that draw from a random
    // generator depend on that order to give the same picture on each run.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Bgra p = fill(x, y);
            std::uint8_t* out = map.data + (std::size_t(y) * width + x) * 4;
            out[0] = std::uint8_t(p.b);
            out[1] = std::uint8_t(p.g);
            out[2] = std::uint8_t(p.r);
            out[3] = std::uint8_t(p.a);
        }
    }
    gst_buffer_unmap(buffer, &map);
    // Without a device the buffer stays untagged. The opaque flag is passed on as the caller
    // states it; the pixels are not checked against it.
    if (device)
        addGpuDeviceMeta(buffer, device, opaque);
    // Each call makes a new caps object, even for equal sizes. aDecksCapsAreReadOnce relies on
    // this to get equal caps that are not the same object.
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", "width", G_TYPE_INT, width,
                                        "height", G_TYPE_INT, height, "pixel-aspect-ratio", GST_TYPE_FRACTION, parN,
                                        parD, "framerate", GST_TYPE_FRACTION, 60, 1, nullptr);
    // The sample takes its own references to buffer and caps, so the local ones are dropped below.
    // The caller receives one reference to the sample and has to release it, normally through
    // SampleHolder.
    GstSample* sample = gst_sample_new(buffer, caps, nullptr, nullptr);
    gst_caps_unref(caps);
    gst_buffer_unref(buffer);
    return sample;
}

// Owns one reference to a sample and drops it at the end of the scope; null is allowed and stands
// for no picture. The conversion lends the bare pointer without a new reference, so a holder has
// to outlive the Layers it is put into.
struct SampleHolder
{
    GstSample* sample = nullptr;
    explicit SampleHolder(GstSample* s) : sample(s) {}
    ~SampleHolder() { if (sample) gst_sample_unref(sample); }
    operator GstSample*() const { return sample; }
};

// The braces evaluate left to right, so blue, green and red are drawn in that order and a fixed
// seed repeats the same picture from run to run.
Bgra randomOpaque(std::mt19937& random)
{
    std::uniform_int_distribution<int> channel(0, 255);
    return {channel(random), channel(random), channel(random), 255};
}

// Texts that g_printerr delivered since the current test function or data row began.
QStringList printed;

// Each g_printerr call adds one entry with its newline, so comparing with a list of one string
// also proves that nothing else was printed.
void capturePrinterr(const gchar* text)
{
    printed << QString::fromUtf8(text);
}

// The inputs of one render call. The defaults hold no picture and no fade, so a test sets just
// what it is about and an untouched Layers gives the plain black background. The samples are
// borrowed pointers; background is 0xRRGGBB, the reverse of the byte order in memory.
struct Layers
{
    GstSample* deck1 = nullptr;
    float deck1Level = 0;
    GstSample* deck2 = nullptr;
    float deck2Level = 0;
    // Full by default, unlike the other levels: at 0 a deck would stay invisible whatever its own
    // level.
    float item = 1;
    GstSample* dsk1 = nullptr;
    float dsk1Level = 0;
    GstSample* dsk2 = nullptr;
    float dsk2Level = 0;
    float ftb = 0;
    std::uint32_t background = 0;
};

// Spreads Layers over the long argument list of render(), where neighbouring floats are easily
// swapped. Tests that expect no trouble with a DSK can leave dskFailed out.
bool renderWith(ProgramLayerRenderer& renderer, GpuTexture* frame, const Layers& l, bool* dskFailed = nullptr)
{
    // Starts as false so that the caller reads a defined value even when render() returns before
    // it reports on the DSK layers.
    bool failed = false;
    const bool ok = renderer.render(frame, l.deck1, l.deck1Level, l.deck2, l.deck2Level, l.item, l.dsk1, l.dsk1Level,
                                    l.dsk2, l.dsk2Level, l.ftb, l.background, &failed);
    if (dskFailed)
        *dskFailed = failed;
    return ok;
}

// Largest channel difference between two textures of one size.
int maxDifference(const GpuTexture& a, const GpuTexture& b, QPoint* where = nullptr)
{
    // Walks the rows through row(), so padding at their ends is not compared. The size is taken
    // from a; b has to be at least as large. Alpha counts like the colours.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width() * 4; ++x) {
            const int d = std::abs(int(a.row(y)[x]) - int(b.row(y)[x]));
            // Strictly greater keeps the first place with the largest difference. For equal
            // textures `where` is left untouched. x counts bytes, hence the division by 4 to name
            // the pixel.
            if (d > worst) {
                worst = d;
                if (where)
                    *where = QPoint(x / 4, y);
            }
        }
    }
    return worst;
}

} // namespace

// Qt Test runs initTestCase once and init before each test function and each data row. The tests
// share the device, while each builds its own renderers, samples and frames, so no layer state
// passes from one test to the next.
class TestProgramLayerRenderer : public QObject
{
    Q_OBJECT

private:
    // Samples are tagged with this device and renderers are initialised with it; the two have to
    // agree, as deckFromAnotherDeviceFailsTheRender shows.
    std::shared_ptr<GpuDevice> device_;

private slots:
    void initTestCase()
    {
        // Has to come before the first buffer, caps or sample is made.
        gst_init(nullptr, nullptr);
        device_ = GpuDevice::create(plovis::platform::kCpuCompositorLuid);
        QVERIFY(device_);
        // The handler applies to the whole process, so messages land in `printed` instead of on
        // the error stream from here on.
        g_set_printerr_handler(capturePrinterr);
    }

    // Without this, a message from an earlier row would break the exact comparisons with
    // `printed`.
    void init() { printed.clear(); }

    // With no picture at all the render still succeeds and writes every pixel, with full alpha.
    void backgroundOnlyGivesThatColour()
    {
        ProgramLayerRenderer renderer(64, 36);
        QVERIFY(renderer.init(device_));
        auto frame = device_->createTexture(64, 36);
        Layers layers;
        layers.background = 0x00ff00;
        QVERIFY(renderWith(renderer, frame.get(), layers));
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 64; ++x) {
                const Bgra p = pixelAt(*frame, x, y);
                QVERIFY(p.b == 0 && p.g == 255 && p.r == 0 && p.a == 255);
            }
    }

    // The fade mixes towards black and leaves alpha at 255. A channel of 201 should become 100.5,
    // so 100 and 101 both pass.
    void fadeToBlackAtHalfHalvesValues()
    {
        const int w = 96, h = 54;
        std::mt19937 random(7);
        // The input is kept beside the sample, so each output pixel can be checked against the
        // exact colour it came from.
        std::vector<Bgra> colours;
        for (int i = 0; i < w * h; ++i)
            colours.push_back(randomOpaque(random));
        SampleHolder deck(makeSample(device_, w, h, [&](int x, int y) { return colours[std::size_t(y * w + x)]; }));
        ProgramLayerRenderer renderer(w, h);
        QVERIFY(renderer.init(device_));
        auto frame = device_->createTexture(w, h);
        Layers layers;
        layers.deck1 = deck;
        layers.deck1Level = 1;
        layers.ftb = 0.5f;
        QVERIFY(renderWith(renderer, frame.get(), layers));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Bgra in = colours[std::size_t(y * w + x)], out = pixelAt(*frame, x, y);
                QVERIFY2(std::abs(out.b - in.b / 2.0) <= 1 && std::abs(out.g - in.g / 2.0) <= 1
                             && std::abs(out.r - in.r / 2.0) <= 1 && out.a == 255,
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
    }

    // The item level dims the decks but not the DSK layers: at 0 the blue deck must vanish
    // although its own level is 1, and the DSK is mixed straight with the background.
    void itemLevelZeroShowsDskOverBackground()
    {
        const int w = 64, h = 36;
        SampleHolder deck(makeSample(device_, w, h, [](int, int) { return Bgra{200, 10, 10, 255}; }));
        // Alpha grows with x from 0 to 252, so one row covers nearly the whole range of coverage.
        SampleHolder dsk(makeSample(device_, w, h, [](int x, int) { return Bgra{0, 0, 255, x * 4}; }));
        ProgramLayerRenderer renderer(w, h);
        QVERIFY(renderer.init(device_));
        auto frame = device_->createTexture(w, h);
        Layers layers;
        layers.deck1 = deck;
        layers.deck1Level = 1;
        layers.item = 0;
        layers.dsk1 = dsk;
        layers.dsk1Level = 1;
        layers.background = 0x203040;  // r 0x20, g 0x30, b 0x40
        QVERIFY(renderWith(renderer, frame.get(), layers));
        for (int x = 0; x < w; ++x) {
            // At x = 32 alpha is 128 and a is about 0.502: blue 64 * 0.498 = 31.9, green 48 *
            // 0.498 = 23.9, red 255 * 0.502 + 32 * 0.498 = 143.9. The three different background
            // values would also expose swapped channels.
            const double a = x * 4 / 255.0;
            const Bgra p = pixelAt(*frame, x, 5);
            QVERIFY(std::abs(p.b - 0x40 * (1 - a)) <= 1);
            QVERIFY(std::abs(p.g - 0x30 * (1 - a)) <= 1);
            QVERIFY(std::abs(p.r - (255 * a + 0x20 * (1 - a))) <= 1);
            QCOMPARE(p.a, 255);
        }
    }

    // The pixel aspect widens 720 to 720 * 16 / 15 = 768. Of the two possible scales, 1920 / 768 =
    // 2.5 and 1080 / 576 = 1.875, the smaller one applies, so the picture fills the height and
    // leaves bars at the sides.
    void dskWithPixelAspectFitsCentred()
    {
        SampleHolder dsk(makeSample(device_, 720, 576, [](int, int) { return Bgra{0, 0, 255, 255}; }, 16, 15));
        ProgramLayerRenderer renderer(1920, 1080);
        QVERIFY(renderer.init(device_));
        auto frame = device_->createTexture(1920, 1080);
        Layers layers;
        layers.dsk1 = dsk;
        layers.dsk1Level = 1;
        // Blue behind a red picture: the two share no channel, so a blended edge column would fail
        // the exact comparisons below.
        layers.background = 0x0000ff;
        QVERIFY(renderWith(renderer, frame.get(), layers));
        // 768 wide at display aspect, scale 1.875: 1440x1080 at x 240.
        for (int y : {0, 540, 1079}) {
            // Columns 239 and 1680 are the last and first ones outside the picture, 240 and 1679
            // its own outermost ones (240 + 1440 = 1680). The rows checked include the top and the
            // bottom one, so there must be no bar there.
            QCOMPARE(pixelAt(*frame, 239, y).b, 255);
            QCOMPARE(pixelAt(*frame, 240, y).r, 255);
            QCOMPARE(pixelAt(*frame, 240, y).b, 0);
            QCOMPARE(pixelAt(*frame, 1679, y).r, 255);
            QCOMPARE(pixelAt(*frame, 1680, y).b, 255);
            QCOMPARE(pixelAt(*frame, 1680, y).r, 0);
        }
    }

    // A single opaque deck over the whole frame is shown as it is: exactly the pixels both kernels
    // compose from it. Anything else on the frame, or a picture that may hold alpha, is composed.
    void passesThroughOnlyAWholeOpaqueDeck_data()
    {
        QTest::addColumn<int>("layer");  // the deck layer the picture is in (1 or 2)
        QTest::addColumn<float>("level");
        QTest::addColumn<float>("otherDeckLevel");
        QTest::addColumn<float>("item");
        QTest::addColumn<float>("dskLevel");
        QTest::addColumn<float>("ftb");
        QTest::addColumn<bool>("opaque");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("transparentWanted");
        QTest::addColumn<bool>("passes");
        // The base case. Every row below differs from it in a single input, so a wrong result
        // points at the condition concerned.
        QTest::newRow("one opaque deck") << 1 << 1.0f << 0.0f << 1.0f << 0.0f << 0.0f << true << 64 << false << true;
        QTest::newRow("in the second layer") << 2 << 1.0f << 0.0f << 1.0f << 0.0f << 0.0f << true << 64 << false << true;
        // Just short of full is already composed; there is no tolerance around 1. The 0.01 of the
        // fade to black row does the same at the other end.
        QTest::newRow("deck below full level") << 1 << 0.99f << 0.0f << 1.0f << 0.0f << 0.0f << true << 64 << false << false;
        QTest::newRow("crossfade") << 1 << 1.0f << 0.5f << 1.0f << 0.0f << 0.0f << true << 64 << false << false;
        QTest::newRow("item fade") << 1 << 1.0f << 0.0f << 0.5f << 0.0f << 0.0f << true << 64 << false << false;
        QTest::newRow("DSK over it") << 1 << 1.0f << 0.0f << 1.0f << 0.3f << 0.0f << true << 64 << false << false;
        QTest::newRow("fade to black") << 1 << 1.0f << 0.0f << 1.0f << 0.0f << 0.01f << true << 64 << false << false;
        // The pixels are the same fully opaque ones as in the base case; the flag in the device
        // meta decides, not the alpha bytes.
        QTest::newRow("picture with alpha") << 1 << 1.0f << 0.0f << 1.0f << 0.0f << 0.0f << false << 64 << false << false;
        QTest::newRow("other size") << 1 << 1.0f << 0.0f << 1.0f << 0.0f << 0.0f << true << 32 << false << false;
        QTest::newRow("alpha output wanted") << 1 << 1.0f << 0.0f << 1.0f << 0.0f << 0.0f << true << 64 << true << false;
    }

    void passesThroughOnlyAWholeOpaqueDeck()
    {
        QFETCH(int, layer);
        QFETCH(float, level);
        QFETCH(float, otherDeckLevel);
        QFETCH(float, item);
        QFETCH(float, dskLevel);
        QFETCH(float, ftb);
        QFETCH(bool, opaque);
        QFETCH(int, width);
        QFETCH(bool, transparentWanted);
        QFETCH(bool, passes);
        const int w = 64, h = 36;
        std::mt19937 random(11);
        std::vector<Bgra> colours;
        for (int i = 0; i < width * h; ++i)
            colours.push_back(randomOpaque(random));
        const auto fill = [&](int x, int y) { return colours[std::size_t(y * width + x)]; };
        SampleHolder deck(makeSample(device_, width, h, fill, 1, 1, opaque));
        // This picture and the DSK are set in every row, also where their level is 0. A layer at
        // level 0 must therefore count as absent even though its sample is not null.
        SampleHolder other(makeSample(device_, w, h, [](int, int) { return Bgra{9, 9, 9, 255}; }, 1, 1, true));
        SampleHolder dsk(makeSample(device_, w, h, [](int, int) { return Bgra{0, 0, 255, 128}; }));
        Layers layers;
        (layer == 1 ? layers.deck1 : layers.deck2) = deck;
        (layer == 1 ? layers.deck1Level : layers.deck2Level) = level;
        (layer == 1 ? layers.deck2 : layers.deck1) = other;
        (layer == 1 ? layers.deck2Level : layers.deck1Level) = otherDeckLevel;
        layers.item = item;
        layers.dsk1 = dsk;
        layers.dsk1Level = dskLevel;
        layers.ftb = ftb;
        // Not black, so any background showing through a composed deck would break the byte
        // comparison below.
        layers.background = 0x405060;
        ProgramLayerRenderer renderer(w, h);
        // Before init() nothing is passed through, not even in the rows where everything else
        // fits.
        QVERIFY(!renderer.passThroughSample(layers.deck1, layers.deck1Level, layers.deck2, layers.deck2Level,
                                            layers.item, layers.dsk1Level, layers.dsk2Level, layers.ftb));
        QVERIFY(renderer.init(device_));
        renderer.setTransparentTargetWanted(transparentWanted);
        GstSample* passed = renderer.passThroughSample(layers.deck1, layers.deck1Level, layers.deck2,
                                                       layers.deck2Level, layers.item, layers.dsk1Level,
                                                       layers.dsk2Level, layers.ftb);
        // The very same sample has to come back, not a copy. The test takes it as borrowed and
        // leaves the release to the holder.
        QCOMPARE(passed, passes ? deck.sample : nullptr);
        if (!passes)
            return;
        // No render has run and no transparent output was asked for, so there is nothing to return
        // here.
        QVERIFY(!renderer.transparentTarget());
        GstMapInfo map;
        QVERIFY(gst_buffer_map(gst_sample_get_buffer(passed), &map, GST_MAP_READ));
        // This is what justifies skipping the composition: for the same layers both kernels have
        // to produce the deck's bytes exactly, alpha included. Rows are compared one at a time
        // because the sample is packed while the texture may have its own row distance.
        for (const auto kernel : {ProgramLayerRenderer::Kernel::Fused, ProgramLayerRenderer::Kernel::Reference}) {
            renderer.setKernel(kernel);
            auto frame = device_->createTexture(w, h);
            QVERIFY(renderWith(renderer, frame.get(), layers));
            for (int y = 0; y < h; ++y)
                QVERIFY2(std::memcmp(frame->row(y), map.data + std::size_t(y) * w * 4, std::size_t(w) * 4) == 0,
                         qPrintable(QStringLiteral("row %1").arg(y)));
        }
        // Unmapped after both kernels have been compared, since the loop reads through map.data.
        gst_buffer_unmap(gst_sample_get_buffer(passed), &map);
    }

    // A deck's frames share their caps: the tick reads them into a video format once, not at
    // every frame; frames with other caps are read again.
    void aDecksCapsAreReadOnce()
    {
        constexpr int w = 16, h = 8;
        ProgramLayerRenderer renderer(w, h);
        QVERIFY(renderer.init(device_));
        // Kept for the whole test: every later deck sample borrows its buffer and caps, so the
        // caps object stays one and the same.
        SampleHolder first(makeSample(device_, w, h, [](int, int) { return Bgra{1, 2, 3, 255}; }, 1, 1, true));
        SampleHolder dsk(makeSample(device_, 4, 4, [](int, int) { return Bgra{0, 0, 255, 128}; }));
        auto frame = device_->createTexture(w, h);
        bool dskFailed = false;
        for (int tick = 0; tick < 10; ++tick) {
            // Each tick a new frame of the deck with the first frame's caps, as an app sink gives them.
            SampleHolder next(gst_sample_new(gst_sample_get_buffer(first), gst_sample_get_caps(first), nullptr, nullptr));
            // With full levels the deck is passed through, while the render below uses level 0.5
            // and a DSK and so has to compose. Both paths look at the deck's caps in each tick and
            // must share one reading.
            QCOMPARE(renderer.passThroughSample(next, 1.0f, nullptr, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f), next.sample);
            QVERIFY(renderer.render(frame.get(), next, 0.5f, nullptr, 0.0f, 1.0f, dsk, 1.0f, nullptr, 0.0f, 0.0f, 0,
                                    &dskFailed));
            QVERIFY(!dskFailed);
        }
        // Ten ticks with two calls each, yet one reading for each of the two caps objects.
        QCOMPARE(renderer.capsReadCount(), 2u);  // the deck's and the DSK's
        // Size and format equal the first deck's, but makeSample built new caps. The count rises
        // to 3, so it is the caps object that is recognised, not its contents.
        SampleHolder resized(makeSample(device_, w, h, [](int, int) { return Bgra{1, 2, 3, 255}; }, 1, 1, true));
        QVERIFY(renderer.passThroughSample(resized, 1.0f, nullptr, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f));
        QCOMPARE(renderer.capsReadCount(), 3u);
    }

    void fusedMatchesReference_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("dskWidth");
        QTest::addColumn<int>("dskHeight");
        QTest::addColumn<int>("parN");
        QTest::addColumn<int>("parD");
        QTest::addColumn<float>("levelA");
        QTest::addColumn<float>("levelB");
        QTest::addColumn<float>("item");
        QTest::addColumn<float>("dskLevel");
        QTest::addColumn<float>("ftb");
        QTest::addColumn<uint>("background");
        QTest::newRow("crossfade, full-size DSK, FTB") << 320 << 180 << 320 << 180 << 1 << 1 << 0.5f << 1.0f << 1.0f << 1.0f << 0.3f << 0x102030u;
        // By the fitting rule above, 768x576 at scale 0.3125 becomes 240x180 at x 40, so the DSK
        // is scaled down and leaves part of each row without it.
        QTest::newRow("item fade, scaled DSK") << 320 << 180 << 720 << 576 << 16 << 15 << 1.0f << 0.25f << 0.6f << 0.8f << 0.0f << 0x00ff00u;
        // 203 is 50 * 4 + 3, so a row cannot be handled in whole groups of four pixels and the
        // remainder is compared too. The DSK is enlarged by 117 / 48 = 2.4375.
        QTest::newRow("odd width, upscaled DSK") << 203 << 117 << 64 << 48 << 1 << 1 << 0.7f << 0.0f << 1.0f << 0.5f << 0.9f << 0xffffffu;
        // A DSK width of 0 means no DSK sample at all.
        QTest::newRow("plain cut") << 1920 << 1080 << 0 << 0 << 1 << 1 << 1.0f << 0.0f << 1.0f << 0.0f << 0.0f << 0u;
        QTest::newRow("program frame") << 1920 << 1080 << 1920 << 1080 << 1 << 1 << 0.5f << 1.0f << 1.0f << 1.0f << 0.3f << 0x334455u;
    }

    void fusedMatchesReference()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, dskWidth);
        QFETCH(int, dskHeight);
        QFETCH(int, parN);
        QFETCH(int, parD);
        QFETCH(float, levelA);
        QFETCH(float, levelB);
        QFETCH(float, item);
        QFETCH(float, dskLevel);
        QFETCH(float, ftb);
        QFETCH(uint, background);
        // One generator feeds deck A, deck B and the DSK in turn. Changing the order in which they
        // are built changes the pictures of all that follow.
        std::mt19937 random(11);
        std::uniform_int_distribution<int> channel(0, 255);
        // Deck A mostly opaque with some translucent pixels; deck B opaque; DSK with any alpha.
        SampleHolder deckA(makeSample(device_, width, height, [&](int x, int y) {
            Bgra p = randomOpaque(random);
            // One pixel in seven, along diagonals, gets a random alpha, so translucent and opaque
            // pixels lie side by side in a row.
            if ((x + y) % 7 == 0)
                p.a = channel(random);
            return p;
        }));
        SampleHolder deckB(makeSample(device_, width, height, [&](int, int) { return randomOpaque(random); }));
        SampleHolder dsk(dskWidth > 0 ? makeSample(device_, dskWidth, dskHeight, [&](int, int) {
            return Bgra{channel(random), channel(random), channel(random), channel(random)};
        }, parN, parD) : nullptr);
        Layers layers;
        layers.deck1 = deckA;
        layers.deck1Level = levelA;
        layers.deck2 = deckB;
        layers.deck2Level = levelB;
        layers.item = item;
        layers.dsk1 = dsk;
        layers.dsk1Level = dskLevel;
        layers.ftb = ftb;
        layers.background = background;

        // Two renderers, so that the transparent target of the reference stays available while the
        // fused one renders again and again.
        ProgramLayerRenderer fused(width, height), reference(width, height);
        QVERIFY(fused.init(device_));
        QVERIFY(reference.init(device_));
        reference.setKernel(ProgramLayerRenderer::Kernel::Reference);
        // Both outputs are wanted, so the kernels are compared on the opaque frame and on the
        // picture with alpha.
        fused.setTransparentTargetWanted(true);
        reference.setTransparentTargetWanted(true);
        auto fusedFrame = device_->createTexture(width, height), referenceFrame = device_->createTexture(width, height);
        QVERIFY(renderWith(reference, referenceFrame.get(), layers));
        // Checked here because the loop below dereferences it.
        QVERIFY(reference.transparentTarget());
        // Every instruction set of the fused kernel, whatever this CPU picks by default.
        for (auto level : {FusedKernelLevel::Best, FusedKernelLevel::Sse2, FusedKernelLevel::Scalar}) {
            // The level is set by a free function, not on the renderer, so it reaches beyond this
            // object and is put back to Best after the loop.
            setFusedKernelLevel(level);
            QVERIFY(renderWith(fused, fusedFrame.get(), layers));
            QPoint where;
            const int frameDifference = maxDifference(*fusedFrame, *referenceFrame, &where);
            QVERIFY2(frameDifference <= 1, qPrintable(QStringLiteral("level %1: frame off by %2 at %3,%4")
                                                          .arg(int(level)).arg(frameDifference).arg(where.x()).arg(where.y())));
            QVERIFY(fused.transparentTarget());
            QVERIFY(maxDifference(*fused.transparentTarget(), *reference.transparentTarget()) <= 1);
        }
        setFusedKernelLevel(FusedKernelLevel::Best);
    }

    void opaqueShaderPremultipliesTheColour_data()
    {
        QTest::addColumn<float>("level");
        QTest::addColumn<bool>("reference");
        QTest::newRow("level 1, fused") << 1.0f << false;
        QTest::newRow("level 1, reference") << 1.0f << true;
        QTest::newRow("level 0.5") << 0.5f << false;
    }

    // Calls composeProgram directly with a single pass, without a renderer in between. The Opaque
    // shader multiplies the colour by its alpha, yet covers the background by the level alone.
    void opaqueShaderPremultipliesTheColour()
    {
        QFETCH(float, level);
        QFETCH(bool, reference);
        const std::uint8_t pixel[4] = {100, 50, 200, 128};
        std::vector<std::uint8_t> picture;
        for (int i = 0; i < 16; ++i)
            picture.insert(picture.end(), pixel, pixel + 4);
        auto frame = device_->createTexture(4, 4);
        ProgramComposition composition;
        composition.passCount = 1;
        LayerPass& pass = composition.passes[0];
        // 16 is the distance between rows in bytes: 4 pixels of 4 bytes.
        pass.image = LayerImage{picture.data(), 4, 4, 16};
        pass.w = pass.h = 4;
        pass.shader = LayerShader::Opaque;
        pass.level = level;
        composition.backgroundColor = 0x0000ff;
        composition.frame = frame.get();
        composeProgram(composition, &device_->rowPool(), reference);
        const Bgra out = pixelAt(*frame, 2, 2);
        // At level 0.5 blue is 100 * 0.502 * 0.5 + 255 * 0.5 = 152.6, green 12.5 and red 50.2. At
        // level 1 no background is left, although the pixel's alpha is just 128. All pixels are
        // alike, so one stands for the picture.
        const double a = 128 / 255.0;
        QVERIFY(std::abs(out.b - (100 * a * level + 255 * (1 - level))) <= 1);
        QVERIFY(std::abs(out.g - 50 * a * level) <= 1);
        QVERIFY(std::abs(out.r - 200 * a * level) <= 1);
    }

    // The transparent picture is off by default. Setting the flag takes effect with the next
    // render, and a frame without any layer is enough to produce it.
    void transparentTargetOnlyWhenWanted()
    {
        ProgramLayerRenderer renderer(16, 16);
        QVERIFY(renderer.init(device_));
        auto frame = device_->createTexture(16, 16);
        QVERIFY(renderWith(renderer, frame.get(), Layers{}));
        QVERIFY(!renderer.transparentTarget());
        renderer.setTransparentTargetWanted(true);
        QVERIFY(renderWith(renderer, frame.get(), Layers{}));
        QVERIFY(renderer.transparentTarget());
    }

    // NaN compares false with every number, so a clamp has to be arranged to let it fall to the
    // lower bound. For both the fade and the deck level that bound is 0.
    void notANumberLevelsClampToTheLowerBound()
    {
        const int w = 32, h = 18;
        SampleHolder deck(makeSample(device_, w, h, [](int, int) { return Bgra{100, 150, 200, 255}; }));
        ProgramLayerRenderer renderer(w, h);
        QVERIFY(renderer.init(device_));
        auto frame = device_->createTexture(w, h);
        Layers layers;
        layers.deck1 = deck;
        layers.deck1Level = 1;
        layers.ftb = std::nanf("");  // no coverage: the picture stays
        QVERIFY(renderWith(renderer, frame.get(), layers));
        QCOMPARE(pixelAt(*frame, 3, 3).g, 150);
        layers.deck1Level = std::nanf("");  // no layer: the background
        layers.background = 0x0000ff;
        QVERIFY(renderWith(renderer, frame.get(), layers));
        QCOMPARE(pixelAt(*frame, 3, 3).b, 255);
        QCOMPARE(pixelAt(*frame, 3, 3).g, 0);
    }

    // The plane geometry of a video meta comes from upstream. An offset near 2^64 used to wrap
    // the bounds sum and point the rows outside the buffer (run under AddressSanitizer too).
    void malformedVideoMetaIsRefused_data()
    {
        QTest::addColumn<quint64>("offset");
        QTest::addColumn<int>("stride");
        QTest::addColumn<bool>("accepted");
        // The buffer holds 16 * 16 * 4 = 1024 bytes. A row's geometry fits when offset + 15 *
        // stride + 64 does not exceed that, computed without wrapping.
        const quint64 w = 16, h = 16, size = w * h * 4;
        QTest::newRow("plain") << quint64(0) << int(w * 4) << true;
        // With stride 67 the last row would end at 15 * 67 + 64 = 1069, beyond the 1024 bytes.
        QTest::newRow("last row ends at the end") << quint64(0) << int(w * 4 + 3) << false;
        // The offset is 2^64 minus the extent of the picture, so a wrapping 64-bit sum gives
        // exactly 0 and would look as if it fitted. The next row does the same with a modest
        // stride.
        QTest::newRow("offset wraps, stride 2^30") << quint64(0) - (quint64(1 << 30) * (h - 1) + w * 4) << (1 << 30)
                                                   << false;
        QTest::newRow("offset wraps, stride 4096") << quint64(0) - (4096 * (h - 1) + w * 4) << 4096 << false;
        // Here the wrapped sum is 2^64 - 1 + 1024, which leaves 1023, again just below the buffer
        // size.
        QTest::newRow("offset at 2^64 - 1") << ~quint64(0) << int(w * 4) << false;
        QTest::newRow("offset past the end") << size + 1 << int(w * 4) << false;
        QTest::newRow("offset at the end") << size << int(w * 4) << false;
        // An offset of one pixel moves the end of the last row to 1028.
        QTest::newRow("one row too many") << quint64(4) << int(w * 4) << false;
        QTest::newRow("huge stride") << quint64(0) << std::numeric_limits<int>::max() << false;
        // From offset 960 the rows would step back to 0 and all lie inside the buffer; a negative
        // stride is refused nevertheless.
        QTest::newRow("negative stride") << size - w * 4 << -int(w * 4) << false;
    }

    void malformedVideoMetaIsRefused()
    {
        QFETCH(quint64, offset);
        QFETCH(int, stride);
        QFETCH(bool, accepted);
        const int w = 16, h = 16;
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, gsize(w) * h * 4, nullptr);
        // All bytes 0xff, so the accepted row can be recognised by a channel value of 255 in the
        // frame.
        gst_buffer_memset(buffer, 0, 0xff, gsize(w) * h * 4);
        gsize offsets[GST_VIDEO_MAX_PLANES] = {gsize(offset)};
        gint strides[GST_VIDEO_MAX_PLANES] = {stride};
        // The meta's offset and stride take the place of the layout that the caps alone would
        // imply.
        gst_buffer_add_video_meta_full(buffer, GST_VIDEO_FRAME_FLAG_NONE, GST_VIDEO_FORMAT_BGRA, w, h, 1, offsets,
                                       strides);
        // Tagged with the right device, so a refusal comes from the geometry and not from a
        // missing tag.
        addGpuDeviceMeta(buffer, device_);
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", "width", G_TYPE_INT, w,
                                            "height", G_TYPE_INT, h, nullptr);
        SampleHolder sample(gst_sample_new(buffer, caps, nullptr, nullptr));
        gst_caps_unref(caps);
        gst_buffer_unref(buffer);
        ProgramLayerRenderer renderer(w, h);
        QVERIFY(renderer.init(device_));
        auto frame = device_->createTexture(w, h);
        Layers layers;
        layers.deck1 = sample;
        layers.deck1Level = 1;
        // A deck that cannot be read fails the whole render and prints one message. As a DSK it is
        // reported through dskFailed while render() still returns true.
        QCOMPARE(renderWith(renderer, frame.get(), layers), accepted);
        if (accepted) {
            QCOMPARE(pixelAt(*frame, 3, 3).g, 255);
            QVERIFY(printed.isEmpty());
        } else {
            QCOMPARE(printed, QStringList{QStringLiteral("Program D3D11 sample has no shader resource view\n")});
        }
        // As a DSK layer the same picture is skipped and the render goes on.
        printed.clear();
        Layers dskLayers;
        dskLayers.dsk1 = sample;
        dskLayers.dsk1Level = 1;
        bool dskFailed = false;
        QVERIFY(renderWith(renderer, frame.get(), dskLayers, &dskFailed));
        QCOMPARE(dskFailed, !accepted);
    }

    // Levels reach the renderer from the fades and the network; composeProgram clamps what its
    // callers clamp, whoever built the composition.
    void levelsOutsideTheRangeAreClamped_data()
    {
        // The first two columns are the raw values; the sameAs columns are values within 0 to 1
        // that must give the identical picture.
        QTest::addColumn<float>("level");
        QTest::addColumn<float>("factor");
        QTest::addColumn<float>("sameAsLevel");
        QTest::addColumn<float>("sameAsFactor");
        QTest::addColumn<bool>("reference");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        for (bool reference : {false, true}) {
            const char* kernel = reference ? "reference" : "fused";
            QTest::addRow("level 2, %s", kernel) << 2.0f << 1.0f << 1.0f << 1.0f << reference;
            QTest::addRow("level NaN, %s", kernel) << nan << 1.0f << 0.0f << 1.0f << reference;
            QTest::addRow("level -1, %s", kernel) << -1.0f << 1.0f << 0.0f << 1.0f << reference;
            QTest::addRow("level infinite, %s", kernel) << inf << 1.0f << 1.0f << 1.0f << reference;
            QTest::addRow("fade 2, %s", kernel) << 0.5f << 2.0f << 0.5f << 1.0f << reference;
            // A NaN factor ends at 0, which for a fade pass means a dark picture, not an unfaded
            // one.
            QTest::addRow("fade NaN, %s", kernel) << 0.5f << nan << 0.5f << 0.0f << reference;
            QTest::addRow("fade -3, %s", kernel) << 0.5f << -3.0f << 0.5f << 0.0f << reference;
        }
    }

    void levelsOutsideTheRangeAreClamped()
    {
        QFETCH(float, level);
        QFETCH(float, factor);
        QFETCH(float, sameAsLevel);
        QFETCH(float, sameAsFactor);
        QFETCH(bool, reference);
        const int w = 24, h = 8;
        std::vector<std::uint8_t> picture;
        std::mt19937 random(5);
        for (int i = 0; i < w * h; ++i) {
            const Bgra p = randomOpaque(random);
            const std::uint8_t pixel[4] = {std::uint8_t(p.b), std::uint8_t(p.g), std::uint8_t(p.r),
                                           std::uint8_t(i % 3 == 0 ? 128 : 255)};
            picture.insert(picture.end(), pixel, pixel + 4);
        }
        // Builds a draw pass followed by a fade pass over its result and composes it with the
        // chosen kernel. The values go in unclamped, so composeProgram itself has to bring them
        // into range.
        auto composeWith = [&](float passLevel, float fadeFactor, GpuTexture* frame) {
            ProgramComposition composition;
            composition.passCount = 2;
            LayerPass& draw = composition.passes[0];
            draw.image = LayerImage{picture.data(), w, h, w * 4};
            draw.w = w;
            draw.h = h;
            draw.level = passLevel;
            LayerPass& fade = composition.passes[1];
            fade.kind = LayerPass::Kind::Fade;
            fade.factor = fadeFactor;
            composition.backgroundColor = 0x406080;
            composition.frame = frame;
            composeProgram(composition, &device_->rowPool(), reference);
        };
        auto frame = device_->createTexture(w, h), expected = device_->createTexture(w, h);
        composeWith(level, factor, frame.get());
        composeWith(sameAsLevel, sameAsFactor, expected.get());
        // No tolerance here: once clamped, both calls work with the same numbers.
        QCOMPARE(maxDifference(*frame, *expected), 0);

        // The renderer's own levels, the same way.
        SampleHolder deck(makeSample(device_, w, h, [&](int x, int y) {
            const std::uint8_t* p = picture.data() + (y * w + x) * 4;
            return Bgra{p[0], p[1], p[2], p[3]};
        }));
        ProgramLayerRenderer renderer(w, h);
        QVERIFY(renderer.init(device_));
        if (reference)
            renderer.setKernel(ProgramLayerRenderer::Kernel::Reference);
        Layers layers;
        layers.deck1 = deck;
        layers.deck1Level = level;
        layers.item = factor;
        // The fade factor is tried as an item level and, reversed, as black coverage. Factor 2
        // gives item 2 and coverage -1, which clamp to 1 and 0; factor -3 gives coverage 4, which
        // clamps to 1.
        layers.ftb = 1.0f - factor;
        layers.background = 0x406080;
        QVERIFY(renderWith(renderer, frame.get(), layers));
        layers.deck1Level = sameAsLevel;
        layers.item = sameAsFactor;
        layers.ftb = 1.0f - sameAsFactor;
        if (std::isnan(factor)) {
            // NaN coverage clamps to no coverage: only the item fade is dark.
            layers.ftb = 0.0f;
        }
        QVERIFY(renderWith(renderer, expected.get(), layers));
        QCOMPARE(maxDifference(*frame, *expected), 0);
    }

    // Nor is such a deck passed on as it is, opaque or not.
    void deckFromAnotherDeviceFailsTheRender()
    {
        // Created with the same LUID as device_ and still refused, so a matching LUID alone is not
        // enough.
        auto other = GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 1);
        // Opaque and as large as the frame, so the device is the one thing that keeps it from
        // being passed through.
        SampleHolder deck(makeSample(other, 16, 16, [](int, int) { return Bgra{1, 2, 3, 255}; }, 1, 1, true));
        ProgramLayerRenderer renderer(16, 16);
        QVERIFY(renderer.init(device_));
        QVERIFY(!renderer.passThroughSample(deck, 1.0f, nullptr, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f));
        auto frame = device_->createTexture(16, 16);
        Layers layers;
        layers.deck1 = deck;
        layers.deck1Level = 1;
        QVERIFY(!renderWith(renderer, frame.get(), layers));
        // One message after both calls: the refused pass-through is silent and the render reports
        // the reason.
        QCOMPARE(printed, QStringList{QStringLiteral("Program sample uses a different D3D11 device\n")});
    }

    void badSamples_data()
    {
        QTest::addColumn<bool>("tagged");
        QTest::addColumn<int>("memoryBlocks");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("message");
        QTest::newRow("untagged") << false << 1 << "BGRA" << "Program sample is not D3D11Memory\n";
        QTest::newRow("two blocks") << true << 2 << "BGRA" << "Expected one D3D11 memory block in Program sample\n";
        // I420 at 16x16 needs 384 bytes and the buffer has 1024, so it is the format that is
        // refused, not the size.
        QTest::newRow("other format") << true << 1 << "I420" << "Program D3D11 sample has no shader resource view\n";
    }

    void badSamples()
    {
        QFETCH(bool, tagged);
        QFETCH(int, memoryBlocks);
        QFETCH(QString, format);
        QFETCH(QString, message);
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, 16 * 16 * 4, nullptr);
        // The buffer takes over the appended memory, so it is not released here.
        if (memoryBlocks == 2)
            gst_buffer_append_memory(buffer, gst_allocator_alloc(nullptr, 16, nullptr));
        if (tagged)
            addGpuDeviceMeta(buffer, device_);
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, qPrintable(format), "width",
                                            G_TYPE_INT, 16, "height", G_TYPE_INT, 16, nullptr);
        SampleHolder sample(gst_sample_new(buffer, caps, nullptr, nullptr));
        gst_caps_unref(caps);
        gst_buffer_unref(buffer);
        ProgramLayerRenderer renderer(16, 16);
        QVERIFY(renderer.init(device_));
        auto frame = device_->createTexture(16, 16);
        Layers layers;
        // The second deck layer this time, and below the second DSK layer, so the checks are shown
        // to cover those too.
        layers.deck2 = sample;
        layers.deck2Level = 1;
        QVERIFY(!renderWith(renderer, frame.get(), layers));
        QCOMPARE(printed, QStringList{message});
        // The same picture as a DSK layer is recoverable.
        printed.clear();
        Layers dskLayers;
        dskLayers.dsk2 = sample;
        dskLayers.dsk2Level = 1;
        dskLayers.background = 0x0000ff;
        bool dskFailed = false;
        QVERIFY(renderWith(renderer, frame.get(), dskLayers, &dskFailed));
        QVERIFY(dskFailed);
        // The skipped DSK leaves the background as it was.
        QCOMPARE(pixelAt(*frame, 0, 0).b, 255);
    }

    void initAndFrameChecks()
    {
        ProgramLayerRenderer renderer(16, 16);
        // A failed init leaves the renderer uninitialised but usable: the init with a real device
        // below succeeds on the same object.
        QVERIFY(!renderer.init(nullptr));
        QCOMPARE(printed, QStringList{QStringLiteral("Program renderer D3D11 device/context unavailable\n")});
        auto frame = device_->createTexture(16, 16);
        QVERIFY(!renderWith(renderer, frame.get(), Layers{}));  // not initialised
        QVERIFY(renderer.init(device_));
        // A repeated init with the same device is accepted.
        QVERIFY(renderer.init(device_));
        // The frame has to match the renderer's size; half the width with the right height is
        // refused, as is a null frame.
        auto small = device_->createTexture(8, 16);
        QVERIFY(!renderWith(renderer, small.get(), Layers{}));
        QVERIFY(!renderWith(renderer, nullptr, Layers{}));
        // After release() the renderer is back in the state before init(), so the frame that
        // fitted before is refused again.
        renderer.release();
        QVERIFY(!renderer.isInitialised());
        QVERIFY(!renderWith(renderer, frame.get(), Layers{}));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestProgramLayerRenderer)
#include "tst_programlayerrenderer.moc"
