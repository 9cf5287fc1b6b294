// The dual-deck engine with generated media, headless (memory swap chains): CUE alternates the
// decks, TAKE while preparing is refused and succeeds once ready, OFF AIR codes, an end of
// stream never replaces a pending error, and the shutdown: polled until confirmed, and an
// unconfirmed one keeps the Impl alive.

#include "support/logcapture.h"
#include "support/mediagenerator.h"
#include "support/testmain.h"

#include "video/dualdeckbackend.h"
#include "video/programgpuoutput.h"

#include "platform/swapchain/swapchain.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

using namespace plovis::platform;

namespace {

constexpr int kWait = 30000;

DeckCueRequest cueOf(const QString& path)
{
    DeckCueRequest request;
    request.filePath = path;
    return request;
}

bool waitForCue(DualDeckBackend& backend)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWait) {
        backend.reportGpuOutputError();  // the playout controller's poll
        const int status = backend.cueStatus();
        if (status == int(DeckCueState::Ready))
            return true;
        if (status == int(DeckCueState::Failed))
            return false;
        QTest::qWait(20);
    }
    return false;
}

bool waitForShutdown(DualDeckBackend& backend)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWait) {
        if (backend.isShutdownConfirmed())
            return true;
        QTest::qWait(25);
    }
    return false;
}

} // namespace

class DualDeckBackendTest : public QObject
{
    Q_OBJECT

private:
    MemorySwapChainSystem windows_;
    QTemporaryDir folder_;
    QString clipA_, clipB_, shortClip_;
    std::unique_ptr<QWidget> program_, monitor_;

    std::unique_ptr<DualDeckBackend> makeBackend(DualDeckHooks hooks = {})
    {
        program_ = std::make_unique<QWidget>();
        program_->resize(640, 360);
        monitor_ = std::make_unique<QWidget>();
        monitor_->resize(320, 180);
        return DualDeckBackend::create(program_.get(), monitor_.get(), false, std::move(hooks));
    }

    void shutDown(std::unique_ptr<DualDeckBackend>& backend)
    {
        backend->stop();
        QVERIFY(waitForShutdown(*backend));
        const int retained = retainedDualDeckBackendCount();
        backend.reset();
        QCOMPARE(retainedDualDeckBackendCount(), retained);
    }

private slots:
    void initTestCase()
    {
        plovis::test::ensureGStreamer();
        setSwapChainSystem(&windows_);
        QVERIFY(folder_.isValid());
        clipA_ = folder_.filePath(QStringLiteral("a.mkv"));
        clipB_ = folder_.filePath(QStringLiteral("b.mkv"));
        shortClip_ = folder_.filePath(QStringLiteral("short.mkv"));
        QString error;
        plovis::test::MediaSpec media;
        media.durationMs = 3000;
        QVERIFY2(plovis::test::generateMediaFile(clipA_, media, &error), qPrintable(error));
        QVERIFY2(plovis::test::generateMediaFile(clipB_, media, &error), qPrintable(error));
        media.durationMs = 600;
        QVERIFY2(plovis::test::generateMediaFile(shortClip_, media, &error), qPrintable(error));
    }

    void cleanupTestCase() { setSwapChainSystem(nullptr); }

    void cueAlternatesTheDecksAndTakeWaitsForReady()
    {
        auto backend = makeBackend();
        QVERIFY(backend->isStarted());
        QVERIFY(program_->findChild<QWidget*>(QStringLiteral("program-gpu-output")));
        QVERIFY(backend->cueFile(cueOf(clipA_)));
        QCOMPARE(backend->cueDeckIndex(), 0);
        int code = -1;
        // Still preparing (the first poll only starts the worker): refused with code 3.
        QCOMPARE(backend->cueStatus(), int(DeckCueState::Preparing));
        QVERIFY(!backend->take(false, 1.0f, &code));
        QCOMPARE(code, 3);
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(false, 1.0f, &code));
        QCOMPARE(code, 0);
        QCOMPARE(backend->onAirDeckIndex(), 0);
        QCOMPARE(backend->cueDeckIndex(), -1);
        QVERIFY(backend->playOnAir());

        QVERIFY(backend->cueFile(cueOf(clipB_)));
        QCOMPARE(backend->cueDeckIndex(), 1);
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(true, 1.0f, &code));
        QVERIFY(backend->isCrossfading());
        QVERIFY(backend->setCrossfadeMix(0.5f));
        QVERIFY(backend->setCrossfadeMix(1.0f));
        QVERIFY(!backend->isCrossfading());
        QCOMPARE(backend->onAirDeckIndex(), 1);

        QVERIFY(backend->cueFile(cueOf(clipA_)));
        QCOMPARE(backend->cueDeckIndex(), 0);
        QVERIFY(backend->releaseStandbyPlayer());
        QCOMPARE(backend->cueDeckIndex(), -1);
        QCOMPARE(backend->cueStatus(), int(DeckCueState::Idle));
        shutDown(backend);
    }

    void invalidCuesAreRefusedWithoutChange_data()
    {
        QTest::addColumn<qint64>("inMs");
        QTest::addColumn<qint64>("outMs");
        QTest::addColumn<double>("rate");
        QTest::newRow("negative In") << qint64(-1) << qint64(-1) << 1.0;
        QTest::newRow("Out not after In") << qint64(500) << qint64(500) << 1.0;
        QTest::newRow("zero rate") << qint64(0) << qint64(-1) << 0.0;
        QTest::newRow("NaN rate") << qint64(0) << qint64(-1) << qQNaN();
    }

    void invalidCuesAreRefusedWithoutChange()
    {
        QFETCH(qint64, inMs);
        QFETCH(qint64, outMs);
        QFETCH(double, rate);
        auto backend = makeBackend();
        DeckCueRequest request = cueOf(clipA_);
        request.inMs = inMs;
        request.outMs = outMs;
        request.rate = rate;
        QVERIFY(!backend->cueFile(request));
        QCOMPARE(backend->cueDeckIndex(), -1);
        shutDown(backend);
    }

    void offAirCodes()
    {
        auto backend = makeBackend();
        QCOMPARE(backend->clearOnAir(), 2);  // before any TAKE: done, nothing ON AIR
        QCOMPARE(backend->onAirDeckIndex(), -1);
        QVERIFY(backend->cueFile(cueOf(clipA_)));
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(false, 1.0f, nullptr));
        QCOMPARE(backend->clearOnAir(), 2);
        QCOMPARE(backend->onAirDeckIndex(), -1);
        QCOMPARE(backend->cueDeckIndex(), -1);
        backend->stop();
        QCOMPARE(backend->clearOnAir(), 0);
        QVERIFY(!backend->cueFile(cueOf(clipA_)));
        QVERIFY(waitForShutdown(*backend));
        backend.reset();
    }

    void anEndOfStreamDoesNotReplaceAPendingError()
    {
        auto backend = makeBackend();
        QVERIFY(backend->cueFile(cueOf(shortClip_)));
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(false, 1.0f, nullptr));
        GstElement* onAir = backend->deckPipeline(backend->onAirDeckIndex());
        QVERIFY(onAir);
        GError* error = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, "injected decode error");
        gst_element_post_message(onAir, gst_message_new_error(GST_OBJECT(onAir), error, nullptr));
        g_error_free(error);
        QVERIFY(backend->playOnAir());
        // Let the short clip end; the error stays the pending event.
        QTest::qWait(1500);
        backend->reportGpuOutputError();
        QString text;
        bool fromAudio = true;
        QCOMPARE(backend->takePendingError(&text, &fromAudio), int(OnAirEventCode::Error));
        QCOMPARE(text, QStringLiteral("injected decode error"));
        QVERIFY(!fromAudio);
        QCOMPARE(backend->takePendingError(&text, nullptr), int(OnAirEventCode::None));
        shutDown(backend);
    }

    void theEndOfTheOnAirClipIsAPendingEvent()
    {
        auto backend = makeBackend();
        QVERIFY(backend->cueFile(cueOf(shortClip_)));
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(false, 1.0f, nullptr));
        QVERIFY(backend->playOnAir());
        QElapsedTimer clock;
        clock.start();
        int event = 0;
        while (event == 0 && clock.elapsed() < kWait) {
            QTest::qWait(50);
            backend->reportGpuOutputError();
            event = backend->takePendingError(nullptr, nullptr);
        }
        QCOMPARE(event, int(OnAirEventCode::EndOfStream));
        shutDown(backend);
    }

    void anUnconfirmedShutdownKeepsTheImplAlive()
    {
        DualDeckHooks hooks;
        hooks.stopDsk = [] { return false; };
        auto backend = makeBackend(hooks);
        QVERIFY(backend->isStarted());
        backend->stop();
        QVERIFY(waitForShutdown(*backend));
        const int retained = retainedDualDeckBackendCount();
        backend.reset();
        QCOMPARE(retainedDualDeckBackendCount(), retained + 1);
    }

    void aShutdownWorkerThatCannotStartLeavesTheShutdownUnconfirmed()
    {
        plovis::test::LogCapture log;
        auto backend = makeBackend();
        DualDeckBackend::setShutdownWorkerStartFaultForTesting(true);
        backend->stop();
        DualDeckBackend::setShutdownWorkerStartFaultForTesting(false);
        for (int i = 0; i < 5; ++i) {
            QVERIFY(!backend->isShutdownConfirmed());
            QTest::qWait(25);
        }
        QVERIFY(log.contains(QStringLiteral("Could not start the dual-deck shutdown worker")));
        const int retained = retainedDualDeckBackendCount();
        backend.reset();
        QCOMPARE(retainedDualDeckBackendCount(), retained + 1);
    }
};

PLOVIS_TEST_MAIN(DualDeckBackendTest)
#include "tst_dualdeckbackend.moc"
