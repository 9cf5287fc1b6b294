#pragma once

// The footer's own status items: the word clock lamp of the ON AIR audio output (left of the
// message area), the settings gear (right end), the load indicators (their detail in
// systemloaddetail.h) and the log-failure check (logfailurecheck.h) that turns a write error of
// the log into one warning of the message centre. Built once by MainController::Impl
// into the footer of controllerlayout; the label and the button are children of the footer and
// die with it, their timers with them. GUI thread only.

#include "audio/programaudiooutput.h"
#include "controller/logfailurecheck.h"
#include "controller/systemloaddetail.h"
#include "hostservices/widgets/systemloadwidget.h"
#include "video/dualdeckbackend.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QPushButton;
class PlaylistModel;
class QWidget;
class UserInfoCenter;

// The lamp of a synced follow: green in step, yellow while the error grows, red near the limit.
enum class WordClockLamp : int { Green = 0, Yellow = 1, Red = 2 };

// The lamp after one synced reading, with hysteresis against the stored lamp: red from 15 ms or
// 900 ppm (held down to 12 ms / 800 ppm), yellow from 8 ms or 500 ppm (held down to 6 ms /
// 400 ppm), else green. Signs do not matter.
WordClockLamp nextWordClockLamp(WordClockLamp stored, double errorMs, double ppm);

// Synced and both readings finite: a NaN error must never read as "in step".
bool isDriftFollowSynced(const DriftFollowStatus& status);

// One tick of the word clock label "wordClockStatus": hidden without a status (playout gone)
// or while the follow is not available (the lamp kept); else the synced lamp (blinking in step
// with nowMs, ms since the Unix epoch) or the settling / failed look, with its tooltip and a
// width that does not jump while the progress counts. `lamp` is the state between ticks.
void updateWordClockStatus(QLabel* label, WordClockLamp& lamp, const std::optional<DriftFollowStatus>& status,
                           qint64 nowMs);

// Reads the ON AIR engine's drift-follow status; none once the engine is gone.
using DriftFollowReader = std::function<std::optional<DriftFollowStatus>()>;

// The word clock label with its footer tooltip, its shared lamp and a 500 ms timer that is the
// label's child; updated once at once. The caller places the label.
QLabel* createWordClockLabel(QWidget* parent, DriftFollowReader read);

// The gear "controllerSettingsButton" (32 x 24, painted in the button's text colour): its
// clicks trigger the Settings action, and its tooltip, accessible name and enabled state follow
// the action's changes. A null action leaves the enabled state alone. The caller places it.
QPushButton* createSettingsButton(QWidget* parent, QAction* settingsAction);
void updateSettingsButton(QPushButton* button, QAction* settingsAction);

// The word clock first in the footer's row (before the message area) and the gear last.
void addFooterStatusItems(QWidget* footer, DriftFollowReader read, QAction* settingsAction);

// The video path's fixed share of the A/V estimate, in ms.
constexpr int kVideoPathEstimateMs = 25;

// The A/V indicator from one tap reading: the offset a viewer sees (pipeline latency + audio
// delay - the picture delay the decks wait for that latency - 25 ms) and the detail while a
// latency is reported, the IO spread (largest minus smallest of the main
// and the extra-output delays) when extra outputs exist.
AvIndicatorState avIndicatorState(const ProgramOutputTapInfo& info, bool onAir, qint64 droppedFrames);

// The load indicators between the message area and the gear, with the 1000 ms detail timer as
// the widget's child (run once at once). Returns the widget (null without a footer layout).
SystemLoadWidget* addSystemLoadIndicators(QWidget* footer, SystemLoadDetail detail,
                                          SystemLoadWidget::SampleSource source = {});

