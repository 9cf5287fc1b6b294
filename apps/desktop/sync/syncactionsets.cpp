#include "sync/syncactionsets.h"

namespace plovis::sync {

const QSet<QString>& mirroredProgramActions()
{
    static const QSet<QString> actions{
        "TakeSelectedOnAir", "OffAir",           "ProgramPlay",        "ProgramPause",
        "ProgramTogglePlayback", "ToggleFtb",    "ProgramSeek",        "ProgramPlaybackRate",
        "MasterMute",        "ToggleItemMute",   "SetItemVolume",      "SetMasterVolume",
        "AdjustItemVolume",  "AdjustMasterVolume", "ResetItemVolume",  "ResetMasterVolume",
        "ItemFadeIn",        "ItemFadeOut",      "MasterFadeIn",       "MasterFadeOut",
        "OnAirFrameBack",    "OnAirFrameForward", "OnAirStepFrames",   "LibraryTake",
        "LibraryReturn",     "ToggleDsk",        "DskPlay",            "DskPause",
    };
    return actions;
}

const QSet<QString>& followerLocalActions()
{
    static const QSet<QString> actions{
        "EditLoadSelected", "EditPlay",         "EditPause",          "EditStop",
        "EditSeek",         "EditStepFrames",   "EditJumpStart",      "EditJumpIn",
        "EditJumpOut",      "EditJumpEnd",      "EditScanBackward",   "EditScanForward",
        "EditScanStop",     "EditFrameBack",    "EditFrameForward",   "SetEditVolume",
        "AdjustEditVolume", "ResetEditVolume",  "SelectItem",         "SelectItemNumber",
        "SelectRelativeItem", "ActivatePlaylist", "TogglePfl",        "OpenSettings",
        "Exit",             "NextOutputDisplay", "CopySelectedState", "CopyItemState",
    };
    return actions;
}

const QSet<QString>& heartbeatCorrectedActions()
{
    static const QSet<QString> actions{
        "TakeSelectedOnAir", "OffAir",          "ProgramPlay",       "ProgramPause",
        "ProgramTogglePlayback", "ToggleFtb",   "ProgramSeek",       "OnAirFrameBack",
        "OnAirFrameForward", "OnAirStepFrames",
    };
    return actions;
}

} // namespace plovis::sync
