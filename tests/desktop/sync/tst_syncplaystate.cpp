// The heartbeat's playout state as JSON (defaults, mistyped and out-of-range values, optional
// keys), the role names, the project flags and the one number conversion they share.

#include "sync/syncnumbers.h"
#include "sync/syncplaystate.h"
#include "sync/syncrole.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QTest>

#include <limits>

using namespace plovis::sync;

class TestSyncPlayState : public QObject
{
    Q_OBJECT

private slots:
    void emptyObjectGivesDefaultsAndWritesTenKeys()
    {
        const SyncPlayState state = readSyncStateJson(QJsonObject());
        QCOMPARE(state, SyncPlayState());
        QCOMPARE(state.pos, -1);
        QCOMPARE(state.rate, 1.0);
        QCOMPARE(state.xferPct, -1);
        QVERIFY(!state.epoch && !state.timed && !state.seekAge);
        const QStringList keys = writeSyncStateJson(state).keys();
        QStringList expected{"item", "pos", "play", "rate", "ftb", "rev", "sel", "cue", "xfer", "xferPct"};
        expected.sort();
        QCOMPARE(keys, expected);
    }

    void roundTripKeepsEveryField()
    {
        SyncPlayState state;
        state.item = std::numeric_limits<quint64>::max();
        state.pos = 123456789;
        state.play = true;
        state.rate = 0.5;
        state.ftb = true;
        state.rev = 9007199254740993ull; // above 2^53: only a decimal string keeps it
        state.sel = 42;
        state.cue = true;
        state.xfer = 3;
        state.xferPct = 57;
        state.epoch = 18446744073709551615ull;
        state.timed = false;
        state.stall = true;
        state.render = true;
        state.audio = false;
        state.switcher = true;
        state.demoted = true;
        state.rowClk = false;
        state.seekAge = 1500;
        const QByteArray text = QJsonDocument(writeSyncStateJson(state)).toJson(QJsonDocument::Compact);
        QCOMPARE(readSyncStateJson(QJsonDocument::fromJson(text).object()), state);
    }

    void readsMistypedAndBadNumbers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("item as number") << QByteArray(R"({"item":5})") << QByteArray("item") << "0";
        QTest::newRow("item not decimal") << QByteArray(R"({"item":"5x"})") << QByteArray("item") << "0";
        QTest::newRow("item negative") << QByteArray(R"({"item":"-5"})") << QByteArray("item") << "0";
        QTest::newRow("rev text") << QByteArray(R"({"rev":"77"})") << QByteArray("rev") << "77";
        QTest::newRow("pos truncates") << QByteArray(R"({"pos":1234.9})") << QByteArray("pos") << "1234";
        QTest::newRow("pos minus half") << QByteArray(R"({"pos":-0.5})") << QByteArray("pos") << "0";
        QTest::newRow("pos 1e300") << QByteArray(R"({"pos":1e300})") << QByteArray("pos") << "-1";
        QTest::newRow("pos 2^63") << QByteArray(R"({"pos":9223372036854775808})") << QByteArray("pos") << "-1";
        QTest::newRow("pos text") << QByteArray(R"({"pos":"12"})") << QByteArray("pos") << "-1";
        QTest::newRow("xfer 1e10") << QByteArray(R"({"xfer":1e10})") << QByteArray("xfer") << "0";
        QTest::newRow("xferPct -1e300") << QByteArray(R"({"xferPct":-1e300})") << QByteArray("xferPct") << "-1";
        QTest::newRow("xferPct 40") << QByteArray(R"({"xferPct":40})") << QByteArray("xferPct") << "40";
        QTest::newRow("rate text") << QByteArray(R"({"rate":"2"})") << QByteArray("rate") << "1";
        QTest::newRow("play number") << QByteArray(R"({"play":1})") << QByteArray("play") << "false";
        QTest::newRow("epoch number") << QByteArray(R"({"epoch":7})") << QByteArray("epoch") << "absent";
        QTest::newRow("epoch text") << QByteArray(R"({"epoch":"7"})") << QByteArray("epoch") << "7";
        QTest::newRow("epoch partial") << QByteArray(R"({"epoch":"7a"})") << QByteArray("epoch") << "absent";
        QTest::newRow("seekAge text") << QByteArray(R"({"seekAge":"5"})") << QByteArray("seekAge") << "absent";
        QTest::newRow("seekAge 1e300") << QByteArray(R"({"seekAge":1e300})") << QByteArray("seekAge") << "absent";
        QTest::newRow("seekAge 250.7") << QByteArray(R"({"seekAge":250.7})") << QByteArray("seekAge") << "250";
        QTest::newRow("stall number") << QByteArray(R"({"stall":1})") << QByteArray("stall") << "absent";
        QTest::newRow("stall false") << QByteArray(R"({"stall":false})") << QByteArray("stall") << "false";
    }
    void readsMistypedAndBadNumbers()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, field);
        QFETCH(QString, expected);
        const SyncPlayState s = readSyncStateJson(QJsonDocument::fromJson(json).object());
        const auto optional = [](const auto& value) {
            if (!value)
                return QStringLiteral("absent");
            if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, bool>)
                return *value ? QStringLiteral("true") : QStringLiteral("false");
            else
                return QString::number(*value);
        };
        QString actual;
        if (field == "item")
            actual = QString::number(s.item);
        else if (field == "rev")
            actual = QString::number(s.rev);
        else if (field == "pos")
            actual = QString::number(s.pos);
        else if (field == "xfer")
            actual = QString::number(s.xfer);
        else if (field == "xferPct")
            actual = QString::number(s.xferPct);
        else if (field == "rate")
            actual = QString::number(s.rate);
        else if (field == "play")
            actual = s.play ? "true" : "false";
        else if (field == "epoch")
            actual = optional(s.epoch);
        else if (field == "seekAge")
            actual = optional(s.seekAge);
        else if (field == "stall")
            actual = optional(s.stall);
        QCOMPARE(actual, expected);
    }

    void integerConversionRefusesWhatDoesNotFit_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("fitsInt");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<bool>("fitsUInt64");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("NaN") << nan << false << 0 << false;
        QTest::newRow("+inf") << inf << false << 0 << false;
        QTest::newRow("-inf") << -inf << false << 0 << false;
        QTest::newRow("1e300") << 1e300 << false << 0 << false;
        QTest::newRow("2^31") << 2147483648.0 << false << 0 << true;
        QTest::newRow("2^31 - 0.5") << 2147483647.5 << true << 2147483647 << true;
        QTest::newRow("-2^31") << -2147483648.0 << true << int(-2147483647 - 1) << false;
        QTest::newRow("-2^31 - 1") << -2147483649.0 << false << 0 << false;
        QTest::newRow("-0.9") << -0.9 << true << 0 << true;
        QTest::newRow("2^64") << 18446744073709551616.0 << false << 0 << false;
    }
    void integerConversionRefusesWhatDoesNotFit()
    {
        QFETCH(double, value);
        QFETCH(bool, fitsInt);
        QFETCH(int, asInt);
        QFETCH(bool, fitsUInt64);
        const std::optional<int> i = syncIntegerFromDouble<int>(value);
        QCOMPARE(i.has_value(), fitsInt);
        if (i)
            QCOMPARE(*i, asInt);
        QCOMPARE(syncIntegerFromDouble<quint64>(value).has_value(), fitsUInt64);
    }

    void roleNames()
    {
        QCOMPARE(syncRoleName(SyncRole::Primary), QStringLiteral("primary"));
        QCOMPARE(syncRoleName(SyncRole::Secondary), QStringLiteral("secondary"));
        QCOMPARE(syncRoleName(static_cast<SyncRole>(7)), QStringLiteral("secondary"));
        QVERIFY(isSyncRoleName("primary"));
        QVERIFY(isSyncRoleName("secondary"));
        QVERIFY(!isSyncRoleName("PRIMARY"));
        QVERIFY(!isSyncRoleName("Secondary"));
        QVERIFY(!isSyncRoleName(""));
    }

    void projectFlags()
    {
        QJsonObject message;
        QVERIFY(!readProjectAudioOnly(message));
        QVERIFY(!readProjectMulti(message));
        writeProjectAudioOnly(message, true);
        writeProjectMulti(message, false);
        QVERIFY(readProjectAudioOnly(message));
        QCOMPARE(readProjectMulti(message), std::optional<bool>(false));
        message.insert("audioOnly", 1);
        message.insert("multi", "true");
        QVERIFY(!readProjectAudioOnly(message));
        QVERIFY(!readProjectMulti(message));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSyncPlayState)
#include "tst_syncplaystate.moc"
