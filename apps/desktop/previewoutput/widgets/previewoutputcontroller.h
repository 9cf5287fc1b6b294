#pragma once

// Which screens show the preview output, and what the engine draws over it.
//
// plovis::PreviewOutputController opens a frameless full-screen window on every ticked screen
// that exists and is not taken by the controller window or an output window, hands the engine
// the list of their drawing surfaces (the target handler) before any window goes away, keeps the
// two shared 1920x1080 overlay images (slot 0 counters, slot 1 guides and counters) painted, and
// switches the NDI preview sender. Nothing shows until the first 500 ms poll finds the controller
// window visible. GUI thread only; the overlay slots are shared with the render thread under
// their mutexes.

#include "previewguides/previewcounterrow.h"
#include "previewoutput/widgets/previewoutputsettings.h"
#include "video/programoutputhandoff.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QScreen;
class QTimer;
class QWidget;

namespace plovis {

// One screen as the controller sees it; screen is null only for screens a test stands in.
struct PreviewScreen
{
    QString name;
    QRect geometry;
    QScreen* screen = nullptr;
};

class PreviewOutputController : public QObject
{
public:
    using TargetHandler = std::function<void(const std::vector<PreviewOutputTarget>&)>;

    PreviewOutputController(QWidget* controllerWindow, TargetHandler targetHandler, QObject* parent = nullptr);
    ~PreviewOutputController() override;

    void applySettings(const PreviewOutputSettings& settings);
    void setOnAirCounters(const QList<PreviewCounterRow>& rows);
    void setGuideMask(int mask);
    // While suppressed (an audio-only project) no window is open, the NDI preview is off and
    // both overlay images are released.
    void setSuppressed(bool suppressed);
    // Once: the handler gets an empty list and is dropped, every window closes, NDI goes off.
    void shutdown();

    // The controller window's screen, then those of the visible "programVideoWindow",
    // "auxOutputWindow2" and "auxOutputWindow3", without repeats.
    QStringList occupiedScreenNames() const;

    // The 500 ms timer's work and the reconcile behind it (public for the screen signals' queued
    // call and for tests).
    void pollScreens();
    void reconcileWindows();

    const PreviewOutputSettings& settings() const { return settings_; }
    bool isStarted() const { return started_; }
    bool isSuppressed() const { return suppressed_; }
    // The open windows by screen name.
    QMap<QString, QWidget*> windows() const;

    // Tests stand in the screen list (empty function: QGuiApplication::screens()).
    static void setScreenSourceForTests(std::function<QList<PreviewScreen>()> source);

private:
    QString screenLayoutSignature() const;
    void updateOverlays(bool force);

    QPointer<QWidget> controllerWindow_;
    TargetHandler targetHandler_;
    PreviewOutputSettings settings_;
    QMap<QString, QPointer<QWidget>> windows_;
    int guideMask_ = 0;
    QList<PreviewCounterRow> counterRows_;
    bool suppressed_ = false;
    QString layoutSignature_;
    bool started_ = false;
    bool shutDown_ = false;
    QTimer* pollTimer_ = nullptr;
};

// The counter band that a counter-only change redraws: y from 756 (0.7 x 1080) to the bottom.
QRect previewCounterArea();

// The frameless window of one screen with its "previewOutputSurface" child, shown covering the
// screen's geometry.
QWidget* createPreviewOutputWindow(const PreviewScreen& screen);

} // namespace plovis
