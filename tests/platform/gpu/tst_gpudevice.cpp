// Devices, textures, keyed shared textures, the row pool, creation faults and the simulated
// adapter list of the GPU facility.

#include "platform/gpu/gpu.h"

#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

using namespace plovis::platform;

// Creation faults are set by a free function and the simulation by an environment variable, so
// both outlive the devices of a test. Each test that sets one has to clear it again, or the tests
// after it would fail for no visible reason.
class TestGpuDevice : public QObject
{
    Q_OBJECT

private slots:
    void devicesAreMadeOnTheCompositorOnly()
    {
        QString error;
        QVERIFY(GpuDevice::create(kCpuCompositorLuid, &error));
        // An identifier that belongs to no adapter must be refused with a text, not answered with
        // some other device.
        QVERIFY(!GpuDevice::create(0x12345, &error));
        QVERIFY(!error.isEmpty());
        // The fault makes the very identifier fail that worked above, so the refusal can only come
        // from the fault.
        setGpuCreationFault(GpuCreationStep::Device, true);
        QVERIFY(!GpuDevice::create(kCpuCompositorLuid));
        setGpuCreationFault(GpuCreationStep::Device, false);
    }

    void texturesAreAlignedAndBounded_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("created");
        QTest::newRow("1080p") << 1920 << 1080 << true;
        // 33 pixels need 132 bytes a row, which is no multiple of 64. The pitch must therefore be
        // padded to 192 or more.
        QTest::newRow("odd") << 33 << 7 << true;
        QTest::newRow("zero") << 0 << 10 << false;
        QTest::newRow("negative") << 10 << -1 << false;
        QTest::newRow("too large") << 16385 << 2 << false;
    }

    void texturesAreAlignedAndBounded()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, created);
        auto device = GpuDevice::create(kCpuCompositorLuid, nullptr, 1);
        auto texture = device->createTexture(width, height);
        QCOMPARE(bool(texture), created);
        // A refused size leaves no texture to look into. The row has passed by then.
        if (!texture)
            return;
        QCOMPARE(reinterpret_cast<quintptr>(texture->data()) % 64, quintptr(0));
        QCOMPARE(texture->rowPitch() % 64, 0);
        QVERIFY(texture->rowPitch() >= width * 4);
        QCOMPARE(texture->device(), device.get());
        // Looks at the last byte of the last row's pixels, for 1920 x 1080 byte 7679 of row 1079,
        // so clearing that stops short would be seen.
        QCOMPARE(int(texture->row(height - 1)[width * 4 - 1]), 0);  // starts cleared
    }

    // A frame-sized texture takes memory only where it is written: the presenter's ring holds
    // eight that lent frames never touch.
    void largeTexturesAreResidentOnlyWhereWritten()
    {
        auto device = GpuDevice::create(kCpuCompositorLuid, nullptr, 1);
        auto texture = device->createTexture(1920, 1080);
        QVERIFY(texture);
        const long page = sysconf(_SC_PAGESIZE);
        const std::size_t bytes = std::size_t(texture->rowPitch()) * 1080;
        // Rounds up so that a partly used last page counts: at a pitch of 7680 the texture has
        // 8294400 bytes, which is 2025 pages of 4096.
        const std::size_t pages = (bytes + std::size_t(page) - 1) / std::size_t(page);
        // mincore fills one byte for each page, whose lowest bit says whether the page is in
        // memory. It demands a page-aligned address. If it fails, the -1 matches none of the
        // expected counts, so the test cannot pass by accident.
        const auto residentPages = [&] {
            std::vector<unsigned char> vector(pages);
            if (mincore(texture->data(), bytes, vector.data()) != 0)
                return -1;
            return int(std::count_if(vector.begin(), vector.end(), [](unsigned char v) { return v & 1; }));
        };
        // Has to come before the first look at a pixel, since even a read can bring a page into
        // memory.
        QCOMPARE(residentPages(), 0);
        std::memset(texture->row(540), 0x7f, std::size_t(texture->rowPitch()));
        const int written = residentPages();
        // With a pitch of 7680 and 4096-byte pages, row 540 starts in the middle of a page and
        // touches 3. Larger pages can bring that down to 1.
        QVERIFY(written >= 1 && written <= 3);
        // These reads may make further pages resident, so they follow the last count. Rows never
        // written must read as zero.
        QCOMPARE(int(texture->row(0)[0]), 0);
        QCOMPARE(int(texture->row(1079)[1920 * 4 - 1]), 0);
        QCOMPARE(int(texture->row(540)[100]), 0x7f);
    }

    void textureFaultAndWrap()
    {
        auto device = GpuDevice::create(kCpuCompositorLuid, nullptr, 1);
        setGpuCreationFault(GpuCreationStep::Texture, true);
        QVERIFY(!device->createTexture(4, 4));
        // A fault of the plain texture step also stops shared textures. The next fault is the one
        // of the shared step itself.
        QVERIFY(!device->createSharedTexture(4, 4));
        setGpuCreationFault(GpuCreationStep::Texture, false);
        setGpuCreationFault(GpuCreationStep::SharedTexture, true);
        QVERIFY(!device->createSharedTexture(4, 4));
        setGpuCreationFault(GpuCreationStep::SharedTexture, false);
        // 64 bytes, exactly 4 rows of 4 pixels with 4 bytes each, so 16 is the smallest pitch that
        // holds a row.
        std::uint8_t memory[4 * 4 * 4] = {};
        QVERIFY(GpuTexture::wrap(device, memory, 4, 4, 16, GpuFormat::Bgra8));
        // A pitch of 12 is shorter than a row of 16 bytes, so rows would overlap. wrap has to
        // refuse it.
        QVERIFY(!GpuTexture::wrap(device, memory, 4, 4, 12, GpuFormat::Bgra8));
        QVERIFY(!GpuTexture::wrap(device, nullptr, 4, 4, 16, GpuFormat::Bgra8));
    }

    // A staging texture maps at once unless the simulated backlog answers first: still drawing
    // only for maps that must not wait, failures for any map, each for as many maps as asked.
    void stagingMapsAndTheSimulatedBacklog()
    {
        auto device = GpuDevice::create(kCpuCompositorLuid, nullptr, 1);
        auto other = GpuDevice::create(kCpuCompositorLuid, nullptr, 1);
        auto staging = device->createStagingTexture(8, 2);
        QVERIFY(staging);
        GpuMappedTexture mapped;
        QCOMPARE(device->mapForRead(staging.get(), true, &mapped), GpuMapResult::Mapped);
        QCOMPARE(mapped.data, staging->data());
        QCOMPARE(mapped.rowPitch, staging->rowPitch());
        // A texture can be mapped only by the device that made it, even if another device sits on
        // the same adapter.
        QCOMPARE(other->mapForRead(staging.get(), true, &mapped), GpuMapResult::Failed);
        QCOMPARE(device->mapForRead(nullptr, true, &mapped), GpuMapResult::Failed);

        device->simulateStillDrawing(2);
        // The waiting map also leaves the count of 2 untouched: the next two maps that must not
        // wait still get StillDrawing, and the third gets through.
        QCOMPARE(device->mapForRead(staging.get(), false, &mapped), GpuMapResult::Mapped);  // waits: never still drawing
        QCOMPARE(device->mapForRead(staging.get(), true, &mapped), GpuMapResult::StillDrawing);
        QCOMPARE(device->mapForRead(staging.get(), true, &mapped), GpuMapResult::StillDrawing);
        QCOMPARE(device->mapForRead(staging.get(), true, &mapped), GpuMapResult::Mapped);
        device->simulateMapFailures(1);
        // A simulated failure also hits a map that may wait, unlike the backlog above, and is used
        // up by it.
        QCOMPARE(device->mapForRead(staging.get(), false, &mapped), GpuMapResult::Failed);
        QCOMPARE(device->mapForRead(staging.get(), false, &mapped), GpuMapResult::Mapped);
        // A negative count must act like zero and not leave the device drawing for ever.
        device->simulateStillDrawing(-3);  // nothing
        QCOMPARE(device->mapForRead(staging.get(), true, &mapped), GpuMapResult::Mapped);
    }

    void keyedSlotsNeverWait()
    {
        auto device = GpuDevice::create(kCpuCompositorLuid, nullptr, 1);
        auto shared = device->createSharedTexture(8, 8);
        QVERIFY(shared);
        // A reference into the shared texture, so the texture must stay alive as long as the key
        // is used.
        GpuKeyedMutex& key = shared->keyedMutex;
        QCOMPARE(key.acquire(1, 0), GpuKeyedAcquire::TimedOut);  // free slots carry key 0
        QCOMPARE(key.acquire(0, 0), GpuKeyedAcquire::Acquired);
        QCOMPARE(key.acquire(0, 0), GpuKeyedAcquire::TimedOut);  // held
        // The key given at release decides who comes next: after release(1) only acquire(1)
        // succeeds, and acquire(0) times out although nobody holds the slot.
        QVERIFY(key.release(1));
        QVERIFY(!key.release(1));  // not held any more
        QCOMPARE(key.acquire(0, 0), GpuKeyedAcquire::TimedOut);
        QCOMPARE(key.acquire(1, 5), GpuKeyedAcquire::Acquired);
        // Releasing with key 0 makes the slot free again, as it was at the start.
        QVERIFY(key.release(0));
    }

    void rowPoolCoversEveryRowOnce_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("rows");
        QTest::newRow("one thread") << 1 << 100;
        QTest::newRow("four threads") << 4 << 1080;
        // Fewer rows than threads: some threads get nothing to do, and the call still has to
        // finish.
        QTest::newRow("few rows") << 4 << 3;
        QTest::newRow("no rows") << 4 << 0;
    }

    void rowPoolCoversEveryRowOnce()
    {
        QFETCH(int, threads);
        QFETCH(int, rows);
        GpuRowPool pool(threads);
        QCOMPARE(pool.threadCount(), threads);
        // The same pool is used over and over, so a worker that wakes late from one call and takes
        // rows of the next would be caught.
        for (int round = 0; round < 50; ++round) {
            // The counters are atomic because chunks run on several threads at once. They start at
            // zero in each round, and the vector keeps one element even when there are no rows.
            std::vector<std::atomic<int>> seen(std::size_t(std::max(rows, 1)));
            // Chunks are half-open, with end not included. The call must not return before all of
            // them are done, since the counters are read next and then destroyed.
            pool.parallelRows(rows, [&](int begin, int end) {
                for (int row = begin; row < end; ++row)
                    seen[std::size_t(row)].fetch_add(1);
            });
            // Exactly 1 rules out both a skipped row and a row given to two chunks.
            for (int row = 0; row < rows; ++row)
                QCOMPARE(seen[std::size_t(row)].load(), 1);
        }
    }

    // Benchmarks leave the pool's spinning out of the kernels' cost: it must be counted, and
    // only while a thread spins (never while it sleeps between calls). Calls back to back, where
    // the workers spin between them.
    void rowPoolCountsItsSpinning()
    {
        GpuRowPool pool(4);
        for (int i = 0; i < 16; ++i)
            pool.parallelRows(1080, [](int, int) {});
        // Polls instead of checking once, as a worker may add its spinning to the count only after
        // the calls have returned.
        QTRY_VERIFY_WITH_TIMEOUT(pool.spinCpuNanoseconds() > 0, 10000);
        QTest::qWait(500);  // every worker is asleep by now, even on a loaded machine
        const std::uint64_t settled = pool.spinCpuNanoseconds();
        QTest::qWait(100);
        // An equal count after another 100 ms means that no thread spins while the pool is idle.
        QCOMPARE(pool.spinCpuNanoseconds(), settled);
        GpuRowPool single(1);
        single.parallelRows(100, [](int, int) {});
        // With a single thread there is nobody to wait for, so the count has to be exactly zero.
        QCOMPARE(single.spinCpuNanoseconds(), std::uint64_t(0));
    }

    // Calls a frame apart: the workers go to sleep right after each call (a spin would only burn
    // CPU until the next frame), so only the caller's brief wait for the last chunks can spin,
    // at most 0.1 ms a call; workers spinning after each call would add 0.3 ms more a call.
    void rowPoolWorkersSleepRightAfterCallsAFrameApart()
    {
        GpuRowPool pool(4);
        auto pacedCalls = [&](int count) {
            for (int i = 0; i < count; ++i) {
                pool.parallelRows(1080, [](int, int) {});
                QThread::msleep(5);
            }
        };
        pacedCalls(6);  // the gaps of construction and the first calls pass out of the history
        // The count only grows, so the warm-up is taken out by subtraction.
        const std::uint64_t before = pool.spinCpuNanoseconds();
        pacedCalls(10);
        // Ten calls may spin 1 ms in all, and the limit of 1.5 ms leaves some room. Workers that
        // spin after each call would add about 3 ms and exceed it clearly.
        QVERIFY2(pool.spinCpuNanoseconds() - before < 1500000,
                 qPrintable(QString::number(double(pool.spinCpuNanoseconds() - before) / 1e6) + " ms spun"));
    }

    // "several at once" copies each pair together with a second one in one call of the pool,
    // whose rows follow the first pair's, so chunks run from one copy into the next.
    void copiesTheOverlap_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("plain") << "plain";
        QTest::newRow("streaming") << "streaming";
        QTest::newRow("several at once") << "several";
    }

    void copiesTheOverlap()
    {
        QFETCH(QString, mode);
        auto device = GpuDevice::create(kCpuCompositorLuid, nullptr, 2);
        auto second = device->createTexture(7, 9), secondTarget = device->createTexture(7, 9);
        for (int y = 0; y < 9; ++y) {
            // Neighbouring rows start 31 apart, so a row copied from or to the wrong place shows
            // up in the comparison.
            for (int x = 0; x < 7 * 4; ++x)
                second->row(y)[x] = std::uint8_t(y * 31 + x);
        }
        // Hides the mode from the checks below, so all three ways of copying have to meet the same
        // expectations.
        const std::function<bool(const GpuTexture&, GpuTexture&)> copy = [&](const GpuTexture& from, GpuTexture& to) {
            if (mode == "plain")
                return copyGpuTexture(from, to);
            if (mode == "streaming")
                return copyGpuTextureStreaming(from, to);
            // Cleared before each call, so that the result of an earlier copy cannot pass for this
            // one.
            std::memset(secondTarget->data(), 0, std::size_t(secondTarget->rowPitch()) * 9);
            const GpuTextureCopy copies[2] = {{&from, &to}, {second.get(), secondTarget.get()}};
            if (!copyGpuTexturesStreaming(copies, 2))
                return false;
            for (int y = 0; y < 9; ++y) {
                // Compares the 28 bytes of pixels only, since nothing is promised about the
                // padding up to the pitch.
                if (std::memcmp(second->row(y), secondTarget->row(y), 7 * 4) != 0)
                    return false;
            }
            return true;
        };
        auto a = device->createTexture(8, 8), b = device->createTexture(4, 4);
        // Byte 12 of row 2 starts pixel 3, the last column that an 8 x 8 and a 4 x 4 texture have
        // in common.
        a->row(2)[3 * 4] = 77;
        QVERIFY(copy(*a, *b));
        QCOMPARE(int(b->row(2)[3 * 4]), 77);
        auto rgba = device->createTexture(4, 4, GpuFormat::Rgba8);
        // The sizes would fit, so the different pixel format alone must make the copy fail.
        QVERIFY(!copy(*a, *rgba));
        if (mode == "several") {
            // A refused pair refuses the call: the good pair is not copied either.
            const GpuTextureCopy refused[2] = {{second.get(), secondTarget.get()}, {a.get(), rgba.get()}};
            std::memset(secondTarget->data(), 0, std::size_t(secondTarget->rowPitch()) * 9);
            QVERIFY(!copyGpuTexturesStreaming(refused, 2));
            // The source holds 8 * 31 + 27 = 275 here, stored as 19. A zero therefore proves that
            // the pair was not copied.
            QCOMPARE(int(secondTarget->row(8)[27]), 0);
        }

        // Rows of any width into memory at any alignment: every byte of the overlap, nothing past it.
        std::vector<std::uint8_t> source(std::size_t(37) * 4 * 5), target(std::size_t(41) * 4 * 5 + 16, 0xee);
        for (std::size_t i = 0; i < source.size(); ++i)
            source[i] = std::uint8_t(i * 7 + 1);
        // Moves the target by whole pixels. The 16 spare bytes of the buffer cover the largest
        // shift: 12 + 820 = 832 of 836 bytes.
        for (int skew : {0, 4, 12}) {
            std::fill(target.begin(), target.end(), std::uint8_t(0xee));
            auto from = GpuTexture::wrap(device, source.data(), 37, 5, 37 * 4, GpuFormat::Bgra8);
            // The target is 33 pixels wide in rows of 41, so each row takes 132 bytes and 32 bytes
            // behind them must stay 0xee.
            auto to = GpuTexture::wrap(device, target.data() + skew, 33, 5, 41 * 4, GpuFormat::Bgra8);
            QVERIFY(copy(*from, *to));
            for (int y = 0; y < 5; ++y) {
                for (int x = 0; x < 41 * 4; ++x) {
                    // Source and target rows have different pitches: byte 0 of row 1 comes from
                    // source byte 148 and lands at 164 plus the shift.
                    const std::uint8_t expected = x < 33 * 4 ? source[std::size_t(y) * 37 * 4 + std::size_t(x)] : 0xee;
                    QCOMPARE(int(target[std::size_t(skew) + std::size_t(y) * 41 * 4 + std::size_t(x)]), int(expected));
                }
            }
        }
    }

    void simulatedAdapterList()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("gpus.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"includeCpuCompositor": true, "adapters": [
            {"description": "Board", "vendorId": "0x10de", "deviceId": 8708, "luid": "0x100000002",
             "driverVersion": "31.0.15.3623", "outputs": [{"deviceName": "D1", "right": 1920, "bottom": 1080}]},
            {"description": "Removed", "removed": true},
            {"description": "Soft", "software": true}]})");
        // Closing writes out QFile's buffer. Without it the reader could find an empty file.
        file.close();
        const auto adapters = readSimulatedAdapters(path);
        QVERIFY(adapters);
        // The file lists three adapters and asks for the CPU compositor. The removed one is left
        // out and the compositor comes first, so Board is at 1 and Soft at 2.
        QCOMPARE(adapters->size(), 3);
        QCOMPARE(adapters->at(0).description, QString::fromLatin1(kCpuCompositorName));
        QCOMPARE(adapters->at(1).vendorId, 0x10deu);
        QCOMPARE(adapters->at(1).deviceId, 8708u);
        // The text has more than 32 bits: 0x100000002 is 1 in the upper half and 2 in the lower,
        // so a reader that cuts it to 32 bits would give 2.
        QCOMPARE(adapters->at(1).luid, (std::int64_t(1) << 32) | 2);
        QCOMPARE(adapters->at(1).driverVersion->at(3), std::uint16_t(3623));
        QCOMPARE(adapters->at(1).outputs.first().right, 1920);
        QVERIFY(adapters->at(2).software);

        qputenv("ORVANE_GPU_SIMULATION", path.toUtf8());
        // The variable counts at the time of the call: the list has three adapters while it is
        // set, and the normal list is back after it is removed.
        QCOMPARE(gpuSystem().enumerateAdapters()->size(), 3);
        qunsetenv("ORVANE_GPU_SIMULATION");
        QCOMPARE(gpuSystem().enumerateAdapters()->first().luid, kCpuCompositorLuid);
    }

    void badSimulationFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{");
        // This is well-formed JSON. It simulates a system that can list no adapters, which must
        // reach the caller as a failure and not as an empty list.
        QTest::newRow("unavailable") << QByteArray(R"({"factoryUnavailable": true})");
        // 70000 does not fit into 16 bits, whose largest value is 65535. It must be refused and
        // not cut down to 4464.
        QTest::newRow("vendor too large") << QByteArray(R"({"adapters": [{"vendorId": 70000}]})");
        QTest::newRow("negative luid") << QByteArray(R"({"adapters": [{"luid": -1}]})");
        QTest::newRow("text luid") << QByteArray(R"({"adapters": [{"luid": "lots"}]})");
    }

    void badSimulationFiles()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QFile file(dir.filePath("gpus.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QString error;
        QVERIFY(!readSimulatedAdapters(file.fileName(), &error));
        QVERIFY(!error.isEmpty());
        // A missing file fails in the same way, here without a place for the error text.
        QVERIFY(!readSimulatedAdapters(dir.filePath("missing.json")));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestGpuDevice)
#include "tst_gpudevice.moc"
