#pragma once

// The macro runner's checks before a macro starts and before a step acts. They read the playlist
// model and the runner's date-time and change nothing. Owned by MacroRunner, which hands it its
// model (guarded: every check refuses once the model is gone) and its date-time source.
// GUI thread only.

#include "playlist/macrorecords.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class PlaylistModel;

class MacroPreflight
{
public:
    MacroPreflight(PlaylistModel* model, std::function<QDateTime()> currentDateTime);

    // The issues that keep a macro from starting, in step order; empty when it may start. Clip
    // settings are planned over the macro's own earlier itemSettings steps.
    QStringList preflightMacro(const MacroDefinition& macro) const;
    // Whether the step may act now; cue, take and itemSettings steps look at their clip.
    bool checkStepTarget(const MacroStep& step, QString* error, bool checkSettings) const;
    // The deadline of the take at `index` (a take with requireReady runs only within 1 s after
    // it); invalid when it has none.
    static QDateTime scheduledTakeTime(const MacroDefinition& macro, int index);

private:
    QPointer<PlaylistModel> model_;
    std::function<QDateTime()> currentDateTime_;
};
