/*
 * Builds the controls that choose how a clip starts and writes a playlist item's settings into
 * them. The constructor creates the widgets without visible text and ends in retranslateUi(),
 * which can run again whenever the language changes. showSettings() goes one way, from the
 * settings to the controls; nothing here reads the controls back or connects their signals, so
 * whoever reacts to the operator does so through the header's accessors.
 */
#include "edit/widgets/editstartmodemodule.h"

#include "app/widgets/uimetrics.h"
#include "playlist/playlisttypes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

EditStartModeModule::EditStartModeModule(QWidget* parent)
    : HardwarePanelWidget(0, parent)
    , group_(new QButtonGroup(this))
{
    group_->setExclusive(true);
    pauseButton_ = createModeButton(this, QStringLiteral("editStartModePauseButton"), group_);
    playButton_ = createModeButton(this, QStringLiteral("editStartModePlayButton"), group_);
    pauseButton_->setChecked(true);
    fadeIn_ = createFadeControls(this, QStringLiteral("editFadeInCheckBox"), QStringLiteral("editFadeInDurationSpinBox"),
                                 QStringLiteral("editFadeInDuration"));

    aspectLabel_ = new QLabel(this);
    aspectLabel_->setObjectName(QStringLiteral("editAspectModeLabel"));
    aspectList_ = createListBox(this, QStringLiteral("editAspectModeComboBox"), 6);
    // Fit, Stretch, Fill: their texts come with the language.
    for (int mode = 0; mode < 3; ++mode)
        aspectList_->addItem(QString(), mode);
    aspectLabel_->setBuddy(aspectList_);
    // Label and list stay disabled until showSettings() is called with editable true.
    aspectLabel_->setEnabled(false);
    aspectList_->setEnabled(false);

    auto* modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(uiScaled(6));
    modeRow->addStretch();
    modeRow->addWidget(pauseButton_);
    modeRow->addWidget(playButton_);
    modeRow->addSpacing(uiScaled(12));
    modeRow->addWidget(aspectLabel_);
    modeRow->addWidget(aspectList_);
    modeRow->addStretch();

    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(uiScaled(4));
    content->addLayout(modeRow);
    content->addLayout(fadeIn_.row);
    // The title is built empty and its label kept, because retranslateUi() writes through title_;
    // calling it before this line would dereference a null pointer.
    title_ = buildControlModule(this, QString(), QStringLiteral("editStartModeModule"), QString(), content).title;
    retranslateUi();
}

EditStartModeModule::~EditStartModeModule() = default;

void EditStartModeModule::retranslateUi()
{
    title_->setText(qtTrId("edit.start_mode.title"));
    setAccessibleName(qtTrId("edit.start_mode.accessible"));
    pauseButton_->setText(modeButtonText("common.pause"));
    playButton_->setText(modeButtonText("common.play"));
    pauseButton_->setAccessibleName(qtTrId("edit.start_pause.accessible"));
    pauseButton_->setToolTip(qtTrId("edit.start_pause.tooltip"));
    playButton_->setAccessibleName(qtTrId("edit.start_play.accessible"));
    playButton_->setToolTip(qtTrId("edit.start_play.tooltip"));
    aspectLabel_->setText(qtTrId("edit.aspect_mode"));
    // Texts are set by row, so rows 0 to 2 must keep the order in which the constructor added
    // them. The mode number stored with each row and the current selection are untouched.
    aspectList_->setItemText(0, qtTrId("edit.aspect_mode.fit"));
    aspectList_->setItemText(1, qtTrId("edit.aspect_mode.stretch"));
    aspectList_->setItemText(2, qtTrId("edit.aspect_mode.fill"));
    aspectList_->setAccessibleName(qtTrId("edit.aspect_mode"));
    aspectList_->setToolTip(qtTrId("edit.aspect_mode.tooltip"));
    retranslateFade(fadeIn_, "edit.fade_in", "edit.fade_in.accessible", "edit.fade_in.tooltip",
                    "edit.fade_in_duration.accessible");
}

void EditStartModeModule::showSettings(const PlaylistItemSettings& settings, bool editable)
{
    // Qt does not let the checked button of an exclusive group be unchecked directly. Going from
    // Pause to Play, the change therefore comes from the second call, which checks Play and so
    // releases Pause.
    checkQuietly(pauseButton_, settings.startMode == PlaylistStartMode::Pause);
    checkQuietly(playButton_, settings.startMode == PlaylistStartMode::Play);
    pauseButton_->setEnabled(editable);
    playButton_->setEnabled(editable);
    // The last argument needs both conditions: an editable clip with its fade-in off passes true,
    // then false.
    showFade(fadeIn_, settings.fadeIn, editable, editable && settings.fadeIn.enabled);
    {
        const QSignalBlocker blocker(aspectList_);
        // The lookup goes by the stored mode number, not by text, so it works in every language. A
        // mode without a row gives -1, and the list then keeps its previous selection instead of
        // being cleared.
        const int index = aspectList_->findData(int(settings.aspectMode));
        if (index >= 0)
            aspectList_->setCurrentIndex(index);
    }
    aspectLabel_->setEnabled(editable);
    aspectList_->setEnabled(editable);
}
