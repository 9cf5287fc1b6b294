// The sound server dies while a clip plays ON AIR and comes back on the same socket: the
// controller as the program wires it (PlayoutWiring: the playout controller on the real engine,
// the audio output coordinator with the real device list program, the message centre) tells
// the operator once that ON AIR audio is unavailable, the picture plays on, and once the server
// answers again the tone is heard again on the same null sink of a private PulseAudio daemon,
// for the default device and for a selected one. On the default device, a later change of the
// server's default is still followed.

#include "controller/playoutwiring.h"

#include "app/widgets/userinfocenter.h"
#include "audio/audiooutputdevice.h"
#include "audio/devices/audiooutputcoordinator.h"
#include "operations/controlleroperations.h"
#include "platform/swapchain/memoryswapchainsystem.h"
#include "platform/swapchain/swapchain.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "playout/modelplayoutselection.h"
#include "playout/programplayoutcontroller.h"
#include "playout/widgets/programpanel.h"
#include "support/logcapture.h"
#include "support/mediagenerator.h"
#include "support/privatepulseserver.h"
#include "support/testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <cmath>

using plovis::test::PrivatePulseServer;
using plovis::test::PulseMonitorRecorder;
using Action = ControllerOperations::Action;

namespace {

constexpr int kWait = 30000;
// The tone must be back this soon after the server answers (a loaded CI machine included).
constexpr int kRecoveryMs = 15000;

// The clip's 997 Hz sine of amplitude 0.25, as the engine plays it at unity.
const double kToneDb = 20.0 * std::log10(0.25 / std::sqrt(2.0));

} // namespace

class OnAirAudioServerRestartTest : public QObject
{
    Q_OBJECT

    QTemporaryDir folder_;
    QString clip_ = folder_.filePath(QStringLiteral("tone.mkv"));
    PrivatePulseServer server_;
    plovis::platform::MemorySwapChainSystem windows_;

private slots:
    void initTestCase()
    {
        // A clip longer than the whole scenario, so it is still ON AIR at the end.
        plovis::test::ensureGStreamer();
        plovis::test::MediaSpec media;
        media.durationMs = 60000;
        QString error;
        QVERIFY2(plovis::test::generateMediaFile(clip_, media, &error), qPrintable(error));
        QVERIFY2(server_.start(&error), qPrintable(error));
        server_.exportToEnvironment();
        plovis::platform::setSwapChainSystem(&windows_);
    }

    void cleanupTestCase() { plovis::platform::setSwapChainSystem(nullptr); }

    void theOutputReopensWhenTheServerIsBack_data()
    {
        QTest::addColumn<QString>("savedDevice");
        QTest::addColumn<QString>("heardOn");
        QTest::addColumn<bool>("followsDefault");
        QTest::newRow("default device") << QString() << QString::fromLatin1(PrivatePulseServer::kSinkA) << true;
        QTest::newRow("selected device") << QString::fromLatin1(PrivatePulseServer::kSinkB)
                                         << QString::fromLatin1(PrivatePulseServer::kSinkB) << false;
    }

    void theOutputReopensWhenTheServerIsBack()
    {
        QFETCH(QString, savedDevice);
        QFETCH(QString, heardOn);
        QFETCH(bool, followsDefault);
        QVERIFY(setProgramOutputDeviceId(savedDevice));
        QVERIFY(setFollowDefaultDevice(true));
        plovis::test::LogCapture log;

        QWidget program;
        program.resize(640, 360);
        PlaylistModel model;
        ControllerOperations operations;
        ProgramPanel panel(nullptr, &operations);
        ModelPlayoutSelection selection(&model);
        UserInfoCenter info;
        QStringList shown;
        connect(&info, &UserInfoCenter::messageChanged, this,
                [&] { shown << QString::fromLatin1(info.currentMessage().text.textId()); });
        QObject root;
        PlayoutWiring wiring(PlayoutWiring::Services{
            &program, &panel, &selection, &model, &info, &operations, false, &root, {},
            qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/orvane-pfl-output")});
        QVERIFY(wiring.isBackendStarted());
        ProgramPlayoutController* controller = wiring.controller();
        QTRY_VERIFY_WITH_TIMEOUT(controller->isProgramAudioOutputOpen(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(wiring.audioOutputs()->isDeviceListIdle(), kWait);

        PlaylistItemRequest request;
        request.filePath = clip_;
        request.mediaType = PlaylistMediaType::Video;
        request.settings.startMode = PlaylistStartMode::Play;
        request.settings.endMode = PlaylistEndMode::Pause;
        const QList<quint64> ids = model.addItems({request});
        QCOMPARE(ids.size(), 1);
        selection.select(ids.first());
        QTRY_COMPARE_WITH_TIMEOUT(model.cueState(), PlaylistCueState::Ready, kWait);
        operations.executeFrom("KEYBOARD", Action::TakeSelectedOnAir);
        QCOMPARE(model.onAirItemId(), ids.first());
        QString why;
        QVERIFY2(plovis::test::waitForTone(server_, heardOn, kToneDb, kWait, &why), qPrintable(why));
        shown.clear();

        // The server dies: the operator is told, and the picture plays on.
        server_.kill();
        QTRY_VERIFY_WITH_TIMEOUT(shown.contains(QStringLiteral("audio.output.unavailable")), kWait);
        QVERIFY(!controller->isProgramAudioOutputOpen());
        const qint64 positionAtLoss = controller->onAirPositionMs();
        QTRY_VERIFY_WITH_TIMEOUT(controller->onAirPositionMs() >= positionAtLoss + 1000, kWait);
        QCOMPARE(model.onAirItemId(), ids.first());
        QVERIFY(wiring.audioOutputs()->isWaitingForSoundServer());

        // It comes back on the same socket: the output reopens on its device by itself.
        QVERIFY2(server_.restart(&why), qPrintable(why));
        QVERIFY2(plovis::test::waitForTone(server_, heardOn, kToneDb, kRecoveryMs, &why), qPrintable(why));
        QVERIFY(controller->isProgramAudioOutputOpen());
        QCOMPARE(controller->programAudioDevice(), savedDevice);
        QCOMPARE(model.onAirItemId(), ids.first());
        QCOMPARE(shown.count(QStringLiteral("audio.output.unavailable")), 1);
        QVERIFY(log.contains(QStringLiteral("AUDIO_DEVICE the sound server answers again")));

        if (followsDefault) {
            // The default-device watcher is connected to the new server: a new default is followed.
            QTRY_VERIFY_WITH_TIMEOUT(wiring.audioOutputs()->defaultDeviceWatcher()->isWatching(), kWait);
            QVERIFY(!server_.pactl({QStringLiteral("set-default-sink"), QString::fromLatin1(PrivatePulseServer::kSinkB)})
                         .isNull());
            QVERIFY2(plovis::test::waitForTone(server_, QString::fromLatin1(PrivatePulseServer::kSinkB), kToneDb, kRecoveryMs,
                                               &why),
                     qPrintable(why));
            QVERIFY(shown.contains(QStringLiteral("audio.output.default_followed")));
        }

        operations.executeFrom("KEYBOARD", Action::OffAir);
        QElapsedTimer clock;
        clock.start();
        bool confirmed = false;
        while (!(confirmed = wiring.shutdownStep()) && clock.elapsed() < kWait)
            QTest::qWait(25);
        QVERIFY(confirmed);
    }
};

PLOVIS_TEST_MAIN(OnAirAudioServerRestartTest)
#include "tst_onairaudioserverrestart.moc"
