/*
 * Compares macro steps, maps step types to their text forms, and reads integers and IDs out of
 * JSON values without silent rounding or wrapping. The readers report failure through
 * setErrorText(), whose constant false becomes their own result, and they write their output
 * argument only on success.
 */
#include "playlist/macrorecords.h"

#include <QTimeZone>
#include <QVariant>

#include <array>
#include <cmath>

namespace {

// Indexed by the numeric value of MacroStepType, so the order must match the enumeration: Delay is
// 3 and finds "delay". parseMacroStepType() turns the index back into the type.
constexpr std::array<const char*, 9> kStepTypeNames = {
    "cue", "take", "waitUntil", "delay", "itemSettings", "runtimeSetting", "transport",
    "manualWait", "note",
};

// 2^63 exactly; every double in [-2^63, 2^63) converts to qint64 without overflow.
constexpr double kTwoPow63 = 9223372036854775808.0;

} // namespace

// QDateTime's own comparison looks at the instant, so 12:00Z equals 14:00+02:00; the time spec,
// offset and zone are compared as well to tell such times apart. A step whose value is NaN is
// unequal even to itself.
bool operator==(const MacroStep& a, const MacroStep& b)
{
    const bool sameSchedule = a.scheduledAt == b.scheduledAt
        && a.scheduledAt.timeSpec() == b.scheduledAt.timeSpec()
        && a.scheduledAt.offsetFromUtc() == b.scheduledAt.offsetFromUtc()
        && a.scheduledAt.timeZone() == b.scheduledAt.timeZone();
    return a.id == b.id && a.enabled == b.enabled && a.type == b.type && a.itemId == b.itemId
        && a.documentId == b.documentId && a.label == b.label && sameSchedule
        && a.durationMs == b.durationMs && a.requireReady == b.requireReady
        && a.crossfade == b.crossfade && a.crossfadeDurationMs == b.crossfadeDurationMs
        && a.settingsPatch == b.settingsPatch && a.operation == b.operation && a.value == b.value;
}

QString macroStepTypeName(MacroStepType type)
{
    const auto index = static_cast<qint32>(type);
    if (index < 0 || index >= static_cast<qint32>(kStepTypeNames.size()))
        return {};
    return QString::fromLatin1(kStepTypeNames[static_cast<size_t>(index)]);
}

bool parseMacroStepType(const QString& text, MacroStepType& type)
{
    for (size_t i = 0; i < kStepTypeNames.size(); ++i) {
        if (text == QLatin1String(kStepTypeNames[i])) {
            type = static_cast<MacroStepType>(i);
            return true;
        }
    }
    return false;
}

bool setErrorText(QString* errorText, const QString& message)
{
    if (errorText)
        *errorText = message;
    return false;
}

// Going through double for every number would round integers beyond 2^53, hence the variant check
// first. Among true doubles 3.0 gives 3, while 2.5 and 2^63 give nothing.
std::optional<qint64> jsonExactInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Integers parsed from JSON keep all 64 bits; only true doubles need the range check.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double real = value.toDouble();
    if (!std::isfinite(real) || std::trunc(real) != real || real < -kTwoPow63 || real >= kTwoPow63)
        return std::nullopt;
    return static_cast<qint64>(real);
}

bool readJsonIntegerInRange(const QJsonValue& value, qint64 minimum, qint64 maximum,
                            qint64& result, const QString& name, QString* errorText)
{
    const std::optional<qint64> number = jsonExactInteger(value);
    if (!number || *number < minimum || *number > maximum) {
        return setErrorText(errorText, QStringLiteral("%1 must be an integer from %2 to %3.")
                                           .arg(name, QString::number(minimum),
                                                QString::number(maximum)));
    }
    result = *number;
    return true;
}

// Writing the parsed number out again and comparing it with the input enforces the canonical form:
// "007" parses as 7 but comes back as "7" and is refused. A value beyond 64 bits already fails in
// toULongLong().
bool readJsonIdString(const QJsonValue& value, quint64& id, const QString& name,
                      QString* errorText, bool allowZero)
{
    const auto refuse = [&] {
        return setErrorText(errorText, QStringLiteral("%1 must be an integer ID string.").arg(name));
    };
    if (!value.isString())
        return refuse();
    const QString text = value.toString();
    bool ok = false;
    const quint64 parsed = text.toULongLong(&ok, 10);
    if (!ok || (parsed == 0 && !allowZero) || QString::number(parsed) != text)
        return refuse();
    id = parsed;
    return true;
}
