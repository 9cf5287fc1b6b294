#include "playlist/macrovalidation.h"

#include "playlist/clipsettingspatch.h"
#include "playlist/uuidtext.h"

#include <QJsonValue>

#include <array>
#include <cmath>

namespace {

// One pass: a macro name holding "%1" is text, not a place for the step number.
QString stepPrefix(const MacroDefinition& macro, qsizetype stepIndex)
{
    return QStringLiteral("Macro %1, step %2: ").arg(macro.name, QString::number(stepIndex + 1));
}

bool checkRuntimeSetting(const MacroStep& step, QString* errorText)
{
    const QString& operation = step.operation;
    if (operation == QLatin1String("masterVolume") || operation == QLatin1String("itemVolume")) {
        qint64 unused = 0;
        return readJsonIntegerInRange(QJsonValue(step.value), -960, 60, unused, operation,
                                      errorText);
    }
    if (operation == QLatin1String("mute")) {
        if (step.value != 0.0 && step.value != 1.0)
            return setErrorText(errorText, QStringLiteral("mute must be 0 or 1."));
        return true;
    }
    if (operation == QLatin1String("playbackRate")) {
        static constexpr std::array<double, 7> kRates = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0};
        for (double rate : kRates) {
            if (step.value == rate)
                return true;
        }
        return setErrorText(errorText, QStringLiteral("Unsupported playback rate."));
    }
    return setErrorText(errorText, QStringLiteral("Unknown runtime operation: %1.").arg(operation));
}

bool isTransportOperation(const QString& operation)
{
    return operation == QLatin1String("play") || operation == QLatin1String("pause")
        || operation == QLatin1String("offAir");
}

// The step tests in their fixed order; the first failing one gives the message.
bool checkStep(const MacroStep& step, const QSet<QString>& ids, QString* errorText)
{
    if (!isValidUuidText(step.id) || ids.contains(step.id))
        return setErrorText(errorText, QStringLiteral("Invalid or duplicate step ID."));
    if (macroStepTypeName(step.type).isEmpty())
        return setErrorText(errorText, QStringLiteral("Unknown step type."));
    if (!step.documentId.isEmpty() && !isValidUuidText(step.documentId))
        return setErrorText(errorText, QStringLiteral("Invalid document ID."));
    // As unsigned, a negative delay is huge and fails the same test.
    if (static_cast<quint64>(step.durationMs) > static_cast<quint64>(kMaxMacroDelayMs))
        return setErrorText(errorText, QStringLiteral("Delay must be between 0 and 7 days."));
    if (step.crossfadeDurationMs < 100 || step.crossfadeDurationMs > 60000)
        return setErrorText(errorText, QStringLiteral("Invalid crossfade duration."));
    if (!std::isfinite(step.value))
        return setErrorText(errorText, QStringLiteral("Value must be finite."));
    if (step.type == MacroStepType::RuntimeSetting && !checkRuntimeSetting(step, errorText))
        return false;
    if (step.type == MacroStepType::Transport && !isTransportOperation(step.operation))
        return setErrorText(errorText, QStringLiteral("Unknown transport operation."));
    PlaylistItemSettings patched;
    return mergeClipSettingsPatch(PlaylistItemSettings{}, step.settingsPatch, &patched, errorText,
                                  false);
}

bool targetsClip(MacroStepType type)
{
    return type == MacroStepType::Cue || type == MacroStepType::Take
        || type == MacroStepType::ItemSettings;
}

} // namespace

bool validateMacros(const QList<MacroDefinition>& macros, QString* errorText)
{
    if (macros.size() > kMaxMacroCount)
        return setErrorText(errorText, QStringLiteral("Too many macros."));
    QSet<QString> ids;  // macro and step IDs share one name space
    for (const MacroDefinition& macro : macros) {
        if (!isValidUuidText(macro.id) || ids.contains(macro.id))
            return setErrorText(errorText,
                                QStringLiteral("Macro ID is invalid or duplicated: %1.").arg(macro.id));
        ids.insert(macro.id);
        if (macro.steps.size() > kMaxMacroStepCount)
            return setErrorText(errorText, QStringLiteral("Too many macro steps."));
        for (qsizetype i = 0; i < macro.steps.size(); ++i) {
            const MacroStep& step = macro.steps.at(i);
            QString stepError;
            if (!checkStep(step, ids, &stepError))
                return setErrorText(errorText, stepPrefix(macro, i) + stepError);
            ids.insert(step.id);
        }
    }
    if (errorText)
        errorText->clear();
    return true;
}

QStringList checkGotoTarget(const QList<MacroDefinition>& macros, const QString& documentId,
                            const QSet<quint64>& itemIds)
{
    QStringList issues;
    for (const MacroDefinition& macro : macros) {
        for (qsizetype i = 0; i < macro.steps.size(); ++i) {
            const MacroStep& step = macro.steps.at(i);
            if (!step.enabled || !targetsClip(step.type))
                continue;
            const bool sameDocument = step.documentId == documentId;
            if (!sameDocument) {
                issues << stepPrefix(macro, i)
                        + QStringLiteral("Target belongs to a different or unassigned document.");
            } else if (step.itemId == 0 || !itemIds.contains(step.itemId)) {
                issues << stepPrefix(macro, i)
                        + QStringLiteral("Target clip %1 is missing.").arg(step.itemId);
            }
            const QJsonValue target = step.settingsPatch.value(QLatin1String("gotoTargetItemId"));
            if (step.type != MacroStepType::ItemSettings || !target.isString())
                continue;
            bool ok = false;
            quint64 targetId = target.toString().toULongLong(&ok, 10);
            if (!ok)
                targetId = 0;
            if (!sameDocument || !itemIds.contains(targetId))
                issues << stepPrefix(macro, i)
                        + QStringLiteral("GOTO target is missing or belongs to another document.");
        }
    }
    return issues;
}
