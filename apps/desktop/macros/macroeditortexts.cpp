#include "macros/macroeditortexts.h"

#include <QDateTime>
#include <QLocale>

QString localizedText(bool japanese, const char* japaneseText, const char* englishText)
{
    return QString::fromUtf8(japanese ? japaneseText : englishText);
}

bool macroStepHasTarget(MacroStepType type)
{
    return type == MacroStepType::Cue || type == MacroStepType::Take || type == MacroStepType::ItemSettings;
}

QString stepTypeDisplayName(bool japanese, MacroStepType type)
{
    switch (type) {
    case MacroStepType::Cue:
        return localizedText(japanese, "スタンバイ", "Prepare for ON AIR");
    case MacroStepType::Take:
        return QStringLiteral("ON AIR");
    case MacroStepType::WaitUntil:
        return localizedText(japanese, "時刻まで待機", "Wait until");
    case MacroStepType::Delay:
        return localizedText(japanese, "ディレイ", "Delay");
    case MacroStepType::ItemSettings:
        return localizedText(japanese, "クリップ設定変更", "Clip settings");
    case MacroStepType::RuntimeSetting:
        return localizedText(japanese, "運用設定変更", "Runtime setting");
    case MacroStepType::Transport:
        return localizedText(japanese, "再生操作", "ON AIR transport");
    case MacroStepType::ManualWait:
        return localizedText(japanese, "手動再開待ち", "Wait for resume");
    case MacroStepType::Note:
        return localizedText(japanese, "メモ", "Note");
    }
    return {};
}

const QList<MacroStepType>& allStepTypes()
{
    static const QList<MacroStepType> types{
        MacroStepType::Cue,          MacroStepType::Take,           MacroStepType::WaitUntil,
        MacroStepType::Delay,        MacroStepType::ItemSettings,   MacroStepType::RuntimeSetting,
        MacroStepType::Transport,    MacroStepType::ManualWait,     MacroStepType::Note};
    return types;
}

QString dateTimeText(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return {};
    return QLocale().toString(dateTime, QLocale::ShortFormat) + QLatin1Char(' ') + dateTime.timeZoneAbbreviation();
}

QString shortestNumberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
