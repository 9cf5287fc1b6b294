// The one UUID text rule shared by document, macro and step IDs.

#include "playlist/uuidtext.h"

#include "support/testmain.h"

#include <QTest>
#include <QUuid>

// Checks isValidUuidText() against a table of fixed texts and against newly generated ids. QTest
// runs uuidText() once for each row that uuidText_data() adds, handing over the text and the
// expected verdict by column name. freshUuidsPass() needs no table: it feeds one random QUuid
// through in both accepted spellings.
class TestUuidText : public QObject {
    Q_OBJECT

private slots:
    void uuidText_data();
    void uuidText();
    void freshUuidsPass();
};

void TestUuidText::uuidText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("lower") << "123e4567-e89b-12d3-a456-426614174000" << true;
    QTest::newRow("upper") << "123E4567-E89B-12D3-A456-426614174000" << true;
    QTest::newRow("braces") << "{123e4567-e89b-12d3-a456-426614174000}" << true;
    // The version digit here is f, so the rule looks at the shape of the text and not at the UUID
    // version.
    QTest::newRow("any version digit") << "ffffffff-ffff-ffff-ffff-ffffffffffff" << true;
    QTest::newRow("nil") << "00000000-0000-0000-0000-000000000000" << false;
    QTest::newRow("nil in braces") << "{00000000-0000-0000-0000-000000000000}" << false;
    // One digit away from nil: only the value with every digit zero is refused.
    QTest::newRow("almost nil") << "00000000-0000-0000-0000-000000000001" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("open brace only") << "{123e4567-e89b-12d3-a456-426614174000" << false;
    QTest::newRow("close brace only") << "123e4567-e89b-12d3-a456-426614174000}" << false;
    QTest::newRow("reversed braces") << "}123e4567-e89b-12d3-a456-426614174000{" << false;
    QTest::newRow("double braces") << "{{123e4567-e89b-12d3-a456-426614174000}}" << false;
    QTest::newRow("no hyphens") << "123e4567e89b12d3a456426614174000" << false;
    // Seven and five digits instead of eight and four keep the length at 36, so counting
    // characters or hyphens alone would let this through.
    QTest::newRow("hyphen moved") << "123e456-7e89b-12d3-a456-426614174000" << false;
    QTest::newRow("short last group") << "123e4567-e89b-12d3-a456-42661417400" << false;
    QTest::newRow("long last group") << "123e4567-e89b-12d3-a456-4266141740001" << false;
    QTest::newRow("non-hex letter") << "123e4567-e89b-12d3-a456-42661417400g" << false;
    // The last group is one digit short, so with the leading space the text still has 36
    // characters.
    QTest::newRow("space") << " 123e4567-e89b-12d3-a456-42661417400" << false;
    QTest::newRow("trailing space") << "123e4567-e89b-12d3-a456-426614174000 " << false;
    QTest::newRow("parentheses") << "(123e4567-e89b-12d3-a456-426614174000)" << false;
    QTest::newRow("urn") << "urn:uuid:123e4567-e89b-12d3-a456-426614174000" << false;
    // The literal is split after \x91 because a hex escape takes in every hex digit that follows
    // it, here the 23e4567 of the first group.
    QTest::newRow("full-width digit") << QString::fromUtf8("\xEF\xBC\x91" "23e4567-e89b-12d3-a456-42661417400") << false;
}

void TestUuidText::uuidText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isValidUuidText(text), valid);
}

void TestUuidText::freshUuidsPass()
{
    const QUuid uuid = QUuid::createUuid();
    QVERIFY(isValidUuidText(uuid.toString(QUuid::WithoutBraces)));
    QVERIFY(isValidUuidText(uuid.toString(QUuid::WithBraces)));
}

PLOVIS_TEST_GUILESS_MAIN(TestUuidText)
#include "tst_uuidtext.moc"
