#pragma once

// The playlist selection as the playout controller sees it: which clip is selected, the
// crossfade setting of the manual TAKE, the few selection moves the controller makes itself
// (NEXT STANDBY, the clip-ready check before a TAKE) and the clips' level bars. The
// composition root implements it over the playlist panel; tests implement it over a model
// alone. GUI thread only.

#include "playlist/playlisttypes.h"

#include <QObject>
#include <QtGlobal>

#include <optional>

class PlayoutSelection : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~PlayoutSelection() override = default;

    // 0 when nothing is selected.
    virtual quint64 selectedItemId() const = 0;
    virtual std::optional<PlaylistItem> selectedItemInfo() const = 0;
    // Selects the next playable clip after the given one; false when there is none.
    virtual bool selectNextItemAfter(quint64 itemId) = 0;
    // False (and the blocked action reported) while the clip's media is still being analysed.
    // action: 0 take ON AIR, 2 send to DSK.
    virtual bool ensureItemReady(quint64 itemId, int action) = 0;
    virtual qint64 crossfadeDurationMs() const = 0;
    virtual bool isCrossfadeEnabled() const = 0;
    // The level bar of a clip in the playlist view (the ON AIR clip's fade level, 0..1); a
    // selection without a view ignores it.
    virtual void setItemProgress(quint64 itemId, double progress)
    {
        Q_UNUSED(itemId);
        Q_UNUSED(progress);
    }

signals:
    void selectionChanged();
};
