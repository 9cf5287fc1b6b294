#pragma once

// The operation that PlaylistItemOperations::ensureItemReady refused while a clip's media is still
// being analysed; the panel names it in its warning. The numbers travel through the
// actionBlocked signal only; keep them anyway, since the panel's text table is keyed by them.

#include <QMetaType>
#include <QtGlobal>

enum class PlaylistItemAction : qint32 {
    OnAir = 0,     // manual TAKE ON AIR of the selected clip
    Edit = 1,      // loading a clip into EDIT
    Dsk = 2,       // sending a clip to DSK
    Copy = 3,      // copying a clip into a playlist
    CopyState = 4, // Copy State
    PasteState = 5 // Paste State
};

Q_DECLARE_METATYPE(PlaylistItemAction)
