#pragma once

// The pixel passes of the guide overlays: recolouring guide pixels against the picture beneath,
// and the opaque picture and shape a window shows without a compositing manager. GUI thread or
// any thread that owns the images; integer arithmetic only.

#include <QImage>
#include <QRegion>

// For every pixel inside both images (premultiplied ARGB guides over an RGB32 or ARGB32 picture
// at the same pixel grid) whose guide alpha A is not zero: the guide pixel becomes alpha A with
// each channel adaptiveGuideColor(picture pixel) x A / 255. Pixels without a guide are not
// visited beyond their alpha. Other guide formats are left alone.
void recolourAdaptiveGuides(QImage& guides, const QImage& picture);

// Every pixel with any alpha at full alpha, its colour un-premultiplied; the rest transparent.
QImage makeOpaque(const QImage& premultiplied);

// The pixels with a non-zero alpha, as horizontal runs merged into a region.
QRegion opaqueShape(const QImage& image);
