/*
 * Shows how many channels the source has and which of them are switched on. The constructor builds
 * the boxes and the header label once; setChannels then writes count, mask and editability to them
 * and keeps all three, so that retranslateUi can replay them in the new language. The module does
 * not read the boxes back: a click changes a box but not the stored mask, and the next setChannels
 * or retranslateUi overwrites it.
 */
#include "edit/widgets/editaudiochannelmodule.h"

#include "edit/widgets/editpanelbuilders_p.h"

#include "app/widgets/uimetrics.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

EditAudioChannelModule::EditAudioChannelModule(QWidget* parent)
    : HardwarePanelWidget(0, parent)
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(uiScaled(14));
    grid->setVerticalSpacing(uiScaled(2));
    for (int index = 0; index < 16; ++index) {
        channels_[index] = new QCheckBox(QString::number(index + 1), this);
        channels_[index]->setObjectName(QStringLiteral("editAudioChannel%1").arg(index + 1));
        // Room for all sixteen from the start: loading a clip with sound must not make the
        // panel taller (and the window refit its scale under the operator's pointer).
        QSizePolicy policy = channels_[index]->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        channels_[index]->setSizePolicy(policy);
        // Eight boxes to a row: index 10, labelled 11, lands in row 1, column 2.
        grid->addWidget(channels_[index], index / 8, index % 8, Qt::AlignLeft);
    }
    auto* centred = new QHBoxLayout;
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addStretch();
    centred->addLayout(grid);
    centred->addStretch();
    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(uiScaled(4));
    content->addLayout(centred);

    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("editAudioChannelInfo"));
    info_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Tall enough for the Japanese face.
    info_->setFixedHeight(uiScaled(18));
    const ControlModuleParts parts =
        buildControlModule(this, QString(), QStringLiteral("editAudioChannelModule"), QString(), content);
    title_ = parts.title;
    parts.header->addWidget(info_);
    // Must come last: it writes to title_, which is set only from the parts of the built module,
    // and to the boxes and info_.
    retranslateUi();
}

EditAudioChannelModule::~EditAudioChannelModule() = default;

void EditAudioChannelModule::retranslateUi()
{
    title_->setText(qtTrId("edit.audio_channels.title"));
    setAccessibleName(qtTrId("edit.audio_channels.accessible"));
    setChannels(sourceChannels_, channelMask_, editable_);
}

void EditAudioChannelModule::setChannels(int sourceChannels, int channelMask, bool editable)
{
    const int channels = std::clamp(sourceChannels, 0, 16);
    sourceChannels_ = channels;
    channelMask_ = channelMask;
    editable_ = editable;
    info_->setText(channels == 0 ? qtTrId("edit.audio_channels.none")
                                 : qtTrId("edit.audio_channels.source").arg(channels));
    const QString tooltip = qtTrId("edit.audio_channels.tooltip");
    info_->setToolTip(tooltip);
    for (int index = 0; index < 16; ++index) {
        QCheckBox* box = channels_[index];
        // Without the blocker, writing the state would emit toggled signals as if the operator had
        // clicked the box.
        const QSignalBlocker blocker(box);
        box->setVisible(index < channels);
        // The cast keeps the shift on unsigned bits. A mask of 5 checks channels 1 and 3, and -1
        // checks all sixteen, hidden boxes included.
        box->setChecked((quint32(channelMask) >> index) & 1u);
        box->setEnabled(editable);
        box->setToolTip(tooltip);
    }
}
