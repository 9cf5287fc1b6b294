#pragma once

// Which native windows a surface sink presents to, and the last picture it presented there. The
// preview guide overlays read it for their contrasting colours: the picture is the program's own,
// so no other program's window is ever copied.
//
// Sinks register from any thread (the window handle arrives on the application's or the
// streaming thread); readers may call from any thread. A sink that goes away drops out by itself.

#include <QtGlobal>

#include <cstdint>
#include <vector>

typedef struct _GstElement GstElement;

namespace plovis {

// A BGRA picture, top-down, in system memory.
struct PresentedSurfacePicture
{
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    std::vector<std::uint8_t> pixels;

    bool isNull() const
    {
        return width <= 0 || height <= 0 || bytesPerLine < width * 4
            || pixels.size() < std::size_t(bytesPerLine) * std::size_t(height);
    }
};

// The sink presents to window from now on (0: to no window). The registry keeps a weak reference.
void registerPresentedSurface(GstElement* sink, quintptr window);
// The sink is going away.
void unregisterPresentedSurface(GstElement* sink);

// True while a live sink presents to window, or a test picture stands for it.
bool isPresentedSurface(quintptr window);
// A copy of the last frame the window's sink presented; null before the first frame or for an
// unknown window.
PresentedSurfacePicture presentedSurfacePicture(quintptr window);

// Tests: a fixed picture stands for window; a null picture removes it.
void setPresentedSurfacePictureForTests(quintptr window, const PresentedSurfacePicture& picture);

} // namespace plovis
