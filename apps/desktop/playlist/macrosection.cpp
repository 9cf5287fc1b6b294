/*
 * Translates the macro list of a playlist document between JSON and MacroDefinition records.
 * Parsing goes down from the array to each macro and each step, stops at the first failure and
 * returns no partial list; once all macros are read, the list as a whole goes through
 * validateMacros(). Writing runs the other way and produces the keys and value forms that the
 * parser requires.
 */
#include "playlist/macrosection.h"

#include "playlist/macrovalidation.h"

#include <QJsonObject>

namespace {

constexpr qint64 kMinCrossfadeMs = 100;
constexpr qint64 kMaxCrossfadeMs = 60000;

// Steps are counted from 1 in messages, so index 0 reads "step 1". The macro name is filled in
// last, so a "%1" inside it is not taken for a placeholder.
QString invalidStep(qsizetype stepIndex, const QString& macroName)
{
    return QStringLiteral("Invalid macro step %1 in %2.").arg(stepIndex + 1).arg(macroName);
}

// Only UTC and explicit offsets name an instant; a time without either is refused.
bool readScheduledAt(const QJsonValue& value, QDateTime& scheduledAt)
{
    // Null is the written form of "no schedule" and maps to an invalid QDateTime, the same
    // convention scheduledAtToJson() uses.
    if (value.isNull()) {
        scheduledAt = QDateTime();
        return true;
    }
    if (!value.isString())
        return false;
    const QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return false;
    // A text ending in Z or +02:00 passes; one with no suffix parses as local time, which would
    // mean a different instant on another machine.
    if (parsed.timeSpec() != Qt::UTC && parsed.timeSpec() != Qt::OffsetFromUTC)
        return false;
    scheduledAt = parsed;
    return true;
}

// The conversions in parseStep() turn a wrong type into a default such as an empty string or
// false, so types must be checked beforehand. A missing key gives an undefined value and fails as
// well. The item ID, the two durations and the schedule are left out because their own readers
// check them.
bool hasStepShape(const QJsonObject& step)
{
    for (const char* key : {"id", "type", "documentId", "label", "operation"}) {
        if (!step.value(QLatin1String(key)).isString())
            return false;
    }
    for (const char* key : {"enabled", "requireReady", "crossfade"}) {
        if (!step.value(QLatin1String(key)).isBool())
            return false;
    }
    return step.value(QLatin1String("settingsPatch")).isObject()
        && step.value(QLatin1String("value")).isDouble();
}

// Fills `step` as it goes, so after a failure it may be half written and the caller must drop it.
// Shape, type and schedule errors name the step and macro; the number and ID readers leave their
// own message, which names the field.
bool parseStep(const QJsonValue& element, qsizetype stepIndex, const QString& macroName,
               MacroStep& step, QString* errorText)
{
    if (!element.isObject())
        return setErrorText(errorText, invalidStep(stepIndex, macroName));
    const QJsonObject object = element.toObject();
    MacroStepType type = MacroStepType::Note;
    if (!hasStepShape(object)
        || !parseMacroStepType(object.value(QLatin1String("type")).toString(), type))
        return setErrorText(errorText, invalidStep(stepIndex, macroName));

    // Replaces the fresh ID that the default constructor made, so a step keeps its identity across
    // saving and loading.
    step.id = object.value(QLatin1String("id")).toString();
    step.documentId = object.value(QLatin1String("documentId")).toString();
    step.label = object.value(QLatin1String("label")).toString();
    step.operation = object.value(QLatin1String("operation")).toString();
    step.enabled = object.value(QLatin1String("enabled")).toBool();
    step.requireReady = object.value(QLatin1String("requireReady")).toBool();
    step.crossfade = object.value(QLatin1String("crossfade")).toBool();
    step.value = object.value(QLatin1String("value")).toDouble();
    step.settingsPatch = object.value(QLatin1String("settingsPatch")).toObject();
    step.type = type;

    // Zero is allowed since it stands for a step without a target clip.
    if (!readJsonIdString(object.value(QLatin1String("itemId")), step.itemId,
                          QStringLiteral("itemId"), errorText, true))
        return false;
    if (!readJsonIntegerInRange(object.value(QLatin1String("durationMs")), 0, kMaxMacroDelayMs,
                                step.durationMs, QStringLiteral("durationMs"), errorText))
        return false;
    if (!readJsonIntegerInRange(object.value(QLatin1String("crossfadeDurationMs")),
                                kMinCrossfadeMs, kMaxCrossfadeMs, step.crossfadeDurationMs,
                                QStringLiteral("crossfadeDurationMs"), errorText))
        return false;
    // An absent key is undefined, neither null nor a string, and fails here too.
    if (!readScheduledAt(object.value(QLatin1String("scheduledAt")), step.scheduledAt))
        return setErrorText(errorText, invalidStep(stepIndex, macroName));
    return true;
}

bool parseMacro(const QJsonValue& element, MacroDefinition& macro, QString* errorText)
{
    // For anything but an object, toObject() gives an empty one, so the lookups below are harmless
    // and the combined check refuses the element. Version 1 and 1.0 are the same number here.
    const QJsonObject object = element.toObject();
    const QJsonValue version = object.value(QLatin1String("version"));
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue steps = object.value(QLatin1String("steps"));
    if (!element.isObject() || !version.isDouble() || version.toDouble() != 1.0 || !id.isString()
        || !name.isString() || !steps.isArray())
        return setErrorText(errorText,
                            QStringLiteral("Invalid or unsupported macro document format."));
    macro.id = id.toString();
    macro.name = name.toString();
    const QJsonArray stepArray = steps.toArray();
    // Checked before the list is reserved and any step is parsed, so an oversized array costs no
    // further work.
    if (stepArray.size() > kMaxMacroStepCount)
        return setErrorText(errorText, QStringLiteral("Too many macro steps."));
    macro.steps.reserve(stepArray.size());
    for (qsizetype i = 0; i < stepArray.size(); ++i) {
        MacroStep step;
        if (!parseStep(stepArray.at(i), i, macro.name, step, errorText))
            return false;
        macro.steps.append(std::move(step));
    }
    return true;
}

// A time in a named or local zone is written with the offset in force at that moment, so 14:00 in
// a zone two hours ahead of UTC ends in +02:00. The instant and offset are kept to the
// millisecond; the zone itself is not, and reading gives a time with a fixed offset.
QJsonValue scheduledAtToJson(const QDateTime& scheduledAt)
{
    if (!scheduledAt.isValid())
        return QJsonValue::Null;
    // UTC keeps its designator Z; everything else is written in its own offset.
    const QDateTime written = scheduledAt.timeSpec() == Qt::UTC
        ? scheduledAt
        : scheduledAt.toOffsetFromUtc(scheduledAt.offsetFromUtc());
    return written.toString(Qt::ISODateWithMs);
}

QJsonObject stepToJson(const MacroStep& step)
{
    QJsonObject object;
    object.insert(QLatin1String("id"), step.id);
    object.insert(QLatin1String("enabled"), step.enabled);
    object.insert(QLatin1String("type"), macroStepTypeName(step.type));
    // Written as a string because a quint64 can exceed the signed 64 bits a JSON integer keeps
    // here; readJsonIdString() expects exactly this decimal form.
    object.insert(QLatin1String("itemId"), QString::number(step.itemId));
    object.insert(QLatin1String("documentId"), step.documentId);
    object.insert(QLatin1String("label"), step.label);
    object.insert(QLatin1String("scheduledAt"), scheduledAtToJson(step.scheduledAt));
    object.insert(QLatin1String("durationMs"), QJsonValue(step.durationMs));
    object.insert(QLatin1String("requireReady"), step.requireReady);
    object.insert(QLatin1String("crossfade"), step.crossfade);
    object.insert(QLatin1String("crossfadeDurationMs"), QJsonValue(step.crossfadeDurationMs));
    object.insert(QLatin1String("settingsPatch"), step.settingsPatch);
    object.insert(QLatin1String("operation"), step.operation);
    object.insert(QLatin1String("value"), QJsonValue(step.value));
    return object;
}

} // namespace

// An absent key counts as success with no macros and clears any earlier error text, whereas an
// explicit null is not an array and is refused. Callers must therefore tell an empty list from an
// empty optional.
std::optional<QList<MacroDefinition>> parseMacros(const QJsonValue& value, QString* errorText)
{
    if (value.isUndefined()) {
        if (errorText)
            errorText->clear();
        return QList<MacroDefinition>();
    }
    if (!value.isArray()) {
        setErrorText(errorText, QStringLiteral("macros must be an array."));
        return std::nullopt;
    }
    const QJsonArray array = value.toArray();
    if (array.size() > kMaxMacroCount) {
        setErrorText(errorText, QStringLiteral("Too many macros."));
        return std::nullopt;
    }
    QList<MacroDefinition> macros;
    macros.reserve(array.size());
    for (const QJsonValue& element : array) {
        MacroDefinition macro;
        if (!parseMacro(element, macro, errorText))
            return std::nullopt;
        macros.append(std::move(macro));
    }
    // Runs on the complete list after every macro has been parsed, and its refusal discards the
    // whole result.
    if (!validateMacros(macros, errorText))
        return std::nullopt;
    return macros;
}

// Keeps the order of macros and steps, and an empty list gives an empty array rather than an
// absent value. No limits are checked here; the count and range checks apply on reading.
QJsonArray serializeMacros(const QList<MacroDefinition>& macros)
{
    QJsonArray array;
    for (const MacroDefinition& macro : macros) {
        QJsonArray steps;
        for (const MacroStep& step : macro.steps)
            steps.append(stepToJson(step));
        QJsonObject object;
        // parseMacro() accepts no other version, so the two must change together.
        object.insert(QLatin1String("version"), 1);
        object.insert(QLatin1String("id"), macro.id);
        object.insert(QLatin1String("name"), macro.name);
        object.insert(QLatin1String("steps"), steps);
        array.append(object);
    }
    return array;
}
