#include "controller/macrocontrol.h"

#include "app/localizedtext.h"
#include "app/uilanguagemanager.h"
#include "app/widgets/uimetrics.h"
#include "app/widgets/userinfocenter.h"
#include "controller/macrobindings.h"
#include "hostservices/networktimeclock.h"
#include "macros/macrorunner.h"
#include "playlistview/widgets/playlistpanel.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace {

const QString kMacroSource = QStringLiteral("MACRO");

QPointer<MacroControl> g_current;

} // namespace

MacroControl::MacroControl(Services services, QObject* runnerParent, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
    g_current = this;
    // The clock is taken now; once it is gone the runner falls back to system time.
    QPointer<plovis::NetworkTimeClock> clock =
        services_.playlistPanel ? services_.playlistPanel->networkTimeClock() : nullptr;
    MacroClockHooks hooks = std::move(services_.clockHooks);
    if (!hooks.currentDateTime)
        hooks.currentDateTime = [clock] { return clock ? clock->currentDateTime() : QDateTime::currentDateTime(); };
    runner_ = new MacroRunner(services_.model, services_.operations, std::move(hooks), runnerParent);
    // Nothing connects MacroRunner::selectionChanged: the playout controller reports standby
    // changes driven by the selection itself, through its intervention signal.
    if (MacroBindings* bindings = services_.bindings) {
        connect(bindings, &MacroBindings::requestFinished, runner_, &MacroRunner::finishRequest);
        connect(bindings, &MacroBindings::intervention, runner_, &MacroRunner::interrupt);
        connect(bindings, &MacroBindings::reservationFailed, runner_, &MacroRunner::fail);
        connect(bindings, &MacroBindings::requestRefused, runner_, &MacroRunner::noteRequestRefusal);
    }
    connect(runner_, &MacroRunner::stateChanged, this, &MacroControl::onStateChanged);
    connect(runner_, &MacroRunner::progressChanged, this, &MacroControl::updateMacroStatusBar);
}

MacroControl* MacroControl::currentForTests()
{
    return g_current.data();
}

void MacroControl::onStateChanged()
{
    updateMacroStatusBar();
    if (runner_ && runner_->state() == MacroRunner::State::Error && services_.userInfoCenter)
        services_.userInfoCenter->showWarning(kMacroSource, LocalizedText::fromLiteral(runner_->stateText()));
}

bool MacroControl::japanese() const
{
    return services_.languageManager && services_.languageManager->currentLanguage() == plovis::UiLanguage::Japanese;
}

void MacroControl::buildMacroStatusBar(QBoxLayout* layout)
{
    auto* bar = new QWidget(services_.controllerWindow.data());
    bar->setObjectName(QStringLiteral("macroStatusBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(uiScaled(12), 2, uiScaled(12), 2);
    auto* label = new QLabel(bar);
    label->setWordWrap(true);
    // Macro names and reasons come from documents: shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    row->addWidget(label, 1);
    auto* button = new QPushButton(bar);
    button->setObjectName(QStringLiteral("macroStopButton"));
    row->addWidget(button, 0);
    connect(button, &QPushButton::clicked, runner_, &MacroRunner::stop);
    macroStatusBar = bar;
    macroStatusLabel = label;
    macroStopButton = button;
    if (layout)
        layout->addWidget(bar);
    updateMacroStatusBar();
}

void MacroControl::updateMacroStatusBar()
{
    if (!macroStatusBar || !runner_)
        return;
    if (macroStopButton)
        macroStopButton->setText(japanese() ? QString::fromUtf8("マクロ停止") : QStringLiteral("Stop Macro"));
    if (macroStatusLabel)
        macroStatusLabel->setText(QStringLiteral("%1 \u2014 %2 (#%3)  %4 s")
                                      .arg(runner_->macro().name, runner_->stateText())
                                      .arg(runner_->currentStepIndex() + 1)
                                      .arg(double(runner_->remainingWaitMs()) / 1000.0, 0, 'f', 1));
    const bool active = runner_->isActive();
    if (macroStopButton)
        macroStopButton->setEnabled(active);
    macroStatusBar->setVisible(active || runner_->state() == MacroRunner::State::Error);
}

bool MacroControl::refuseWhileMacroRuns()
{
    if (!runner_ || !runner_->isActive())
        return false;
    if (services_.userInfoCenter) {
        const QString text = japanese() ? QString::fromUtf8("プレイリストの読込・復元前にマクロを停止してください。")
                                        : QStringLiteral("Stop the macro before importing or restoring a playlist.");
        services_.userInfoCenter->showWarning(kMacroSource, LocalizedText::fromLiteral(text));
    }
    return true;
}

void MacroControl::stopMacros()
{
    if (runner_)
        runner_->stop();
}
