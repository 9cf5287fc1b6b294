#pragma once

// The fourth cell of the ON AIR panel's quad monitor in MULTI output mode: the legend that maps
// the quad. Paints opaquely. GUI thread only.

#include <QWidget>

class QuadLegend : public QWidget
{
    Q_OBJECT

public:
    explicit QuadLegend(QWidget* parent = nullptr);
    ~QuadLegend() override;

    // The map's cells in legend pixels: 0 = OUT 1, 1 = OUT 2, 2 = OUT 3, 3 = the legend's own.
    QRect cellRect(int cell) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
