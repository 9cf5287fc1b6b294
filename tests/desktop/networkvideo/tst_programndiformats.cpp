// The program NDI output's pure rules and stored form: sender names, machine names, the layer
// conversions of each sender kind, and the "networkVideo/" keys.

#include "networkvideo/ndilayerframe.h"
#include "networkvideo/ndisendername.h"
#include "networkvideo/networkvideosettings.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Checks calculations that need no running sender: cutting and cleaning names, collecting machine
// names, turning layer pixels into picture bytes, and the settings' round trip through an INI
// file. The data-driven tests pair a table of inputs and expected results with a body that makes
// the call and compares. Before every row, init() supplies a new temporary folder and points the
// application property for the settings file into it, so no row sees what another wrote. Two tests
// touch that folder: the machine names read a configuration from it, and the stored settings use
// the INI file.
Q_DECLARE_METATYPE(NdiSenderKind)

namespace {

// Leaves the other fields at their defaults, so a row differs from the next by its name and not by
// the settings around it.
NetworkVideoSettings named(const QString& name)
{
    NetworkVideoSettings settings;
    settings.name = name;
    return settings;
}

// Bytes are laid out blue, green, red, alpha. Values above 127 keep their bit pattern when cast to
// char, and the explicit length of 4 keeps zero bytes, which a C string conversion would end at.
QByteArray pixel(int b, int g, int r, int a)
{
    const char bytes[4] = {char(b), char(g), char(r), char(a)};
    return QByteArray(bytes, 4);
}

void writeConfig(const QString& folder, const QByteArray& bytes)
{
    // Opening a file for writing does not create its parent folder, so the folder has to exist
    // first.
    QDir(folder).mkpath(QStringLiteral("NDI"));
    QFile file(folder + QStringLiteral("/NDI/ndi-config.v1.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestProgramNdiFormats : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;

private slots:
    // Qt Test calls this before each row of a data-driven test as well. Replacing the pointer
    // deletes the previous folder with its contents, and the settings file named here does not
    // exist until a test writes it.
    void init()
    {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        qApp->setProperty("plovis.settingsFile", folder_->filePath(QStringLiteral("user.ini")));
    }

    // The user's part of the name may hold 229 minus the longest machine name, kept between 16 and
    // 200 characters. With a 220 character machine name 9 would be left, which is raised to 16;
    // with 20 it would be 209, which is lowered to 200; with 100 it is 129. The kind's suffix
    // comes on top of that, so the Key row expects 200 characters plus " Key".
    void senderNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<NdiSenderKind>("kind");
        QTest::addColumn<int>("longestMachineName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trimmed composite") << "  Main  " << NdiSenderKind::Composite << 10 << "Main";
        QTest::newRow("trimmed alpha") << "  Main  " << NdiSenderKind::Alpha << 10 << "Main Alpha";
        QTest::newRow("blank is the default") << "   " << NdiSenderKind::Fill << 10 << "Orvane-NDI-OUTPUT Fill";
        QTest::newRow("key suffix") << "" << NdiSenderKind::Key << 0 << "Orvane-NDI-OUTPUT Key";
        QTest::newRow("unsafe characters") << "A/B:C" << NdiSenderKind::Composite << 10 << "A B C";
        // The NUL is appended as a QChar because a conversion from a plain C string would stop at
        // it.
        QTest::newRow("every unsafe character") << QStringLiteral("a\\b/c:d*e?f\"g<h>i|j") + QChar(0) + "k"
                                                << NdiSenderKind::Composite << 10 << "a b c d e f g h i j k";
        // A line break would split the runtime's announcement into lines of its own.
        QTest::newRow("line break inside") << "A\nB\r\nC" << NdiSenderKind::Composite << 10 << "A B  C";
        // The literal is split after \x7f because a hex escape takes every hex digit that follows,
        // and "b" is one.
        QTest::newRow("DEL, C1 and separators") << QStringLiteral("a\x7f" "b") + QChar(0x85) + "c" + QChar(0x2028) + "d"
                                                << NdiSenderKind::Key << 10 << "a b c d Key";
        // Both characters count as blanks, so nothing remains after trimming and the default name
        // steps in, just as for an empty name.
        QTest::newRow("only control characters") << "\x01\x1b" << NdiSenderKind::Composite << 10 << "Orvane-NDI-OUTPUT";
        QTest::newRow("inner space kept, suffix untrimmed") << "x  y" << NdiSenderKind::Fill << 10 << "x  y Fill";
        // At 300 characters it exceeds the upper limit of 200, so the length of the expected
        // string shows exactly where the cut falls.
        const QString longName(300, QLatin1Char('n'));
        QTest::newRow("long machine name: 16") << longName << NdiSenderKind::Composite << 220 << QString(16, 'n');
        QTest::newRow("short machine name: 200") << longName << NdiSenderKind::Key << 20
                                                 << QString(200, 'n') + " Key";
        QTest::newRow("between: 229 - L") << longName << NdiSenderKind::Composite << 100 << QString(129, 'n');
        QTest::newRow("no machine names") << longName << NdiSenderKind::Composite << 0 << QString(200, 'n');
    }
    void senderNames()
    {
        QFETCH(QString, name);
        QFETCH(NdiSenderKind, kind);
        QFETCH(int, longestMachineName);
        QFETCH(QString, expected);
        QCOMPARE(ndiSenderNameFor(named(name), kind, longestMachineName), expected);
    }

    // This test is stricter than the cleaning done by ndiSenderNameFor(): a name with a line break
    // is refused here, although the other function would turn the break into a space. An empty
    // name passes, since it stands for the default.
    void usableNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("usable");
        QTest::newRow("plain") << "Main OUT" << true;
        QTest::newRow("non-Latin") << QStringLiteral("\u756a\u7d44 1") << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("newline") << "Main\nOUT" << false;
        QTest::newRow("trailing CR") << "Main\r" << false;
        QTest::newRow("tab") << "Main\tOUT" << false;
        QTest::newRow("NUL") << QStringLiteral("Main") + QChar(0) << false;
        QTest::newRow("DEL") << "Main\x7f" << false;
        QTest::newRow("C1 next line") << QStringLiteral("Main") + QChar(0x85) << false;
        QTest::newRow("line separator") << QStringLiteral("Main") + QChar(0x2028) << false;
    }
    void usableNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, usable);
        QCOMPARE(isUsableNdiName(name), usable);
    }

    // The host name comes first and the configured name second; empty entries and repeats are left
    // out. A file that cannot be parsed, holds a non-string name or is too large contributes
    // nothing, and the host name still stands.
    void machineNames_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QByteArray>("config");  // null: no file
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("host only") << "studio" << QByteArray() << QStringList{"studio"};
        QTest::newRow("configured name") << "studio" << QByteArray(R"({"ndi":{"machinename":"PLAYOUT-1"}})")
                                         << QStringList{"studio", "PLAYOUT-1"};
        QTest::newRow("duplicate dropped") << "studio" << QByteArray(R"({"ndi":{"machinename":"studio"}})")
                                           << QStringList{"studio"};
        QTest::newRow("empty entries dropped") << "" << QByteArray(R"({"ndi":{"machinename":""}})") << QStringList{};
        QTest::newRow("malformed file") << "studio" << QByteArray("{\"ndi\":") << QStringList{"studio"};
        QTest::newRow("not a string") << "studio" << QByteArray(R"({"ndi":{"machinename":7}})")
                                      << QStringList{"studio"};
        QByteArray padded = R"({"ndi":{"machinename":"BIG"}})";
        // Trailing spaces are valid JSON whitespace, so the padding brings the file to exactly
        // 1048576 bytes without changing its meaning. One more space crosses the limit, and "BIG"
        // is no longer read.
        QByteArray atCap = padded + QByteArray(1048576 - padded.size(), ' ');
        QTest::newRow("exactly 1 MiB") << "studio" << atCap << QStringList{"studio", "BIG"};
        QTest::newRow("over 1 MiB") << "studio" << (atCap + ' ') << QStringList{"studio"};
    }
    void machineNames()
    {
        QFETCH(QString, host);
        QFETCH(QByteArray, config);
        QFETCH(QStringList, expected);
        // Null and empty differ here: a null array means that no file is written at all.
        if (!config.isNull())
            writeConfig(folder_->path(), config);
        QCOMPARE(ndiMachineNamesFrom(host, folder_->path()), expected);
        // Without a folder the host alone can contribute, even in rows where a configuration was
        // just written.
        QCOMPARE(ndiMachineNamesFrom(host, QString()), host.isEmpty() ? QStringList{} : QStringList{host});
    }

    // The layer's colours arrive multiplied by alpha. Straight output divides that out with
    // rounding: 100 * 255 / 128 is 199.2 and gives 199, while 50 * 255 / 128 is 99.6 and gives
    // 100. Fill then makes the pixel opaque, Alpha keeps the alpha value, and Key writes alpha
    // into the three colour bytes of an opaque pixel.
    void layerPixels_data()
    {
        QTest::addColumn<QByteArray>("layer");
        QTest::addColumn<NdiSenderKind>("kind");
        QTest::addColumn<bool>("premultiplied");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray half = pixel(100, 50, 0, 128);
        QTest::newRow("straight fill") << half << NdiSenderKind::Fill << false << pixel(199, 100, 0, 255);
        QTest::newRow("premultiplied fill") << half << NdiSenderKind::Fill << true << pixel(100, 50, 0, 255);
        QTest::newRow("key") << half << NdiSenderKind::Key << false << pixel(128, 128, 128, 255);
        QTest::newRow("alpha") << half << NdiSenderKind::Alpha << false << pixel(199, 100, 0, 128);
        // With alpha 0 there is nothing to divide by, so the leftover colour 5 has to become 0 in
        // every kind, including premultiplied fill, which otherwise passes colour through.
        const QByteArray clear = pixel(5, 5, 5, 0);
        QTest::newRow("clear straight fill") << clear << NdiSenderKind::Fill << false << pixel(0, 0, 0, 255);
        QTest::newRow("clear premultiplied fill") << clear << NdiSenderKind::Fill << true << pixel(0, 0, 0, 255);
        QTest::newRow("clear alpha") << clear << NdiSenderKind::Alpha << false << pixel(0, 0, 0, 0);
        QTest::newRow("clear key") << clear << NdiSenderKind::Key << false << pixel(0, 0, 0, 255);
        // Colour above alpha (not a valid premultiplied value) saturates instead of wrapping.
        QTest::newRow("saturated") << pixel(200, 10, 1, 100) << NdiSenderKind::Fill << false
                                   << pixel(255, 26, 3, 255);
        QTest::newRow("opaque unchanged") << pixel(1, 2, 3, 255) << NdiSenderKind::Alpha << false
                                          << pixel(1, 2, 3, 255);
        QTest::newRow("two pixels") << (half + clear) << NdiSenderKind::Key << false
                                    << (pixel(128, 128, 128, 255) + pixel(0, 0, 0, 255));
        QTest::newRow("empty stays empty") << QByteArray() << NdiSenderKind::Fill << false << QByteArray();
    }
    void layerPixels()
    {
        QFETCH(QByteArray, layer);
        QFETCH(NdiSenderKind, kind);
        QFETCH(bool, premultiplied);
        QFETCH(QByteArray, expected);
        NdiFrameSlot taken;
        // Differs from the layers in the table, so the Composite check at the end proves that the
        // frame is returned and not the layer, even when the layer is empty.
        taken.frame = pixel(9, 8, 7, 6);
        taken.layer = layer;
        QCOMPARE(ndiLayerFrame(taken, kind, premultiplied), expected);
        QCOMPARE(taken.layer, layer);  // converted on a copy
        QCOMPARE(ndiLayerFrame(taken, NdiSenderKind::Composite, premultiplied), taken.frame);
    }

    // The mask has bit 1 for composite, 2 for fill, 4 for key and 8 for alpha. An empty file gives
    // 1, since composite is on by default, and the mask does not depend on the output being
    // enabled. In the full row composite is off, so 2 + 4 + 8 gives 14.
    void storedSettings_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::uint32_t>("mask");
        QTest::addColumn<bool>("premultiplied");
        QTest::newRow("empty file") << QVariantMap{} << false << QString() << 1u << false;
        QTest::newRow("capital P is straight")
            << QVariantMap{{"networkVideo/fillFormat", "Premultiplied"}} << false << QString() << 1u << false;
        QTest::newRow("all set") << QVariantMap{{"networkVideo/outputEnabled", true},
                                                {"networkVideo/outputName", "Hall"},
                                                {"networkVideo/compositeEnabled", false},
                                                {"networkVideo/fillEnabled", true},
                                                {"networkVideo/keyEnabled", "true"},
                                                {"networkVideo/alphaEnabled", 1},
                                                {"networkVideo/fillFormat", "premultiplied"}}
                                 << true << "Hall" << 14u << true;
    }
    void storedSettings()
    {
        QFETCH(QVariantMap, stored);
        {
            // The block ends the store's life before the settings are read; its destructor writes
            // pending values to the file.
            QSettings store(qApp->property("plovis.settingsFile").toString(), QSettings::IniFormat);
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                store.setValue(it.key(), it.value());
        }
        const NetworkVideoSettings read = readNetworkVideoSettings();
        QTEST(read.enabled, "enabled");
        QTEST(read.name, "name");
        QTEST(read.senderMask(), "mask");
        QTEST(read.fillPremultiplied, "premultiplied");

        // Written back and read again: the same record, fill format spelled out.
        QVERIFY(writeNetworkVideoSettings(read));
        // Compares whole records, so a field that is written but not read back, or the reverse,
        // shows up here once its value differs from the default.
        QCOMPARE(readNetworkVideoSettings(), read);
        QSettings store(qApp->property("plovis.settingsFile").toString(), QSettings::IniFormat);
        QCOMPARE(store.value("networkVideo/fillFormat").toString(),
                 read.fillPremultiplied ? QStringLiteral("premultiplied") : QStringLiteral("straight"));
        // The keys as written, against the row rather than against the reader.
        QFETCH(bool, enabled);
        QFETCH(QString, name);
        QFETCH(std::uint32_t, mask);
        QCOMPARE(store.value("networkVideo/outputEnabled").toBool(), enabled);
        QCOMPARE(store.value("networkVideo/outputName").toString(), name);
        QCOMPARE(store.value("networkVideo/compositeEnabled").toBool(), (mask & 1u) != 0);
        QCOMPARE(store.value("networkVideo/fillEnabled").toBool(), (mask & 2u) != 0);
        QCOMPARE(store.value("networkVideo/keyEnabled").toBool(), (mask & 4u) != 0);
        QCOMPARE(store.value("networkVideo/alphaEnabled").toBool(), (mask & 8u) != 0);
    }

    void failedWriteReportsIt()
    {
        // A settings path that is a folder cannot be written.
        qApp->setProperty("plovis.settingsFile", folder_->path());
        // The property set above lasts only for this test, because init() sets it anew before the
        // next one.
        NetworkVideoSettings settings;
        settings.enabled = true;
        QVERIFY(!writeNetworkVideoSettings(settings));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestProgramNdiFormats)
#include "tst_programndiformats.moc"
