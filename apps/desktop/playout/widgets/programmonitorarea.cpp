#include "playout/widgets/programmonitorarea.h"

#include "app/widgets/uimetrics.h"
#include "playout/widgets/auxmonitorview.h"
#include "playout/widgets/quadlegend.h"

#include <QPalette>
#include <QWidget>

ProgramMonitorArea::ProgramMonitorArea(QWidget* panel)
    : monitor(new QWidget)
{
    quadMonitor = new QWidget(panel);
    quadMonitor->setObjectName(QStringLiteral("onAirQuadMonitor"));
    quadMonitor->setAttribute(Qt::WA_NativeWindow);
    quadMonitor->setAutoFillBackground(true);
    QPalette black = quadMonitor->palette();
    black.setColor(QPalette::Window, Qt::black);
    quadMonitor->setPalette(black);
    quadMonitor->setFixedSize(uiScaledSize(592, 333));
    quadMonitor->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    monitor->setParent(quadMonitor);
    monitor->setObjectName(QStringLiteral("onAirMonitor"));
    monitor->setAttribute(Qt::WA_NativeWindow);
    monitor->setFixedSize(uiScaledSize(592, 333));
    monitor->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    monitor->move(0, 0);
    monitor->winId(); // the engine presents into this handle from the start

    for (int index = 0; index < 2; ++index) {
        auxMonitors[index] = new AuxMonitorView(index + 1, quadMonitor);
        auxMonitors[index]->setObjectName(QStringLiteral("onAirAuxMonitor%1").arg(index + 2));
        auxMonitors[index]->hide();
    }
    quadLegend = new QuadLegend(quadMonitor);
    quadLegend->setObjectName(QStringLiteral("onAirQuadLegend"));
    quadLegend->setAttribute(Qt::WA_NativeWindow);
    quadLegend->hide();
}

QWidget* ProgramMonitorArea::glowTarget(bool multi) const
{
    return multi ? quadMonitor : monitor;
}

void ProgramMonitorArea::layout(bool multi)
{
    const QSize full = uiScaledSize(592, 333);
    if (!multi) {
        monitor->setFixedSize(full);
        monitor->move(0, 0);
        for (AuxMonitorView* view : auxMonitors)
            view->hide();
        quadLegend->hide();
        return;
    }
    const QSize half(full.width() / 2, full.height() / 2);
    monitor->setFixedSize(half);
    monitor->move(0, 0);
    auxMonitors[0]->setGeometry(QRect(QPoint(half.width(), 0), half));
    auxMonitors[1]->setGeometry(QRect(QPoint(0, half.height()), half));
    for (AuxMonitorView* view : auxMonitors)
        view->show();
    quadLegend->setGeometry(QRect(QPoint(half.width(), half.height()), half));
    quadLegend->show();
    quadLegend->raise();
}

void ProgramMonitorArea::setAuxFrame(int index, const QImage& frame, bool playing)
{
    if (index >= 0 && index <= 1)
        auxMonitors[index]->setFrame(frame, playing);
}

void ProgramMonitorArea::setFtbCoverage(double coverage)
{
    for (AuxMonitorView* view : auxMonitors)
        view->setCoverage(coverage);
}
