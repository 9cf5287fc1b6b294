// Macro section of the playlist document: the reader's checks in their order with their
// messages, the count limits, the written form and the round trip.

#include "playlist/macrosection.h"

#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>
#include <QUuid>

#include <functional>

namespace {

using StepEdit = std::function<void(QJsonObject&)>;

const QString kDocument = QStringLiteral("6f1c2a9e-3b7d-4e58-9a01-2c3d4e5f6a7b");

// Plain 36-character form without braces, newly drawn on each call, so that objects built from it
// do not collide in the duplicate ID check.
QString freshId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A complete step that the reader accepts as it stands, which the "defaults" row confirms. Tests
// change or remove one key from it, so a failure can be traced to that key. The ID is new per
// call, which lets the count test put thousands of these into one macro.
QJsonObject stepObject()
{
    return QJsonObject{{"id", freshId()},          {"enabled", true},
                       {"type", "note"},           {"itemId", "0"},
                       {"documentId", ""},         {"label", ""},
                       {"scheduledAt", QJsonValue::Null}, {"durationMs", 1000},
                       {"requireReady", false},    {"crossfade", false},
                       {"crossfadeDurationMs", 1000}, {"settingsPatch", QJsonObject()},
                       {"operation", ""},          {"value", 0}};
}

// The default name "Show" is part of the messages expected below, such as "Invalid macro step 1 in
// Show.", so changing it here means changing those texts too.
QJsonObject macroObject(const QJsonArray& steps, const QString& name = QStringLiteral("Show"))
{
    return QJsonObject{{"version", 1}, {"id", freshId()}, {"name", name}, {"steps", steps}};
}

// Folds the optional result and the error text into one string: empty means success, anything else
// is the failure message. The two fixed texts expose contradictions, namely success that leaves a
// text behind and failure that gives none. Since the text starts as "stale", success must actively
// clear it, and a failure that does not write shows up as "stale".
QString parseMessage(const QJsonValue& value)
{
    QString error = QStringLiteral("stale");
    const std::optional<QList<MacroDefinition>> macros = parseMacros(value, &error);
    if (macros)
        return error.isEmpty() ? QString() : QStringLiteral("success with error text");
    return error.isEmpty() ? QStringLiteral("failure without message") : error;
}

} // namespace

// QTest::addColumn and QFETCH need a registered meta type, and std::function has none of its own.
Q_DECLARE_METATYPE(StepEdit)

class TestMacroSection : public QObject {
    Q_OBJECT

private slots:
    void absentAndNull();
    void macroFormat_data();
    void macroFormat();
    void steps_data();
    void steps();
    void stepNumberAndMacroName();
    void validationRunsLast();
    void macroCountLimit();
    void stepCountLimit();
    void readValues();
    void writtenForm();
    void roundTrip();
};

void TestMacroSection::absentAndNull()
{
    QString error = QStringLiteral("stale");
    // Undefined is what QJsonObject::value() returns for a missing key, so a document without the
    // key reads as an empty list. A key that is present but null is an error, as the next check
    // shows.
    const std::optional<QList<MacroDefinition>> none = parseMacros(QJsonValue::Undefined, &error);
    QVERIFY(none && none->isEmpty());
    QVERIFY(error.isEmpty());
    QCOMPARE(parseMessage(QJsonValue::Null), QStringLiteral("macros must be an array."));
    QCOMPARE(parseMessage(QJsonObject()), QStringLiteral("macros must be an array."));
    QCOMPARE(parseMessage(QJsonArray()), QString());
    QVERIFY(!parseMacros(QJsonValue::Null));  // a null error pointer is allowed
}

void TestMacroSection::macroFormat_data()
{
    QTest::addColumn<QJsonValue>("macro");
    // One shared base, so the rows carry the same macro ID. That causes no duplicate error because
    // macroFormat() parses each row in an array of its own.
    const QJsonObject good = macroObject({});
    // Works on a copy, so rows do not affect each other. The base already holds these keys, and
    // insert() replaces the old value.
    const auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject macro = good;
        macro.insert(QLatin1String(key), value);
        return macro;
    };
    const auto without = [&](const char* key) {
        QJsonObject macro = good;
        macro.remove(QLatin1String(key));
        return macro;
    };
    QTest::newRow("not an object") << QJsonValue(QJsonArray());
    // The version must be the number 1: another number, the text "1" and a missing key are all
    // refused in the same way.
    QTest::newRow("version 2") << QJsonValue(with("version", 2));
    QTest::newRow("version text") << QJsonValue(with("version", "1"));
    QTest::newRow("no version") << QJsonValue(without("version"));
    QTest::newRow("id number") << QJsonValue(with("id", 5));
    QTest::newRow("no name") << QJsonValue(without("name"));
    QTest::newRow("steps object") << QJsonValue(with("steps", QJsonObject()));
}

void TestMacroSection::macroFormat()
{
    QFETCH(QJsonValue, macro);
    // One message covers all these rows, and it names neither the macro nor the key. At this point
    // the name itself may be what is missing.
    QCOMPARE(parseMessage(QJsonArray{macro}),
             QStringLiteral("Invalid or unsupported macro document format."));
}

void TestMacroSection::steps_data()
{
    QTest::addColumn<StepEdit>("edit");
    QTest::addColumn<QString>("message");
    const QString invalid = QStringLiteral("Invalid macro step 1 in Show.");
    // The returned edit runs in steps(), after this function has returned, so it must capture by
    // copy. Keeping just the pointer to the key works because the callers pass string literals,
    // which outlive the function.
    const auto set = [](const char* key, QJsonValue value) -> StepEdit {
        return [key, value](QJsonObject& step) { step.insert(QLatin1String(key), value); };
    };
    const auto drop = [](const char* key) -> StepEdit {
        return [key](QJsonObject& step) { step.remove(QLatin1String(key)); };
    };
    // The control row: if the unedited step were refused, the refusals below would say nothing
    // about the key they change.
    QTest::newRow("defaults") << StepEdit([](QJsonObject&) {}) << QString();
    // A missing key or a wrong JSON type gives the general message with step number and macro
    // name. The ID and integer keys further down have messages of their own, which name the key
    // instead.
    QTest::newRow("id number") << set("id", 1) << invalid;
    QTest::newRow("label missing") << drop("label") << invalid;
    QTest::newRow("enabled text") << set("enabled", "true") << invalid;
    QTest::newRow("settingsPatch null") << set("settingsPatch", QJsonValue::Null) << invalid;
    QTest::newRow("value text") << set("value", "1") << invalid;
    QTest::newRow("type Cue") << set("type", "Cue") << invalid;
    QTest::newRow("type cue") << set("type", "cue") << QString();
    QTest::newRow("itemId 0") << set("itemId", "0") << QString();
    // Leading zeros, signs, spaces and plain JSON numbers are refused, so an accepted ID has a
    // single spelling.
    QTest::newRow("itemId 007") << set("itemId", "007")
                                << QStringLiteral("itemId must be an integer ID string.");
    QTest::newRow("itemId +7") << set("itemId", "+7")
                               << QStringLiteral("itemId must be an integer ID string.");
    QTest::newRow("itemId space") << set("itemId", " 7")
                                  << QStringLiteral("itemId must be an integer ID string.");
    QTest::newRow("itemId number") << set("itemId", 7)
                                   << QStringLiteral("itemId must be an integer ID string.");
    // The upper limit is inclusive: 604800000 ms, which is 7 days, passes, and one millisecond
    // more is refused.
    QTest::newRow("durationMs 7 days") << set("durationMs", 604800000) << QString();
    QTest::newRow("durationMs one over") << set("durationMs", 604800001)
        << QStringLiteral("durationMs must be an integer from 0 to 604800000.");
    QTest::newRow("durationMs 1.5") << set("durationMs", 1.5)
        << QStringLiteral("durationMs must be an integer from 0 to 604800000.");
    // Unlike the delay, the crossfade has a lower limit above zero: 99 is refused, while
    // readValues() shows that 100 passes.
    QTest::newRow("crossfade 99") << set("crossfadeDurationMs", 99)
        << QStringLiteral("crossfadeDurationMs must be an integer from 100 to 60000.");
    QTest::newRow("crossfade 60000") << set("crossfadeDurationMs", 60000) << QString();
    // Null means "no schedule" and passes in the unedited step, but the key itself has to be
    // there.
    QTest::newRow("scheduledAt missing") << drop("scheduledAt") << invalid;
    // Without Z or an offset the text names no fixed instant, since it would depend on the time
    // zone of the machine that reads it. It is refused, not taken as local time.
    QTest::newRow("scheduledAt local") << set("scheduledAt", "2026-12-21T09:30:00.000") << invalid;
    QTest::newRow("scheduledAt garbage") << set("scheduledAt", "tomorrow") << invalid;
    QTest::newRow("scheduledAt number") << set("scheduledAt", 5) << invalid;
    QTest::newRow("scheduledAt UTC") << set("scheduledAt", "2026-12-21T09:30:00Z") << QString();
    QTest::newRow("scheduledAt offset ms") << set("scheduledAt", "2026-12-21T09:30:00.125-05:00")
                                           << QString();
    // The typed keys are read before the schedule: their message wins.
    QTest::newRow("bad itemId and schedule")
        << StepEdit([](QJsonObject& step) {
               step.insert("itemId", "x");
               step.remove("scheduledAt");
           })
        << QStringLiteral("itemId must be an integer ID string.");
    // The shape tests come before the typed keys.
    QTest::newRow("bad type and itemId")
        << StepEdit([](QJsonObject& step) {
               step.insert("itemId", "x");
               step.insert("type", "jump");
           })
        << invalid;
    QTest::newRow("extra keys ignored") << set("comment", "hello") << QString();
}

void TestMacroSection::steps()
{
    QFETCH(StepEdit, edit);
    QFETCH(QString, message);
    // A new step per row, because the edit changes it in place. It is the first step of a macro
    // named Show, which is where "step 1 in Show" in the expected messages comes from.
    QJsonObject step = stepObject();
    edit(step);
    QCOMPARE(parseMessage(QJsonArray{macroObject({step})}), message);
}

void TestMacroSection::stepNumberAndMacroName()
{
    QJsonObject bad = stepObject();
    // "Take" with a capital is not a known type, which makes this the faulty step. Steps are
    // counted from 1 within their own macro, so the message says 3 and does not count the step of
    // the first macro.
    bad.insert("type", "Take");
    const QJsonArray macros{macroObject({stepObject()}, QStringLiteral("First")),
                            macroObject({stepObject(), stepObject(), bad}, QStringLiteral("Late show"))};
    QCOMPARE(parseMessage(macros), QStringLiteral("Invalid macro step 3 in Late show."));
}

void TestMacroSection::validationRunsLast()
{
    // Well-formed but invalid: validateMacros' message, unchanged.
    QJsonObject step = stepObject();
    step.insert("type", "transport");
    // The reader accepts an operation of any wording here, and the later validation refuses "Play"
    // because it knows "play" in lower case. The "Macro Show, step 1: " form of the message shows
    // which stage spoke.
    step.insert("operation", "Play");
    QCOMPARE(parseMessage(QJsonArray{macroObject({step})}),
             QStringLiteral("Macro Show, step 1: Unknown transport operation."));
    QJsonObject macro = macroObject({});
    // The nil UUID is a string of the right shape, so it passes the format test and is refused by
    // the ID check that follows.
    macro.insert("id", "00000000-0000-0000-0000-000000000000");
    QCOMPARE(parseMessage(QJsonArray{macro}),
             QStringLiteral("Macro ID is invalid or duplicated: 00000000-0000-0000-0000-000000000000."));
}

void TestMacroSection::macroCountLimit()
{
    QJsonArray macros;
    // 1000 is the highest accepted count. The IDs must differ, or validation would refuse the list
    // for a reason other than its length.
    for (int i = 0; i < 1000; ++i)
        macros.append(macroObject({}));
    QCOMPARE(parseMessage(macros), QString());
    // One more is refused before any macro is read, even a broken one.
    macros.append(QJsonValue(7));
    // Element 1001 is a number, not an object. If the macros were read before being counted, the
    // format message would appear here instead.
    QCOMPARE(parseMessage(macros), QStringLiteral("Too many macros."));
}

void TestMacroSection::stepCountLimit()
{
    QJsonArray steps;
    for (int i = 0; i < 10000; ++i)
        steps.append(stepObject());
    // 10000 steps in one macro still pass. The number 7 added next is no valid step, so a reader
    // that went through the steps before counting them would complain about step 10001.
    QCOMPARE(parseMessage(QJsonArray{macroObject(steps)}), QString());
    // One more is refused before the steps are read.
    steps.append(QJsonValue(7));
    QCOMPARE(parseMessage(QJsonArray{macroObject(steps)}), QStringLiteral("Too many macro steps."));
}

void TestMacroSection::readValues()
{
    QJsonObject step = stepObject();
    // The values from here on differ from the defaults of MacroStep, so a key that the reader
    // forgot to copy would leave its default behind and fail the matching check.
    step.insert("enabled", false);
    step.insert("type", "take");
    // 2^64 - 2 fits neither a signed 64-bit integer nor, exactly, a double, which would round it
    // to 2^64. It survives only if the text is read as an unsigned integer throughout.
    step.insert("itemId", "18446744073709551614");
    step.insert("documentId", kDocument);
    step.insert("label", "Opening");
    step.insert("scheduledAt", "2026-12-21T18:30:00.250+09:00");
    step.insert("durationMs", 0);
    step.insert("requireReady", true);
    step.insert("crossfade", true);
    step.insert("crossfadeDurationMs", 100);
    step.insert("settingsPatch", QJsonObject{{"nominalVolumeTenthsDb", -30}});
    // The wording of the operation is free here because the step is a take; validation restricts
    // it on transport and runtime setting steps.
    step.insert("operation", "anything");
    step.insert("value", 2.5);
    const QJsonObject macro = macroObject({step}, QStringLiteral("Show"));
    const std::optional<QList<MacroDefinition>> macros = parseMacros(QJsonArray{macro});
    QVERIFY(macros);
    QCOMPARE(macros->size(), 1);
    QCOMPARE(macros->at(0).id, macro.value("id").toString());
    QCOMPARE(macros->at(0).name, QStringLiteral("Show"));
    const MacroStep& read = macros->at(0).steps.at(0);
    QCOMPARE(read.id, step.value("id").toString());
    QCOMPARE(read.enabled, false);
    QCOMPARE(read.type, MacroStepType::Take);
    QCOMPARE(read.itemId, Q_UINT64_C(18446744073709551614));
    QCOMPARE(read.documentId, kDocument);
    QCOMPARE(read.label, QStringLiteral("Opening"));
    // 18:30:00.250 at +09:00 is 09:30:00.250 UTC. The instant and the offset are checked
    // separately, because comparing two QDateTime values says nothing about the offset.
    QCOMPARE(read.scheduledAt.toUTC(), QDateTime(QDate(2026, 12, 21), QTime(9, 30, 0, 250), Qt::UTC));
    QCOMPARE(read.scheduledAt.offsetFromUtc(), 9 * 3600);
    QCOMPARE(read.durationMs, 0);
    QCOMPARE(read.requireReady, true);
    QCOMPARE(read.crossfade, true);
    QCOMPARE(read.crossfadeDurationMs, 100);
    QCOMPARE(read.settingsPatch, (QJsonObject{{"nominalVolumeTenthsDb", -30}}));
    QCOMPARE(read.operation, QStringLiteral("anything"));
    QCOMPARE(read.value, 2.5);
}

void TestMacroSection::writtenForm()
{
    MacroDefinition macro;
    macro.name = QStringLiteral("Show");
    MacroStep step;
    step.itemId = 42;
    step.scheduledAt = QDateTime(QDate(2026, 12, 21), QTime(9, 30), Qt::UTC);
    MacroStep local;
    // A time zone built from a fixed number of seconds, so the expected +02:00 does not depend on
    // the machine's zone data or on summer time.
    local.scheduledAt = QDateTime(QDate(2026, 6, 1), QTime(12, 0), QTimeZone(2 * 3600));
    MacroStep none;
    // The three steps cover the written forms of the schedule: UTC, a zone with an offset, and no
    // time at all.
    macro.steps = {step, local, none};
    const QJsonArray written = serializeMacros({macro});
    const QJsonObject object = written.at(0).toObject();
    // QJsonObject returns its keys sorted, so the expected lists are alphabetical and do not
    // reflect the order of writing. Comparing the full list also catches a key that was added or
    // dropped.
    QCOMPARE(object.keys(), (QStringList{"id", "name", "steps", "version"}));
    QCOMPARE(object.value("version"), QJsonValue(1));
    const QJsonArray steps = object.value("steps").toArray();
    const QJsonObject first = steps.at(0).toObject();
    QCOMPARE(first.keys(), (QStringList{"crossfade", "crossfadeDurationMs", "documentId",
                                        "durationMs", "enabled", "id", "itemId", "label",
                                        "operation", "requireReady", "scheduledAt",
                                        "settingsPatch", "type", "value"}));
    // The item ID is written as a string, which is the one form the reader accepts.
    QCOMPARE(first.value("itemId"), QJsonValue(QStringLiteral("42")));
    QCOMPARE(first.value("type"), QJsonValue(QStringLiteral("note")));
    // Milliseconds are written even when they are zero, and UTC ends in Z, not in +00:00.
    QCOMPARE(first.value("scheduledAt"), QJsonValue(QStringLiteral("2026-12-21T09:30:00.000Z")));
    // A zone is written in its own offset at that instant.
    QCOMPARE(steps.at(1).toObject().value("scheduledAt"),
             QJsonValue(QStringLiteral("2026-06-01T12:00:00.000+02:00")));
    // A default step has an invalid date, which is written as null. The key stays in place because
    // the reader refuses a step without it.
    QCOMPARE(steps.at(2).toObject().value("scheduledAt"), QJsonValue(QJsonValue::Null));
    QCOMPARE(serializeMacros({}), QJsonArray());
}

void TestMacroSection::roundTrip()
{
    MacroDefinition macro;
    macro.name = QStringLiteral("Round");
    MacroStep utc;
    utc.type = MacroStepType::WaitUntil;
    // The 7 milliseconds are there to be lost if either direction rounds the time to whole
    // seconds.
    utc.scheduledAt = QDateTime(QDate(2026, 12, 21), QTime(9, 30, 0, 7), Qt::UTC);
    MacroStep offset;
    offset.type = MacroStepType::RuntimeSetting;
    // Reading back includes validation, so a runtime setting step needs a known operation and a
    // permitted value: 1.25 is one of the accepted playback rates.
    offset.operation = QStringLiteral("playbackRate");
    offset.value = 1.25;
    // -9000 seconds is -02:30, a negative offset that is not a whole hour, so the sign and the
    // minutes both have to survive the trip through text.
    offset.scheduledAt = QDateTime(QDate(2026, 12, 21), QTime(18, 0), Qt::OffsetFromUTC, -9000);
    MacroStep local;
    local.scheduledAt = QDateTime(QDate(2026, 12, 21), QTime(10, 0), Qt::LocalTime);
    macro.steps = {utc, offset, local};

    // Through text, as in a file.
    const QByteArray text = QJsonDocument(serializeMacros({macro})).toJson();
    QString error;
    const std::optional<QList<MacroDefinition>> read =
        parseMacros(QJsonDocument::fromJson(text).array(), &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(read->size(), 1);
    QCOMPARE(read->at(0).steps.at(0), utc);
    // Step equality covers the offset as well as the instant, so this one comparison checks the
    // whole schedule along with the other fields.
    QCOMPARE(read->at(0).steps.at(1), offset);
    // A local time comes back as the same instant in its offset.
    QCOMPARE(read->at(0).steps.at(2).scheduledAt, local.scheduledAt);
    // The text holds an offset but no "local time" marker, so the step as a whole is not compared
    // here, just its instant and its offset.
    QCOMPARE(read->at(0).steps.at(2).scheduledAt.offsetFromUtc(), local.scheduledAt.offsetFromUtc());
}

PLOVIS_TEST_GUILESS_MAIN(TestMacroSection)
#include "tst_macrosection.moc"
