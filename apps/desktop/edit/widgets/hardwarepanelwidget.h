#pragma once

// The plain container that gives a group of controls the look of a raised hardware panel: a
// rounded rectangle with a thin outline in the palette's Mid colour over its Base colour (the
// controller skin sets both). It draws only its background; the creator adds children, layout,
// object name and size policy. Variant 0: control modules; 1: the ON AIR audio strip (the
// painting is the same). GUI thread only.

#include <QWidget>

class HardwarePanelWidget : public QWidget
{
    Q_OBJECT

public:
    explicit HardwarePanelWidget(int variant, QWidget* parent = nullptr);
    ~HardwarePanelWidget() override;

    int variant() const { return variant_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int variant_ = 0;
};
