#include "macros/widgets/clipsettingspatcheditor.h"

#include "macros/macroeditortexts.h"
#include "macros/macrorunner.h"
#include "macros/widgets/macrostepdetailspanel.h"
#include "playlist/playlistmodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>

namespace {

constexpr int kMaxRepeatCount = 9999;

QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

QString idText(quint64 itemId)
{
    return itemId == 0 ? QString() : QString::number(itemId);
}

} // namespace

QJsonValue patchValue(const QJsonObject& patch, const QString& keyPath)
{
    const QStringList parts = keyPath.split(QLatin1Char('.'));
    if (parts.size() == 1)
        return patch.contains(parts.at(0)) ? patch.value(parts.at(0)) : QJsonValue(QJsonValue::Undefined);
    const QJsonObject nested = patch.value(parts.at(0)).toObject();
    return nested.contains(parts.at(1)) ? nested.value(parts.at(1)) : QJsonValue(QJsonValue::Undefined);
}

void setPatchValue(QJsonObject& patch, const QString& keyPath, const QJsonValue& value)
{
    const QStringList parts = keyPath.split(QLatin1Char('.'));
    if (parts.size() == 1) {
        if (value.isUndefined())
            patch.remove(parts.at(0));
        else
            patch.insert(parts.at(0), value);
        return;
    }
    QJsonObject nested = patch.value(parts.at(0)).toObject();
    if (value.isUndefined())
        nested.remove(parts.at(1));
    else
        nested.insert(parts.at(1), value);
    if (nested.isEmpty())
        patch.remove(parts.at(0));
    else
        patch.insert(parts.at(0), nested);
}

ClipSettingsPatchEditor::ClipSettingsPatchEditor(PatchEditorHooks hooks, QFormLayout* form, const MacroStep& step,
                                                 QWidget* parent)
    : QObject(parent)
    , hooks_(std::move(hooks))
    , form_(form)
    , parent_(parent)
    , initialPatch_(step.settingsPatch)
{
    addSettings(step);
}

QString ClipSettingsPatchEditor::localized(const char* japaneseText, const char* englishText) const
{
    return localizedText(hooks_.japanese, japaneseText, englishText);
}

QJsonValue ClipSettingsPatchEditor::effective(const QString& keyPath, const QJsonValue& fallback) const
{
    const QJsonValue value = patchValue(initialPatch_, keyPath);
    return value.isUndefined() ? fallback : value;
}

void ClipSettingsPatchEditor::addSettings(const MacroStep& step)
{
    form_->addRow(wrappedLabel(localized("変更する欄にチェックを入れてください。未指定の設定は維持します。",
                                         "Check each field to change. Other settings are preserved."),
                               parent_));
    const std::optional<PlaylistItem> clip = hooks_.model ? hooks_.model->item(step.itemId) : std::nullopt;
    // Without the clip the form shows a new clip's settings.
    const PlaylistItemSettings settings = clip ? clip->settings : PlaylistItemSettings{};
    const QString seconds = QStringLiteral(" s");

    addChoiceField(QStringLiteral("startMode"), QStringLiteral("START MODE"), {QStringLiteral("pause"), QStringLiteral("play")},
                   int(settings.startMode));
    addSwitchField(QStringLiteral("fadeIn.enabled"), QStringLiteral("Fade In"), settings.fadeIn.enabled);
    addNumberField(QStringLiteral("fadeIn.durationMs"), localized("Fade In秒数", "Fade In duration"),
                   settings.fadeIn.durationMs, 0.1, 60.0, 1000.0, 3, seconds, false);
    addChoiceField(QStringLiteral("endMode"), QStringLiteral("END MODE"),
                   {QStringLiteral("stop"), QStringLiteral("pause"), QStringLiteral("repeat"), QStringLiteral("next"),
                    QStringLiteral("goto")},
                   int(settings.endMode));
    addSwitchField(QStringLiteral("fadeOut.enabled"), QStringLiteral("Fade Out"), settings.fadeOut.enabled);
    addNumberField(QStringLiteral("fadeOut.durationMs"), localized("Fade Out秒数", "Fade Out duration"),
                   settings.fadeOut.durationMs, 0.1, 60.0, 1000.0, 3, seconds, false);
    addSwitchField(QStringLiteral("endCrossfade.enabled"), QStringLiteral("End Crossfade"), settings.endCrossfade.enabled);
    addNumberField(QStringLiteral("endCrossfade.durationMs"), localized("End Crossfade秒数", "End Crossfade duration"),
                   settings.endCrossfade.durationMs, 0.1, 60.0, 1000.0, 3, seconds, false);
    addRepeatCountField(settings.repeatCount);
    addChoiceField(QStringLiteral("repeatEndMode"), localized("REPEAT終了後", "After REPEAT"),
                   {QStringLiteral("stop"), QStringLiteral("pause"), QStringLiteral("next"), QStringLiteral("goto")},
                   int(settings.repeatEndMode));
    addGotoField(settings.gotoTargetItemId);
    addNumberField(QStringLiteral("inPointMs"), QStringLiteral("In"), settings.inPointMs, 0.0, 604800.0, 1000.0, 3,
                   seconds, false);
    addNumberField(QStringLiteral("outPointMs"), QStringLiteral("Out"), settings.outPointMs.value_or(-1000), 0.0,
                   604800.0, 1000.0, 3, seconds, true);
    addNumberField(QStringLiteral("nominalVolumeTenthsDb"), localized("規定音量", "Nominal volume"),
                   settings.nominalVolumeTenthsDb, -96.0, 6.0, 10.0, 1, QStringLiteral(" dB"), false);
    addNumberField(QStringLiteral("nominalAudioDelayFrames"), localized("規定音声ディレイ", "Nominal audio delay"),
                   settings.nominalAudioDelayFrames, 0.0, 6.0, 1.0, 0, localized(" フレーム", " frames"), false);

    auto* apply = new QPushButton(localized("クリップへ今すぐ適用", "Apply to clip now"), parent_);
    apply->setObjectName(QStringLiteral("macroApplyItemSettingsButton"));
    apply->setEnabled(clip.has_value());
    form_->addRow(apply);
    connect(apply, &QAbstractButton::clicked, this, [this] { applySettingsNow(); });
    form_->addRow(wrappedLabel(localized("この操作はプレイリストを今すぐ変更します。ステップ実行時にも同じ差分を適用します。",
                                         "This changes the playlist immediately. The same patch is also applied when "
                                         "this step runs."),
                               parent_));
}

PatchFieldBinding ClipSettingsPatchEditor::addPatchRow(const QString& keyPath, const QString& label, QWidget* editor,
                                                       std::function<QJsonValue()> read)
{
    PatchFieldBinding binding;
    binding.editor = this;
    binding.enable = new QCheckBox(label, parent_);
    binding.keyPath = keyPath;
    binding.read = std::move(read);
    binding.enable->setObjectName(QStringLiteral("macroPatchEnable_") + keyPath);
    editor->setObjectName(QStringLiteral("macroPatchValue_") + keyPath);
    editor->setAccessibleName(label);
    // A null entry is present too: it is the "Infinite" or "Unset" value.
    const bool present = !patchValue(initialPatch_, keyPath).isUndefined();
    binding.enable->setChecked(present);
    editor->setEnabled(present);
    form_->addRow(binding.enable, editor);
    connect(binding.enable, &QAbstractButton::toggled, this, [this, binding, editor](bool checked) {
        editor->setEnabled(checked);
        togglePatchField(binding, checked);
    });
    return binding;
}

void ClipSettingsPatchEditor::addChoiceField(const QString& keyPath, const QString& label, const QStringList& options,
                                             int currentIndex)
{
    auto* combo = new QComboBox(parent_);
    for (const QString& option : options)
        combo->addItem(option.toUpper(), option);
    const QString fallback = currentIndex >= 0 && currentIndex < options.size() ? options.at(currentIndex) : QString();
    const QString value = effective(keyPath, fallback).toString();
    int index = -1;
    for (int i = 0; i < options.size(); ++i) {
        if (options.at(i) == value)
            index = i;
    }
    combo->setCurrentIndex(index);
    const PatchFieldBinding binding =
        addPatchRow(keyPath, label, combo, [combo] { return QJsonValue(combo->currentData().toString()); });
    connect(combo, &QComboBox::currentIndexChanged, this, [this, binding] { updatePatchField(binding); });
}

void ClipSettingsPatchEditor::addSwitchField(const QString& keyPath, const QString& label, bool value)
{
    auto* combo = new QComboBox(parent_);
    combo->addItem(QStringLiteral("OFF"), false);
    combo->addItem(QStringLiteral("ON"), true);
    combo->setCurrentIndex(effective(keyPath, value).toBool() ? 1 : 0);
    const PatchFieldBinding binding =
        addPatchRow(keyPath, label, combo, [combo] { return QJsonValue(combo->currentData().toBool()); });
    connect(combo, &QComboBox::currentIndexChanged, this, [this, binding] { updatePatchField(binding); });
}

void ClipSettingsPatchEditor::addNumberField(const QString& keyPath, const QString& label, qint64 value,
                                             double minimum, double maximum, double scale, int decimals,
                                             const QString& suffix, bool allowUnset)
{
    auto* box = new QDoubleSpinBox(parent_);
    box->setDecimals(decimals);
    box->setRange(allowUnset ? minimum - 1.0 : minimum, maximum);
    if (allowUnset)
        box->setSpecialValueText(localized("未指定", "Unset"));
    box->setSingleStep(decimals == 0 ? 1.0 : 0.1);
    box->setSuffix(suffix);
    const QJsonValue shown = effective(keyPath, QJsonValue(double(value)));
    box->setValue(shown.isNull() ? minimum - 1.0 : shown.toDouble() / scale);
    // Whole units of the stored form, halves away from zero; the range is checked before the
    // conversion so no double outside it becomes an integer.
    const auto lowest = qint64(std::llround(minimum * scale));
    const auto highest = qint64(std::llround(maximum * scale));
    const PatchFieldBinding binding =
        addPatchRow(keyPath, label, box, [box, minimum, scale, lowest, highest, allowUnset]() -> QJsonValue {
            if (allowUnset && box->value() < minimum)
                return QJsonValue(QJsonValue::Null);
            return QJsonValue(roundedScaled(box->value(), scale, lowest, highest));
        });
    connect(box, &QDoubleSpinBox::valueChanged, this, [this, binding] { updatePatchField(binding); });
}

void ClipSettingsPatchEditor::addRepeatCountField(qint32 repeatCount)
{
    const QString keyPath = QStringLiteral("repeatCount");
    auto* box = new QSpinBox(parent_);
    box->setRange(0, kMaxRepeatCount);
    box->setSpecialValueText(localized("無限", "Infinite"));
    const QJsonValue fallback = repeatCount == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(repeatCount);
    const QJsonValue shown = effective(keyPath, fallback);
    box->setValue(shown.isNull() ? 0 : shown.toInt());
    const PatchFieldBinding binding =
        addPatchRow(keyPath, localized("REPEAT回数", "REPEAT count"), box, [box]() -> QJsonValue {
            return box->value() == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(box->value());
        });
    connect(box, &QSpinBox::valueChanged, this, [this, binding] { updatePatchField(binding); });
}

void ClipSettingsPatchEditor::addGotoField(quint64 gotoTargetItemId)
{
    const QString keyPath = QStringLiteral("gotoTargetItemId");
    auto* combo = new QComboBox(parent_);
    combo->setMinimumContentsLength(12);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->addItem(localized("未指定", "Unset"), QString());
    if (hooks_.model) {
        for (quint64 itemId : macroTargetItemIds(*hooks_.model))
            combo->addItem(hooks_.targetText ? hooks_.targetText(itemId) : QString::number(itemId), idText(itemId));
    }
    const QJsonValue fallback = gotoTargetItemId == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(idText(gotoTargetItemId));
    const QJsonValue value = effective(keyPath, fallback);
    const QString text = value.isString() ? value.toString() : QString();
    int index = combo->findData(text);
    if (index < 0) {
        combo->addItem(localized("参照切れ: %1", "Missing clip: %1").arg(text), text);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
    const PatchFieldBinding binding =
        addPatchRow(keyPath, localized("GOTO先", "GOTO target"), combo, [combo]() -> QJsonValue {
            const QString data = combo->currentData().toString();
            return data.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(data);
        });
    connect(combo, &QComboBox::currentIndexChanged, this, [this, binding] { updatePatchField(binding); });
}

void ClipSettingsPatchEditor::togglePatchField(const PatchFieldBinding& binding, bool checked)
{
    MacroStep* step = hooks_.currentStep ? hooks_.currentStep() : nullptr;
    if (!step)
        return;
    setPatchValue(step->settingsPatch, binding.keyPath,
                  checked ? binding.read() : QJsonValue(QJsonValue::Undefined));
    if (hooks_.stepEdited)
        hooks_.stepEdited();
}

void ClipSettingsPatchEditor::updatePatchField(const PatchFieldBinding& binding)
{
    if (!binding.enable->isChecked())
        return;
    MacroStep* step = hooks_.currentStep ? hooks_.currentStep() : nullptr;
    if (!step)
        return;
    setPatchValue(step->settingsPatch, binding.keyPath, binding.read());
    if (hooks_.stepEdited)
        hooks_.stepEdited();
}

void ClipSettingsPatchEditor::applySettingsNow()
{
    const MacroStep* step = hooks_.currentStep ? hooks_.currentStep() : nullptr;
    if (!step || !hooks_.runner || hooks_.runner->isActive())
        return;
    const auto show = [this](const QString& text) {
        if (hooks_.showMessage)
            hooks_.showMessage(text);
    };
    if (!hooks_.model || step->documentId != hooks_.model->documentId()) {
        show(localized("別文書の参照です。対象を選び直してください。",
                       "The target belongs to another document. Select it again."));
        return;
    }
    QString error;
    if (hooks_.runner->applyItemSettingsNow(step->itemId, step->settingsPatch, &error))
        show(localized("クリップ設定を適用しました。", "Clip settings applied."));
    else
        show(error);
}
