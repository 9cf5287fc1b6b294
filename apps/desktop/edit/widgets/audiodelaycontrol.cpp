#include "edit/widgets/audiodelaycontrol.h"

#include "app/localizedtext.h"
#include "app/widgets/uimetrics.h"
#include "edit/widgets/panelstyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace plovis {

AudioDelayControl::AudioDelayControl(QWidget* parent, const QString& name)
    : QWidget(parent)
{
    setObjectName(name + QStringLiteral("Control"));
    title_ = new QPushButton(QStringLiteral("DLY"), this);
    title_->setObjectName(name + QStringLiteral("Title"));
    title_->setProperty("programFadeButton", true);
    title_->setFocusPolicy(Qt::NoFocus);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    title_->setFixedSize(uiScaledSize(34, 24));
    auto* value = new QWidget(this);
    value->setObjectName(name + QStringLiteral("ValueControl"));
    spin_ = new QSpinBox(value);
    spin_->setObjectName(name);
    spin_->setProperty("audioDelayControl", true);
    spin_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin_->setRange(0, 6);
    spin_->setSingleStep(1);
    spin_->setKeyboardTracking(false);
    spin_->setSuffix(QStringLiteral(" F"));
    spin_->setAlignment(Qt::AlignCenter);
    spin_->setFixedSize(uiScaledSize(41, 24));
    increase_ = makeFadeDurationStepButton(value, Qt::UpArrow, name + QStringLiteral("IncreaseButton"));
    decrease_ = makeFadeDurationStepButton(value, Qt::DownArrow, name + QStringLiteral("DecreaseButton"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(uiScaled(4));
    row->addWidget(title_);
    row->addWidget(value);
    auto* valueRow = new QHBoxLayout(value);
    valueRow->setContentsMargins(0, 0, 0, 0);
    valueRow->setSpacing(uiScaled(1));
    valueRow->addWidget(spin_);
    auto* steps = new QVBoxLayout;
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(0);
    steps->addWidget(increase_);
    steps->addWidget(decrease_);
    valueRow->addLayout(steps);
    // From the children's fixed sizes, so the control never stretches in a grid cell.
    value->setFixedSize(increase_->width() + spin_->width() + uiScaled(1), uiScaled(24));
    setFixedSize(uiScaled(4) + title_->width() + value->width(), uiScaled(24));
    setFocusProxy(spin_);

    connect(increase_, &QToolButton::clicked, spin_, &QAbstractSpinBox::stepUp);
    connect(decrease_, &QToolButton::clicked, spin_, &QAbstractSpinBox::stepDown);
    spin_->installEventFilter(this);
    updateButtonsEnabled();
}

AudioDelayControl::~AudioDelayControl() = default;

bool AudioDelayControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == spin_ && event->type() == QEvent::EnabledChange)
        updateButtonsEnabled();
    return QWidget::eventFilter(watched, event);
}

void AudioDelayControl::updateButtonsEnabled()
{
    const bool enabled = spin_->isEnabled();
    increase_->setEnabled(enabled);
    decrease_->setEnabled(enabled);
    title_->setEnabled(enabled);
}

} // namespace plovis

plovis::AudioDelayControl* createAudioDelayControl(QWidget* parent, const QString& name, const char* textId)
{
    auto* control = new plovis::AudioDelayControl(parent, name);
    configureAudioDelayControl(control->spinBox(), textId);
    return control;
}

void configureAudioDelayControl(QSpinBox* spin, const char* textId)
{
    if (!spin)
        return;
    const QString label = qtTrId(textId);
    const QString tip = qtTrId("audio.delay.tooltip");
    const QString name = spin->objectName();
    spin->setAccessibleName(label);
    QWidget* value = spin->parentWidget();
    if (value && value->parentWidget()) {
        if (auto* title = value->parentWidget()->findChild<QPushButton*>(name + QStringLiteral("Title")))
            title->setToolTip(label + QLatin1Char('\n') + tip);
    }
    spin->setToolTip(label + QLatin1Char('\n') + tip);
    if (!value)
        return;
    const std::pair<const char*, const char*> steps[] = {{"IncreaseButton", QT_TRID_NOOP("operator_timer.increase")},
                                                         {"DecreaseButton", QT_TRID_NOOP("operator_timer.decrease")}};
    for (const auto& [suffix, id] : steps) {
        if (auto* button = value->findChild<QToolButton*>(name + QLatin1String(suffix))) {
            const QString text = substitutePlaceMarkers(qtTrId(id), {label});
            button->setAccessibleName(text);
            button->setToolTip(text + QLatin1Char('\n') + tip);
        }
    }
}
