#include "edit/widgets/editnominalstrip.h"

#include "edit/widgets/audiodelaycontrol.h"

#include "app/widgets/uimetrics.h"
#include "audio/widgets/audiofaderwidget.h"
#include "audio/widgets/audiometerwidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr const char* kDelayTextId = "audio.delay.nominal";

} // namespace

EditNominalStrip::EditNominalStrip(AudioFaderWidget* fader, AudioMeterWidget* meter, QWidget* parent)
    : HardwarePanelWidget(0, parent)
{
    setObjectName(QStringLiteral("editNominalVolumeStrip"));
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* stack = new QStackedLayout(this);
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(buildBody(fader, meter));
    QWidget* labelBar = buildLabelBar();
    stack->addWidget(labelBar);
    stack->setAlignment(labelBar, Qt::AlignTop);
    stack->setCurrentWidget(labelBar);
    retranslateUi();
}

EditNominalStrip::~EditNominalStrip() = default;

QWidget* EditNominalStrip::buildBody(AudioFaderWidget* fader, AudioMeterWidget* meter)
{
    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(uiScaled(5), uiScaled(3), uiScaled(5), uiScaled(4));
    grid->setHorizontalSpacing(uiScaled(1));
    grid->setVerticalSpacing(uiScaled(4));

    auto* faderColumn = new QWidget(body);
    auto* faderLayout = new QVBoxLayout(faderColumn);
    faderLayout->setContentsMargins(0, 0, 0, 0);
    faderLayout->setSpacing(uiScaled(2));
    faderLayout->addWidget(fader, 1);
    grid->addWidget(faderColumn, 0, 0);

    auto* meterColumn = new QWidget(body);
    meterColumn->setFixedWidth(uiScaled(36));
    meterColumn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* meterStack = new QStackedLayout(meterColumn);
    meterStack->setStackingMode(QStackedLayout::StackAll);
    meterStack->setContentsMargins(0, 0, 0, 0);
    meterStack->addWidget(meter);
    auto* overlay = new QWidget(meterColumn);
    overlay->setObjectName(QStringLiteral("transparentOverlay"));
    auto* overlayLayout = new QVBoxLayout(overlay);
    overlayLayout->setContentsMargins(0, 0, 0, uiScaled(9));
    overlayLayout->addStretch();
    inputSignal_ = new QLabel(QStringLiteral("SIG"), overlay);
    inputSignal_->setObjectName(QStringLiteral("editInputSignal"));
    inputSignal_->setFixedSize(uiScaledSize(36, 22));
    inputSignal_->setAlignment(Qt::AlignCenter);
    overlayLayout->addWidget(inputSignal_);
    meterStack->addWidget(overlay);
    meterStack->setCurrentWidget(overlay);
    grid->addWidget(meterColumn, 0, 1);

    pflButton_ = new QPushButton(QStringLiteral("PFL"), body);
    pflButton_->setObjectName(QStringLiteral("editPflButton"));
    pflButton_->setCheckable(true);
    pflButton_->setProperty("pflActive", false);
    pflButton_->setFixedHeight(uiScaled(24));
    pflButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(pflButton_, 1, 0, 1, 2);

    auto* delayRow = new QHBoxLayout;
    delayRow->setSpacing(uiScaled(2));
    delayRow->addWidget(buildDelayControl(body));
    grid->addLayout(delayRow, 2, 0, 1, 2, Qt::AlignHCenter);
    return body;
}

QWidget* EditNominalStrip::buildDelayControl(QWidget* parent)
{
    plovis::AudioDelayControl* control =
        createAudioDelayControl(parent, QStringLiteral("editNominalDelaySpin"), kDelayTextId);
    delaySpin_ = control->spinBox();
    delaySpin_->setEnabled(false);
    return control;
}

QWidget* EditNominalStrip::buildLabelBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("transparentOverlay"));
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    bar->setFixedHeight(uiScaled(20));
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(uiScaled(5), uiScaled(3), uiScaled(5), 0);
    layout->setSpacing(uiScaled(8));
    label_ = new QLabel(bar);
    label_->setObjectName(QStringLiteral("editNominalVolumeLabel"));
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_->setFixedHeight(uiScaled(16));
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    label_->setMinimumWidth(0);
    layout->addWidget(label_, 1);
    return bar;
}

void EditNominalStrip::retranslateUi()
{
    setAccessibleName(qtTrId("edit.nominal_strip.accessible"));
    label_->setText(qtTrId("edit.nominal_volume"));
    configureAudioDelayControl(delaySpin_, kDelayTextId);
}
