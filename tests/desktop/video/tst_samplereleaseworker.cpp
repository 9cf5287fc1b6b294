// The sample release worker: samples handed over are unreffed on its thread, and it is woken
// only when something was handed over.

#include "support/testmain.h"

#include "video/samplereleaseworker.h"

#include <QtTest>

namespace {

GstSample* newSample()
{
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, 16, nullptr);
    GstSample* sample = gst_sample_new(buffer, nullptr, nullptr, nullptr);
    gst_buffer_unref(buffer);
    return sample;
}

} // namespace

class SampleReleaseWorkerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { gst_init(nullptr, nullptr); }

    void theWorkerWakesOnlyForSamplesHandedOver_data()
    {
        QTest::addColumn<QList<bool>>("given");
        QTest::addColumn<int>("wakes");
        QTest::newRow("a tick without frames") << QList<bool>{false, false, false, false} << 0;
        QTest::newRow("one deck frame") << QList<bool>{true, false, false, false} << 1;
        QTest::newRow("a deck and a DSK frame at once") << QList<bool>{false, true, false, true} << 1;
    }

    void theWorkerWakesOnlyForSamplesHandedOver()
    {
        QFETCH(QList<bool>, given);
        QFETCH(int, wakes);
        SampleReleaseWorker worker;
        QVERIFY(worker.start());
        GstSample* samples[4] = {nullptr, nullptr, nullptr, nullptr};
        int handed = 0;
        for (int i = 0; i < 4; ++i) {
            if (given[i]) {
                samples[i] = newSample();
                ++handed;
            }
        }
        worker.release(samples, 4);
        QCOMPARE(worker.signalledCount(), std::uint64_t(wakes));
        QTRY_COMPARE(worker.releasedCount(), std::uint64_t(handed));
        worker.stop();
    }
};

PLOVIS_TEST_GUILESS_MAIN(SampleReleaseWorkerTest)
#include "tst_samplereleaseworker.moc"
