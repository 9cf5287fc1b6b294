// Macro records: defaults, step type text forms and the two JSON value readers.

#include "playlist/macrorecords.h"
#include "playlist/uuidtext.h"

#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTest>

#include <limits>

namespace {

// A JSON value as a parser hands it over, so integers keep their exact 64-bit form.
QJsonValue parsedJson(const char* text)
{
    // A JSON document needs an array or object at its top level, so the text is wrapped in
    // brackets and element 0 is taken: "1e2" is parsed as "[1e2]". Text that does not parse gives
    // an empty array here, and at(0) then yields an Undefined value instead of an error.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return document.array().at(0);
}

} // namespace

// QtTest runs the private slots as tests, and a slot named X_data fills the table whose rows X is
// then run with. The class is declared in a .cpp file, so the moc include at the end is needed for
// its meta-object code.
class TestMacroRecords : public QObject {
    Q_OBJECT

private slots:
    void defaultStepAndMacro();
    void stepTypeNames_data();
    void stepTypeNames();
    void stepTypeOutsideTheTable();
    void integerInRange_data();
    void integerInRange();
    void integerInRangeWithoutErrorText();
    void idString_data();
    void idString();
    void setErrorTextReturnsFalse();
    void stepEqualitySeesTheZone();
};

void TestMacroRecords::defaultStepAndMacro()
{
    const MacroStep step;
    // The second step shows that default construction draws a new ID per object. One fixed ID
    // would pass the UUID checks and fail only the inequality further down.
    const MacroStep other;
    QVERIFY(step.enabled);
    QCOMPARE(step.type, MacroStepType::Note);
    QCOMPARE(step.itemId, 0u);
    QVERIFY(step.documentId.isEmpty());
    QVERIFY(step.label.isEmpty());
    QVERIFY(!step.scheduledAt.isValid());
    QCOMPARE(step.durationMs, 1000);
    QVERIFY(!step.requireReady);
    QVERIFY(!step.crossfade);
    QCOMPARE(step.crossfadeDurationMs, 1000);
    QVERIFY(step.settingsPatch.isEmpty());
    QVERIFY(step.operation.isEmpty());
    QCOMPARE(step.value, 0.0);
    QVERIFY(isValidUuidText(step.id));
    // 36 characters are 32 hex digits and four hyphens. The same UUID in braces would have 38, so
    // this pins the plain form.
    QCOMPARE(step.id.size(), 36);
    QVERIFY(step.id != other.id);

    const MacroDefinition macro;
    const MacroDefinition otherMacro;
    QVERIFY(isValidUuidText(macro.id));
    QCOMPARE(macro.id.size(), 36);
    QVERIFY(macro.id != otherMacro.id);
    QVERIFY(macro.name.isEmpty());
    QVERIFY(macro.steps.isEmpty());
    // A copy keeps the ID, so it starts out equal to its source. The appended step is then the
    // sole difference, which shows that equality looks into the step list.
    MacroDefinition copy = macro;
    QVERIFY(copy == macro);
    copy.steps.append(step);
    QVERIFY(!(copy == macro));
}

void TestMacroRecords::stepTypeNames_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    // The position in this list is the numeric value expected of the enum: "cue" is 0 and "note"
    // is 8. A type inserted in the middle of the enum shifts the later values and fails their
    // rows; a new type also needs the loop bound of 9 raised.
    const char* names[] = {"cue", "take", "waitUntil", "delay", "itemSettings",
                           "runtimeSetting", "transport", "manualWait", "note"};
    for (int value = 0; value < 9; ++value)
        QTest::newRow(names[value]) << value << QString::fromLatin1(names[value]);
}

void TestMacroRecords::stepTypeNames()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(macroStepTypeName(static_cast<MacroStepType>(value)), text);
    // The start value is Note, number 8, so for rows 0 to 7 the comparison below also proves that
    // the parser wrote its out parameter.
    MacroStepType parsed = MacroStepType::Note;
    QVERIFY(parseMacroStepType(text, parsed));
    QCOMPARE(static_cast<int>(parsed), value);
}

void TestMacroRecords::stepTypeOutsideTheTable()
{
    // 9 is one past the last known type and -1 one below the first. Both must give an empty name,
    // so a lookup by index has to test both ends before it reads.
    QCOMPARE(macroStepTypeName(static_cast<MacroStepType>(9)), QString());
    QCOMPARE(macroStepTypeName(static_cast<MacroStepType>(-1)), QString());
    // Delay is none of the texts tried below, so it reveals a refused parse that writes to its out
    // parameter. The variable is reused until "cue" is finally accepted and replaces it.
    MacroStepType parsed = MacroStepType::Delay;
    // Matching is case-sensitive: "Cue" is refused here, while "cue" is accepted at the end of
    // this test.
    QVERIFY(!parseMacroStepType(QStringLiteral("Cue"), parsed));
    QCOMPARE(parsed, MacroStepType::Delay);
    QVERIFY(!parseMacroStepType(QStringLiteral("waituntil"), parsed));
    QVERIFY(!parseMacroStepType(QString(), parsed));
    QCOMPARE(parsed, MacroStepType::Delay);
    QVERIFY(parseMacroStepType(QStringLiteral("cue"), parsed));
    QCOMPARE(parsed, MacroStepType::Cue);
}

void TestMacroRecords::integerInRange_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("expected");
    // Seven days in milliseconds: 7 * 24 * 60 * 60 * 1000 = 604800000. This is far below 2^53, so
    // the casts to double in the rows below are exact.
    const qint64 week = 604800000;
    QTest::newRow("upper bound") << QJsonValue(double(week)) << qint64(0) << week << true << week;
    QTest::newRow("lower bound") << QJsonValue(0) << qint64(0) << week << true << qint64(0);
    QTest::newRow("one above") << QJsonValue(double(week + 1)) << qint64(0) << week << false << qint64(0);
    QTest::newRow("one below") << QJsonValue(-1) << qint64(0) << week << false << qint64(0);
    // A fraction is refused, not truncated to 1, although 1.5 lies well inside the range.
    QTest::newRow("fraction") << QJsonValue(1.5) << qint64(0) << week << false << qint64(0);
    // The reader does not convert between JSON types: the string "5" and the value true are
    // refused even though both could be turned into a number within the range.
    QTest::newRow("digit string") << QJsonValue(QStringLiteral("5")) << qint64(0) << week << false << qint64(0);
    QTest::newRow("bool") << QJsonValue(true) << qint64(0) << week << false << qint64(0);
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << qint64(0) << week << false << qint64(0);
    QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined) << qint64(0) << week << false << qint64(0);
    QTest::newRow("negative range") << QJsonValue(-960) << qint64(-960) << qint64(60) << true << qint64(-960);
    QTest::newRow("integral double") << QJsonValue(60.0) << qint64(-960) << qint64(60) << true << qint64(60);
    QTest::newRow("infinity") << QJsonValue(std::numeric_limits<double>::infinity()) << qint64(0) << week
                              << false << qint64(0);
    // Beyond the 64-bit range: must be refused, never converted.
    QTest::newRow("1e300") << QJsonValue(1e300) << std::numeric_limits<qint64>::min()
                           << std::numeric_limits<qint64>::max() << false << qint64(0);
    // 2^63 is one more than the largest qint64. Converted to double, that largest value rounds up
    // to 2^63 as well, so a test such as value <= double(maximum) would let this row through and
    // the cast after it would overflow.
    QTest::newRow("2^63 as double") << QJsonValue(9223372036854775808.0) << std::numeric_limits<qint64>::min()
                                    << std::numeric_limits<qint64>::max() << false << qint64(0);
    // The signed range is not symmetric: -2^63 is exactly the smallest qint64 and a double holds
    // it exactly, so this end is accepted while +2^63 is not.
    QTest::newRow("-2^63 as double") << QJsonValue(-9223372036854775808.0) << std::numeric_limits<qint64>::min()
                                     << std::numeric_limits<qint64>::max() << true
                                     << std::numeric_limits<qint64>::min();
    // Parsed integers keep every bit: 2^53 + 1 is not rounded onto the bound 2^53.
    QTest::newRow("parsed 2^53+1 over 2^53") << parsedJson("9007199254740993") << qint64(0)
                                             << qint64(9007199254740992) << false << qint64(0);
    // The accepted neighbour of the row above: the parsed value equals its upper bound, and bounds
    // are inclusive.
    QTest::newRow("parsed 2^53-1") << parsedJson("9007199254740991") << qint64(0) << qint64(9007199254740991)
                                   << true << qint64(9007199254740991);
    // The value counts, not its spelling: "1.0" reads as 1 and "1e2" as 100, because both are
    // whole numbers.
    QTest::newRow("parsed 1.0") << parsedJson("1.0") << qint64(0) << qint64(5) << true << qint64(1);
    QTest::newRow("parsed 1e2") << parsedJson("1e2") << qint64(0) << qint64(100) << true << qint64(100);
}

void TestMacroRecords::integerInRange()
{
    QFETCH(QJsonValue, value);
    QFETCH(qint64, minimum);
    QFETCH(qint64, maximum);
    QFETCH(bool, accepted);
    QFETCH(qint64, expected);
    // No row expects 77, so it shows whether a refused value left the caller's result untouched.
    // In refused rows the "expected" column is just filler and is not compared.
    qint64 result = 77;
    QString error = QStringLiteral("stale");
    QCOMPARE(readJsonIntegerInRange(value, minimum, maximum, result, QStringLiteral("durationMs"), &error),
             accepted);
    if (accepted) {
        QCOMPARE(result, expected);
        QCOMPARE(error, QStringLiteral("stale"));  // success leaves the caller's text alone
    } else {
        QCOMPARE(result, 77);
        // The message quotes the bounds that were passed in. With 0 and the week above it reads
        // "durationMs must be an integer from 0 to 604800000."
        QCOMPARE(error, QStringLiteral("durationMs must be an integer from %1 to %2.")
                            .arg(minimum).arg(maximum));
    }
}

void TestMacroRecords::integerInRangeWithoutErrorText()
{
    // The error pointer may be null on both paths: 2.5 is refused without a text to write, and 2
    // is accepted and stored.
    qint64 result = 0;
    QVERIFY(!readJsonIntegerInRange(QJsonValue(2.5), 0, 10, result, QStringLiteral("x"), nullptr));
    QVERIFY(readJsonIntegerInRange(QJsonValue(2), 0, 10, result, QStringLiteral("x"), nullptr));
    QCOMPARE(result, 2);
}

void TestMacroRecords::idString_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("allowZero");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<quint64>("expected");
    QTest::newRow("7") << QJsonValue(QStringLiteral("7")) << false << true << quint64(7);
    QTest::newRow("0 with allowZero") << QJsonValue(QStringLiteral("0")) << true << true << quint64(0);
    // Zero is the one well-formed ID whose acceptance depends on the flag. The malformed rows
    // below pass allowZero as true, so that they are refused for their form and not by the zero
    // rule.
    QTest::newRow("0 without allowZero") << QJsonValue(QStringLiteral("0")) << false << false << quint64(0);
    QTest::newRow("007") << QJsonValue(QStringLiteral("007")) << true << false << quint64(0);
    QTest::newRow("+7") << QJsonValue(QStringLiteral("+7")) << true << false << quint64(0);
    QTest::newRow("-7") << QJsonValue(QStringLiteral("-7")) << true << false << quint64(0);
    QTest::newRow("leading space") << QJsonValue(QStringLiteral(" 7")) << true << false << quint64(0);
    QTest::newRow("trailing space") << QJsonValue(QStringLiteral("7 ")) << true << false << quint64(0);
    QTest::newRow("empty") << QJsonValue(QString()) << true << false << quint64(0);
    QTest::newRow("hex") << QJsonValue(QStringLiteral("0x7")) << true << false << quint64(0);
    // An ID has to be a JSON string; the number 7 is refused although the text "7" is accepted.
    QTest::newRow("JSON number") << QJsonValue(7) << true << false << quint64(0);
    // 18446744073709551615 is 2^64 - 1, the largest quint64. The next row is one higher and must
    // be refused instead of wrapping round to 0.
    QTest::newRow("largest") << QJsonValue(QStringLiteral("18446744073709551615")) << false << true
                             << std::numeric_limits<quint64>::max();
    QTest::newRow("one past 64 bits") << QJsonValue(QStringLiteral("18446744073709551616")) << false
                                      << false << quint64(0);
}

void TestMacroRecords::idString()
{
    QFETCH(QJsonValue, value);
    QFETCH(bool, allowZero);
    QFETCH(bool, accepted);
    QFETCH(quint64, expected);
    // 99 is not an expected ID in the table, so finding it after a refusal proves that the out
    // parameter was not written.
    quint64 id = 99;
    QString error;
    QCOMPARE(readJsonIdString(value, id, QStringLiteral("itemId"), &error, allowZero), accepted);
    if (accepted) {
        QCOMPARE(id, expected);
    } else {
        QCOMPARE(id, 99u);
        // There is one message for every refusal, so a forbidden zero reads the same as a
        // malformed or overflowing ID.
        QCOMPARE(error, QStringLiteral("itemId must be an integer ID string."));
    }
}

void TestMacroRecords::setErrorTextReturnsFalse()
{
    QString error;
    // The function returns false even when it stores the text, so a caller can report and fail in
    // a single return statement. With a null pointer the text is dropped and the result stays
    // false.
    QVERIFY(!setErrorText(&error, QStringLiteral("Broken.")));
    QCOMPARE(error, QStringLiteral("Broken."));
    QVERIFY(!setErrorText(nullptr, QStringLiteral("Ignored.")));
}

void TestMacroRecords::stepEqualitySeesTheZone()
{
    MacroStep a;
    // 09:00 at an offset of 3600 seconds is 08:00 UTC. QDateTime's own == compares instants and
    // would call the two spellings equal, so the step's equality has to look at the offset as
    // well.
    a.scheduledAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::OffsetFromUTC, 3600);
    MacroStep b = a;
    QVERIFY(a == b);
    // The same instant written with another offset is a different schedule.
    b.scheduledAt = a.scheduledAt.toOffsetFromUtc(0);
    QCOMPARE(b.scheduledAt.toMSecsSinceEpoch(), a.scheduledAt.toMSecsSinceEpoch());
    QVERIFY(!(a == b));
    // Resetting b to a before each change leaves one field different at a time. The copy also
    // brings the ID along, which would otherwise make the steps unequal by itself.
    b = a;
    b.value = 0.5;
    QVERIFY(!(a == b));
    b = a;
    b.settingsPatch.insert(QStringLiteral("inPointMs"), 1);
    QVERIFY(!(a == b));
}

PLOVIS_TEST_GUILESS_MAIN(TestMacroRecords)
#include "tst_macrorecords.moc"
