#pragma once

// A clip row of the playlist list whose texts, state and thumbnail roles are written when
// something first reads or writes one of them: rebuilding a list of 10,000 clips then formats
// only the rows that are shown (or asked about). The clip ID and the separator role are there
// from the start, because the list reads them for every row on each relayout. GUI thread only.

#include "playlistview/playlistitemroles.h"

#include <QAbstractItemModel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QSignalBlocker>

#include <functional>
#include <utility>

class PlaylistClipItem : public QListWidgetItem
{
public:
    // fill writes the roles from the current model state; it runs at most once.
    PlaylistClipItem(const QIcon& icon, std::function<void(PlaylistClipItem*)> fill)
        : QListWidgetItem(icon, QString())
        , pendingFill(std::move(fill))
    {
    }

    // The roles are not written yet; refreshing them can wait for the fill, which reads the
    // model as it is then.
    bool isFillPending() const { return bool(pendingFill); }

    // The written roles wait for fill again, so that a row a removal, insert or move shifts costs
    // nothing until it is next shown or read.
    void fillAgainLater(std::function<void(PlaylistClipItem*)> fill) { pendingFill = std::move(fill); }

    QVariant data(int role) const override
    {
        if (pendingFill && isFilledRole(role))
            fillNow();
        return QListWidgetItem::data(role);
    }

    void setData(int role, const QVariant& value) override
    {
        // The fill first, so that it cannot later overwrite this value.
        if (pendingFill && isFilledRole(role))
            fillNow();
        QListWidgetItem::setData(role, value);
    }

private:
    static bool isFilledRole(int role)
    {
        return role != playlist_view::ItemIdRole && role != playlist_view::SeparatorBelowRole;
    }

    void fillNow() const
    {
        const std::function<void(PlaylistClipItem*)> fill = std::exchange(pendingFill, {});
        // The values were due when the row was added: the view is not told of them as changes
        // (a change would repaint the row that is being painted, or relayout an icon view).
        QAbstractItemModel* model = listWidget() ? listWidget()->model() : nullptr;
        const QSignalBlocker blocker(model);
        fill(const_cast<PlaylistClipItem*>(this));
    }

    mutable std::function<void(PlaylistClipItem*)> pendingFill;
};
