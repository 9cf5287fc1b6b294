#pragma once

#include <QWidget>

class QPaintEngine;
class QPaintEvent;

namespace plovis {

// A native child whose pixels belong to a renderer of another thread.
class GpuOutputSurface : public QWidget
{
    Q_OBJECT

public:
    explicit GpuOutputSurface(QWidget* parent = nullptr);
    QPaintEngine* paintEngine() const override { return nullptr; }

signals:
    // The window system lost part of the picture (uncovered, shown again): present it again.
    void exposed();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace plovis
