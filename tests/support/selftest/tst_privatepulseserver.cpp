// The private PulseAudio daemon of the audio tests: two daemons side by side stay apart, the
// default sink is set, and stop() ends the daemon and removes its folder.

#include "support/privatepulseserver.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using plovis::test::PrivatePulseServer;

class TestPrivatePulseServer : public QObject
{
    Q_OBJECT

private slots:
    void twoDaemonsStayApart()
    {
        PrivatePulseServer first;
        PrivatePulseServer second;
        QString error;
        QVERIFY2(first.start(&error), qPrintable(error));
        QVERIFY2(second.start(&error), qPrintable(error));
        QVERIFY(first.serverAddress() != second.serverAddress());
        QVERIFY(first.pactl({QStringLiteral("info")}).contains("Default Sink: orvane_null_a"));
        // A sink loaded on one daemon is not seen by the other.
        QVERIFY(!first.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                              QStringLiteral("sink_name=only_on_first")})
                     .isNull());
        QVERIFY(first.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).contains("only_on_first"));
        QVERIFY(!second.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).contains("only_on_first"));
    }

    void stopEndsTheDaemon()
    {
        PrivatePulseServer server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        const QString address = server.serverAddress();
        const QString socket = address.mid(QStringLiteral("unix:").size());
        QVERIFY(QFileInfo::exists(socket));
        server.stop();
        QVERIFY(!server.isRunning());
        QVERIFY(!QFileInfo::exists(QFileInfo(socket).absolutePath()));
        QVERIFY(server.pactl({QStringLiteral("info")}).isNull());
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestPrivatePulseServer)
#include "tst_privatepulseserver.moc"
