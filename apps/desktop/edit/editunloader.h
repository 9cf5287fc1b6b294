#pragma once

// What the controller needs of the EDIT preview session before a clip leaves the playlist or the
// whole content is replaced: whether the clip is in EDIT, an unload that may finish later, and a
// busy state while it does. The removal and the playlist restore talk only to this interface.
//
// EditSessionController implements it. NoEditSessionUnloader holds no clip, so every unload
// succeeds at once: for tests, and for callers once the session is gone. GUI thread only.

#include <QtGlobal>

#include <functional>

class EditUnloader
{
public:
    virtual ~EditUnloader() = default;

    virtual bool isItemInEdit(quint64 itemId) const = 0;
    // True when the clip is in EDIT and cannot be unloaded at once: the unload has started and
    // the continuation runs on the GUI thread once it has finished (or is dropped when the
    // session gives the unload up). False when there is nothing to wait for; the continuation is
    // then not kept.
    virtual bool requestUnload(quint64 itemId, std::function<void()> continuation) = 0;
    // Unloads the clip at once when it is in EDIT; false when that is impossible (the session
    // reports why). True for a clip that is not in EDIT.
    virtual bool unloadItem(quint64 itemId) = 0;
    // An unload is under way.
    virtual bool isBusy() const = 0;
};

class NoEditSessionUnloader final : public EditUnloader
{
public:
    bool isItemInEdit(quint64) const override { return false; }
    bool requestUnload(quint64, std::function<void()>) override { return false; }
    bool unloadItem(quint64) override { return true; }
    bool isBusy() const override { return false; }
};
