#pragma once

// The green glow around the EDIT monitor while a file is loaded. GUI thread only.

#include <QColor>

class QWidget;

// The colour of the EDIT monitor glow.
inline constexpr QColor kEditMonitorGlowColour{0x5f, 0xc3, 0x6a};

// Called from the panel's paintEvent after its own painting: when the video surface exists and
// the panel shows a file, draws paintPanelGlow on the panel around the surface's parent widget
// (the monitor frame), mapped into panel coordinates. A surface without a parent, or a frame
// outside the panel, draws nothing.
void paintMonitorGlow(QWidget* panel, const QWidget* videoSurface, bool showsFile);
