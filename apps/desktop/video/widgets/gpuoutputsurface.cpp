#include "video/widgets/gpuoutputsurface.h"

namespace plovis {

GpuOutputSurface::GpuOutputSurface(QWidget* parent)
    : QWidget(parent)
{
    // A black fill by Qt on every expose would race with the renderer's picture on another
    // display connection, and win whenever no new frame follows (a still ON AIR).
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void GpuOutputSurface::paintEvent(QPaintEvent*)
{
    emit exposed();
}

} // namespace plovis
