// The sound server's render devices through libpulse, on a private PulseAudio daemon.

#include "platform/audiodevices/audiodevices.h"

#include "support/privatepulseserver.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QtTest>

using plovis::test::PrivatePulseServer;

class TestAudioDevices : public QObject
{
    Q_OBJECT

    PrivatePulseServer server;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        server.exportToEnvironment();
    }

    void listsTheSinksAndTheDefault()
    {
        const auto list = plovis::platform::listAudioRenderDevices();
        QVERIFY2(list.ok, qPrintable(list.error));
        QCOMPARE(list.defaultId, QString::fromLatin1(PrivatePulseServer::kSinkA));
        QCOMPARE(list.devices.size(), 2);
        QCOMPARE(list.devices.at(0).id, QString::fromLatin1(PrivatePulseServer::kSinkA));
        QCOMPARE(list.devices.at(0).name, QString::fromLatin1(PrivatePulseServer::kSinkAName));
        QCOMPARE(list.devices.at(1).id, QString::fromLatin1(PrivatePulseServer::kSinkB));
        QCOMPARE(list.devices.at(1).name, QString::fromLatin1(PrivatePulseServer::kSinkBName));
    }

    void followsTheServerDefaultAndNewSinks()
    {
        QVERIFY(!server.pactl({QStringLiteral("set-default-sink"), QString::fromLatin1(PrivatePulseServer::kSinkB)}).isNull());
        const QByteArray module = server.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                                QStringLiteral("sink_name=orvane_null_c")});
        QVERIFY(!module.isNull());
        const auto list = plovis::platform::listAudioRenderDevices();
        QVERIFY(list.ok);
        QCOMPARE(list.defaultId, QString::fromLatin1(PrivatePulseServer::kSinkB));
        QCOMPARE(list.devices.size(), 3);
        QCOMPARE(list.devices.at(2).id, QStringLiteral("orvane_null_c"));
        QVERIFY(!list.devices.at(2).name.isEmpty());
        QVERIFY(!server.pactl({QStringLiteral("unload-module"), QString::fromLatin1(module.trimmed())}).isNull());
        QVERIFY(!server.pactl({QStringLiteral("set-default-sink"), QString::fromLatin1(PrivatePulseServer::kSinkA)}).isNull());
    }

    void noServerIsAClearFailure()
    {
        const QByteArray saved = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:/nonexistent/orvane-test/native");
        QElapsedTimer clock;
        clock.start();
        const auto list = plovis::platform::listAudioRenderDevices(2000);
        QVERIFY(!list.ok);
        QVERIFY(!list.error.isEmpty());
        QVERIFY(list.devices.isEmpty());
        QVERIFY(clock.elapsed() < 10000);
        qputenv("PULSE_SERVER", saved);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestAudioDevices)
#include "tst_audiodevices.moc"
