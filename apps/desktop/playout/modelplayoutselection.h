#pragma once

// A PlayoutSelection that keeps its own selected clip over a PlaylistModel: the selection of
// the benchmarks and tests (the composition root uses PanelPlayoutSelection over the playlist
// panel). The next playable clip and the analysis check come from the model. GUI thread.

#include "playout/playoutselection.h"

#include <QPointer>

class PlaylistModel;

class ModelPlayoutSelection : public PlayoutSelection
{
    Q_OBJECT

public:
    explicit ModelPlayoutSelection(PlaylistModel* model, QObject* parent = nullptr);

    // Emits selectionChanged when the clip changes (0 clears).
    void select(quint64 itemId);
    void setCrossfade(bool enabled, qint64 durationMs);

    quint64 selectedItemId() const override;
    std::optional<PlaylistItem> selectedItemInfo() const override;
    bool selectNextItemAfter(quint64 itemId) override;
    bool ensureItemReady(quint64 itemId, int action) override;
    qint64 crossfadeDurationMs() const override { return crossfadeMs_; }
    bool isCrossfadeEnabled() const override { return crossfade_; }

private:
    QPointer<PlaylistModel> model_;
    quint64 selected_ = 0;
    bool crossfade_ = false;
    qint64 crossfadeMs_ = 1000;
};
