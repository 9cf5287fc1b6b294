#pragma once

// The native children the program compositor renders into: "program-gpu-output" inside the
// program window's content (under a ProgramFullscreenLayout with its black backdrop) and
// "monitor-gpu-output" inside the ON AIR monitor area. They never take focus or mouse input;
// their native handles exist from the start, also while the windows are hidden. Qt paints
// nothing into them (the renderer owns every pixel; the X server clears what is uncovered to
// black), so an expose only says that the picture must be shown again.
//
// GUI thread only.

#include "video/widgets/gpuoutputsurface.h"

#include <QSize>
#include <QWidget>

class QStackedLayout;

namespace plovis {

struct GpuOutputWidgets
{
    QStackedLayout* programStack = nullptr;
    QStackedLayout* monitorStack = nullptr;
    QWidget* programGpuWidget = nullptr;
    QWidget* monitorGpuWidget = nullptr;
};

// False (nothing made) when a window is null or already has a layout.
bool buildOutputWidgets(QWidget* programWindow, QWidget* monitorHost, const QSize& outputSize, GpuOutputWidgets* out);
QWidget* makeGpuOutputWidget(QWidget* parent, QStackedLayout* stack, const QString& objectName);

} // namespace plovis
