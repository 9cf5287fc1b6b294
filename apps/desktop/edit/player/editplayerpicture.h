#pragma once

// EditPlayerPicture: the EDIT picture. It holds the video window (not owned), the surface inside
// it that the sink draws into (Qt paints nothing there; an expose has the sink show its last
// frame again) and the surface's native handle the bus sync handler hands to the sink, the aspect mode (0 fit, 1 stretch, 2 fill, set
// on the video bin's crop and scaler) and the capture of the frame shown. Part of EditPlayer's
// private state (editplayer_p.h), created with the player; GUI thread unless a call says
// otherwise.

#include "edit/player/editplayer.h"

#include <QImage>
#include <QWidget>

#include <atomic>
#include <functional>

class EditPlayerPicture
{
public:
    // window (may be null) receives the picture; its handle is read at once.
    EditPlayerPicture(EditPlayer::Impl& core, QWidget* window);
    ~EditPlayerPicture();

    EditPlayerPicture(const EditPlayerPicture&) = delete;
    EditPlayerPicture& operator=(const EditPlayerPicture&) = delete;

    // The surface's native handle, 0 without one; any thread (the bus sync handler).
    WId windowId() const { return window.load(); }
    // Reads the handle again (it may have changed) and hands it to the sink, then exposes.
    void setWindowHandle();
    // Shows the sink's surface while the player holds a file; without one the video window's
    // own black fill shows, which Qt paints again on every expose (a closed menu or a moved
    // guide line leaves nothing behind).
    void showSurface(bool holdsFile);

    // Sets the crop and scaler of the video bin for the mode in force; false without them.
    bool applyAspect();
    // A paused frame is decoded again so it shows the new mode.
    bool setAspectMode(int mode);

    // The picture as shown; empty while no file is settled in. The function may run on any
    // thread.
    std::function<QImage()> captureFrame() const;
    // The stream time (ms) of the frame the sink holds; -1 without one (a flushing seek clears
    // it until the new frame arrives).
    qint64 shownFrameMs() const;

private:
    void expose();

    EditPlayer::Impl& core;
    QWidget* videoWindow = nullptr;
    QWidget* surface = nullptr;  // child of videoWindow filling it; videoWindow when it has a layout
    QMetaObject::Connection exposed;
    std::atomic<WId> window{0};
    int aspectMode = 0;
};
