#pragma once

// NextStandbySelector: NEXT STANDBY. With the option on, the clip after the one just taken ON
// AIR is selected (and so cued) 300–5000 ms after the TAKE, once the new clip plays smoothly (its
// position has moved 500 ms and its frames have come steadily for 400 ms); after an End Mode or
// OFF AIR at once. Library clips select nothing. Created and owned by ProgramPlayoutController;
// GUI thread only.

#include "playout/playoutcontext.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

class NextStandbySelector : public QObject
{
    Q_OBJECT

public:
    // ftbFading: no selection while FTB fades.
    NextStandbySelector(const PlayoutContext& context, std::function<bool()> ftbFading, QObject* parent = nullptr);

    void setEnabled(bool on) { autoSelectEnabled = on; }
    // deferred: after a TAKE (wait for smooth play), else at once.
    void arm(quint64 onAirItemId, bool deferred);
    void cancel();
    // The selection change under way is this selector's own.
    bool isSelecting() const { return selectingProgrammatically; }

private:
    void schedule();
    void selectNextAfter(quint64 itemId);

    PlayoutContext context;
    std::function<bool()> ftbFading;
    bool autoSelectEnabled = false;
    bool selectingProgrammatically = false;
    quint64 nextStandbyGeneration = 0;
    QTimer nextStandbyTimer;
    QElapsedTimer nextStandbyClock;
    quint64 nextStandbyItemId = 0;
    quint64 nextStandbySelectionAtArm = 0;
    qint64 nextStandbyFirstPositionMs = -1;
    std::pair<quint64, quint64> nextStandbyFrameKey{0, 0};
    qint64 nextStandbyFrameKeySinceMs = -1;
};
