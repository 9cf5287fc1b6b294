#include "controller/previewguides.h"

#include "edit/widgets/editpanel.h"
#include "playout/widgets/programpanel.h"
#include "previewguides/widgets/previewguidecontroller.h"
#include "previewguides/widgets/previewguideoverlay.h"

#include <QMenu>
#include <QMenuBar>

PreviewGuides::PreviewGuides(Services services, QObject* parent)
    : services_(std::move(services))
{
    QMenu* viewMenu =
        services_.menuBar ? services_.menuBar->findChild<QMenu*>(QStringLiteral("viewMenu")) : nullptr;
    QWidget* editMonitor =
        services_.editPanel ? services_.editPanel->findChild<QWidget*>(QStringLiteral("editMonitor")) : nullptr;
    QWidget* onAirMonitor =
        services_.programPanel ? services_.programPanel->findChild<QWidget*>(QStringLiteral("onAirMonitor")) : nullptr;
    controller_ = new plovis::PreviewGuideController(viewMenu, editMonitor, onAirMonitor, parent);
    if (services_.programPanel) {
        for (const QString& name : {QStringLiteral("onAirAuxMonitor2"), QStringLiteral("onAirAuxMonitor3")})
            controller_->attachOverlay(services_.programPanel->findChild<QWidget*>(name));
    }
}

// The controller outlives this concern (a child of the composition root): nothing may call back.
PreviewGuides::~PreviewGuides()
{
    QObject::disconnect(countersConnection_);
    if (controller_)
        controller_->setChangeHandler({});
}

void PreviewGuides::connectHooks(OutputHooks output)
{
    output_ = std::move(output);
    if (!controller_)
        return;
    if (ProgramPanel* panel = services_.programPanel) {
        countersConnection_ = QObject::connect(panel, &ProgramPanel::previewCountersChanged, controller_, [this] {
            if (!services_.programPanel || !controller_)
                return;
            const QList<PreviewCounterRow> rows = services_.programPanel->previewCounters();
            controller_->setOnAirCounters(rows);
            if (output_.setOnAirCounters)
                output_.setOnAirCounters(rows);
        });
    }
    controller_->setChangeHandler([this] {
        if (output_.setGuideMask && controller_)
            output_.setGuideMask(controller_->guideMask());
    });
    if (output_.setGuideMask)
        output_.setGuideMask(controller_->guideMask());
    controller_->setCounterProvider([panel = services_.programPanel](int mode) {
        if (panel)
            panel->setPreviewCounterMode(mode);
    });
}

plovis::PreviewGuideController* PreviewGuides::controller() const
{
    return controller_;
}

void PreviewGuides::retranslate()
{
    if (controller_)
        controller_->retranslate();
}

void PreviewGuides::stopOverlays()
{
    if (!controller_)
        return;
    QList<plovis::PreviewGuideOverlay*> overlays = controller_->attachedOverlays();
    overlays << controller_->editOverlay() << controller_->onAirOverlay();
    for (plovis::PreviewGuideOverlay* overlay : overlays) {
        if (overlay)
            overlay->stop();
    }
}
