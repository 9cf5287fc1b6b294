/*
 * Builds the controls for what happens at the end of a clip and shows a clip's settings in them.
 * showSettings is the main way in: it stores the GOTO candidates and the offline set, writes the
 * values, and enables each group of controls by editability and end mode. The two lists are
 * rebuilt from stored values, so a language change can refill them without the clip's settings.
 * Their entries carry ids or mode numbers as item data, and the GOTO list has a placeholder in
 * front, which shifts each candidate by one.
 */
#include "edit/widgets/editendmodemodule.h"

#include "edit/widgets/panelstyle.h"

#include "app/widgets/uimetrics.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The index in these four tables is the end mode's number, which showSettings compares with
// int(settings.endMode). A change of order has to be made in all of them together.
constexpr const char* kModeNames[5] = {"editEndModeStopButton", "editEndModePauseButton", "editEndModeRepeatButton",
                                       "editEndModeNextButton", "editEndModeGotoButton"};
constexpr const char* kModeTexts[5] = {"common.stop", "common.pause", "common.repeat", "common.next", "common.goto"};
constexpr const char* kModeAccessible[5] = {"edit.end_stop.accessible", "edit.end_pause.accessible",
                                            "edit.end_repeat.accessible", "edit.end_next.accessible",
                                            "edit.end_goto.accessible"};
constexpr const char* kModeTooltips[5] = {"edit.end_stop.tooltip", "edit.end_pause.tooltip", "edit.end_repeat.tooltip",
                                          "edit.end_next.tooltip", "edit.end_goto.tooltip"};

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
    // Gives the exclusive group a checked button, Pause, until showSettings writes a clip's mode.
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
    // Needs the title and both option rows in place, because it writes to their labels and lists
    // without testing for null; it also fills the two lists for the first time.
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
    // Typing 12 reports one change when the entry is finished, not a 1 first and then a 12.
    repeatCount_->setKeyboardTracking(false);
    repeatCountStep_ = createStepControl(repeatCount_, QStringLiteral("editRepeatCount"), this);
    // The row holds the step control rather than the bare spin box, so enabling and disabling goes
    // through the control here and in showSettings.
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
    for (int mode = 0; mode < 5; ++mode) {
        modeButtons_[mode]->setText(modeButtonText(kModeTexts[mode]));
        modeButtons_[mode]->setAccessibleName(qtTrId(kModeAccessible[mode]));
        modeButtons_[mode]->setToolTip(qtTrId(kModeTooltips[mode]));
    }
    retranslateFade(fadeOut_, "edit.fade_out", "edit.fade_out.accessible", "edit.fade_out.tooltip",
                    "edit.fade_out_duration.accessible");
    retranslateFade(crossfade_, "edit.end_crossfade", "edit.end_crossfade.accessible", "edit.end_crossfade.tooltip",
                    "edit.end_crossfade_duration.accessible");
    gotoLabel_->setText(qtTrId("edit.goto_target"));
    gotoList_->setAccessibleName(qtTrId("edit.goto_target.accessible"));
    gotoList_->setToolTip(qtTrId("edit.goto_target.tooltip"));
    repeatOptionLabel_->setText(qtTrId("edit.repeat_option"));
    repeatCountLabel_->setText(qtTrId("edit.repeat_count"));
    repeatEndModeLabel_->setText(qtTrId("edit.repeat_end_mode"));
    repeatCount_->setAccessibleName(qtTrId("edit.repeat_count.accessible"));
    repeatCount_->setToolTip(qtTrId("edit.repeat_count.tooltip"));
    const QString increase = qtTrId("edit.repeat_count.increase.accessible");
    const QString decrease = qtTrId("edit.repeat_count.decrease.accessible");
    repeatCountStep_.increase->setAccessibleName(increase);
    repeatCountStep_.increase->setToolTip(increase);
    repeatCountStep_.decrease->setAccessibleName(decrease);
    repeatCountStep_.decrease->setToolTip(decrease);
    repeatEndModeList_->setAccessibleName(qtTrId("edit.repeat_end_mode.accessible"));
    repeatEndModeList_->setToolTip(qtTrId("edit.repeat_end_mode.tooltip"));
    // List entries hold translated text, so both lists are built again with the selection
    // remembered from the last rebuild.
    rebuildRepeatEndModes(repeatEndMode_);
    rebuildGotoTargets(gotoTargetId_);
}

void EditEndModeModule::showSettings(const PlaylistItemSettings& settings, bool editable,
                                     const QList<PlaylistItem>& gotoCandidates, const QSet<quint64>& offlineIds)
{
    // Stored before the rebuild below, which reads the candidates and the offline set from the
    // members.
    gotoCandidates_ = gotoCandidates;
    offlineIds_ = offlineIds;
    const int endMode = int(settings.endMode);
    for (int mode = 0; mode < 5; ++mode) {
        checkQuietly(modeButtons_[mode], mode == endMode);
        modeButtons_[mode]->setEnabled(editable);
    }
    const bool repeat = settings.endMode == PlaylistEndMode::Repeat;
    // The end modes after which playback goes on. Stop and Pause leave the crossfade disabled,
    // whatever its own setting is.
    const bool continues = repeat || settings.endMode == PlaylistEndMode::Next || settings.endMode == PlaylistEndMode::Goto;
    // The last argument also asks for the fade to be switched on, beyond the clip being editable.
    showFade(fadeOut_, settings.fadeOut, editable, editable && settings.fadeOut.enabled);
    showFade(crossfade_, settings.endCrossfade, editable && continues,
             editable && continues && settings.endCrossfade.enabled);
    {
        // Showing a clip must not look like an edit: without the blocker setValue would emit
        // valueChanged to the owner.
        const QSignalBlocker blocker(repeatCount_);
        repeatCount_->setValue(settings.repeatCount);
    }
    rebuildRepeatEndModes(int(settings.repeatEndMode));
    rebuildGotoTargets(settings.gotoTargetItemId);
    // The destination matters in two cases: the end mode is GOTO, or it is Repeat and the repeats
    // end in GOTO. Repeat ending in Next keeps the list disabled.
    const bool gotoUsable = editable
                         && (settings.endMode == PlaylistEndMode::Goto
                             || (repeat && settings.repeatEndMode == PlaylistRepeatEndMode::Goto));
    gotoLabel_->setEnabled(gotoUsable);
    gotoList_->setEnabled(gotoUsable);
    const bool repeatUsable = editable && repeat;
    for (QWidget* control : std::initializer_list<QWidget*>{repeatOptionLabel_, repeatCountLabel_,
                                                            repeatCountStep_.control, repeatEndModeLabel_,
                                                            repeatEndModeList_})
        control->setEnabled(repeatUsable);
}

QString EditEndModeModule::gotoTargetText(const PlaylistItem& clip)
{
    // One pass over the markers: a name holding "%1" stays as it is.
    return qtTrId("edit.goto_target.item")
        .arg(QString::number(clip.playlistNumber), QStringLiteral("%1").arg(clip.row, 3, 10, QLatin1Char('0')),
             clip.displayName);
}

void EditEndModeModule::rebuildGotoTargets(quint64 targetId)
{
    // Kept even when no candidate has this id. The placeholder is shown then, and a later rebuild
    // with the clip among the candidates selects it.
    gotoTargetId_ = targetId;
    // Clearing and refilling moves the current index, which would otherwise reach listeners as a
    // choice of the operator.
    const QSignalBlocker blocker(gotoList_);
    gotoList_->clear();
    // The placeholder carries the id 0, which stands for no target, and pushes candidate i to list
    // index i + 1.
    gotoList_->addItem(qtTrId("edit.goto_target.placeholder"), QVariant::fromValue<quint64>(0));
    int selected = 0;
    for (qsizetype i = 0; i < gotoCandidates_.size(); ++i) {
        const PlaylistItem& clip = gotoCandidates_[i];
        // Added empty first, since updateGotoTargetItem turns away an index that is not in the
        // list yet; it then sets text, tooltip and flags.
        gotoList_->addItem(QString(), QVariant::fromValue<quint64>(clip.id));
        updateGotoTargetItem(int(i) + 1, clip);
        // The first match wins if an id occurs twice, because selected is no longer 0 after it.
        if (targetId != 0 && clip.id == targetId && selected == 0)
            selected = int(i) + 1;
    }
    gotoList_->setCurrentIndex(selected);
}

void EditEndModeModule::restoreGotoSelection()
{
    // The stored target is searched for by its id, with the same quint64 type the entries were
    // given. No target, or one that is not listed, ends at index 0, the placeholder.
    const int index = gotoTargetId_ != 0 ? gotoList_->findData(QVariant::fromValue<quint64>(gotoTargetId_)) : -1;
    const QSignalBlocker blocker(gotoList_);
    gotoList_->setCurrentIndex(index > 0 ? index : 0);
}

void EditEndModeModule::updateGotoTargetItem(int comboIndex, const PlaylistItem& clip)
{
    // Index 0 is the placeholder, which has no clip and must keep its text and stay selectable.
    if (comboIndex <= 0 || comboIndex >= gotoList_->count())
        return;
    const bool offline = offlineIds_.contains(clip.id);
    QString text = gotoTargetText(clip);
    if (offline)
        text += QStringLiteral(" [MEDIA OFFLINE]");
    gotoList_->setItemText(comboIndex, text);
    // List entries are plain text; the tooltip repeats a long name.
    gotoList_->setItemData(comboIndex, plainToolTip(text), Qt::ToolTipRole);
    // A combo box uses a standard item model unless given another; with a different one only the
    // text and tooltip change. An offline clip stays visible in the list but cannot be picked, and
    // both flags return when it is online again.
    if (auto* model = qobject_cast<QStandardItemModel*>(gotoList_->model())) {
        if (QStandardItem* item = model->item(comboIndex)) {
            Qt::ItemFlags flags = item->flags();
            flags.setFlag(Qt::ItemIsEnabled, !offline);
            flags.setFlag(Qt::ItemIsSelectable, !offline);
            item->setFlags(flags);
        }
    }
}

void EditEndModeModule::setItemOffline(quint64 clipId, bool offline)
{
    // The set is changed even if the clip is not a candidate now, so that a later rebuild marks it
    // correctly.
    if (offline)
        offlineIds_.insert(clipId);
    else
        offlineIds_.remove(clipId);
    // The entry is changed in place, so the selection stays. A new text on the selected entry
    // could still emit currentTextChanged, hence the blocker.
    const QSignalBlocker blocker(gotoList_);
    for (qsizetype i = 0; i < gotoCandidates_.size(); ++i) {
        if (gotoCandidates_[i].id == clipId) {
            updateGotoTargetItem(int(i) + 1, gotoCandidates_[i]);
            return;
        }
    }
}

void EditEndModeModule::rebuildRepeatEndModes(int repeatEndMode)
{
    repeatEndMode_ = repeatEndMode;
    const QSignalBlocker blocker(repeatEndModeList_);
    repeatEndModeList_->clear();
    // These numbers are the repeat end modes, not the end modes of the buttons: Next is 2 here but
    // 3 there, and GOTO 3 instead of 4.
    repeatEndModeList_->addItem(qtTrId("common.stop"), 0);
    repeatEndModeList_->addItem(qtTrId("common.pause"), 1);
    repeatEndModeList_->addItem(qtTrId("common.next"), 2);
    repeatEndModeList_->addItem(qtTrId("common.goto"), 3);
    const int index = repeatEndModeList_->findData(repeatEndMode);
    // For an unknown value the list shows Pause, while repeatEndMode_ keeps the value as given.
    repeatEndModeList_->setCurrentIndex(index >= 0 ? index : 1);
}
