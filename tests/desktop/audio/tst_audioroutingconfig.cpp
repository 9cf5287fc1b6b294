// The stored audio routing: defaults, normalisation key by key, round trip, restart rule,
// gains and masks, and a settings write that fails.

#include "audio/audioroutingconfig.h"

#include "app/settingsstore.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Checks how the audio routing is stored, repaired on load and turned into gains. The storage
// tests write raw JSON or a whole configuration to a settings file in a temporary folder and read
// it back with loadAudioRouting(), so parsing and clamping are tested through the same path. The
// file is removed before each test and each data row, which makes an empty store the common
// starting point. Other tests compare two configurations for the restart rule or call the gain and
// mask functions directly; the metatype declared here lets whole configurations be table columns.
Q_DECLARE_METATYPE(plovis::AudioRoutingConfig)

class TestAudioRoutingConfig : public QObject
{
    Q_OBJECT

private:
    // A member, so the folder outlives the single tests: the settings path set once in
    // initTestCase() points into it.
    QTemporaryDir dir_;

    // Goes around saveAudioRouting() so that tests can store values it might never produce, such
    // as broken JSON or a delay of 5000. The sync() puts the text in the file before the following
    // load.
    void storeRaw(const QByteArray& json)
    {
        const auto settings = openSettingsFile();
        settings->setValue(QStringLiteral("audio/routing"), json);
        settings->sync();
    }

    // A configuration with non-default values in many fields, used for the round trip and as the
    // base of the restart rule. Changing it affects the expected matrix text in
    // saveThenLoadRoundTrips() and the rows of restartRule_data().
    static plovis::AudioRoutingConfig sample()
    {
        plovis::AudioRoutingConfig config;
        config.multichannel = true;
        // Indices are zero-based here but one-based in the stored text: [2][0] is saved as
        // "3:1:0.5". The two stereo identity entries stay set beside it.
        config.mainMatrix[2][0] = 0.5f;
        config.mainMatrix[15][1] = -0.707107f;
        config.mainDelayMs = 120;
        // The two trims are the ends of the accepted range, so the round trip also shows that
        // clamping leaves the limits themselves alone.
        config.masterTrimTenthsDb[0] = -600;
        config.masterTrimTenthsDb[5] = 120;
        config.pflChannelOffset = 4;
        AudioRoutingOutput output;
        output.deviceId = QStringLiteral("alsa_output.usb-1");
        // The quotes need escaping in JSON and the "ü" needs correct encoding, so the round trip
        // covers both.
        output.deviceName = QStringLiteral("USB \"Speakers\" ü");
        output.channels = 8;
        output.delayMs = 2000;
        output.enabled = false;
        output.deckMatrix[0][7] = 1.0f;
        output.mixMatrix[1][0] = 0.25f;
        config.outputs.append(output);
        config.outputs.append(AudioRoutingOutput{});
        return config;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Set before any test touches the settings, so the tests work on this file and not on the
        // user's own.
        qApp->setProperty("plovis.settingsFile", dir_.filePath(QStringLiteral("user.ini")));
    }

    void init()
    {
        // Qt Test calls init() before every test function and every data row, so no stored value
        // carries over to the next one. Removing a file that does not exist does no harm.
        QFile::remove(dir_.filePath(QStringLiteral("user.ini")));
    }

    void missingValueGivesDefaults()
    {
        const plovis::AudioRoutingConfig config = loadAudioRouting();
        QVERIFY(!config.multichannel);
        // The default matrix is the stereo identity, not all zeros: without a stored routing the
        // first two channels must still be heard.
        QVERIFY(config.mainMatrix == stereoIdentityMatrix());
        QCOMPARE(config.mainDelayMs, 0);
        QCOMPARE(config.pflChannelOffset, 0);
        QVERIFY(config.outputs.isEmpty());
        for (int trim : config.masterTrimTenthsDb)
            QCOMPARE(trim, 0);
        QVERIFY(config == plovis::AudioRoutingConfig());
    }

    void normalisesOnLoad_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("pfl");
        QTest::addColumn<int>("trim1");
        QTest::addColumn<int>("trim2");
        QTest::newRow("delay above range") << QByteArray(R"({"mainDelayMs":5000})") << 2000 << 0 << 0 << 0;
        QTest::newRow("delay below range") << QByteArray(R"({"mainDelayMs":-5})") << 0 << 0 << 0 << 0;
        // Out-of-range whole numbers are clamped, but a value that is not a whole number is
        // replaced by the default: 12.5 gives 0, not 12.
        QTest::newRow("delay not whole") << QByteArray(R"({"mainDelayMs":12.5})") << 0 << 0 << 0 << 0;
        // Too large for an int, so it counts as unusable and gives the default 0, unlike 5000,
        // which is clamped to 2000.
        QTest::newRow("delay beyond 32 bits") << QByteArray(R"({"mainDelayMs":1e12})") << 0 << 0 << 0 << 0;
        QTest::newRow("delay as text") << QByteArray(R"({"mainDelayMs":"100"})") << 0 << 0 << 0 << 0;
        // The offset is the zero-based start of a channel pair and must be even, so 7 becomes 6.
        QTest::newRow("PFL 7 rounds down") << QByteArray(R"({"pflChannelOffset":7})") << 0 << 6 << 0 << 0;
        // 14 is the highest start at which a pair still fits into 16 channels, namely 14 and 15.
        QTest::newRow("PFL 15 clamps") << QByteArray(R"({"pflChannelOffset":15})") << 0 << 14 << 0 << 0;
        QTest::newRow("PFL -1 clamps") << QByteArray(R"({"pflChannelOffset":-1})") << 0 << 0 << 0 << 0;
        QTest::newRow("trims clamp") << QByteArray(R"({"masterTrimTenthsDb":[-700,200]})") << 0 << 0 << -600 << 120;
        QTest::newRow("empty trims") << QByteArray(R"({"masterTrimTenthsDb":[]})") << 0 << 0 << 0 << 0;
        QTest::newRow("not JSON") << QByteArray("{oops") << 0 << 0 << 0 << 0;
        QTest::newRow("not an object") << QByteArray("[1,2]") << 0 << 0 << 0 << 0;
    }

    void normalisesOnLoad()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, delay);
        QFETCH(int, pfl);
        QFETCH(int, trim1);
        QFETCH(int, trim2);
        storeRaw(json);
        const plovis::AudioRoutingConfig config = loadAudioRouting();
        QCOMPARE(config.mainDelayMs, delay);
        QCOMPARE(config.pflChannelOffset, pfl);
        QCOMPARE(config.masterTrimTenthsDb[0], trim1);
        QCOMPARE(config.masterTrimTenthsDb[1], trim2);
        // No row stores a third trim, so a list shorter than 16 must leave the remaining channels
        // at 0.
        QCOMPARE(config.masterTrimTenthsDb[2], 0);
    }

    void readsOutputs()
    {
        // Six entries, of which the first four are kept. The 3 is not skipped but takes its place
        // as a default output, so the entry with 40 channels stays at index 3, and the one with id
        // "f" is cut off.
        storeRaw(R"({"multichannel":true,"outputs":[{"deviceId":"a"},{},3,{"channels":40,"delayMs":-1,"enabled":"no"},{},{"deviceId":"f"}]})");
        const plovis::AudioRoutingConfig config = loadAudioRouting();
        QCOMPARE(config.outputs.size(), 4);
        QCOMPARE(config.outputs[0].deviceId, QStringLiteral("a"));
        QVERIFY(config.outputs[0].enabled);
        QCOMPARE(config.outputs[0].channels, 2);
        QVERIFY(config.outputs[2] == AudioRoutingOutput{});  // not an object: all defaults
        // 40 channels are clamped to 16 and the delay of -1 to 0, while the text "no" is not a
        // boolean, so enabled falls back to true.
        QCOMPARE(config.outputs[3].channels, 16);
        QCOMPARE(config.outputs[3].delayMs, 0);
        QVERIFY(config.outputs[3].enabled);
    }

    void matrixTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<float>("gain");
        QTest::addColumn<bool>("allZero");
        QTest::newRow("empty text") << QString() << 0 << 0 << 0.0f << true;
        // A missing gain means 1, so "1:2" sends the first channel to the second output at full
        // level.
        QTest::newRow("two fields") << QStringLiteral("1:2") << 0 << 1 << 1.0f << false;
        // Each entry is dropped on its own account: channel 17 is above 16, channel 0 is below the
        // one-based range, and "a:b" is not numeric.
        QTest::newRow("all malformed") << QStringLiteral("17:1:1;0:1:1;a:b:1") << 0 << 0 << 0.0f << true;
        QTest::newRow("bad gain") << QStringLiteral("1:1:x") << 0 << 0 << 0.0f << true;
        // Entries replace one another and are not added up: the result is 2, not 2.5.
        QTest::newRow("later wins") << QStringLiteral("1:1:0.5;1:1:2") << 0 << 0 << 2.0f << false;
        // Qt's text-to-float conversion accepts "nan" and "inf" as numbers, so a successful
        // conversion alone is not enough to accept a gain.
        QTest::newRow("NaN gain refused") << QStringLiteral("1:1:nan") << 0 << 0 << 0.0f << true;
        QTest::newRow("infinite gain refused") << QStringLiteral("2:2:inf") << 1 << 1 << 0.0f << true;
    }

    void matrixTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(float, gain);
        QFETCH(bool, allZero);
        const AudioChannelMatrix matrix = parseChannelMatrix(text);
        QCOMPARE(matrix[std::size_t(row)][std::size_t(column)], gain);
        QCOMPARE(matrix == AudioChannelMatrix{}, allZero);
        // The text is put between the quotes unescaped, which works as long as no row contains a
        // quote or backslash.
        storeRaw(QByteArray(R"({"mainMatrix":")") + text.toUtf8() + "\"}");
        // For the empty text this also shows that a stored empty matrix means silence and is not
        // replaced by the stereo identity default.
        QVERIFY(loadAudioRouting().mainMatrix == matrix);
    }

    void saveThenLoadRoundTrips()
    {
        const plovis::AudioRoutingConfig config = sample();
        QVERIFY(saveAudioRouting(config));
        QVERIFY(loadAudioRouting() == config);
        const QByteArray json = audioRoutingToJson(config);
        QVERIFY(!json.contains('\n') && !json.contains("\": "));  // compact
        // Only non-zero cells are written, as one-based row, column and gain. The last entry is
        // [15][1], hence "16:2".
        QVERIFY(json.contains(R"("mainMatrix":"1:1:1;2:2:1;3:1:0.5;16:2:-0.707107")"));
    }

    // A settings file that cannot be written is a failure, never "applied", and keeps the
    // stored value.
    void failedWriteIsReported()
    {
        const QString blocker = dir_.filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qApp->setProperty("plovis.settingsFile", blocker + QStringLiteral("/user.ini"));
        QVERIFY(!saveAudioRouting(sample()));
        QVERIFY(loadAudioRouting() == plovis::AudioRoutingConfig());
        // Restores the path that initTestCase() set only once; the later tests that save or load a
        // routing depend on it.
        qApp->setProperty("plovis.settingsFile", dir_.filePath(QStringLiteral("user.ini")));
    }

    void restartRule_data()
    {
        QTest::addColumn<plovis::AudioRoutingConfig>("changed");
        QTest::addColumn<bool>("restart");
        const plovis::AudioRoutingConfig base = sample();
        // Each row starts again from the base, so the expected result belongs to the changes just
        // made and not to those of an earlier row.
        plovis::AudioRoutingConfig c = base;
        c.outputs[0].delayMs = 10;
        c.outputs[0].mixMatrix = AudioChannelMatrix{};
        QTest::newRow("delay and matrices only") << c << false;
        c = base;
        c.outputs[0].deviceName = QStringLiteral("renamed");
        QTest::newRow("device name only") << c << false;
        c = base;
        c.outputs.append(AudioRoutingOutput{});
        QTest::newRow("output added") << c << true;
        c = base;
        c.outputs[1].channels = 6;
        QTest::newRow("channel count") << c << true;
        c = base;
        // The first sample output is disabled, so setting true really is a change.
        c.outputs[0].enabled = true;
        QTest::newRow("enabled flag") << c << true;
        c = base;
        c.outputs[1].deviceId = QStringLiteral("other");
        QTest::newRow("device") << c << true;
        c = base;
        c.multichannel = false;
        QTest::newRow("multichannel off with outputs") << c << true;
        c = base;
        c.mainDelayMs = 0;
        c.mainMatrix = AudioChannelMatrix{};
        QTest::newRow("main fields") << c << false;
    }

    void restartRule()
    {
        QFETCH(plovis::AudioRoutingConfig, changed);
        QFETCH(bool, restart);
        QCOMPARE(audioRoutingNeedsRestart(sample(), changed), restart);
    }

    void restartRuleWithoutOutputs()
    {
        plovis::AudioRoutingConfig stored;
        plovis::AudioRoutingConfig changed;
        changed.multichannel = true;
        // Switching to multichannel without extra outputs opens no further device, so no restart
        // is needed.
        QVERIFY(!audioRoutingNeedsRestart(stored, changed));
        changed.outputs.append(AudioRoutingOutput{});
        QVERIFY(audioRoutingNeedsRestart(stored, changed));
        // Both sides now hold the same output, but the stored side has multichannel off. Turning
        // it on brings the output into use, which needs a restart although the lists are equal.
        stored.outputs.append(AudioRoutingOutput{});  // configured but not active
        QVERIFY(audioRoutingNeedsRestart(stored, changed));
    }

    void tenthsToGain_data()
    {
        QTest::addColumn<int>("tenths");
        QTest::addColumn<float>("gain");
        QTest::newRow("-700") << -700 << 0.0f;
        // -60 dB and below mean silence. The formula 10^(tenths/200) would give 0.001 here, so
        // exactly 0 shows that the cut-off applies; one step higher, at -599, the formula is used
        // and gives 0.00101.
        QTest::newRow("-600") << -600 << 0.0f;
        QTest::newRow("-599") << -599 << 0.001011579f;
        QTest::newRow("-60") << -60 << 0.5011872f;
        QTest::newRow("0") << 0 << 1.0f;
        QTest::newRow("60") << 60 << 1.995262f;
        QTest::newRow("120") << 120 << 3.981072f;
    }

    void tenthsToGain()
    {
        QFETCH(int, tenths);
        QFETCH(float, gain);
        QCOMPARE(tenthsDbToGain(tenths), gain);
    }

    void masksAndGains()
    {
        // -1 means that no mask was chosen: channels 1 and 2 (binary 11) in stereo, and all 16 in
        // multichannel mode.
        QCOMPARE(effectiveChannelMask(-1, false), std::uint16_t(3));
        QCOMPARE(effectiveChannelMask(-1, true), std::uint16_t(0xFFFF));
        // Only the low 16 bits count, so 0x30005 becomes 5. An explicit mask is not reduced to the
        // first two channels in stereo mode, as bit 2 survives.
        QCOMPARE(effectiveChannelMask(0x30005, false), std::uint16_t(5));
        // An empty mask stays empty and must not be taken for "not chosen".
        QCOMPARE(effectiveChannelMask(0, true), std::uint16_t(0));
        std::array<int, 16> trims{};
        trims[0] = -60;
        // Mask 0x5 has bits 0 and 2 set: channel 0 gets its trim of -6 dB, channel 2 has no trim
        // and gets 1, and the others are silent.
        const AudioChannelGains gains = maskedChannelGains(trims, 0x5, true);
        QCOMPARE(gains[0], tenthsDbToGain(-60));
        QCOMPARE(gains[1], 0.0f);
        QCOMPARE(gains[2], 1.0f);
        QCOMPARE(gains[3], 0.0f);
        // Follows the stored multichannel flag.
        QCOMPARE(itemChannelGains(trims, -1)[2], 0.0f);
        plovis::AudioRoutingConfig multichannel;
        multichannel.multichannel = true;
        QVERIFY(saveAudioRouting(multichannel));
        QCOMPARE(itemChannelGains(trims, -1)[2], 1.0f);
    }

    void foldDownIgnoresStoredMatrixUnlessMultichannel()
    {
        plovis::AudioRoutingConfig config;
        config.mainMatrix[4][1] = 0.5f;
        const AudioChannelMatrix fold = effectiveMainMatrix(config);
        for (int i = 0; i < 16; ++i) {
            // In stereo mode even indices go to the first output and odd ones to the second, at
            // full level. The stored 0.5 at [4][1] would fail the check for i = 4 if it had any
            // effect.
            QCOMPARE(fold[std::size_t(i)][std::size_t(i % 2)], 1.0f);
            QCOMPARE(fold[std::size_t(i)][std::size_t(1 - i % 2)], 0.0f);
        }
        config.multichannel = true;
        QVERIFY(effectiveMainMatrix(config) == config.mainMatrix);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestAudioRoutingConfig)
#include "tst_audioroutingconfig.moc"
