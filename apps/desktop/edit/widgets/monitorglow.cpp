/*
 * Finds the monitor frame around the video surface and has the glow painted around it.
 */
#include "edit/widgets/monitorglow.h"

#include "edit/widgets/panelstyle.h"

#include <QPainter>
#include <QRectF>
#include <QWidget>

void paintMonitorGlow(QWidget* panel, const QWidget* videoSurface, bool showsFile)
{
    if (!panel || !videoSurface || !showsFile)
        return;
    const QWidget* frame = videoSurface->parentWidget();
    // mapTo() below requires the panel to be an ancestor of the frame.
    if (!frame || !panel->isAncestorOf(frame))
        return;
    QPainter painter(panel);
    paintPanelGlow(painter, QRectF(frame->mapTo(panel, QPoint(0, 0)), frame->size()), kEditMonitorGlowColour);
}
