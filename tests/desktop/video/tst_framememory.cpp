// Video frames and the heap: once pinned, a frame-sized block is mapped on its own even after
// a larger block was freed (glibc would otherwise have raised its threshold past the frame and
// served it from a heap arena), so freeing it gives its pages back to the system.

#include "video/framememory.h"

#include "support/testmain.h"

#include <QtTest>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

class TestFrameMemory : public QObject
{
    Q_OBJECT

private slots:
    void frameBlocksAreMapped_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("576-line 4:2:0") << qint64(720 * 576 * 3 / 2);
        QTest::newRow("720p 4:2:0") << qint64(1280 * 720 * 3 / 2);
        QTest::newRow("1080p BGRA") << qint64(1920 * 1080 * 4);
    }

    void frameBlocksAreMapped()
    {
#if defined(__GLIBC__)
        QFETCH(qint64, bytes);
        keepFrameMemoryReturnable();
        keepFrameMemoryReturnable();  // once is enough; again changes nothing
        // Freeing a mapped 16 MB block is what raises glibc's own threshold.
        void* large = std::malloc(16 * 1024 * 1024);
        QVERIFY(large);
        std::memset(large, 1, 16 * 1024 * 1024);
        std::free(large);
        const std::size_t before = mallinfo2().hblkhd;
        void* frame = std::malloc(std::size_t(bytes));
        QVERIFY(frame);
        const std::size_t during = mallinfo2().hblkhd;
        std::free(frame);
        QVERIFY2(during >= before + std::size_t(bytes), qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(during)));
        QCOMPARE(mallinfo2().hblkhd, before);
        returnFreedHeapMemory();
#else
        QSKIP("glibc only");
#endif
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestFrameMemory)
#include "tst_framememory.moc"
