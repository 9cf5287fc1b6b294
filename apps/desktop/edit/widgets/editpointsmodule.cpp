/*
 * Builds three rows of set buttons and time fields, for the In/Out points, the ShowTime points and
 * the thumbnail, and displays the state it is handed. It connects no signals and requests nothing:
 * the owner reaches the controls through the accessors. showPointButtons and showThumbnail store
 * what they were last given, and retranslateUi calls both again with those values, so a language
 * change keeps the displayed state. The constructor ends with the same call, which gives the
 * controls their first texts and state.
 */
#include "edit/widgets/editpointsmodule.h"

#include "edit/widgets/editpanelbuilders_p.h"

#include "edit/edittime.h"

#include "app/widgets/uimetrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The row has no parent yet; it gets its owner when the constructor adds it to the content layout.
QHBoxLayout* centredRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(uiScaled(6));
    row->setAlignment(Qt::AlignCenter);
    return row;
}

// The button starts without text, which retranslateUi supplies, and disabled. Nothing in this
// class enables it later; that is left to whoever holds the accessor.
QPushButton* addSetButton(QHBoxLayout* row, const QString& objectName)
{
    QPushButton* button = addSizedPushButton(row, QString(), 80, 20);
    button->setObjectName(objectName);
    button->setEnabled(false);
    return button;
}

// As with the set buttons, the field starts disabled and this class neither enables it nor writes
// its time.
QLineEdit* addPointField(QWidget* parent, QHBoxLayout* row, const QString& objectName)
{
    QLineEdit* field = createTimeField(parent, objectName);
    field->setEnabled(false);
    row->addWidget(field);
    return field;
}

} // namespace

EditPointsModule::EditPointsModule(QWidget* parent)
    : HardwarePanelWidget(0, parent)
{
    QHBoxLayout* pointsRow = centredRow();
    createRowLabel(this, pointsRow, QStringLiteral("IN/OUT"), QStringLiteral("editPointsRowLabel"));
    setInButton_ = addSetButton(pointsRow, QStringLiteral("editSetInButton"));
    inField_ = addPointField(this, pointsRow, QStringLiteral("editInPointTimeEdit"));
    outField_ = addPointField(this, pointsRow, QStringLiteral("editOutPointTimeEdit"));
    setOutButton_ = addSetButton(pointsRow, QStringLiteral("editSetOutButton"));

    QHBoxLayout* showTimeRow = centredRow();
    createRowLabel(this, showTimeRow, QStringLiteral("ShowTime"), QStringLiteral("editShowTimeRowLabel"));
    showStartButton_ = addSetButton(showTimeRow, QStringLiteral("editShowStartButton"));
    showStartField_ = addPointField(this, showTimeRow, QStringLiteral("editShowStartTimeEdit"));
    showEndField_ = addPointField(this, showTimeRow, QStringLiteral("editShowEndTimeEdit"));
    showEndButton_ = addSetButton(showTimeRow, QStringLiteral("editShowEndButton"));

    auto* thumbnailRow = new QHBoxLayout;
    thumbnailRow->setContentsMargins(0, 0, 0, 0);
    thumbnailRow->setSpacing(uiScaled(6));
    // This row has no label. The 64 equals the 58 of a row label plus one gap of 6, the room the
    // label takes in the rows above.
    thumbnailRow->addSpacing(uiScaled(64));
    // The thumbnail controls are not disabled here as the others are; showThumbnail does it at the
    // end of the constructor, since thumbnailEnabled_ starts false.
    thumbnailCurrentButton_ = addSizedPushButton(thumbnailRow, QString(), 80, 20);
    thumbnailCurrentButton_->setObjectName(QStringLiteral("editThumbnailCurrentButton"));
    thumbnailField_ = createTimeField(this, QStringLiteral("editThumbnailTimeEdit"));
    thumbnailRow->addWidget(thumbnailField_);
    thumbnailAutoButton_ = addSizedPushButton(thumbnailRow, QString(), 100, 20);
    thumbnailAutoButton_->setObjectName(QStringLiteral("editThumbnailAutoButton"));
    thumbnailRow->addSpacing(uiScaled(80));

    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(uiScaled(3));
    content->addLayout(pointsRow);
    content->addLayout(showTimeRow);
    content->addLayout(thumbnailRow);
    // The title label is kept because retranslateUi writes to it, so this has to come before that
    // call.
    title_ = buildControlModule(this, qtTrId("edit.points.title"), QStringLiteral("editPointsModule"),
                                qtTrId("edit.points.accessible"), content)
                 .title;
    // Has to stay last: it dereferences the title and all the buttons and fields created above.
    retranslateUi();
}

EditPointsModule::~EditPointsModule() = default;

// Rewrites the translated texts in place. The row labels "IN/OUT" and "ShowTime" are literal and
// stay as they were built.
void EditPointsModule::retranslateUi()
{
    title_->setText(qtTrId("edit.points.title"));
    setAccessibleName(qtTrId("edit.points.accessible"));
    setInButton_->setText(qtTrId("edit.set_in"));
    setInButton_->setAccessibleName(qtTrId("edit.set_in.accessible"));
    setInButton_->setToolTip(qtTrId("edit.set_in.tooltip"));
    setOutButton_->setText(qtTrId("edit.set_out"));
    setOutButton_->setAccessibleName(qtTrId("edit.set_out.accessible"));
    setOutButton_->setToolTip(qtTrId("edit.set_out.tooltip"));
    inField_->setAccessibleName(qtTrId("edit.in_time.accessible"));
    inField_->setToolTip(qtTrId("edit.in_time.tooltip"));
    outField_->setAccessibleName(qtTrId("edit.out_time.accessible"));
    outField_->setToolTip(qtTrId("edit.out_time.tooltip"));
    showStartButton_->setText(qtTrId("edit.show_time.start"));
    showStartButton_->setAccessibleName(qtTrId("edit.show_time.start.accessible"));
    showStartButton_->setToolTip(qtTrId("edit.show_time.start.tooltip"));
    showEndButton_->setText(qtTrId("edit.show_time.end"));
    showEndButton_->setAccessibleName(qtTrId("edit.show_time.end.accessible"));
    showEndButton_->setToolTip(qtTrId("edit.show_time.end.tooltip"));
    showStartField_->setAccessibleName(qtTrId("edit.show_time.start_time.accessible"));
    showEndField_->setAccessibleName(qtTrId("edit.show_time.end_time.accessible"));
    showStartField_->setToolTip(qtTrId("edit.show_time.time.tooltip"));
    showEndField_->setToolTip(qtTrId("edit.show_time.time.tooltip"));
    // These texts depend on the state, so the stored values are shown again instead of being
    // reset.
    showPointButtons(customIn_, customOut_);
    showThumbnail(thumbnailPositionMs_, thumbnailEnabled_);
}

void EditPointsModule::showPointButtons(bool customIn, bool customOut)
{
    // Stored so that retranslateUi can repeat this call in the new language.
    customIn_ = customIn;
    customOut_ = customOut;
    setActiveProperty(setInButton_, customIn);
    setActiveProperty(setOutButton_, customOut);
    // Puts the lit state into words as well, for assistive tools that cannot convey the highlight.
    setInButton_->setAccessibleDescription(customIn ? qtTrId("edit.in_point.custom") : qtTrId("edit.in_point.default"));
    setOutButton_->setAccessibleDescription(customOut ? qtTrId("edit.out_point.custom")
                                                      : qtTrId("edit.out_point.default"));
}

// Sets the thumbnail controls' texts as well as their state, which is why retranslateUi only has
// to call this. A position of 0 is a real frame, not the automatic one: only an empty optional
// means automatic.
void EditPointsModule::showThumbnail(std::optional<qint64> positionMs, bool enabled)
{
    thumbnailPositionMs_ = positionMs;
    thumbnailEnabled_ = enabled;
    thumbnailCurrentButton_->setText(qtTrId("edit.thumbnail.current"));
    thumbnailCurrentButton_->setToolTip(qtTrId("edit.thumbnail.current.tooltip"));
    thumbnailAutoButton_->setText(qtTrId("edit.thumbnail.auto"));
    thumbnailAutoButton_->setToolTip(qtTrId("edit.thumbnail.auto.tooltip"));
    thumbnailField_->setToolTip(qtTrId("edit.thumbnail.time.tooltip"));
    thumbnailField_->setAccessibleName(qtTrId("edit.thumbnail.accessible"));
    thumbnailField_->setPlaceholderText(qtTrId("edit.thumbnail.auto_value"));
    {
        // setText emits textChanged; blocking it keeps a displayed value from reaching listeners
        // as if it had been entered.
        const QSignalBlocker blocker(thumbnailField_);
        // Without a position the field is emptied, which lets the placeholder for the automatic
        // value show through.
        thumbnailField_->setText(positionMs ? formatEditTime(*positionMs) : QString());
    }
    thumbnailCurrentButton_->setEnabled(enabled);
    thumbnailField_->setEnabled(enabled);
    // Returning to automatic makes sense only while a position is set. With enabled true and no
    // position, the other two controls are usable and this one is not.
    thumbnailAutoButton_->setEnabled(enabled && positionMs.has_value());
    setActiveProperty(thumbnailCurrentButton_, positionMs.has_value());
}
