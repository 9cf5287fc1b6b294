#pragma once

// One tile of the ON AIR panel's quad monitor in MULTI output mode: the last preview frame of
// OUT 2 or OUT 3, darkened by fade to black. Paints opaquely. GUI thread only.

#include <QImage>
#include <QWidget>

class AuxMonitorView : public QWidget
{
    Q_OBJECT

public:
    // index 1 = output 2, 2 = output 3.
    AuxMonitorView(int index, QWidget* parent = nullptr);
    ~AuxMonitorView() override;

    int index() const { return index_; }
    const QImage& frame() const { return frame_; }
    bool isPlaying() const { return playing_; }
    double coverage() const { return coverage_; }

    // Stores the frame and flag unless both are unchanged (same cache key); true when stored.
    bool setFrame(const QImage& frame, bool playing);
    // Coverage clamped to 0..1 (NaN as 0); changes below 0.001 are ignored. True when stored.
    bool setCoverage(double coverage);

    // Where the frame is drawn: its size fitted into the tile, centred.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int index_;
    QImage frame_;
    bool playing_ = false;
    double coverage_ = 0.0;
};
