#pragma once

// The playlist panel as the playout controller's selection: forwards the panel's selection
// signal and answers from the panel's own selection operations. A template over the panel type,
// so that the composition root instantiates it with PlaylistPanel once the panel reports its
// selection, and tests with a stand-in of the same shape. The panel may die first: every call
// then answers as without a selection. GUI thread only.

#include "playlistview/playlistitemaction.h"
#include "playout/playoutselection.h"

#include <QPointer>

template<class Panel>
class PanelPlayoutSelection : public PlayoutSelection
{
public:
    explicit PanelPlayoutSelection(Panel* panel, QObject* parent = nullptr)
        : PlayoutSelection(parent)
        , panel_(panel)
    {
        if (panel)
            QObject::connect(panel, &Panel::selectionChanged, this, &PlayoutSelection::selectionChanged);
    }

    quint64 selectedItemId() const override { return panel_ ? panel_->selectedItemId() : 0; }
    std::optional<PlaylistItem> selectedItemInfo() const override
    {
        return panel_ ? panel_->selectedItemInfo() : std::nullopt;
    }
    // The panel's selectItem is this operation: it selects the next playable clip after the one given.
    bool selectNextItemAfter(quint64 itemId) override { return panel_ && panel_->selectItem(itemId); }
    bool ensureItemReady(quint64 itemId, int action) override
    {
        return panel_ && panel_->ensureItemReady(itemId, static_cast<PlaylistItemAction>(action));
    }
    qint64 crossfadeDurationMs() const override { return panel_ ? panel_->crossfadeDurationMs() : 1000; }
    bool isCrossfadeEnabled() const override { return panel_ && panel_->isCrossfadeEnabled(); }
    // A panel type without level bars (a test stand-in) leaves them alone.
    void setItemProgress(quint64 itemId, double progress) override
    {
        if constexpr (requires(Panel& p) { p.setItemProgress(itemId, progress); }) {
            if (panel_)
                panel_->setItemProgress(itemId, progress);
        }
    }

private:
    QPointer<Panel> panel_;
};
