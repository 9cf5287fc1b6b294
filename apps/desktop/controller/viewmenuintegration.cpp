/*
 * Builds the View menu controller and supplies the questions and setters it uses for the extra
 * outputs. Each hook looks the multi-output window up when it is called, not when it is installed,
 * because the window may come into being later. The remaining methods forward to the controller
 * and do nothing once its parent has deleted it.
 */
#include "controller/viewmenuintegration.h"

#include "controller/playlistrefusals.h"
#include "multioutput/widgets/auxoutputdeck.h"
#include "multioutput/widgets/multioutputwindow.h"
#include "outputwindows/widgets/viewmenucontroller.h"

#include <QMenuBar>
#include <QWidget>

// controller_ is built from services_, so services_ must stay declared before it.
ViewMenuIntegration::ViewMenuIntegration(Services services, QObject* parent)
    : services_(std::move(services))
    , controller_(new plovis::ViewMenuController(services_.menuBar, services_.programWindow,
                                                 services_.controllerWindow, parent))
{
    controller_->bindOperations(services_.operations);
    // Captures the two pointers and not this, because the controller belongs to parent and may
    // outlive this object. The model and the info center must live as long as the controller can
    // ask.
    controller_->displayChangeBlocked = [model = services_.playlistModel, info = services_.userInfoCenter] {
        return refuseWhileOnAir(model, info, QT_TRID_NOOP("output.on_air.no_display_change"));
    };
    installHooks();
}

void ViewMenuIntegration::installHooks()
{
    // A copy of the getter, so the hooks do not depend on this object either.
    const auto window = services_.multiOutputWindow;
    // Gives null without a window or for an index outside 0 to kDeckCount - 1. The hooks use the
    // pointer at once and do not store it.
    const auto aux = [window](int index) -> const AuxOutputConfig* {
        plovis::MultiOutputWindow* w = window ? window() : nullptr;
        if (!w || index < 0 || index >= plovis::MultiOutputWindow::kDeckCount)
            return nullptr;
        return &w->configuration().aux[std::size_t(index)];
    };
    plovis::ViewMenuHooks hooks;
    hooks.multiOutputActive = [window] {
        plovis::MultiOutputWindow* w = window ? window() : nullptr;
        return w && w->isMultiDeckActive();
    };
    hooks.outputEnabled = [window, aux](int index) {
        const AuxOutputConfig* config = aux(index);
        // The order matters: a non-null config proves that window() gives a window, so it can be
        // used unchecked after the &&. An output counts as enabled only if the whole multi-output
        // and the output itself are on.
        return config && window()->configuration().enabled && config->enabled;
    };
    hooks.outputSummary = [window, aux](int index) {
        return aux(index) ? window()->outputTargetSummary(index) : QString();
    };
    hooks.outputOnDisplay = [aux](int index) {
        const AuxOutputConfig* config = aux(index);
        return config && config->target == 0;
    };
    hooks.outputScreenName = [aux](int index) {
        const AuxOutputConfig* config = aux(index);
        return config ? config->screen : QString();
    };
    hooks.setOutputScreenName = [window, aux](int index, const QString& screenName) {
        if (aux(index))
            window()->setOutputScreen(index, screenName);
    };
    hooks.outputFitsAspect = [aux](int index) {
        const AuxOutputConfig* config = aux(index);
        // False also when there is no such output, so false alone does not prove another scaling.
        return config && config->scaling == AuxOutputConfig::Scaling::Fit;
    };
    hooks.setOutputFitsAspect = [window, aux](int index, bool fit) {
        if (aux(index))
            window()->setOutputScaling(index, fit);
    };
    hooks.outputWindow = [window, aux](int index) -> QWidget* {
        if (!aux(index))
            return nullptr;
        plovis::AuxOutputDeck* deck = window()->outputDeck(index);
        return deck ? deck->videoWindow() : nullptr;
    };
    // Handed over complete, so the controller does not see a half-filled set.
    controller_->setHooks(std::move(hooks));
}

plovis::ViewMenuController* ViewMenuIntegration::controller() const
{
    return controller_;
}

void ViewMenuIntegration::setProjectAudioOnly(bool audioOnly)
{
    if (controller_)
        controller_->setOutputsSuppressed(audioOnly);
}

void ViewMenuIntegration::retranslate()
{
    if (controller_)
        controller_->retranslate();
}

void ViewMenuIntegration::reloadOutputDisplaySetting()
{
    if (controller_)
        controller_->reloadOutputDisplaySetting();
}

QWidget* ViewMenuIntegration::createVideoOutputControls(QWidget* parent) const
{
    return controller_ ? controller_->createVideoOutputControls(parent) : nullptr;
}
