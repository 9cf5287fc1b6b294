// The memory swap chain (the presenter's test double), the simulated vertical blank and the
// stretch used when a window's size differs from its buffers.

#include "support/testmain.h"

#include "platform/swapchain/memoryswapchainsystem.h"
#include "platform/swapchain/swapchain.h"

#include <QtTest>

using namespace plovis::platform;

namespace {

// The device is created on the first call and the static reference keeps it until the process
// exits, so all textures and chains in these tests share one device.
std::shared_ptr<GpuDevice> device()
{
    static auto shared = GpuDevice::create(kCpuCompositorLuid, nullptr, 1);
    return shared;
}

void fill(GpuTexture& texture, std::uint32_t pixel)
{
    // Each row is addressed through row(y), so the fill does not assume that rows lie back to back
    // in memory.
    for (int y = 0; y < texture.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(texture.row(y));
        std::fill(row, row + texture.width(), pixel);
    }
}

} // namespace

class SwapChainTest : public QObject
{
    Q_OBJECT

private slots:
    void presentKeepsTheLastImage()
    {
        MemorySwapChain chain(SwapChainDescription{4, 2}, device());
        QVERIFY(chain.lastImage().empty());
        fill(*chain.backBuffer(), 0xff102030u);
        QCOMPARE(chain.present(), SwapChainPresentResult::Presented);
        fill(*chain.backBuffer(), 0xff405060u);  // the next buffer, not the one shown
        const auto image = chain.lastImage();
        // Four by two pixels of four bytes make 32 bytes, so the copied image has no padding
        // between rows.
        QCOMPARE(image.size(), std::size_t(4 * 2 * 4));
        // On a little-endian machine 0xff102030 is stored as 30 20 10 ff: byte 0 is blue and byte
        // 2 is red. Had the second fill reached the shown image, byte 0 would be 0x60.
        QCOMPARE(image[0], std::uint8_t(0x30));
        QCOMPARE(image[2], std::uint8_t(0x10));
        QCOMPARE(chain.presentedCount(), 1u);
    }

    void injectedResultsComeFirstAndDoNotPresent()
    {
        MemorySwapChain chain(SwapChainDescription{2, 2}, device());
        // Injected results are used up in order, one for each present() call, and real presenting
        // resumes once none are left.
        chain.injectPresentResults({SwapChainPresentResult::Occluded, SwapChainPresentResult::StillDrawing});
        QCOMPARE(chain.present(), SwapChainPresentResult::Occluded);
        QCOMPARE(chain.present(), SwapChainPresentResult::StillDrawing);
        QCOMPARE(chain.presentedCount(), 0u);
        QCOMPARE(chain.present(), SwapChainPresentResult::Presented);
        chain.injectPresentResults({SwapChainPresentResult::Failed});
        QCOMPARE(chain.present(), SwapChainPresentResult::Failed);
        QVERIFY(!chain.failureText().isEmpty());
        // Each call counts here, whatever it returned: occluded, still drawing, presented and
        // failed make four, while presentedCount() was still 0 after the first two.
        QCOMPARE(chain.presentCalls(), 4u);
    }

    void manualVblankBanksAtMostTheLatency()
    {
        VblankTimer vblank(60, 1, 2);
        // In manual mode the test gives the ticks through signal(), so the outcome does not depend
        // on how fast the machine runs.
        vblank.setManual(true);
        QCOMPARE(vblank.wait(0), LatencyWaitResult::Signalled);  // a fresh chain may present at once
        QCOMPARE(vblank.wait(1), LatencyWaitResult::TimedOut);
        // Three signals arrive with nobody waiting, but the latency given above is 2, so the third
        // is dropped: two waits succeed and the next times out.
        vblank.signal();
        vblank.signal();
        vblank.signal();
        QCOMPARE(vblank.wait(0), LatencyWaitResult::Signalled);
        QCOMPARE(vblank.wait(0), LatencyWaitResult::Signalled);
        QCOMPARE(vblank.wait(0), LatencyWaitResult::TimedOut);
    }

    void vblankPeriodFollowsTheRefreshRate_data()
    {
        QTest::addColumn<quint32>("numerator");
        QTest::addColumn<quint32>("denominator");
        QTest::addColumn<qint64>("periodNs");
        // The period is 1e9 * denominator / numerator in whole nanoseconds, rounded down: 1e9 / 60
        // = 16666666.67 gives 16666666, and 1001e9 / 60000 = 16683333.33 gives 16683333.
        QTest::newRow("60 Hz") << 60u << 1u << qint64(16666666);
        QTest::newRow("59.94 Hz") << 60000u << 1001u << qint64(16683333);
        QTest::newRow("unknown paces at 60") << 0u << 0u << qint64(16666666);
    }

    void vblankPeriodFollowsTheRefreshRate()
    {
        QFETCH(quint32, numerator);
        QFETCH(quint32, denominator);
        QFETCH(qint64, periodNs);
        QCOMPARE(qint64(VblankTimer(numerator, denominator, 2).period().count()), periodNs);
    }

    void realVblankSignalsAgainAfterAPeriod()
    {
        VblankTimer vblank(1000, 1, 1);  // 1 ms
        // This wait takes the signal a new timer starts with, so the next one can only succeed on
        // a tick of the running clock.
        QCOMPARE(vblank.wait(0), LatencyWaitResult::Signalled);
        // Generous: a loaded machine may sleep long, but a signal must come within a second.
        QCOMPARE(vblank.wait(1000), LatencyWaitResult::Signalled);
    }

    void stretchPicksNearestSamples()
    {
        auto source = device()->createTexture(2, 2);
        reinterpret_cast<std::uint32_t*>(source->row(0))[0] = 1;
        reinterpret_cast<std::uint32_t*>(source->row(0))[1] = 2;
        reinterpret_cast<std::uint32_t*>(source->row(1))[0] = 3;
        reinterpret_cast<std::uint32_t*>(source->row(1))[1] = 4;
        std::uint32_t out[4 * 4] = {};
        // The stride of 16 bytes is four pixels of four bytes. The row pool is null here and given
        // in the next call, so the stretch has to work both with and without one.
        stretchBgra(*source, reinterpret_cast<std::uint8_t*>(out), 4, 4, 16, nullptr);
        // Output pixel x reads source floor((x + 0.5) * 2 / 4), which is 0, 0, 1, 1 for x = 0 to
        // 3. Rows follow the same rule, so each sample fills a 2 by 2 block.
        const std::uint32_t expected[16] = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4};
        for (int i = 0; i < 16; ++i)
            QCOMPARE(out[i], expected[i]);
        std::uint32_t small = 0;
        stretchBgra(*source, reinterpret_cast<std::uint8_t*>(&small), 1, 1, 4, &device()->rowPool());
        QCOMPARE(small, 4u);  // the centre falls on the lower right sample
        // A width that is no multiple of the kernel's step keeps its last pixels.
        auto wide = device()->createTexture(10, 1);
        for (int x = 0; x < 10; ++x)
            reinterpret_cast<std::uint32_t*>(wide->row(0))[x] = std::uint32_t(x + 1);
        std::uint32_t narrow[7] = {};
        stretchBgra(*wide, reinterpret_cast<std::uint8_t*>(narrow), 7, 1, 28, nullptr);
        // The source index is floor((x + 0.5) * 10 / 7): 0, 2, 3, 5, 6, 7, 9. The samples hold
        // their index plus one, hence these values.
        const std::uint32_t nearest[7] = {1, 3, 4, 6, 7, 8, 10};
        for (int i = 0; i < 7; ++i)
            QCOMPARE(narrow[i], nearest[i]);
    }

    void systemTracksGoneWindowsAndLiveChains()
    {
        MemorySwapChainSystem system;
        SwapChainError error = SwapChainError::None;
        QString text;
        // Handle 0 means no window. Any other number counts as an existing window until it is
        // marked gone, so 7 needs no setup.
        QVERIFY(!system.windowExists(0));
        QVERIFY(system.windowExists(7));
        auto chain = system.create(7, SwapChainDescription{2, 2}, device(), &error, &text);
        QVERIFY(chain);
        QCOMPARE(system.chainFor(7), static_cast<MemorySwapChain*>(chain.get()));
        chain.reset();
        // The system does not keep the chain alive: the caller owns it, and destroying it also
        // clears the lookup.
        QCOMPARE(system.chainFor(7), nullptr);
        system.setWindowGone(7, true);
        QVERIFY(!system.create(7, SwapChainDescription{2, 2}, device(), &error, &text));
        QCOMPARE(error, SwapChainError::WindowGone);
        system.setCreationFails(true);
        // Window 8 was never marked gone, so this error can only come from the creation switch.
        QVERIFY(!system.create(8, SwapChainDescription{2, 2}, device(), &error, &text));
        QCOMPARE(error, SwapChainError::Unavailable);
        // Only the one successful creation counts, and it still does after its chain was
        // destroyed.
        QCOMPARE(system.createdCount(), 1);
    }

    void bufferCreationFailureIsOutOfMemory()
    {
        MemorySwapChainSystem system;
        SwapChainError error = SwapChainError::None;
        // The fault is switched off again before any check, because a failing QVERIFY returns from
        // the function at once and would leave it on for later tests.
        setGpuCreationFault(GpuCreationStep::Texture, true);
        auto chain = system.create(3, SwapChainDescription{2, 2}, device(), &error, nullptr);
        setGpuCreationFault(GpuCreationStep::Texture, false);
        QVERIFY(!chain);
        QCOMPARE(error, SwapChainError::OutOfMemory);
    }
};

PLOVIS_TEST_GUILESS_MAIN(SwapChainTest)
#include "tst_swapchain.moc"
