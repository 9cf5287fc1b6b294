#pragma once

// The data roles of a clip row of the playlist list: the panel writes them, the delegate paints
// from them, the list reads the clip ID on a drag, assistive technologies read the texts. The
// numbers are the contract between those readers and writers; never renumber them. Data that is
// not set reads as 0, false or empty. 274 and 278 are left unused.

#include <Qt>

namespace playlist_view {

enum ItemDataRole : int {
    ItemIdRole = Qt::UserRole,   // 256 qulonglong clip ID
    ItemStatusRole = 257,        // int PlaylistItemStatus
    ThumbnailRole = 258,         // QPixmap thumbnail or the generating placeholder
    ThumbnailErrorRole = 259,    // QString failure text of the thumbnail
    ItemStateFlagsRole = 260,    // int ItemStateFlag bits
    ProgressRole = 261,          // double ON AIR level 0..1
    RowNumberRole = 262,         // int 1-based row of the clip record
    DisplayNameRole = 263,       // QString
    InPointTextRole = 264,       // QString
    OutPointTextRole = 265,      // QString Out point or media duration
    TypeTextRole = 266,          // QString file type and codec
    VolumeTextRole = 267,        // QString nominal volume
    StartModeTextRole = 268,     // QString start mode summary, upper case
    EndModeTextRole = 269,       // QString end mode summary, upper case
    AnalyzingRole = 270,         // bool waiting for or undergoing media analysis
    ItemColorRole = 271,         // int PlaylistItemColor
    SeparatorBelowRole = 272,    // bool
    OfflineRole = 273,           // bool media file offline
    AnalysisOverlayRole = 275,   // bool, same value as AnalyzingRole
    AnalysisPermilleRole = 276,  // int -1 while analysing, 0 otherwise
    AnalysisTextRole = 277,      // QString
    ResolutionTextRole = 279,    // QString video size and frame rate
    DurationTextRole = 280,      // QString playing length
    AudioTextRole = 281,         // QString audio channels
    StartModeRole = 282,         // int PlaylistStartMode
    EndModeRole = 283,           // int PlaylistEndMode
    ThumbnailLoadingRole = 284,  // bool not offline, not analysing, no thumbnail and a request waits
};

// Bits of ItemStateFlagsRole.
enum ItemStateFlag : int {
    ItemOnAirFlag = 0x1,
    ItemDskFlag = 0x2,
    ItemEditFlag = 0x4,
};

} // namespace playlist_view
