#pragma once

// Notices a resume from sleep and a change of the display set-up, writes what happened to the
// application log and tells the main controller through two signals, which then offers a
// restart in its resume banner.
//
// A resume is found two ways: from logind's PrepareForSleep signal on the system bus (where a
// bus and logind answer; their absence is logged once, it is no failure), and always from a gap
// between the boot-time clock (counts the time asleep) and the monotonic clock (does not),
// checked every 2000 ms: a gap above 4000 ms is a sleep. At most one `resumed` per 60 s,
// whichever way comes first. Display changes come from the screens Qt reports, are debounced
// for 2000 ms and reported only when the text description of all screens actually changed; a
// change within 60 s of a reported resume is logged but not signalled (the resume offer already
// covers it).
//
// Owner and thread: a child of the main controller's implementation object, GUI thread only.
//
// showDisplayScaleRecommendation: once after start-up, a modal warning when the screen of the
// controller window is too small (in device-independent pixels) for the controller at its
// designed size.

#include "hostservices/widgets/powermonitorsources.h"

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

class QScreen;
class QWidget;

namespace plovis {

// One line of the display configuration text: "%1 %2x%3 (%4x%5 at %6,%7) %8Hz" with the
// device-pixel size, the device-independent geometry and the rounded refresh rate.
QString displayConfigurationLine(const QString& name, const QRect& geometry, double devicePixelRatio,
                                 double refreshRate);
// Every screen's line, sorted and joined by "\n" (independent of the order Qt lists them).
QString displayConfigurationText();

class PowerResumeMonitor : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSuspendGapCheckMs = 2000;
    static constexpr std::int64_t kSuspendGapThresholdMs = 4000;
    static constexpr int kDisplayDebounceMs = 2000;
    static constexpr std::int64_t kReportWindowMs = 60000;

    // window: the controller window or null (no window is needed on this platform).
    explicit PowerResumeMonitor(QWidget* window, QObject* parent = nullptr, PowerMonitorSources clocks = PowerMonitorSources::system());
    ~PowerResumeMonitor() override;

    // Whether logind's sleep signal is being listened to.
    bool isListeningToLogind() const { return listeningToLogind_; }
    QTimer* suspendGapTimer() { return &suspendGapTimer_; }
    QTimer* displayCheckTimer() { return &displayCheckTimer_; }

public slots:
    void checkSuspendGap();
    void scheduleDisplayCheck();
    void reportDisplayChange();
    void reportResume(const QString& source);

signals:
    void resumed(const QString& source);
    void displayChanged(const QString& detail);

private slots:
    void handlePrepareForSleep(bool start);

private:
    void listenToLogind();
    void watchScreen(QScreen* screen);
    bool withinReportWindow() const;

    PowerMonitorSources clocks_;
    QTimer suspendGapTimer_;
    QTimer displayCheckTimer_;
    QString displaySnapshot_;
    std::int64_t lastBootMs_ = 0;
    std::int64_t lastAwakeMs_ = 0;
    std::optional<std::int64_t> lastReportAwakeMs_; // when the last resume was reported
    bool listeningToLogind_ = false;
};

// The controller display as the scale check sees it.
struct ControllerDisplayInfo
{
    QSize devicePixels{-1, -1};
    int scalePercent = 100;
    bool fits = true;
};
// geometry and available: the screen and its work area in device-independent pixels.
ControllerDisplayInfo controllerDisplayInfoFor(QSizeF geometry, QSizeF available, double devicePixelRatio);
ControllerDisplayInfo controllerDisplayInfo(QScreen* screen);

// Logs "CONTROLLER_DISPLAY …" and, when the controller does not fit, shows the modal
// recommendation until the operator closes it. Not on the headless platforms ("offscreen",
// "minimal"), which have no operator display.
void showDisplayScaleRecommendation(QWidget* widget);
// The modal warning "displayRecommendationDialog" for info, parented to widget.
void showDisplayScaleDialog(QWidget* widget, const ControllerDisplayInfo& info);

} // namespace plovis
