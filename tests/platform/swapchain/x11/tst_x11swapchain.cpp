// The X11 swap chain on a real server: frames in frame memory shown from where they lie, held
// until the server has read them, their segments let go once nobody else holds them; frames it
// cannot show so are refused, for the copy path.

#include "platform/swapchain/x11swapchain_p.h"

#include "support/ownxserver.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

// Xlib's macro would shadow SwapChainError::None.
#undef None

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using namespace plovis::platform;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

std::shared_ptr<GpuDevice> device()
{
    static auto shared = GpuDevice::create(kCpuCompositorLuid, nullptr, 1);
    return shared;
}

// A frame over a block of frame memory; the block lives as long as the frame.
std::shared_ptr<const GpuTexture> frameIn(std::shared_ptr<GpuFrameMemory> block, int width, int height, int pitch,
                                          std::uint32_t pixel)
{
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(block->data() + std::size_t(y) * std::size_t(pitch));
        std::fill(row, row + width, pixel);
    }
    struct Held
    {
        std::shared_ptr<GpuFrameMemory> block;
        std::unique_ptr<GpuTexture> texture;
    };
    auto held = std::make_shared<Held>();
    held->texture = GpuTexture::wrap(device(), block->data(), width, height, pitch, GpuFormat::Bgra8);
    held->block = std::move(block);
    const GpuTexture* texture = held->texture.get();
    return std::shared_ptr<const GpuTexture>(std::move(held), texture);
}

std::shared_ptr<GpuFrameMemory> block(std::size_t bytes = std::size_t(kWidth) * kHeight * 4)
{
    return std::shared_ptr<GpuFrameMemory>(GpuFrameMemory::create(bytes));
}

bool segmentExists(std::int64_t handle)
{
    shmid_ds state{};
    return shmctl(int(handle), IPC_STAT, &state) == 0;
}

// How many attach the segment (this process and the server); 0 once it is gone.
int segmentUsers(std::int64_t handle)
{
    shmid_ds state{};
    return shmctl(int(handle), IPC_STAT, &state) == 0 ? int(state.shm_nattch) : 0;
}

// The frame segments the server keeps attached for one chain at most.
constexpr int kAttachedSegmentBound = 48;

// The screen of a server of the test's own: it holds a window of twice the frames' size, since a
// pixel can only be read back from the part of a window on the screen.
QString ownScreen(int depth)
{
    return QStringLiteral("%1x%2x%3").arg(2 * kWidth).arg(2 * kHeight).arg(depth);
}

} // namespace

class TestX11SwapChain : public QObject
{
    Q_OBJECT

private:
    Display* display_ = nullptr;
    Window window_ = 0;

    void makeWindow(int width, int height)
    {
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, unsigned(width), unsigned(height), 0,
                                      0, 0);
        XSelectInput(display_, window_, StructureNotifyMask);
        XMapWindow(display_, window_);
        for (;;) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == MapNotify)
                break;
        }
    }

    // On the test's window unless another is named.
    std::unique_ptr<SwapChain> chainOnWindow(int width = kWidth, int height = kHeight, Window window = 0)
    {
        SwapChainDescription description;
        description.width = width;
        description.height = height;
        SwapChainError error = SwapChainError::None;
        QString text;
        auto chain = createX11SwapChain(quintptr(window ? window : window_), description, device(), &error, &text);
        if (!chain)
            qWarning() << "no chain:" << text;
        return chain;
    }

    // The window's pixel at (x, y), read back from the server.
    std::uint32_t pixelAt(int x, int y)
    {
        XSync(display_, False);
        XImage* image = XGetImage(display_, window_, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        const std::uint32_t pixel = std::uint32_t(XGetPixel(image, 0, 0)) & 0xffffffu;
        XDestroyImage(image);
        return pixel;
    }

    // Puts a frame over the block directly; from then on only the chain holds it. Empty when
    // the chain did not take it.
    static std::weak_ptr<const GpuTexture> presentDirectly(SwapChain& chain, std::shared_ptr<GpuFrameMemory> memory,
                                                           std::uint32_t pixel)
    {
        auto frame = frameIn(std::move(memory), kWidth, kHeight, kWidth * 4, pixel);
        std::weak_ptr<const GpuTexture> watched = frame;
        if (!chain.prepareDirect(*frame) || chain.presentDirect(std::move(frame)) != SwapChainPresentResult::Presented)
            return {};
        return watched;
    }

    // Lets the chain read the server's news until `done` holds (at most 5 s).
    template<typename Done>
    bool pump(SwapChain& chain, Done done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > 5000)
                return false;
            chain.backBuffer();  // reads the completion events
            QThread::msleep(2);
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        display_ = XOpenDisplay(nullptr);
        QVERIFY2(display_, "no X server: run under xvfb-run");
    }

    void cleanupTestCase()
    {
        if (display_)
            XCloseDisplay(display_);
    }

    void init() { makeWindow(kWidth, kHeight); }

    void cleanup()
    {
        XDestroyWindow(display_, window_);
        XSync(display_, False);
    }

    void aFrameInFrameMemoryIsShownWithoutACopyAndHeldUntilRead()
    {
        auto chain = chainOnWindow();
        QVERIFY(chain);
        const auto watched = presentDirectly(*chain, block(), 0xff3366ccu);
        QVERIFY(!watched.expired());
        QVERIFY(pump(*chain, [&] { return watched.expired(); }));  // let go once the server has read it
        QCOMPARE(pixelAt(0, 0), 0x3366ccu);
        QCOMPARE(pixelAt(kWidth - 1, kHeight - 1), 0x3366ccu);

        // The same segment again, with other bytes: the server reads them anew.
        auto memory = block();
        auto second = frameIn(memory, kWidth, kHeight, kWidth * 4, 0xff00ff00u);
        QVERIFY(chain->prepareDirect(*second));
        QCOMPARE(chain->presentDirect(second), SwapChainPresentResult::Presented);
        QVERIFY(pump(*chain, [&] { return second.use_count() == 1; }));
        frameIn(memory, kWidth, kHeight, kWidth * 4, 0xffff0000u);
        QVERIFY(chain->prepareDirect(*second));
        QCOMPARE(chain->presentDirect(second), SwapChainPresentResult::Presented);
        QVERIFY(pump(*chain, [&] { return second.use_count() == 1; }));
        QCOMPARE(pixelAt(kWidth / 2, kHeight / 2), 0xff0000u);
    }

    void framesItCannotShowSoAreRefused_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("pitch");
        QTest::addColumn<bool>("privateMemory");
        QTest::newRow("shown as it is") << kWidth << kHeight << kWidth * 4 << false;
        QTest::newRow("another size") << kWidth / 2 << kHeight << kWidth * 2 << false;
        QTest::newRow("padded rows") << kWidth << kHeight << kWidth * 4 + 64 << false;
        QTest::newRow("private memory") << kWidth << kHeight << kWidth * 4 << true;
    }

    void framesItCannotShowSoAreRefused()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, pitch);
        QFETCH(bool, privateMemory);
        auto chain = chainOnWindow();
        QVERIFY(chain);
        setGpuCreationFault(GpuCreationStep::FrameSegment, privateMemory);
        auto memory = block(std::size_t(pitch) * std::size_t(height));
        setGpuCreationFault(GpuCreationStep::FrameSegment, false);
        auto frame = frameIn(memory, width, height, pitch, 0xff808080u);
        const bool direct = width == kWidth && pitch == kWidth * 4 && !privateMemory;
        QCOMPARE(chain->prepareDirect(*frame), direct);
        // A plain texture (the presenter's own memory) never goes direct.
        auto plain = device()->createTexture(kWidth, kHeight);
        QVERIFY(!chain->prepareDirect(*plain));
        // Nor a frame that was not the one prepared.
        QCOMPARE(chain->presentDirect(plain), SwapChainPresentResult::Failed);
    }

    void aWindowOfAnotherSizeTakesTheCopyPath()
    {
        auto chain = chainOnWindow(kWidth, kHeight);
        QVERIFY(chain);
        XResizeWindow(display_, window_, kWidth * 2, kHeight);
        XSync(display_, False);
        auto frame = frameIn(block(), kWidth, kHeight, kWidth * 4, 0xff112233u);
        QVERIFY(pump(*chain, [&] { return !chain->prepareDirect(*frame); }));
    }

    // Onto a window of another size a frame is stretched straight from where it lies: the window
    // shows it, and the back buffer, which it would only pass through, keeps what it held.
    void aFrameForAWindowOfAnotherSizeIsStretchedFromWhereItLies()
    {
        auto chain = chainOnWindow(kWidth, kHeight);
        QVERIFY(chain);
        XResizeWindow(display_, window_, kWidth * 2, kHeight * 2);
        XSync(display_, False);
        auto probe = frameIn(block(), kWidth, kHeight, kWidth * 4, 0xff000000u);
        QVERIFY(pump(*chain, [&] { return !chain->prepareDirect(*probe); }));
        QVERIFY(chain->backBuffer());
        QCOMPARE(chain->present(), SwapChainPresentResult::Presented);  // the images take the window's size
        GpuTexture* back = chain->backBuffer();
        QVERIFY(back);
        for (int y = 0; y < back->height(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(back->row(y));
            std::fill(row, row + back->width(), 0xff0000ffu);
        }
        auto frame = device()->createTexture(kWidth, kHeight);
        QVERIFY(frame);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(frame->row(y));
            std::fill(row, row + kWidth / 2, 0xff336699u);
            std::fill(row + kWidth / 2, row + kWidth, 0xff99cc00u);
        }
        QCOMPARE(chain->presentFrame(*frame), SwapChainPresentResult::Presented);
        // The chain's own connection: the server may take a moment to read it.
        QTRY_COMPARE_WITH_TIMEOUT(pixelAt(0, 0), 0x336699u, 5000);
        QCOMPARE(pixelAt(kWidth - 1, 2 * kHeight - 1), 0x336699u);
        QCOMPARE(pixelAt(kWidth + 1, 0), 0x99cc00u);
        QCOMPARE(pixelAt(2 * kWidth - 1, 2 * kHeight - 1), 0x99cc00u);
        back = chain->backBuffer();
        QVERIFY(back);
        QCOMPARE(*reinterpret_cast<const std::uint32_t*>(back->row(0)), 0xff0000ffu);
    }

    // A window of the buffers' size takes the frame through the back buffer, as present() shows it.
    void aFrameForAWindowOfItsSizeIsShownAsItIs()
    {
        auto chain = chainOnWindow(kWidth, kHeight);
        QVERIFY(chain);
        auto frame = device()->createTexture(kWidth, kHeight);
        QVERIFY(frame);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(frame->row(y));
            std::fill(row, row + kWidth, 0xff445566u);
        }
        QCOMPARE(chain->presentFrame(*frame), SwapChainPresentResult::Presented);
        QTRY_COMPARE_WITH_TIMEOUT(pixelAt(0, 0), 0x445566u, 5000);
        QCOMPARE(pixelAt(kWidth - 1, kHeight - 1), 0x445566u);
    }

    void atMostTheBuffersAreInFlight()
    {
        auto chain = chainOnWindow();
        QVERIFY(chain);
        auto memory = block();
        auto frame = frameIn(memory, kWidth, kHeight, kWidth * 4, 0xff445566u);
        QVERIFY(chain->prepareDirect(*frame));  // attaches the segment
        QCOMPARE(chain->presentDirect(frame), SwapChainPresentResult::Presented);
        QVERIFY(pump(*chain, [&] { return frame.use_count() == 1; }));
        // While the test's connection holds the server, the chain's puts wait unread: no frame
        // comes back, and the chain takes no more than its buffers.
        XGrabServer(display_);
        XSync(display_, False);
        int presented = 0;
        while (presented < 10 && chain->prepareDirect(*frame)) {
            QCOMPARE(chain->presentDirect(frame), SwapChainPresentResult::Presented);
            ++presented;
        }
        XUngrabServer(display_);
        XSync(display_, False);
        QCOMPARE(presented, chain->bufferCount());
        QVERIFY(pump(*chain, [&] { return frame.use_count() == 1; }));
        QVERIFY(chain->prepareDirect(*frame));
    }

    void aSegmentNobodyElseHoldsIsLetGo()
    {
        auto chain = chainOnWindow();
        QVERIFY(chain);
        auto first = block();
        const std::int64_t firstHandle = first->handle();
        const auto watched = presentDirectly(*chain, std::move(first), 0xff010203u);
        QVERIFY(!watched.expired());
        // The frame memory is freed once the server has read it; the server's attachment keeps the
        // segment until the chain notices and detaches it.
        QVERIFY(pump(*chain, [&] { return watched.expired(); }));
        QVERIFY(segmentExists(firstHandle));
        auto frame = frameIn(block(), kWidth, kHeight, kWidth * 4, 0xff040506u);
        QElapsedTimer timer;
        timer.start();
        while (segmentExists(firstHandle) && timer.elapsed() < 5000) {
            if (chain->prepareDirect(*frame))
                QCOMPARE(chain->presentDirect(frame), SwapChainPresentResult::Presented);
            chain->backBuffer();
            XSync(display_, False);
        }
        QVERIFY(!segmentExists(firstHandle));
    }

    // At the bound of attached segments a frame in yet another segment takes the copy path
    // while every attached one is still in use; once one of them is freed, it is detached to
    // make room and the frame goes direct, and the segments still in use stay.
    void atTheBoundOfAttachedSegmentsAnUnusedOneGoes()
    {
        auto chain = chainOnWindow();
        QVERIFY(chain);
        std::vector<std::shared_ptr<GpuFrameMemory>> inUse;
        std::vector<std::weak_ptr<const GpuTexture>> presented;
        for (int i = 0; i < kAttachedSegmentBound; ++i) {
            inUse.push_back(block());
            QVERIFY(inUse.back() && inUse.back()->handle() >= 0);
            auto frame = frameIn(inUse.back(), kWidth, kHeight, kWidth * 4, 0xff000000u + std::uint32_t(i));
            // At most the buffers are in flight: wait for the server to give one back.
            QVERIFY2(pump(*chain, [&] { return chain->prepareDirect(*frame); }), qPrintable(QString::number(i)));
            presented.push_back(frame);
            QCOMPARE(chain->presentDirect(std::move(frame)), SwapChainPresentResult::Presented);
        }
        QVERIFY(pump(*chain, [&] {
            return std::all_of(presented.begin(), presented.end(), [](const auto& frame) { return frame.expired(); });
        }));
        for (const auto& memory : inUse)
            QCOMPARE(segmentUsers(memory->handle()), 2);  // this process and the server

        auto another = frameIn(block(), kWidth, kHeight, kWidth * 4, 0xff00aa00u);
        QVERIFY(!chain->prepareDirect(*another));

        const std::int64_t oldest = inUse.front()->handle();
        inUse.erase(inUse.begin());
        QCOMPARE(segmentUsers(oldest), 1);  // the server's attachment alone keeps it
        QVERIFY(chain->prepareDirect(*another));
        QCOMPARE(chain->presentDirect(another), SwapChainPresentResult::Presented);
        QVERIFY(pump(*chain, [&] { return !segmentExists(oldest); }));
        for (const auto& memory : inUse)
            QCOMPARE(segmentUsers(memory->handle()), 2);
        QVERIFY(pump(*chain, [&] { return another.use_count() == 1; }));
        QCOMPARE(pixelAt(kWidth / 2, kHeight / 2), 0x00aa00u);
    }

    // A chain that went over to the copy path (a keystone pass or test pattern drawing into its
    // back buffer, a hidden or resized window) lets the server go of the frame segments freed
    // since, as direct presents do.
    void onTheCopyPathFreedSegmentsAreLetGo_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("copied frames") << QStringLiteral("none");
        QTest::newRow("hidden window") << QStringLiteral("unmap");
        QTest::newRow("resized window") << QStringLiteral("resize");
    }

    void onTheCopyPathFreedSegmentsAreLetGo()
    {
        QFETCH(QString, change);
        auto chain = chainOnWindow();
        QVERIFY(chain);
        auto memory = block();
        const std::int64_t handle = memory->handle();
        const auto watched = presentDirectly(*chain, std::move(memory), 0xff102030u);
        QVERIFY(!watched.expired());
        QVERIFY(pump(*chain, [&] { return watched.expired(); }));
        QCOMPARE(segmentUsers(handle), 1);  // freed here, still attached by the server
        if (change == QLatin1String("unmap"))
            XUnmapWindow(display_, window_);
        else if (change == QLatin1String("resize"))
            XResizeWindow(display_, window_, kWidth * 2, kHeight * 2);
        XSync(display_, False);
        QElapsedTimer timer;
        timer.start();
        while (segmentExists(handle) && timer.elapsed() < 20000) {
            if (GpuTexture* back = chain->backBuffer())
                std::memset(back->row(0), 0x40, std::size_t(back->width()) * 4);
            QVERIFY(chain->present() != SwapChainPresentResult::Failed);
            XSync(display_, False);
            QThread::msleep(1);
        }
        QVERIFY(!segmentExists(handle));
    }

    // The server goes away under a chain (it crashed, or the session ended while the program
    // closes): the chain fails from then on and can be destroyed; the process runs on. Xlib's
    // default would end the process from the chain's thread.
    void aLostServerFailsTheChainWithoutEndingTheProcess()
    {
        OwnXServer server(ownScreen(24));
        if (server.name().isEmpty())
            QSKIP("no Xvfb of the test's own");
        const QByteArray name = server.name().toLatin1();
        // The test's own connection holds the window; it is left alone once the server is gone
        // (any call on it then would end the test through Xlib's default).
        Display* own = XOpenDisplay(name.constData());
        QVERIFY(own);
        const Window window = XCreateSimpleWindow(own, DefaultRootWindow(own), 0, 0, kWidth, kHeight, 0, 0, 0);
        XSelectInput(own, window, StructureNotifyMask);
        XMapWindow(own, window);
        for (XEvent event{}; event.type != MapNotify;)
            XNextEvent(own, &event);

        const QByteArray previous = qgetenv("DISPLAY");
        qputenv("DISPLAY", name);
        auto chain = chainOnWindow(kWidth, kHeight, window);
        qputenv("DISPLAY", previous);
        QVERIFY(chain);
        QCOMPARE(chain->present(), SwapChainPresentResult::Presented);

        server.stop();
        QElapsedTimer timer;
        timer.start();
        SwapChainPresentResult result = SwapChainPresentResult::Presented;
        while (result != SwapChainPresentResult::Failed && timer.elapsed() < 5000) {
            QThread::msleep(5);
            chain->backBuffer();
            result = chain->present();
        }
        QCOMPARE(result, SwapChainPresentResult::Failed);
        QCOMPARE(chain->failureText(), QStringLiteral("the X11 connection was lost"));
        // A direct frame is refused too, and the chain lets go of everything on a dead connection.
        auto frame = frameIn(block(), kWidth, kHeight, kWidth * 4, 0xff102030u);
        QVERIFY(!chain->prepareDirect(*frame));
        chain.reset();
    }

    // A display whose pixels are not BGRA (16-bit, 30-bit) shows the frames converted into its
    // layout, whatever path they take; frames in frame memory are not put there as they lie.
    void aDisplayOfAnotherLayoutShowsTheFramesConverted_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<quint32>("shown");  // the window's pixel for BGRA 0x336699
        QTest::newRow("16-bit 5-6-5") << 16 << quint32(0x3333);
        QTest::newRow("30-bit 10-10-10") << 30 << quint32(0x0cd66666);
    }

    void aDisplayOfAnotherLayoutShowsTheFramesConverted()
    {
        QFETCH(int, depth);
        QFETCH(quint32, shown);
        OwnXServer server(ownScreen(depth));
        if (server.name().isEmpty())
            QSKIP("no Xvfb of the test's own");
        const QByteArray name = server.name().toLatin1();
        Display* own = XOpenDisplay(name.constData());
        QVERIFY(own);
        QCOMPARE(DefaultDepth(own, DefaultScreen(own)), depth);
        const Window window = XCreateSimpleWindow(own, DefaultRootWindow(own), 0, 0, kWidth, kHeight, 0, 0, 0);
        XSelectInput(own, window, StructureNotifyMask);
        XMapWindow(own, window);
        for (XEvent event{}; event.type != MapNotify;)
            XNextEvent(own, &event);
        const auto pixelOf = [&](int x, int y) {
            XSync(own, False);
            XImage* image = XGetImage(own, window, x, y, 1, 1, AllPlanes, ZPixmap);
            const auto pixel = image ? quint32(XGetPixel(image, 0, 0)) : 0u;
            if (image)
                XDestroyImage(image);
            return pixel;
        };

        const QByteArray previous = qgetenv("DISPLAY");
        qputenv("DISPLAY", name);
        auto chain = chainOnWindow(kWidth, kHeight, window);
        qputenv("DISPLAY", previous);
        QVERIFY(chain);
        auto memoryFrame = frameIn(block(), kWidth, kHeight, kWidth * 4, 0xff336699u);
        QVERIFY(!chain->prepareDirect(*memoryFrame));
        QCOMPARE(chain->presentFrame(*memoryFrame), SwapChainPresentResult::Presented);
        QTRY_COMPARE_WITH_TIMEOUT(pixelOf(0, 0), shown, 5000);
        QCOMPARE(pixelOf(kWidth - 1, kHeight - 1), shown);

        // Stretched onto a larger window (the server clears the new part to black).
        XResizeWindow(own, window, kWidth * 2, kHeight * 2);
        XSync(own, False);
        QVERIFY(pump(*chain, [&] {
            chain->presentFrame(*memoryFrame);
            return pixelOf(2 * kWidth - 1, 2 * kHeight - 1) == shown;
        }));
        chain.reset();
        XDestroyWindow(own, window);
        XCloseDisplay(own);
    }

    // Indexed colour cannot show video: the chain is refused with the reason.
    void aDisplayWithIndexedColourIsRefusedWithTheReason()
    {
        OwnXServer server(ownScreen(8));
        if (server.name().isEmpty())
            QSKIP("no Xvfb of the test's own");
        const QByteArray name = server.name().toLatin1();
        Display* own = XOpenDisplay(name.constData());
        QVERIFY(own);
        const Window window = XCreateSimpleWindow(own, DefaultRootWindow(own), 0, 0, kWidth, kHeight, 0, 0, 0);
        XMapWindow(own, window);
        XSync(own, False);
        const QByteArray previous = qgetenv("DISPLAY");
        qputenv("DISPLAY", name);
        SwapChainDescription description;
        description.width = kWidth;
        description.height = kHeight;
        SwapChainError error = SwapChainError::None;
        QString text;
        auto chain = createX11SwapChain(quintptr(window), description, device(), &error, &text);
        qputenv("DISPLAY", previous);
        QVERIFY(!chain);
        QCOMPARE(error, SwapChainError::Unavailable);
        QCOMPARE(text, QStringLiteral("the display has 8-bit indexed colour; video needs a true-colour display (16 bits or more)"));
        XDestroyWindow(own, window);
        XCloseDisplay(own);
    }

    void destroyingTheChainLetsGoOfItsFrames()
    {
        auto chain = chainOnWindow();
        QVERIFY(chain);
        const auto watched = presentDirectly(*chain, block(), 0xff778899u);
        QVERIFY(!watched.expired());
        chain.reset();
        QVERIFY(watched.expired());
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestX11SwapChain)
#include "tst_x11swapchain.moc"
