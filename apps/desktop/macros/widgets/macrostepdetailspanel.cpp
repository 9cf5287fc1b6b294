#include "macros/widgets/macrostepdetailspanel.h"

#include "macros/macroeditortexts.h"
#include "macros/widgets/clipsettingspatcheditor.h"
#include "macros/widgets/zoneddatetimeedit.h"
#include "playlist/macrovalidation.h"
#include "playlist/playlistmodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimeZone>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Volumes are stored in tenths of a decibel, durations in milliseconds.
constexpr double kVolumeFactor = 10.0;
constexpr qint64 kLowestVolume = -960;
constexpr qint64 kHighestVolume = 60;
constexpr qint64 kLowestCrossfadeMs = 100;
constexpr qint64 kHighestCrossfadeMs = 60000;

QLabel* plainLabel(const QString& text, QWidget* parent, bool wrap)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setText(text);
    return label;
}

void selectData(QComboBox* combo, const QVariant& data)
{
    combo->setCurrentIndex(combo->findData(data));
}

QDoubleSpinBox* secondsBox(double minimum, double maximum, qint64 milliseconds, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setDecimals(3);
    box->setSuffix(QStringLiteral(" s"));
    box->setValue(double(milliseconds) / 1000.0);
    return box;
}

} // namespace

qint64 roundedScaled(double value, double factor, qint64 lowest, qint64 highest)
{
    const double scaled = value * factor;
    if (!(scaled > double(lowest)))
        return lowest;
    if (scaled >= double(highest))
        return highest;
    return std::llround(scaled);
}

QList<quint64> macroTargetItemIds(const PlaylistModel& model)
{
    QList<quint64> ids;
    for (const PlaylistInfo& info : model.playlists()) {
        // The library and the aux-output playlists hold no macro targets.
        if (info.library || info.auxOutput > 0)
            continue;
        const int count = model.itemCount(info.number);
        for (int row = 0; row < count; ++row)
            ids << model.itemIdAt(info.number, row);
    }
    return ids;
}

MacroStepDetailsPanel::MacroStepDetailsPanel(StepDetailsHooks hooks, QWidget* parent)
    : QWidget(parent)
    , hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("macroStepDetailsBody"));
    auto* column = new QVBoxLayout(this);
    QLabel* title = plainLabel(localized("ステップ詳細", "Step details"), this, false);
    title->setObjectName(QStringLiteral("macroStepDetailsTitle"));
    column->addWidget(title);

    const MacroStep* current = hooks_.currentStep ? hooks_.currentStep() : nullptr;
    if (!current) {
        QLabel* hint = plainLabel(localized("ステップを追加、または選択してください。", "Add or select a step."), this, true);
        hint->setObjectName(QStringLiteral("macroStepDetailsText"));
        column->addWidget(hint);
        column->addStretch(1);
        return;
    }
    // Controls are filled from a copy before any reaction is connected.
    const MacroStep step = *current;
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    column->addLayout(form);
    addTypeRows(form, step);
    column->addStretch(1);
    setEnabled(!hooks_.runnerActive);
}

QString MacroStepDetailsPanel::localized(const char* japaneseText, const char* englishText) const
{
    return localizedText(hooks_.japanese, japaneseText, englishText);
}

void MacroStepDetailsPanel::edit(const std::function<void(MacroStep&)>& change)
{
    MacroStep* step = hooks_.currentStep ? hooks_.currentStep() : nullptr;
    if (!step)
        return;
    change(*step);
    if (hooks_.stepEdited)
        hooks_.stepEdited();
}

void MacroStepDetailsPanel::addRow(QFormLayout* form, const QString& label, QWidget* field)
{
    form->addRow(plainLabel(label, this, false), field);
}

void MacroStepDetailsPanel::addHint(QFormLayout* form, const QString& text)
{
    form->addRow(plainLabel(text, this, true));
}

void MacroStepDetailsPanel::addTypeRows(QFormLayout* form, const MacroStep& step)
{
    auto* typeCombo = new QComboBox(this);
    typeCombo->setObjectName(QStringLiteral("macroStepTypeCombo"));
    for (MacroStepType type : allStepTypes())
        typeCombo->addItem(stepTypeDisplayName(hooks_.japanese, type), int(type));
    selectData(typeCombo, int(step.type));
    addRow(form, localized("操作", "Action"), typeCombo);
    // Only a pick by the operator: programmatic index changes are not edits.
    connect(typeCombo, &QComboBox::activated, this, [this, typeCombo](int index) {
        if (hooks_.changeType && index >= 0)
            hooks_.changeType(MacroStepType(typeCombo->itemData(index).toInt()));
    });

    auto* labelEdit = new QLineEdit(step.label, this);
    labelEdit->setObjectName(QStringLiteral("macroStepLabelEdit"));
    addRow(form, localized("説明", "Description"), labelEdit);
    connect(labelEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&text](MacroStep& s) { s.label = text; }); });

    if (macroStepHasTarget(step.type))
        addTargetRow(form, step);

    switch (step.type) {
    case MacroStepType::WaitUntil:
        addScheduleRows(form, step);
        break;
    case MacroStepType::Delay: {
        QDoubleSpinBox* box = secondsBox(0.0, double(kMaxMacroDelayMs) / 1000.0, step.durationMs, this);
        box->setObjectName(QStringLiteral("macroStepDelaySeconds"));
        addRow(form, localized("待機秒数", "Wait duration"), box);
        connect(box, &QDoubleSpinBox::valueChanged, this, [this](double seconds) {
            edit([seconds](MacroStep& s) { s.durationMs = roundedScaled(seconds, 1000.0, 0, kMaxMacroDelayMs); });
        });
        break;
    }
    case MacroStepType::Take:
        addTakeRows(form, step);
        break;
    case MacroStepType::RuntimeSetting:
    case MacroStepType::Transport:
        addOperationRows(form, step);
        break;
    case MacroStepType::ManualWait:
        addHint(form, localized("この行で待機し、「再開」で次の行へ進みます。送出は継続します。",
                                "Wait here until Resume is pressed. ON AIR output continues."));
        break;
    case MacroStepType::ItemSettings: {
        PatchEditorHooks patchHooks;
        patchHooks.model = hooks_.model;
        patchHooks.runner = hooks_.runner;
        patchHooks.japanese = hooks_.japanese;
        patchHooks.currentStep = hooks_.currentStep;
        patchHooks.targetText = hooks_.targetText;
        patchHooks.stepEdited = hooks_.stepEdited;
        patchHooks.showMessage = hooks_.showMessage;
        new ClipSettingsPatchEditor(std::move(patchHooks), form, step, this);
        break;
    }
    case MacroStepType::Cue:
    case MacroStepType::Note:
        break;
    }
}

void MacroStepDetailsPanel::addTargetRow(QFormLayout* form, const MacroStep& step)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("macroStepTargetCombo"));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    const auto text = [this](quint64 itemId) {
        return hooks_.targetText ? hooks_.targetText(itemId) : QString::number(itemId);
    };
    combo->addItem(localized("対象未指定", "No target"), QVariant::fromValue<quint64>(0));
    PlaylistModel* model = hooks_.model;
    if (model) {
        for (quint64 itemId : macroTargetItemIds(*model))
            combo->addItem(text(itemId), QVariant::fromValue<quint64>(itemId));
    }
    int index = combo->findData(QVariant::fromValue<quint64>(step.itemId));
    if (index < 0) {
        combo->addItem(text(step.itemId), QVariant::fromValue<quint64>(step.itemId));
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
    addRow(form, localized("対象クリップ", "Target clip"), combo);

    const QString documentId = model ? model->documentId() : QString();
    if (step.itemId != 0 && step.documentId != documentId) {
        QLabel* warning = plainLabel(localized("別文書の参照です。対象を選び直してください。",
                                               "This target belongs to another document. Select it again."),
                                     this, true);
        warning->setObjectName(QStringLiteral("macroStepTargetWarning"));
        form->addRow(warning);
    }
    connect(combo, &QComboBox::activated, this, [this, combo, documentId](int picked) {
        const quint64 itemId = combo->itemData(picked).toULongLong();
        edit([&](MacroStep& s) {
            s.itemId = itemId;
            s.documentId = documentId;
        });
        if (hooks_.rebuildLater)
            hooks_.rebuildLater();
    });
}

void MacroStepDetailsPanel::addScheduleRows(QFormLayout* form, const MacroStep& step)
{
    // An unset time shows a minute ahead; the step keeps its invalid time until the operator
    // changes the value.
    // Shown in the controller clock's zone, whatever zone the document stored.
    const QDateTime shown = step.scheduledAt.isValid() ? step.scheduledAt.toTimeZone(hooks_.now.timeZone())
                                                       : hooks_.now.addSecs(60);
    auto* edit = new ZonedDateTimeEdit(shown, this);
    edit->setObjectName(QStringLiteral("macroStepScheduledAt"));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat) + QStringLiteral(" HH:mm:ss"));
    addRow(form, localized("実行日・時刻", "Date and time"), edit);
    form->addRow(plainLabel(localized("タイムゾーン: %1", "Time zone: %1")
                                .arg(QString::fromUtf8(edit->zone().id())),
                            this, false));
    addHint(form, localized("翌日なら日付も変更してください。過去の時刻は実行できません。",
                            "For the next day, change the date too. Past times cannot run."));
    connect(edit, &ZonedDateTimeEdit::zonedDateTimeChanged, this,
            [this](const QDateTime& at) { this->edit([&at](MacroStep& s) { s.scheduledAt = at; }); });
}

void MacroStepDetailsPanel::addTakeRows(QFormLayout* form, const MacroStep& step)
{
    auto* transition = new QComboBox(this);
    transition->addItem(QStringLiteral("CUT"), false);
    transition->addItem(QStringLiteral("Crossfade"), true);
    transition->setCurrentIndex(step.crossfade ? 1 : 0);
    addRow(form, localized("切替方式", "Transition"), transition);

    QDoubleSpinBox* duration = secondsBox(0.1, 60.0, step.crossfadeDurationMs, this);
    duration->setEnabled(step.crossfade);
    addRow(form, localized("切替秒数", "Transition duration"), duration);

    auto* ready = new QCheckBox(localized("スタンバイ完了が必須", "Clip must already be ready"), this);
    ready->setChecked(step.requireReady);
    form->addRow(ready);

    connect(transition, &QComboBox::currentIndexChanged, this, [this, transition, duration](int index) {
        const bool crossfade = index >= 0 && transition->itemData(index).toBool();
        duration->setEnabled(crossfade);
        edit([crossfade](MacroStep& s) { s.crossfade = crossfade; });
    });
    connect(duration, &QDoubleSpinBox::valueChanged, this, [this](double seconds) {
        edit([seconds](MacroStep& s) {
            s.crossfadeDurationMs = roundedScaled(seconds, 1000.0, kLowestCrossfadeMs, kHighestCrossfadeMs);
        });
    });
    connect(ready, &QCheckBox::toggled, this,
            [this](bool checked) { edit([checked](MacroStep& s) { s.requireReady = checked; }); });
}

void MacroStepDetailsPanel::addOperationRows(QFormLayout* form, const MacroStep& step)
{
    auto* operation = new QComboBox(this);
    operation->setObjectName(QStringLiteral("macroStepOperationCombo"));
    if (step.type == MacroStepType::Transport) {
        operation->addItem(localized("オンエアを再生", "Play ON AIR"), QStringLiteral("play"));
        operation->addItem(localized("オンエアを一時停止", "Pause ON AIR"), QStringLiteral("pause"));
        operation->addItem(QStringLiteral("OFF AIR"), QStringLiteral("offAir"));
    } else {
        operation->addItem(localized("MASTER音量", "MASTER volume"), QStringLiteral("masterVolume"));
        operation->addItem(localized("CLIP音量", "CLIP volume"), QStringLiteral("itemVolume"));
        operation->addItem(QStringLiteral("MUTE"), QStringLiteral("mute"));
        operation->addItem(localized("オンエア再生速度", "ON AIR playback rate"), QStringLiteral("playbackRate"));
    }
    selectData(operation, step.operation);
    addRow(form, localized("操作内容", "Operation"), operation);
    connect(operation, &QComboBox::activated, this, [this, operation](int index) {
        const QString picked = operation->itemData(index).toString();
        edit([&picked](MacroStep& s) {
            s.operation = picked;
            s.value = picked == QLatin1String("playbackRate") ? 1.0 : 0.0;
        });
        // The value row follows the operation.
        if (hooks_.rebuildLater)
            hooks_.rebuildLater();
    });
    if (step.type != MacroStepType::RuntimeSetting)
        return;

    if (step.operation == QLatin1String("mute") || step.operation == QLatin1String("playbackRate")) {
        auto* value = new QComboBox(this);
        if (step.operation == QLatin1String("mute")) {
            value->addItem(QStringLiteral("OFF"), 0.0);
            value->addItem(QStringLiteral("ON"), 1.0);
        } else {
            for (double rate : {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0})
                value->addItem(shortestNumberText(rate) + QChar(0x00D7), rate);
        }
        value->setCurrentIndex(-1);
        for (int i = 0; i < value->count(); ++i) {
            if (value->itemData(i).toDouble() == step.value)
                value->setCurrentIndex(i);
        }
        addRow(form, localized("設定値", "Value"), value);
        connect(value, &QComboBox::activated, this, [this, value](int index) {
            const double picked = value->itemData(index).toDouble();
            edit([picked](MacroStep& s) { s.value = picked; });
        });
        return;
    }
    auto* volume = new QDoubleSpinBox(this);
    volume->setRange(-96.0, 6.0);
    volume->setDecimals(1);
    volume->setSingleStep(0.1);
    volume->setSuffix(QStringLiteral(" dB"));
    volume->setValue(step.value / kVolumeFactor);
    addRow(form, localized("音量", "Volume"), volume);
    connect(volume, &QDoubleSpinBox::valueChanged, this, [this](double decibels) {
        edit([decibels](MacroStep& s) {
            s.value = double(roundedScaled(decibels, kVolumeFactor, kLowestVolume, kHighestVolume));
        });
    });
}
