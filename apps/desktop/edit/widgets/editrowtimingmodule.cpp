#include "edit/widgets/editrowtimingmodule.h"

#include "edit/widgets/editpanelbuilders_p.h"

#include "app/widgets/uimetrics.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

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

EditRowTimingModule::EditRowTimingModule(QWidget* parent)
    : HardwarePanelWidget(0, parent)
    , lengthGroup_(new QButtonGroup(this))
    , timingGroup_(new QButtonGroup(this))
{
    auto* lengthSelector = new QWidget(this);
    QHBoxLayout* lengthRow = rowLayout();
    lengthSelector->setLayout(lengthRow);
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
    longestButton_->setChecked(true);
    onceButton_->setChecked(true);

    infoLabel_ = new QLabel(this);
    infoLabel_->setObjectName(QStringLiteral("editRowInfoLabel"));
    infoLabel_->setAlignment(Qt::AlignCenter);
    infoLabel_->setWordWrap(true);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(uiScaled(3));
    content->addWidget(lengthSelector);
    content->addLayout(timingRow);
    content->addWidget(infoLabel_);
    buildControlModule(this, QStringLiteral("MULTI ROW"), QStringLiteral("editRowTimingModule"),
                       qtTrId("edit.row.accessible"), content);
    hide();
}

EditRowTimingModule::~EditRowTimingModule() = default;
