#include "controller/previewoutputs.h"

#include "multioutput/ndioutputregistry.h"
#include "playout/programplayoutcontroller.h"
#include "previewoutput/widgets/previewoutputcontroller.h"
#include "previewoutput/widgets/previewoutputsettingspage.h"

PreviewOutputs::PreviewOutputs(Services services, QObject* parent)
    : services_(std::move(services))
{
    const auto targets = [playout = services_.playout](const std::vector<plovis::PreviewOutputTarget>& list) {
        ProgramPlayoutController* controller = playout ? playout() : nullptr;
        if (controller)
            controller->playoutBackend().engine().setExtraOutputs(plovis::PreviewOutputTargets(list.begin(), list.end()));
    };
    controller_ = new plovis::PreviewOutputController(services_.controllerWindow, targets, parent);
    controller_->setSuppressed(services_.projectAudioOnly);
    // The connections outlive this object (the controller dies with the Impl, after it).
    const QPointer<plovis::PreviewOutputController> controller = controller_;
    QObject::connect(plovis::NdiOutputsNotifier::instance(), &plovis::NdiOutputsNotifier::changed, controller_,
                     [controller] {
                         if (controller)
                             controller->applySettings(PreviewOutputSettings::load());
                     });
}

void PreviewOutputs::setGuideMask(int mask)
{
    if (controller_)
        controller_->setGuideMask(mask);
}

void PreviewOutputs::setOnAirCounters(const QList<PreviewCounterRow>& rows)
{
    if (controller_)
        controller_->setOnAirCounters(rows);
}

void PreviewOutputs::setProjectAudioOnly(bool audioOnly)
{
    if (controller_)
        controller_->setSuppressed(audioOnly);
}

void PreviewOutputs::shutdown()
{
    if (controller_)
        controller_->shutdown();
}

QWidget* PreviewOutputs::createSettingsPage(QWidget* parent) const
{
    return controller_ ? new plovis::PreviewOutputSettingsPage(controller_, parent) : nullptr;
}
