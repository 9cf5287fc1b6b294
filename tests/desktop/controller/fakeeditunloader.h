#pragma once

// An EDIT session for the controller tests: one clip may be in EDIT (the model's EDIT reference
// follows it); with `unloadTakesTime` an unload runs until finishUnload(), and meanwhile every
// requestUnload answers true and keeps the newest continuation.

#include "edit/editunloader.h"
#include "playlist/playlistmodel.h"

#include <QList>

struct FakeEditUnloader final : EditUnloader
{
    explicit FakeEditUnloader(PlaylistModel& model)
        : model(model)
    {
    }

    void load(quint64 itemId)
    {
        loaded = itemId;
        model.setEditItem(itemId);
    }

    bool isItemInEdit(quint64 itemId) const override { return itemId != 0 && itemId == loaded; }

    bool requestUnload(quint64 itemId, std::function<void()> then) override
    {
        ++requests;
        if (!isItemInEdit(itemId) || !unloadTakesTime)
            return false;
        unloading = true;
        continuation = std::move(then);
        return true;
    }

    bool unloadItem(quint64 itemId) override
    {
        unloads.append(itemId);
        if (!isItemInEdit(itemId))
            return true;
        if (unloading)
            return false;
        drop();
        return true;
    }

    bool isBusy() const override { return unloading; }

    // The unload ends; the session then runs the kept continuation.
    void finishUnload()
    {
        unloading = false;
        drop();
        if (auto then = std::exchange(continuation, {}))
            then();
    }

    PlaylistModel& model;
    bool unloadTakesTime = false;
    bool unloading = false;
    quint64 loaded = 0;
    int requests = 0;
    QList<quint64> unloads;
    std::function<void()> continuation;

private:
    void drop()
    {
        loaded = 0;
        model.clearEditItem();
    }
};
