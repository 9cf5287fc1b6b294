// An extra output deck with an NDI destination and no screen, over real pipelines: with the
// add-on the program's "ndisink" sends the deck's picture under the destination's name, also
// while the deck is paused (its 500 ms refresh); without the add-on the deck fails with its
// "NDI sink not available" text. The received picture is written to the artifacts.

#include "multioutput/multioutputconfig.h"
#include "multioutput/widgets/auxoutputdeck.h"
#include "networkvideo/networkvideoaddon.h"
#include "support/mediagenerator.h"
#include "support/ndistandin.h"
#include "support/testmain.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using plovis::AuxOutputDeck;
using State = AuxOutputDeck::State;

namespace {

constexpr int kWaitMs = 20000;

struct Received
{
    QList<qint64> arrivals;  // ms since the capture started
    QImage last;
    QElapsedTimer clock;
};

void keepVideo(void* user, const NvVideoFrame* frame)
{
    auto* received = static_cast<Received*>(user);
    if (!frame->data || frame->width < 1 || frame->height < 1 || frame->stride < frame->width * 4)
        return;
    received->arrivals.append(received->clock.elapsed());
    received->last = QImage(frame->data, frame->width, frame->height, frame->stride, QImage::Format_RGB32).copy();
}
void keepAudio(void*, const NvAudioFrame*) {}

} // namespace

class TestAuxOutputNdi : public QObject
{
    Q_OBJECT

    QTemporaryDir folder_;
    QTemporaryDir discovery_;

    QString clip() const { return folder_.filePath(QStringLiteral("clip.mkv")); }

private slots:
    void initTestCase()
    {
        plovis::test::ensureGStreamer();
        QVERIFY(folder_.isValid() && discovery_.isValid());
        qputenv("ORVANE_NDI_STANDIN_DIR", discovery_.path().toUtf8());
        QCOMPARE(isNetworkVideoAddonInstalled(), bool(ORVANE_ADDON_BESIDE));
        QString error;
        plovis::test::MediaSpec media;
        media.durationMs = 4000;
        QVERIFY2(plovis::test::generateMediaFile(clip(), media, &error), qPrintable(error));
    }

    void pausedDeckSendsUnderItsName()
    {
        AuxOutputDeck deck(0);
        AuxOutputConfig config;
        config.enabled = true;
        config.screen = QString::fromLatin1(kNoOutputScreen);
        config.ndiName = QStringLiteral("OUT2 Stage");
        deck.configure(config);
        if (!ORVANE_ADDON_BESIDE) {
            QVERIFY(!deck.load(clip(), false, 0, {}, {}));
            QCOMPARE(deck.state(), State::Error);
            QCOMPARE(deck.errorText(), QStringLiteral("NDI sink not available (GStreamer NDI plugin / NDI runtime)."));
            return;
        }
        QVERIFY2(deck.load(clip(), false, 0, {}, {}), qPrintable(deck.errorText()));
        QVERIFY(QTest::qWaitFor([&] { return deck.state() == State::Paused; }, kWaitMs));

        NetworkVideoAddon receiverSide = loadNetworkVideoAddon();
        QVERIFY2(receiverSide.usable(), qPrintable(receiverSide.error));
        const QByteArray name = (plovis::test::ndiStandInHost() + " (OUT2 Stage)").toUtf8();
        NvReceiver receiver = receiverSide.api->nvCreateReceiver(receiverSide.context, name.constData(), 0);
        QVERIFY(receiver);
        Received received;
        received.clock.start();
        // Until the first picture, then three seconds more of the paused deck.
        QDeadlineTimer deadline(kWaitMs);
        while (!deadline.hasExpired()
               && (received.arrivals.isEmpty() || received.clock.elapsed() - received.arrivals.first() < 3000)) {
            receiverSide.api->nvCapture(receiverSide.context, receiver, 0, keepVideo, keepAudio, &received, 50);
            QCoreApplication::processEvents();  // the deck's refresh timer runs on this thread
        }
        receiverSide.api->nvDestroyReceiver(receiverSide.context, receiver);
        releaseNetworkVideoAddon(receiverSide);
        QCOMPARE(deck.state(), State::Paused);

        QVERIFY(!received.last.isNull());
        const QString artifacts = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
        QVERIFY(QDir().mkpath(artifacts));
        received.last.save(artifacts + QStringLiteral("/aux_output_ndi.png"));
        QCOMPARE(received.last.size(), QSize(1920, 1080));
        // The clip's colour bars: the top-left bar is light grey, the top-right one blue.
        const QRgb left = received.last.pixel(100, 100);
        const QRgb right = received.last.pixel(1850, 100);
        QVERIFY2(qRed(left) > 150 && qGreen(left) > 150 && qBlue(left) > 150, qPrintable(QString::number(left, 16)));
        QVERIFY2(qBlue(right) > 150 && qRed(right) < 60 && qGreen(right) < 60, qPrintable(QString::number(right, 16)));
        // At least twice a second while paused: six pictures in the three seconds, allowing one
        // refresh that came late on a loaded machine.
        const qint64 start = received.arrivals.first();
        const auto inWindow = std::count_if(received.arrivals.begin(), received.arrivals.end(),
                                            [&](qint64 at) { return at - start <= 3000; });
        QVERIFY2(inWindow >= 5, qPrintable(QString::number(inWindow)));
    }
};

PLOVIS_TEST_MAIN(TestAuxOutputNdi)
#include "tst_auxoutputndi.moc"
