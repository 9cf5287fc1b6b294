#pragma once

// Texts and colours of clip data as the playlist views, the clip information panel and the ON AIR
// panel show them. Pure functions of their arguments and the installed UI language: texts are
// looked up through qtTrId on every call, so a language switch shows on the next call. Every
// value, in range or not, gives a text or the documented empty value. GUI thread (translators).

#include "playlist/playlisttypes.h"
#include "playlistview/playlistitemaction.h"

#include <QColor>
#include <QString>

namespace playlist_view {

// The display status of one playlist row (ItemStatusRole).
enum class PlaylistItemStatus : qint32 {
    None = 0,
    CuePending = 1,  // the cue clip, cue requested or preparing
    CueReady = 2,
    CueFailed = 3,
    OnAir = 4,       // wins over any cue state
};

struct ItemStatusDisplay {
    QString text;  // empty for status 0 and values outside 1..4
    QColor color;  // invalid for the same values
};

// Playlist map note codes.
enum MapNote : int {
    MapNoteStartPause = 1,
    MapNoteDestinationPause = 2,
    MapNoteLiveOrUnknown = 3,
    MapNoteInfiniteRepeat = 4,
    MapNoteLoop = 5,
    MapNoteDestinationUnavailable = 6,
};

// "h:mm:ss.cc" with at least two hour digits; negative values show as zero; no day part, no sign.
QString formatTimecode(qint64 ms);
// Pause/Play; an empty text for any other value.
QString startModeName(int mode);
// The Start Mode name followed by " + FI" while the fade-in is on.
QString startModeSummary(const PlaylistItemSettings& settings);
// U+2212 U+221E for -960 (off), else "v.v dB" with a "." decimal point whatever the locale.
QString volumeText(const PlaylistItemSettings& settings);
// "In <tc>  Out <tc>"; a missing Out point shows as zero.
QString itemPointsText(const PlaylistItemSettings& settings);
// "Start <summary>  End <summary>  Nominal Volume <volume>".
QString itemModesText(const PlaylistItemSettings& settings, int repeatPass);
// Stop/Pause/Repeat/Next/GOTO; an empty text for any other value.
QString endModeName(int mode);
// The End Mode with its repeat, fade-out and crossfade suffixes; a negative pass counts as 0.
QString endModeSummary(const PlaylistItemSettings& settings, int repeatPass);
// Analysing now (1) or waiting (any other value).
QString analysisStageText(int stage);
QString analysisStateText(const ItemAnalysisState& state);
// VIDEO/AUDIO/IMAGE, MEDIA for anything else.
QString mediaTypeDisplayText(int type);
// Red/Yellow/Blue/Green, Default for anything else.
QString itemColorDisplayText(int color);
// The row tint of a colour label; invalid (no tint) for Default and unknown values.
QColor itemColorTint(int color);
// The note of the playlist map; empty for unknown codes.
QString mapNoteText(int code);
ItemStatusDisplay itemStatusDisplay(int status);
// The accent of an output column: 0 main (also for unknown values), 1 OUT2, 2 OUT3.
QColor outputAccentColor(int index);
// The name of a refused operation in the panel's "cannot be used for %1" warning.
QString itemActionDisplayText(PlaylistItemAction action);

} // namespace playlist_view
