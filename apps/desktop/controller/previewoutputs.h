#pragma once

// The preview output in the composition root: the controller with the controller window, its
// surfaces handed to the ON AIR engine as extra outputs, the guide mask and the ON AIR counter
// rows (the preview guides pass them on), the stored settings again on a change of the NDI output
// registry, suppression while the project is audio-only, the shutdown, and the settings page of
// each dialog opening. GUI thread.

#include "previewoutput/widgets/previewoutputcontroller.h"

#include <QObject>
#include <QPointer>

#include <functional>

class ProgramPlayoutController;
class QWidget;

class PreviewOutputs
{
public:
    struct Services
    {
        QPointer<QWidget> controllerWindow;
        // The playout controller while it exists (its backend takes the surfaces).
        std::function<ProgramPlayoutController*()> playout;
        bool projectAudioOnly = false;
    };

    PreviewOutputs(Services services, QObject* parent);

    plovis::PreviewOutputController* controller() const { return controller_; }
    void setGuideMask(int mask);
    void setOnAirCounters(const QList<PreviewCounterRow>& rows);
    void setProjectAudioOnly(bool audioOnly);
    // The orderly shutdown and every teardown; safe to repeat.
    void shutdown();
    // The "preview_output" page for one settings opening (null without the controller).
    QWidget* createSettingsPage(QWidget* parent) const;

private:
    Services services_;
    QPointer<plovis::PreviewOutputController> controller_;
};
