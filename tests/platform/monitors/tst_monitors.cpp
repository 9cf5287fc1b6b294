// The monitor name from an EDID block (bytes from the monitor, so every malformed shape) and
// the built-in connector rule.

#include "platform/monitors/monitors.h"

#include "support/testmain.h"

#include <QTest>

namespace {

// A base EDID block with the given 13-byte payload in descriptor slot (0..3) under tag.
QByteArray edidBlock(int slot, unsigned char tag, const QByteArray& payload)
{
    QByteArray edid(128, '\0');
    const unsigned char header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    for (int i = 0; i < 8; ++i)
        edid[i] = char(header[i]);
    // Every slot a detailed timing first (non-zero pixel clock), then the chosen descriptor.
    for (int s = 0; s < 4; ++s)
        edid[54 + 18 * s] = char(0x01);
    const int offset = 54 + 18 * slot;
    edid[offset] = 0;
    edid[offset + 3] = char(tag);
    QByteArray text = payload.left(13);
    while (text.size() < 13)
        text.append(' ');
    edid.replace(offset + 5, 13, text);
    return edid;
}

} // namespace

class TestMonitors : public QObject
{
    Q_OBJECT

private slots:
    void edidMonitorName_data()
    {
        QTest::addColumn<QByteArray>("edid");
        QTest::addColumn<QString>("name");
        QTest::newRow("first slot, newline ended") << edidBlock(0, 0xFC, "DELL U2720Q\n  ") << QStringLiteral("DELL U2720Q");
        QTest::newRow("last slot") << edidBlock(3, 0xFC, "LG HDR 4K\n") << QStringLiteral("LG HDR 4K");
        QTest::newRow("full 13 bytes") << edidBlock(1, 0xFC, "ABCDEFGHIJKLM") << QStringLiteral("ABCDEFGHIJKLM");
        QTest::newRow("serial descriptor only") << edidBlock(1, 0xFF, "12345\n") << QString();
        QTest::newRow("control bytes become blanks")
            << edidBlock(0, 0xFC, QByteArray("Bad\x01Name\x7F\n", 10)) << QStringLiteral("Bad Name");
        QTest::newRow("high bytes become blanks")
            << edidBlock(0, 0xFC, QByteArray("Caf\xC3\xA9\n")) << QStringLiteral("Caf");
        QTest::newRow("short block") << edidBlock(0, 0xFC, "Name\n").left(127) << QString();
        QByteArray wrongHeader = edidBlock(0, 0xFC, "Name\n");
        wrongHeader[0] = char(0x01);
        QTest::newRow("wrong header") << wrongHeader << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        // An extension block after the base block does not confuse the search.
        QTest::newRow("with extension") << edidBlock(2, 0xFC, "EXT\n") + QByteArray(128, '\x02')
                                        << QStringLiteral("EXT");
    }

    void edidMonitorName()
    {
        QFETCH(QByteArray, edid);
        QFETCH(QString, name);
        QCOMPARE(plovis::platform::edidMonitorName(edid), name);
    }

    void builtInConnectors_data()
    {
        QTest::addColumn<QString>("connector");
        QTest::addColumn<bool>("builtIn");
        QTest::newRow("eDP-1") << QStringLiteral("eDP-1") << true;
        QTest::newRow("eDP1") << QStringLiteral("eDP1") << true;
        QTest::newRow("LVDS-1") << QStringLiteral("LVDS-1") << true;
        QTest::newRow("DSI-1") << QStringLiteral("DSI-1") << true;
        QTest::newRow("DSI") << QStringLiteral("DSI") << true;
        QTest::newRow("HDMI-1") << QStringLiteral("HDMI-1") << false;
        QTest::newRow("DP-2") << QStringLiteral("DP-2") << false;
        QTest::newRow("LVDSX is no connector") << QStringLiteral("LVDSX") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void builtInConnectors()
    {
        QFETCH(QString, connector);
        QFETCH(bool, builtIn);
        QCOMPARE(plovis::platform::isBuiltInConnector(connector), builtIn);
    }

    // Offscreen there is no X display: no name is a device name, and lookups find nothing.
    void systemBackendWithoutX11()
    {
        auto& backend = plovis::platform::monitorBackend();
        QVERIFY(!backend.isSystemDeviceName(QStringLiteral("HDMI-1")));
        const plovis::platform::MonitorDetails details = backend.monitorDetails(QStringLiteral("HDMI-1"));
        QVERIFY(!details.found);
        QVERIFY(details.friendlyName.isEmpty());
    }
};

PLOVIS_TEST_GUI_MAIN(TestMonitors)

#include "tst_monitors.moc"
