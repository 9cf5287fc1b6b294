#include "edit/widgets/editendmodemodule.h"

#include "app/widgets/uimetrics.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr const char* kModeNames[5] = {"editEndModeStopButton", "editEndModePauseButton", "editEndModeRepeatButton",
                                       "editEndModeNextButton", "editEndModeGotoButton"};
constexpr const char* kModeTexts[5] = {"common.stop", "common.pause", "common.repeat", "common.next", "common.goto"};

QLabel* createDisabledLabel(QWidget* parent, const QString& objectName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setEnabled(false);
    return label;
}

} // namespace

EditEndModeModule::EditEndModeModule(QWidget* parent)
    : HardwarePanelWidget(0, parent)
    , group_(new QButtonGroup(this))
{
    group_->setExclusive(true);
    auto* modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(uiScaled(6));
    modeRow->addStretch();
    for (int mode = 0; mode < 5; ++mode) {
        modeButtons_[mode] = createModeButton(this, QString::fromLatin1(kModeNames[mode]), group_);
        modeButtons_[mode]->setFixedWidth(uiScaled(70));
        modeRow->addWidget(modeButtons_[mode]);
    }
    modeButtons_[1]->setChecked(true);
    modeRow->addStretch();

    fadeOut_ = createFadeControls(this, QStringLiteral("editFadeOutCheckBox"),
                                  QStringLiteral("editFadeOutDurationSpinBox"), QStringLiteral("editFadeOutDuration"));
    crossfade_ = createFadeControls(this, QStringLiteral("editEndCrossfadeCheckBox"),
                                    QStringLiteral("editEndCrossfadeDurationSpinBox"),
                                    QStringLiteral("editEndCrossfadeDuration"));

    // The option rows sit in the middle third of the module.
    auto* options = new QGridLayout;
    options->setContentsMargins(0, 0, 0, 0);
    options->setHorizontalSpacing(0);
    options->setVerticalSpacing(uiScaled(4));
    for (int column = 0; column < 3; ++column)
        options->setColumnStretch(column, 1);
    options->addLayout(buildGotoRow(), 0, 1);
    options->addLayout(buildRepeatRow(), 1, 1);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(uiScaled(4));
    content->addLayout(modeRow);
    content->addLayout(fadeOut_.row);
    content->addLayout(crossfade_.row);
    content->addLayout(options);
    title_ = buildControlModule(this, QString(), QStringLiteral("editEndModeModule"), QString(), content).title;
    retranslateUi();
}

EditEndModeModule::~EditEndModeModule() = default;

QHBoxLayout* EditEndModeModule::buildGotoRow()
{
    gotoLabel_ = createDisabledLabel(this, QStringLiteral("editGotoTargetLabel"));
    // Filled with the playlist's clips once a clip is in EDIT.
    gotoList_ = createListBox(this, QStringLiteral("editGotoTargetComboBox"), 24);
    gotoList_->setEnabled(false);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(uiScaled(6));
    row->addWidget(gotoLabel_);
    row->addWidget(gotoList_, 1);
    return row;
}

QHBoxLayout* EditEndModeModule::buildRepeatRow()
{
    repeatOptionLabel_ = createDisabledLabel(this, QStringLiteral("editRepeatOptionLabel"));
    repeatCountLabel_ = createDisabledLabel(this, QStringLiteral("editRepeatCountLabel"));
    repeatCount_ = new QSpinBox(this);
    repeatCount_->setObjectName(QStringLiteral("editRepeatCountSpinBox"));
    repeatCount_->setRange(0, 9999);
    repeatCount_->setValue(0);
    // A count of 0 repeats for ever.
    repeatCount_->setSpecialValueText(QString(QChar(0x221E)));
    repeatCount_->setAlignment(Qt::AlignCenter);
    repeatCount_->setFixedSize(uiScaledSize(36, 24));
    repeatCount_->setKeyboardTracking(false);
    repeatCountStep_ = createStepControl(repeatCount_, QStringLiteral("editRepeatCount"), this);
    repeatCountStep_.control->setEnabled(false);
    repeatEndModeLabel_ = createDisabledLabel(this, QStringLiteral("editRepeatEndModeLabel"));
    repeatEndModeList_ = createListBox(this, QStringLiteral("editRepeatEndModeComboBox"), 7);
    repeatEndModeList_->setEnabled(false);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(uiScaled(6));
    row->addWidget(repeatOptionLabel_);
    row->addWidget(repeatCountLabel_);
    row->addWidget(repeatCountStep_.control);
    row->addWidget(repeatEndModeLabel_);
    row->addWidget(repeatEndModeList_, 1);
    return row;
}

void EditEndModeModule::retranslateUi()
{
    title_->setText(qtTrId("edit.end_mode.title"));
    setAccessibleName(qtTrId("edit.end_mode.accessible"));
    for (int mode = 0; mode < 5; ++mode)
        modeButtons_[mode]->setText(modeButtonText(kModeTexts[mode]));
    fadeOut_.check->setText(qtTrId("edit.fade_out"));
    crossfade_.check->setText(qtTrId("edit.end_crossfade"));
    gotoLabel_->setText(qtTrId("edit.goto_target"));
    repeatOptionLabel_->setText(qtTrId("edit.repeat_option"));
    repeatCountLabel_->setText(qtTrId("edit.repeat_count"));
    repeatEndModeLabel_->setText(qtTrId("edit.repeat_end_mode"));
}
