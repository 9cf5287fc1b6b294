#include "playout/widgets/programheaderrow.h"

#include "app/widgets/uimetrics.h"
#include "playout/widgets/programpanel_p.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

using namespace programpanel_detail;

ProgramHeaderRow::ProgramHeaderRow(QWidget* panel, std::function<bool()> multiOutputMode)
    : panel(panel)
    , multiOutputMode(std::move(multiOutputMode))
{
    row = new QHBoxLayout;
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(s(6));
    sectionTitle = new QLabel(qtTrId("program.section"), panel);
    sectionTitle->setObjectName(QStringLiteral("programSectionTitle"));
    row->addWidget(sectionTitle);
    row->addStretch(1);

    channelMixerButton = new QPushButton(QStringLiteral("2CH"), panel);
    channelMixerButton->setObjectName(QStringLiteral("programChannelMixerButton"));
    channelMixerButton->setProperty("remainingModeButton", true);
    channelMixerButton->setFixedSize(uiScaledSize(44, 22));
    row->addWidget(channelMixerButton);

    auto* modeGroup = new QWidget(panel);
    modeGroup->setObjectName(QStringLiteral("programVideoModeGroup"));
    auto* modeLayout = new QHBoxLayout(modeGroup);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->setSpacing(0);
    multiOutputButton = new QPushButton(QStringLiteral("MULTI"), modeGroup);
    multiOutputButton->setObjectName(QStringLiteral("programMultiOutputButton"));
    videoOutputButton = new QPushButton(QStringLiteral("SINGLE"), modeGroup);
    videoOutputButton->setObjectName(QStringLiteral("programVideoOutputButton"));
    for (QPushButton* button : {multiOutputButton, videoOutputButton}) {
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        // At least 60 wide, wider when the skin's face needs it ("SINGLE" lost its last letter).
        button->setFixedHeight(uiScaled(22));
        button->setMinimumWidth(uiScaled(60));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        button->hide();
        modeLayout->addWidget(button);
    }
    row->addWidget(modeGroup);

    backgroundColorButton = new QToolButton(panel);
    backgroundColorButton->setObjectName(QStringLiteral("programBackgroundColorButton"));
    backgroundColorButton->setFixedSize(uiScaledSize(42, 22));
    backgroundColorButton->setIconSize(uiScaledSize(32, 12));
    backgroundColorButton->setFocusPolicy(Qt::StrongFocus);
    backgroundColorButton->setPopupMode(QToolButton::InstantPopup);
    backgroundColorMenu = new QMenu(backgroundColorButton);
    backgroundColorMenu->setObjectName(QStringLiteral("programBackgroundColorMenu"));
    backgroundTitleAction = backgroundColorMenu->addAction(QString());
    backgroundTitleAction->setObjectName(QStringLiteral("programBackgroundColorTitle"));
    backgroundTitleAction->setEnabled(false);
    QFont bold = backgroundTitleAction->font();
    bold.setBold(true);
    backgroundTitleAction->setFont(bold);
    for (const QColor& preset : {QColor(Qt::black), QColor("#00ff00"), QColor("#0000ff"), QColor(Qt::white)}) {
        QAction* action = backgroundColorMenu->addAction(makeColorSwatchIcon(preset), QString());
        action->setCheckable(true);
        action->setData(preset);
        connect(action, &QAction::triggered, this, [this, preset] {
            updateBackgroundColorButton();
            emit playerBackgroundRequested(preset);
        });
        backgroundPresetActions.append(action);
    }
    backgroundOtherAction = backgroundColorMenu->addAction(QString());
    connect(backgroundOtherAction, &QAction::triggered, this, &ProgramHeaderRow::chooseOtherBackgroundColor);
    backgroundColorButton->setMenu(backgroundColorMenu);
    row->addWidget(backgroundColorButton);

    connect(channelMixerButton, &QPushButton::clicked, this, &ProgramHeaderRow::channelMixerRequested);
    for (QPushButton* button : {multiOutputButton, videoOutputButton})
        connect(button, &QWidget::customContextMenuRequested, this, &ProgramHeaderRow::videoOutputRequested);
    // The mode changes only when the playout reports it: the buttons keep the shown mode.
    connect(multiOutputButton, &QPushButton::clicked, this, [this] {
        multiOutputButton->setChecked(this->multiOutputMode());
        emit videoOutputModeRequested(true);
    });
    connect(videoOutputButton, &QPushButton::clicked, this, [this] {
        videoOutputButton->setChecked(!this->multiOutputMode());
        emit videoOutputModeRequested(false);
    });
}

void ProgramHeaderRow::setChannelMixerMode(bool multichannel)
{
    channelMixerButton->setText(multichannel ? QStringLiteral("16CH") : QStringLiteral("2CH"));
}

void ProgramHeaderRow::setVideoOutputAvailable(bool available)
{
    videoOutputAvailable = available;
    videoOutputButton->setEnabled(available);
    updateVideoOutputToolTip();
    updateVideoOutputButtons(multiOutputShown);
}

void ProgramHeaderRow::updateVideoOutputToolTip()
{
    videoOutputButton->setToolTip(qtTrId(videoOutputAvailable ? QT_TRID_NOOP("video_output.single_tooltip")
                                                              : QT_TRID_NOOP("project.audio_only_note")));
}

void ProgramHeaderRow::setMultiOutputAvailable(bool available)
{
    multiOutputAvailable = available;
    updateVideoOutputButtons(multiOutputShown);
}

void ProgramHeaderRow::updateVideoOutputButtons(bool multi)
{
    multiOutputShown = multi;
    multiOutputButton->setVisible(videoOutputAvailable && multiOutputAvailable);
    // With video but without MULTI there is nothing to choose; an audio-only project always
    // shows its "AUDIO" output.
    videoOutputButton->setVisible(!videoOutputAvailable || multiOutputAvailable);
    videoOutputButton->setText(videoOutputAvailable ? QStringLiteral("SINGLE") : QStringLiteral("AUDIO"));
    videoOutputButton->setChecked(!(videoOutputAvailable && multi));
    multiOutputButton->setChecked(videoOutputAvailable && multi);
}

QIcon ProgramHeaderRow::makeColorSwatchIcon(const QColor& color)
{
    const QSize logical = uiScaledSize(32, 12);
    const double ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(int(std::lround(logical.width() * ratio)), int(std::lround(logical.height() * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int swatch = s(22);
    painter.setPen(QColor("#92999f"));
    painter.setBrush(color);
    painter.drawRect(QRectF(0.5, 0.5, swatch - 1, logical.height() - 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#c8cdd1"));
    const double arrow = s(7);
    const double x = (logical.width() - swatch - arrow) * 0.5 + swatch;
    const double y = (logical.height() - (arrow * 0.5 + 0.5)) * 0.5;
    const QPointF triangle[] = {{x, y}, {x + arrow, y}, {x + arrow * 0.5, y + arrow * 0.5 + 0.5}};
    painter.drawPolygon(triangle, 3, Qt::OddEvenFill);
    painter.end();
    return QIcon(pixmap);
}

void ProgramHeaderRow::setBackgroundColor(const QColor& color)
{
    background = color.isValid() ? QColor(color.rgb()) : QColor(Qt::black);
    updateBackgroundColorButton();
}

void ProgramHeaderRow::updateBackgroundColorButton()
{
    backgroundColorButton->setIcon(makeColorSwatchIcon(background));
    const QString description =
        qtTrId("settings.category.player_background") + QStringLiteral(" (%1)").arg(background.name().toUpper());
    backgroundColorButton->setToolTip(description);
    backgroundColorButton->setAccessibleName(description);
    for (QAction* action : backgroundPresetActions) {
        const QSignalBlocker blocker(action);
        action->setChecked(action->data().value<QColor>() == background);
    }
    backgroundOtherAction->setIcon(makeColorSwatchIcon(background));
}

void ProgramHeaderRow::chooseOtherBackgroundColor()
{
    const QColor chosen = QColorDialog::getColor(background, panel, qtTrId("settings.background.picker"));
    if (chosen.isValid())
        emit playerBackgroundRequested(chosen);
}

void ProgramHeaderRow::retranslateUi()
{
    backgroundTitleAction->setText(qtTrId("settings.background.color"));
    static const char* const presets[] = {QT_TRID_NOOP("settings.background.black"),
                                          QT_TRID_NOOP("settings.background.green"),
                                          QT_TRID_NOOP("settings.background.blue"),
                                          QT_TRID_NOOP("settings.background.white")};
    for (int i = 0; i < backgroundPresetActions.size(); ++i)
        backgroundPresetActions[i]->setText(qtTrId(presets[i]));
    backgroundOtherAction->setText(qtTrId("settings.background.other"));
    backgroundColorMenu->setTitle(qtTrId("settings.category.player_background"));
    updateBackgroundColorButton();

    sectionTitle->setText(qtTrId("program.section"));
    // Set at construction; they follow the language too.
    channelMixerButton->setToolTip(qtTrId("audio_channels.button_tooltip"));
    multiOutputButton->setToolTip(qtTrId("video_output.multi_tooltip"));
    updateVideoOutputToolTip();
}
