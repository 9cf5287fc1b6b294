#pragma once

// The operator actions the sync link treats by name: those the leader mirrors to the follower,
// and those a following machine may still run itself. Built once on first use and never
// changed; names compare exactly. Any thread.

#include <QSet>
#include <QString>

namespace plovis::sync {

// The ON AIR operations the leader mirrors, plus "LibraryTake" and "LibraryReturn" (28 names).
const QSet<QString>& mirroredProgramActions();
// What a follower may still do: EDIT preview, selection, PFL, settings, exit, output display and
// copying clip states (28 names).
const QSet<QString>& followerLocalActions();
// The mirrored actions whose outcome the follower's heartbeat correction restores by itself: the
// ON AIR clip, play or pause, fade to black and the position.
const QSet<QString>& heartbeatCorrectedActions();

} // namespace plovis::sync
