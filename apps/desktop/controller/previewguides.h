#pragma once

// The preview guides in the composition root: creates plovis::PreviewGuideController with the
// View menu (found under the menu bar as "viewMenu"), the EDIT panel's "editMonitor" and the ON
// AIR panel's "onAirMonitor", attaches overlays to "onAirAuxMonitor2" and "onAirAuxMonitor3",
// carries the ON AIR panel's counter rows to the guides and to the preview output, tells the
// preview output the guide mask, and stops the overlays when the program shuts down.
// Owned by MainController::Impl; the controller is a child of the given parent. GUI thread.

#include "previewguides/previewcounterrow.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class EditPanel;
class ProgramPanel;
class QMenuBar;

namespace plovis {
class PreviewGuideController;
} // namespace plovis

class PreviewGuides
{
public:
    struct Services
    {
        QPointer<QMenuBar> menuBar;
        QPointer<EditPanel> editPanel;
        QPointer<ProgramPanel> programPanel;
    };

    // What the preview output takes from the guides; either may be empty while it does not exist.
    struct OutputHooks
    {
        std::function<void(int)> setGuideMask;
        std::function<void(const QList<PreviewCounterRow>&)> setOnAirCounters;
    };

    PreviewGuides(Services services, QObject* parent);
    ~PreviewGuides();

    // The counter rows, the change handler (with the guide mask once at once) and the counter-mode
    // callback, in that order. Call once, after the preview output exists.
    void connectHooks(OutputHooks output);

    plovis::PreviewGuideController* controller() const;
    void retranslate();
    // The overlays hide for good and read no more pictures (shutdown and teardown).
    void stopOverlays();

private:
    Services services_;
    OutputHooks output_;
    QPointer<plovis::PreviewGuideController> controller_;
    QMetaObject::Connection countersConnection_;
};
