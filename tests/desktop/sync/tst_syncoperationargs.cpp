// The argument codec of mirrored operations: the types it carries, 64-bit values beyond a JSON
// number, registered enumerations, and the refusals (types outside the table, bad texts,
// unknown names); numbers that do not fit read as 0.

#include "sync/syncoperationargs.h"
#include "support/testmain.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace plovis::sync;

namespace syncargstest {
Q_NAMESPACE
enum class TakeKind : qint32 { Cut = 0, Fade = 7 };
Q_ENUM_NS(TakeKind)
enum class Wide : qint64 { Big = 1 };
Q_ENUM_NS(Wide)
} // namespace syncargstest

class TestSyncOperationArgs : public QObject
{
    Q_OBJECT

    static QJsonArray array(const QByteArray& json) { return QJsonDocument::fromJson(json).array(); }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<syncargstest::TakeKind>();
        qRegisterMetaType<syncargstest::Wide>();
    }

    void encodesTheTableTypes()
    {
        const auto encoded = encodeOperationArgs({true, 3, QStringLiteral("x")});
        QVERIFY(encoded);
        QCOMPARE(*encoded, array(R"([{"t":"bool","v":true},{"t":"int","v":3},{"t":"QString","v":"x"}])"));
    }

    void roundTripsEveryType()
    {
        const QVariantList values{
            true,
            -12,
            QVariant::fromValue(4000000000u),
            QVariant::fromValue(qlonglong(-9007199254740993LL)),
            QVariant::fromValue(qulonglong(18446744073709551615ULL)),
            2.5,
            QStringLiteral("clip"),
            QStringList{"a", "b"},
            QVariant::fromValue(syncargstest::TakeKind::Fade),
        };
        const auto encoded = encodeOperationArgs(values);
        QVERIFY(encoded);
        QCOMPARE(encoded->at(3).toObject().value("v").toString(), QStringLiteral("-9007199254740993"));
        const QByteArray wire = QJsonDocument(*encoded).toJson(QJsonDocument::Compact);
        const auto decoded = decodeOperationArgs(array(wire));
        QVERIFY(decoded);
        QCOMPARE(decoded->size(), values.size());
        for (int i = 0; i < values.size(); ++i) {
            QCOMPARE(decoded->at(i).metaType(), values.at(i).metaType());
            QCOMPARE(decoded->at(i), values.at(i));
        }
    }

    void refusesTypesOutsideTheTable()
    {
        QVERIFY(!encodeOperationArgs({1, QDate(2024, 1, 1)}));
        QVERIFY(!encodeOperationArgs({QVariant::fromValue(syncargstest::Wide::Big)}));
        QVERIFY(!encodeOperationArgs({QVariant()}));
        QCOMPARE(encodeOperationArgs({}), std::optional<QJsonArray>(QJsonArray()));
    }

    void decodes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QVariant>("first");
        QTest::newRow("empty array") << QByteArray("[]") << true << QVariant();
        QTest::newRow("qlonglong not a number") << QByteArray(R"([{"t":"qlonglong","v":"12a"}])") << false << QVariant();
        QTest::newRow("qlonglong as number") << QByteArray(R"([{"t":"qlonglong","v":12}])") << false << QVariant();
        QTest::newRow("qulonglong negative") << QByteArray(R"([{"t":"qulonglong","v":"-1"}])") << false << QVariant();
        QTest::newRow("unknown type") << QByteArray(R"([{"t":"NoSuchType","v":1}])") << false << QVariant();
        QTest::newRow("missing type") << QByteArray(R"([{"v":1}])") << false << QVariant();
        QTest::newRow("not an object") << QByteArray("[5]") << false << QVariant();
        QTest::newRow("unsupported registered type") << QByteArray(R"([{"t":"QDate","v":"2024-01-01"}])") << false
                                                     << QVariant();
        QTest::newRow("int missing value") << QByteArray(R"([{"t":"int"}])") << true << QVariant(0);
        QTest::newRow("int 1e300") << QByteArray(R"([{"t":"int","v":1e300}])") << true << QVariant(0);
        QTest::newRow("int 2^31") << QByteArray(R"([{"t":"int","v":2147483648}])") << true << QVariant(0);
        QTest::newRow("int truncates") << QByteArray(R"([{"t":"int","v":-3.7}])") << true << QVariant(-3);
        QTest::newRow("uint negative") << QByteArray(R"([{"t":"uint","v":-1}])") << true << QVariant(0u);
        QTest::newRow("uint 4294967295.9") << QByteArray(R"([{"t":"uint","v":4294967295.9}])") << true
                                           << QVariant(4294967295u);
        QTest::newRow("enum 1e20") << QByteArray(R"([{"t":"syncargstest::TakeKind","v":1e20}])") << true
                                   << QVariant::fromValue(syncargstest::TakeKind::Cut);
        QTest::newRow("enum 7") << QByteArray(R"([{"t":"syncargstest::TakeKind","v":7}])") << true
                                << QVariant::fromValue(syncargstest::TakeKind::Fade);
        QTest::newRow("8-byte enum") << QByteArray(R"([{"t":"syncargstest::Wide","v":1}])") << false << QVariant();
        QTest::newRow("bool from number") << QByteArray(R"([{"t":"bool","v":1}])") << true << QVariant(false);
        QTest::newRow("second element bad") << QByteArray(R"([{"t":"int","v":1},{"t":"qlonglong","v":"x"}])") << false
                                            << QVariant();
    }
    void decodes()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        QFETCH(QVariant, first);
        const auto decoded = decodeOperationArgs(array(json));
        QCOMPARE(decoded.has_value(), valid);
        if (decoded && first.isValid()) {
            QVERIFY(!decoded->isEmpty());
            QCOMPARE(decoded->first().metaType(), first.metaType());
            QCOMPARE(decoded->first(), first);
        }
        if (decoded && !first.isValid())
            QVERIFY(decoded->isEmpty());
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSyncOperationArgs)
#include "tst_syncoperationargs.moc"
