/*
 * Checks the lookups that lead from a USB device to its layout: vendor and product ids give a
 * model, the model carries a family number, and a number or a text id gives the family. The two
 * family lookups treat a miss differently: a number outside 0 to 4 falls back to the mini, while
 * an id that matches nothing gives an empty result.
 */
#include "streamdeck/streamdeckmodels.h"

#include "support/testmain.h"

#include <QtTest>

// Qt Test runs the private slots; a slot ending in _data fills the table for the slot named
// without that suffix, which then runs once per row. QFETCH finds a column by its name, so name
// and type must agree with addColumn.
class TestStreamDeckModels : public QObject
{
    Q_OBJECT

private slots:
    void modelLookup_data()
    {
        QTest::addColumn<int>("vendor");
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("family"); // -1: no model
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown product") << 0x0FD9 << 0x0060 << -1 << QString();
        QTest::newRow("wrong vendor") << 0x0FDA << 0x0063 << -1 << QString();
        QTest::newRow("mini") << 0x0FD9 << 0x0063 << 0 << "Stream Deck Mini";
        QTest::newRow("original v2 is mk2") << 0x0FD9 << 0x006D << 2 << "Stream Deck Original v2";
        QTest::newRow("mk2 v2") << 0x0FD9 << 0x00B9 << 2 << "Stream Deck MK.2 v2 / Module";
        QTest::newRow("xl v2 module") << 0x0FD9 << 0x00BA << 3 << "Stream Deck XL v2 Module";
        QTest::newRow("neo") << 0x0FD9 << 0x009A << 1 << "Stream Deck Neo";
        QTest::newRow("plus") << 0x0FD9 << 0x0084 << 4 << "Stream Deck +";
    }

    void modelLookup()
    {
        QFETCH(int, vendor);
        QFETCH(int, product);
        QFETCH(int, family);
        QFETCH(QString, name);
        const auto model = findStreamDeckModel(quint16(vendor), quint16(product));
        QCOMPARE(model.has_value(), family >= 0);
        // The guard keeps an empty result from being dereferenced; in rows with family -1 the name
        // is not compared.
        if (model) {
            QCOMPARE(model->family, family);
            QCOMPARE(QLatin1String(model->name), name);
        }
    }

    void tableHasThirteenDistinctProducts()
    {
        const auto& table = streamDeckModelTable();
        QCOMPARE(table.size(), 13);
        QSet<quint16> products;
        for (const auto& model : table) {
            products.insert(model.productId);
            // streamDeckFamily() answers a number outside this range with the mini, so a wrong
            // entry would quietly get the mini's layout.
            QVERIFY(model.family >= 0 && model.family <= 4);
        }
        QCOMPARE(products.size(), 13);
    }

    void familyByNumber_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("id");
        QTest::newRow("0") << 0 << "mini";
        QTest::newRow("3") << 3 << "xl";
        QTest::newRow("4") << 4 << "plus";
        QTest::newRow("7 is mini") << 7 << "mini";
        QTest::newRow("-1 is mini") << -1 << "mini";
    }

    void familyByNumber()
    {
        QFETCH(int, number);
        QFETCH(QString, id);
        QCOMPARE(QLatin1String(streamDeckFamily(number).id), id);
    }

    void familyById_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("number"); // -1: none
        QTest::newRow("plus") << "plus" << 4;
        QTest::newRow("mini") << "mini" << 0;
        QTest::newRow("Mini") << "Mini" << -1;
        QTest::newRow("leading blank") << " mini" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void familyById()
    {
        QFETCH(QString, id);
        QFETCH(int, number);
        const auto found = streamDeckFamilyById(id);
        // Ids match exactly: a different case or a leading blank finds nothing, which value_or
        // turns into -1.
        QCOMPARE(found.value_or(-1), number);
    }

    void keyPositions_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("mk2 key 5") << 2 << 5 << 1 << 0;
        QTest::newRow("mini key 5") << 0 << 5 << 1 << 2;
        QTest::newRow("xl key 31") << 3 << 31 << 3 << 7;
    }

    void keyPositions()
    {
        QFETCH(int, family);
        QFETCH(int, key);
        QFETCH(int, row);
        QFETCH(int, column);
        const StreamDeckFamily& f = streamDeckFamily(family);
        // Keys count along the rows from 0. With the xl's 8 columns, key 31 is in row 31 / 8 = 3
        // and column 31 % 8 = 7.
        QCOMPARE(key / f.columns, row);
        QCOMPARE(key % f.columns, column);
    }

    void familyRowsAreConsistent()
    {
        QCOMPARE(allStreamDeckFamilies(), (QList<int>{0, 1, 2, 3, 4}));
        for (int number : allStreamDeckFamilies()) {
            const StreamDeckFamily& f = streamDeckFamily(number);
            QCOMPARE(f.number, number);
            QCOMPARE(f.keyCount, f.columns * f.rows);
            QCOMPARE(f.outputReportLength, 1024);
            // Only the neo and the plus have an extra display.
            const bool hasLcd = number == 1 || number == 4;
            // The two checks together require an invalid size where there is no display: QSize(0,
            // 0) would be empty but still valid, whereas a default QSize is (-1, -1) and fails
            // both.
            QCOMPARE(!f.lcdSize.isEmpty(), hasLcd);
            QCOMPARE(f.lcdSize.isValid(), hasLcd);
        }
        QCOMPARE(streamDeckFamily(1).lcdSize, QSize(248, 58));
        QCOMPARE(streamDeckFamily(4).lcdSize, QSize(800, 100));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestStreamDeckModels)
#include "tst_streamdeckmodels.moc"
