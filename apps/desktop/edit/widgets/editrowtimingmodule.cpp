/*
 * Shows how one clip sits in its MULTI row: which clip decides the row's length, and when or how
 * often this clip plays within it. The constructor builds the controls once; showRowTiming then
 * derives all their states and texts from its arguments, and the class keeps no copy of them.
 * Edits are not handled here, since no signals are connected. The caller also decides when the
 * module becomes visible, as showRowTiming never shows it.
 */
#include "edit/widgets/editrowtimingmodule.h"

#include "edit/widgets/editpanelbuilders_p.h"

#include "app/widgets/uimetrics.h"
#include "edit/edittime.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// "--" for an unknown length.
QString rowTimeText(qint64 ms)
{
    // Only negative values count as unknown; 0 is formatted as a time.
    return ms < 0 ? QStringLiteral("--") : formatEditTime(ms);
}

void setCheckedQuietly(QPushButton* button, bool checked)
{
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}

QPushButton* createRowButton(QWidget* parent, const QString& text, const QString& objectName, QButtonGroup* group)
{
    QPushButton* button = createModeButton(parent, objectName, group);
    button->setText(text);
    // Unlike the clip's mode buttons these stay usable: the module is shown only when they apply.
    button->setEnabled(true);
    return button;
}

QHBoxLayout* rowLayout()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(uiScaled(6));
    return row;
}

} // namespace

// The two groups are separate so that LONGEST/OUT 1 and ONCE/REPEAT are each exclusive on their
// own. They are created first because createRowButton needs them.
EditRowTimingModule::EditRowTimingModule(QWidget* parent)
    : HardwarePanelWidget(0, parent)
    , lengthGroup_(new QButtonGroup(this))
    , timingGroup_(new QButtonGroup(this))
{
    // A widget instead of a bare layout, so that showRowTiming can hide the whole length row with
    // one call. Its layout is installed before the controls are added, which makes them children
    // of this widget.
    lengthSelector_ = new QWidget(this);
    QHBoxLayout* lengthRow = rowLayout();
    lengthSelector_->setLayout(lengthRow);
    lengthLabel_ = new QLabel(this);
    lengthLabel_->setObjectName(QStringLiteral("editRowLengthLabel"));
    longestButton_ = createRowButton(this, QStringLiteral("LONGEST"), QStringLiteral("editRowLengthLongestButton"),
                                     lengthGroup_);
    out1Button_ = createRowButton(this, QStringLiteral("OUT 1"), QStringLiteral("editRowLengthOut1Button"), lengthGroup_);
    lengthRow->addStretch();
    lengthRow->addWidget(lengthLabel_);
    lengthRow->addWidget(longestButton_);
    lengthRow->addWidget(out1Button_);
    lengthRow->addStretch();

    QHBoxLayout* timingRow = rowLayout();
    onceButton_ = createRowButton(this, QStringLiteral("ONCE"), QStringLiteral("editRowOnceButton"), timingGroup_);
    repeatButton_ = createRowButton(this, QStringLiteral("REPEAT"), QStringLiteral("editRowRepeatButton"), timingGroup_);
    startLabel_ = new QLabel(this);
    startLabel_->setObjectName(QStringLiteral("editRowStartLabel"));
    startField_ = createTimeField(this, QStringLiteral("editRowStartEdit"));
    startLabel_->setBuddy(startField_);
    timingRow->addStretch();
    timingRow->addWidget(onceButton_);
    timingRow->addWidget(repeatButton_);
    timingRow->addSpacing(uiScaled(12));
    timingRow->addWidget(startLabel_);
    timingRow->addWidget(startField_);
    timingRow->addStretch();
    // An exclusive group starts with no button checked, so each gets its default here.
    longestButton_->setChecked(true);
    onceButton_->setChecked(true);

    infoLabel_ = new QLabel(this);
    infoLabel_->setObjectName(QStringLiteral("editRowInfoLabel"));
    infoLabel_->setAlignment(Qt::AlignCenter);
    infoLabel_->setWordWrap(true);
    // Keeps Qt from interpreting the text as markup.
    infoLabel_->setTextFormat(Qt::PlainText);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(uiScaled(3));
    content->addWidget(lengthSelector_);
    content->addLayout(timingRow);
    content->addWidget(infoLabel_);
    buildControlModule(this, QStringLiteral("MULTI ROW"), QStringLiteral("editRowTimingModule"),
                       qtTrId("edit.row.accessible"), content);
    // Qt shows child widgets together with their parent unless they were hidden explicitly.
    hide();
}

EditRowTimingModule::~EditRowTimingModule() = default;

void EditRowTimingModule::retranslateUi()
{
    setAccessibleName(qtTrId("edit.row.accessible"));
}

// Works out the lengths of clip and row first, then whether this clip sets the row's length, and
// from that the checks, the enabled states and the information text.
void EditRowTimingModule::showRowTiming(const MultiRowContext& context,
                                        const std::optional<PlaylistItemSettings>& settings, bool rowEditable,
                                        qint64 durationMs)
{
    const bool loaded = settings.has_value();
    // Defaults stand in when no clip is loaded, so the code below needs no second path; loaded
    // keeps the controls disabled.
    const PlaylistItemSettings shown = settings.value_or(PlaylistItemSettings{});

    // This clip's length e: -1 without a clip or with neither an Out point nor a duration.
    qint64 clipMs = -1;
    if (loaded) {
        // An Out point wins over the duration. In at 2000 with no Out point and a duration of
        // 10000 gives 8000; an end before the In point gives 0, not a negative length that would
        // read as unknown.
        const qint64 end = shown.outPointMs.value_or(durationMs);
        if (end >= 0)
            clipMs = std::max<qint64>(end - shown.inPointMs, 0);
    }
    // The OUT 1 clip carries the row's length choice in its own settings; any other clip learns it
    // from the context. The OUT 1 length below is chosen the same way.
    const bool endsWithOut1 = context.isOut1 ? shown.rowLength == PlaylistRowLength::Out1 : context.rowEndsWithOut1;
    const qint64 out1Ms = context.isOut1 ? clipMs : context.out1LengthMs;
    // With OUT 1 at 5000 ending the row and this clip at 8000, the row is 5000. If the OUT 1
    // length is unknown or 0, the longest clip decides instead: 8000 against 6000 for the others
    // gives 8000.
    const qint64 rowMs = endsWithOut1 && out1Ms >= 1 ? out1Ms : std::max(clipMs, context.longestOtherMs);
    // This clip sets the row's length: nothing to time within the row.
    const bool setsRowLength =
        endsWithOut1 ? context.isOut1 : clipMs >= 0 && clipMs >= context.longestOtherMs;

    lengthSelector_->setVisible(context.isOut1);
    // Both calls are needed: an exclusive group refuses to uncheck its checked button, so the
    // check moves only when the other one is set.
    setCheckedQuietly(longestButton_, !endsWithOut1);
    setCheckedQuietly(out1Button_, endsWithOut1);
    longestButton_->setEnabled(rowEditable && loaded);
    out1Button_->setEnabled(rowEditable && loaded);

    const bool once = shown.rowTiming == PlaylistRowTiming::Once;
    setCheckedQuietly(onceButton_, once);
    setCheckedQuietly(repeatButton_, !once);
    // While the operator is typing, a refresh must not overwrite the unfinished entry.
    if (!startField_->hasFocus()) {
        const QSignalBlocker blocker(startField_);
        startField_->setText(formatEditTime(shown.rowStartMs));
    }
    // A clip as long as the longest other also counts as setting the length, so 8000 against 8000
    // disables the timing in a LONGEST row.
    const bool timingEditable = rowEditable && loaded && !setsRowLength;
    onceButton_->setEnabled(timingEditable);
    repeatButton_->setEnabled(timingEditable);
    // The start applies to ONCE only, so REPEAT disables it.
    startLabel_->setEnabled(timingEditable && once);
    startField_->setEnabled(timingEditable && once);

    QString info = qtTrId("edit.row.info").arg(rowTimeText(rowMs), rowTimeText(clipMs));
    QString second;
    // Setting the row's length is tested before the timing, because a stored REPEAT or start has
    // no bearing on such a clip.
    if (setsRowLength && context.isOut1 && endsWithOut1) {
        second = qtTrId("edit.row.out1_ends");
    } else if (setsRowLength) {
        second = qtTrId("edit.row.longest");
    } else if (!once) {
        second = qtTrId("edit.row.repeat");
    } else if (clipMs >= 0 && rowMs >= 1) {
        // The latest start is the one at which the clip still ends with the row: row 10000, clip
        // 4000 and a stored start of 8000 give 6000, shown as 6000 to 10000. A clip of 8000 in a
        // row of 5000 starts at 0 and is reported as cut at 5000. The inner max keeps the upper
        // bound from falling below 0, which std::clamp requires.
        const qint64 startMs = std::clamp<qint64>(shown.rowStartMs, 0, std::max<qint64>(rowMs - clipMs, 0));
        if (startMs + clipMs <= rowMs)
            second = qtTrId("edit.row.span").arg(rowTimeText(startMs), rowTimeText(startMs + clipMs));
        else
            second = qtTrId("edit.row.cut").arg(rowTimeText(startMs), rowTimeText(rowMs));
    }
    // A ONCE clip of unknown length has no second line, so no empty line is appended.
    if (!second.isEmpty())
        info += QLatin1Char('\n') + second;
    infoLabel_->setText(info);
    // Written on every call, so after a language change the next call brings these texts up to
    // date.
    lengthLabel_->setText(qtTrId("edit.row.length"));
    startLabel_->setText(qtTrId("edit.row.start"));
    longestButton_->setToolTip(qtTrId("edit.row.length_longest_tooltip"));
    out1Button_->setToolTip(qtTrId("edit.row.length_out1_tooltip"));
    onceButton_->setToolTip(qtTrId("edit.row.once_tooltip"));
    repeatButton_->setToolTip(qtTrId("edit.row.repeat_tooltip"));
    startField_->setToolTip(qtTrId("edit.row.start_tooltip"));
}
