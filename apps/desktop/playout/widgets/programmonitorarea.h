#pragma once

// The monitor area at the top of the ON AIR panel ("onAirQuadMonitor"): the program monitor the
// video engine presents into and, in MULTI, the OUT 2 / OUT 3 views and the legend beside it in
// a quad. Created by ProgramPanel as a child of the panel; the panel keeps the output mode and
// passes it in. GUI thread only.

class AuxMonitorView;
class QImage;
class QWidget;
class QuadLegend;

class ProgramMonitorArea
{
public:
    explicit ProgramMonitorArea(QWidget* panel);

    QWidget* quad() const { return quadMonitor; }
    QWidget* onAirMonitor() const { return monitor; }
    // The monitor the ON AIR glow frames: the whole quad in MULTI.
    QWidget* glowTarget(bool multi) const;

    void layout(bool multi);
    void setAuxFrame(int index, const QImage& frame, bool playing);
    void setFtbCoverage(double coverage);

private:
    QWidget* quadMonitor = nullptr;
    QWidget* monitor = nullptr;
    AuxMonitorView* auxMonitors[2] = {};
    QuadLegend* quadLegend = nullptr;
};
