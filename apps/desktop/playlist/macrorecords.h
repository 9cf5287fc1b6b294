#pragma once

// Macro records carried by a playlist document. Plain values, GUI thread or any thread.

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <optional>

enum class MacroStepType : qint32 {
    Cue = 0,
    Take = 1,
    WaitUntil = 2,
    Delay = 3,
    ItemSettings = 4,
    RuntimeSetting = 5,
    Transport = 6,
    ManualWait = 7,
    Note = 8,
};

// One step. Every step carries every field; its type decides which ones the runner reads.
struct MacroStep {
    QString id;                     // UUID text without braces, fresh per default-constructed step
    bool enabled = true;
    MacroStepType type = MacroStepType::Note;
    quint64 itemId = 0;             // target clip; 0 = none
    QString documentId;             // UUID text of the target's document; empty = unassigned
    QString label;
    QDateTime scheduledAt;          // invalid = none
    qint64 durationMs = 1000;
    bool requireReady = false;
    bool crossfade = false;
    qint64 crossfadeDurationMs = 1000;
    QJsonObject settingsPatch;
    QString operation;
    double value = 0.0;

    MacroStep() : id(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}
    // Field by field; scheduledAt must also agree in its zone or offset, not only the instant.
    friend bool operator==(const MacroStep& a, const MacroStep& b);
};

struct MacroDefinition {
    QString id;                     // UUID text without braces, fresh per default-constructed macro
    QString name;
    QList<MacroStep> steps;

    MacroDefinition() : id(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}
    friend bool operator==(const MacroDefinition&, const MacroDefinition&) = default;
};

// Text form of a step type; empty for a value outside the enumeration.
QString macroStepTypeName(MacroStepType type);
// True and `type` set when `text` is exactly one of the text forms; `type` untouched otherwise.
bool parseMacroStepType(const QString& text, MacroStepType& type);

// Stores `message` in `errorText` when given; always returns false so failures read
// `return setErrorText(errorText, ...)`.
bool setErrorText(QString* errorText, const QString& message);

// The exact integer a JSON number holds, when it is finite, integral and within qint64; the
// range is checked on the double before any conversion.
std::optional<qint64> jsonExactInteger(const QJsonValue& value);

// A JSON number with no fractional part in [minimum, maximum]; strings are refused.
// Failure: "<name> must be an integer from <minimum> to <maximum>."
bool readJsonIntegerInRange(const QJsonValue& value, qint64 minimum, qint64 maximum,
                            qint64& result, const QString& name, QString* errorText);
// A JSON string holding an unsigned 64-bit decimal in canonical form (no sign, no leading zero,
// no spaces); 0 only with allowZero. Failure: "<name> must be an integer ID string."
bool readJsonIdString(const QJsonValue& value, quint64& id, const QString& name,
                      QString* errorText, bool allowZero);

Q_DECLARE_METATYPE(MacroStepType)
Q_DECLARE_METATYPE(MacroStep)
Q_DECLARE_METATYPE(MacroDefinition)
