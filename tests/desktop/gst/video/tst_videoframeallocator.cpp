// The video frame allocator: its memories lie in frame memory the display reads; a share of
// one (a sub-buffer) is a view into the same block, a copy is plain system memory with the
// same bytes, wherever the memory's own view starts in its block.

#include "support/testmain.h"

#include "gst/video/video_frame_allocator.h"
#include "platform/gpu/gpuframememory.h"

#include <QtTest>

namespace {

constexpr gsize kBytes = 4096;

// The bytes the test writes into a memory's view: no short period, so a view shifted by any
// offset the rows use reads other bytes.
std::uint8_t patternAt(gsize index)
{
    return std::uint8_t(index % 251 + 1);
}

QByteArray bytesOf(GstMemory* memory)
{
    GstMapInfo map;
    if (!memory || !gst_memory_map(memory, &map, GST_MAP_READ))
        return QByteArray();
    QByteArray bytes(reinterpret_cast<const char*>(map.data), qsizetype(map.size));
    gst_memory_unmap(memory, &map);
    return bytes;
}

QByteArray expectedBytes(gsize from, gsize count)
{
    QByteArray bytes(qsizetype(count), '\0');
    for (gsize i = 0; i < count; ++i)
        bytes[qsizetype(i)] = char(patternAt(from + i));
    return bytes;
}

// The frame memory block a memory's view lies in (its handle), -1 when it lies in none.
std::int64_t blockOf(GstMemory* memory)
{
    GstMapInfo map;
    if (!memory || !gst_memory_map(memory, &map, GST_MAP_READ))
        return -1;
    const auto found = plovis::platform::GpuFrameMemory::find(map.data, map.size);
    gst_memory_unmap(memory, &map);
    return found ? found->handle : -1;
}

} // namespace

class VideoFrameAllocatorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { gst_init(nullptr, nullptr); }

    void aShareAndACopyReadTheBytesAtTheirOffset_data()
    {
        QTest::addColumn<int>("prefix");  // the allocation's prefix: where the view starts in the block
        QTest::addColumn<int>("resized");  // how far gst_memory_resize then moves the view on
        QTest::addColumn<int>("offset");  // of the share and the copy in the view
        QTest::addColumn<int>("size");  // -1: to the view's end
        QTest::newRow("view at the block's start") << 0 << 0 << 16 << 64;
        QTest::newRow("after a prefix") << 128 << 0 << 16 << 64;
        QTest::newRow("after a prefix, to the end") << 128 << 0 << 16 << -1;
        QTest::newRow("resized") << 0 << 256 << 32 << 100;
        QTest::newRow("after a prefix and resized, whole view") << 64 << 32 << 0 << -1;
    }

    void aShareAndACopyReadTheBytesAtTheirOffset()
    {
        QFETCH(int, prefix);
        QFETCH(int, resized);
        QFETCH(int, offset);
        QFETCH(int, size);
        GstAllocationParams params;
        gst_allocation_params_init(&params);
        params.prefix = gsize(prefix);
        params.padding = 64;
        GstMemory* memory = gst_allocator_alloc(plovisVideoFrameAllocator(), kBytes, &params);
        QVERIFY(memory);
        QCOMPARE(memory->offset, gsize(prefix));
        const std::int64_t block = blockOf(memory);
        QVERIFY(block >= 0);
        GstMapInfo map;
        QVERIFY(gst_memory_map(memory, &map, GST_MAP_WRITE));
        for (gsize i = 0; i < map.size; ++i)
            map.data[i] = patternAt(i);
        gst_memory_unmap(memory, &map);
        if (resized > 0)
            gst_memory_resize(memory, resized, memory->size - gsize(resized));
        QCOMPARE(bytesOf(memory), expectedBytes(gsize(resized), kBytes - gsize(resized)));

        const gsize from = gsize(resized + offset);
        const gsize count = size < 0 ? kBytes - from : gsize(size);
        const QByteArray expected = expectedBytes(from, count);

        // A share is a view into the same block: the display reads it without a copy.
        GstMemory* shared = gst_memory_share(memory, offset, size);
        QVERIFY(shared);
        QCOMPARE(shared->size, count);
        QCOMPARE(bytesOf(shared), expected);
        QCOMPARE(blockOf(shared), block);

        // A copy holds the same bytes in memory of its own.
        GstMemory* copy = gst_memory_copy(memory, offset, size);
        QVERIFY(copy);
        QCOMPARE(bytesOf(copy), expected);
        QCOMPARE(blockOf(copy), std::int64_t(-1));

        // The share outlives the memory it was made from; its own share and copy read on from
        // its offset.
        gst_memory_unref(memory);
        QCOMPARE(bytesOf(shared), expected);
        GstMemory* sharedAgain = gst_memory_share(shared, 3, 10);
        QVERIFY(sharedAgain);
        QCOMPARE(bytesOf(sharedAgain), expected.mid(3, 10));
        QCOMPARE(blockOf(sharedAgain), block);
        GstMemory* copyOfShare = gst_memory_copy(shared, 5, -1);
        QVERIFY(copyOfShare);
        QCOMPARE(bytesOf(copyOfShare), expected.mid(5));

        gst_memory_unref(copyOfShare);
        gst_memory_unref(sharedAgain);
        gst_memory_unref(copy);
        gst_memory_unref(shared);
    }
};

PLOVIS_TEST_GUILESS_MAIN(VideoFrameAllocatorTest)
#include "tst_videoframeallocator.moc"
