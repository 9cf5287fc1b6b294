/*
 * Runs GStreamer discoveries through PooledDiscoverer and checks which discoverers return to the
 * shared pool. A job opens one, discovers files with it and hands it back or releases it when the
 * object is destroyed, so the tests end a block before they read idleCount(). The pool outlives a
 * single test, which is why init() drains it each time. The media files are made once in
 * initTestCase(), after GStreamer is ready, and the discover() helper turns the C results into
 * plain values.
 */
#include "media/pooleddiscoverer.h"

#include "media/picturesizelimit.h"
#include "support/mediagenerator.h"
#include "support/picturefiles.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

using plovis::test::MediaSpec;

// Full encoding turns spaces and non-ASCII characters of the path into percent escapes, giving a
// plain ASCII URI.
QByteArray fileUri(const QString& path)
{
    return QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded);
}

// The defaults describe a discovery that returned no info at all: an error without a duration.
struct Discovery {
    GstDiscovererResult result = GST_DISCOVERER_ERROR;
    QString error;
    GstClockTime durationNs = GST_CLOCK_TIME_NONE;
};

Discovery discover(PooledDiscoverer& discoverer, const QString& path)
{
    Discovery outcome;
    GError* error = nullptr;
    // The temporary byte array lives until the end of this statement, so its pointer is valid for
    // the whole call.
    GstDiscovererInfo* info = discoverer.discoverUri(fileUri(path).constData(), &error);
    // Copies the message before the error is freed. An info and an error can both be set, so each
    // is handled for itself.
    outcome.error = QString::fromUtf8(error ? error->message : "");
    g_clear_error(&error);
    if (info) {
        outcome.result = gst_discoverer_info_get_result(info);
        outcome.durationNs = gst_discoverer_info_get_duration(info);
        gst_discoverer_info_unref(info);
    }
    return outcome;
}

} // namespace

class TestPooledDiscoverer : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder_;
    QString path(const QString& name) const { return folder_.filePath(name); }

    // Empties the pool: every idle discoverer taken at once and made unfit by a failed discovery.
    void drainPool()
    {
        std::vector<std::unique_ptr<PooledDiscoverer>> taken;
        // poolSize rounds are enough, as the pool keeps no more than that; thePoolIsBounded checks
        // it.
        for (int i = 0; i < PooledDiscoverer::poolSize; ++i) {
            taken.push_back(std::make_unique<PooledDiscoverer>());
            QVERIFY(taken.back()->open(5 * GST_SECOND, nullptr));
            // The result is ignored: the failure itself is wanted, as it keeps the discoverer from
            // going back.
            discover(*taken.back(), path("garbage.mp4"));
        }
        // Discoverers leave their jobs on destruction, so the count is read after this.
        taken.clear();
        QCOMPARE(PooledDiscoverer::idleCount(), 0);
    }

private slots:
    void initTestCase()
    {
        plovis::test::ensureGStreamer();
        QVERIFY(folder_.isValid());
        QString error;
        QVERIFY2(plovis::test::generateMediaFile(path("tone.wav"), {MediaSpec::Kind::AudioOnly, 1500}, &error),
                 qPrintable(error));
        QVERIFY2(plovis::test::generateMediaFile(path("clip.mp4"), {MediaSpec::Kind::VideoWithAudio, 1000}, &error),
                 qPrintable(error));
        QFile garbage(path("garbage.mp4"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, '\x5a'));
        // Closing writes out the buffered bytes before a discovery reads the file.
        garbage.close();
        QFile huge(path("huge.png"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // 20000 x 20000 is 400 million pixels, more than the size limit lets through.
        huge.write(plovis::test::decodablePng(20000, 20000));
        huge.close();
    }

    // Runs before each test and each data row, so that idleCount() starts from 0.
    void init() { drainPool(); }

    // What one job answered OK with serves the next; a failed, missing or refused discovery
    // releases its discoverer instead, and the next job makes a new one that answers as well.
    void onlyADiscovererThatAnsweredOkIsKept_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("answersOk");
        QTest::addColumn<int>("idleAfter");
        QTest::newRow("sound") << "tone.wav" << true << 1;
        QTest::newRow("video with sound") << "clip.mp4" << true << 1;
        QTest::newRow("not media") << "garbage.mp4" << false << 0;
        QTest::newRow("missing file") << "gone.mp4" << false << 0;
    }
    void onlyADiscovererThatAnsweredOkIsKept()
    {
        QFETCH(QString, first);
        QFETCH(bool, answersOk);
        QFETCH(int, idleAfter);
        {
            PooledDiscoverer discoverer;
            QVERIFY(discoverer.open(5 * GST_SECOND, nullptr));
            const Discovery outcome = discover(discoverer, path(first));
            QCOMPARE(outcome.result == GST_DISCOVERER_OK, answersOk);
        }
        QCOMPARE(PooledDiscoverer::idleCount(), idleAfter);
        PooledDiscoverer next;
        QVERIFY(next.open(5 * GST_SECOND, nullptr));
        // Either the idle discoverer was taken (1 to 0) or a new one was made (still 0).
        QCOMPARE(PooledDiscoverer::idleCount(), 0);
        for (const char* name : {"clip.mp4", "tone.wav"}) {
            const Discovery outcome = discover(next, path(QString::fromLatin1(name)));
            QCOMPARE(outcome.result, GST_DISCOVERER_OK);
            // One range for both files, 1000 and 1500 ms long, with some room for what encoding
            // adds or cuts.
            QVERIFY(outcome.durationNs >= 900 * GST_MSECOND && outcome.durationNs <= 1600 * GST_MSECOND);
        }
    }

    void thePoolIsBounded()
    {
        {
            std::vector<std::unique_ptr<PooledDiscoverer>> jobs;
            // Two jobs more than the pool holds, all open at once: the bound limits what is kept,
            // not how many jobs can run.
            for (int i = 0; i < PooledDiscoverer::poolSize + 2; ++i) {
                jobs.push_back(std::make_unique<PooledDiscoverer>());
                QVERIFY(jobs.back()->open(5 * GST_SECOND, nullptr));
                QCOMPARE(discover(*jobs.back(), path("tone.wav")).result, GST_DISCOVERER_OK);
            }
        }
        QCOMPARE(PooledDiscoverer::idleCount(), PooledDiscoverer::poolSize);
    }

    // A kept discoverer still guards what it decodes: the picture is refused as by a new one.
    void aKeptDiscovererStillRefusesAnOversizedPicture()
    {
        {
            PooledDiscoverer first;
            QVERIFY(first.open(5 * GST_SECOND, nullptr));
            QCOMPARE(discover(first, path("tone.wav")).result, GST_DISCOVERER_OK);
        }
        QCOMPARE(PooledDiscoverer::idleCount(), 1);
        PooledDiscoverer kept;
        QVERIFY(kept.open(10 * GST_SECOND, nullptr));
        // The drop from 1 to 0 proves that this job got the kept discoverer; a new one would have
        // left the count at 1.
        QCOMPARE(PooledDiscoverer::idleCount(), 0);
        const Discovery outcome = discover(kept, path("huge.png"));
        QCOMPARE(outcome.result, GST_DISCOVERER_ERROR);
        QCOMPARE(outcome.error, plovis::oversizedPictureText(QSize(20000, 20000)));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestPooledDiscoverer)
#include "tst_pooleddiscoverer.moc"
