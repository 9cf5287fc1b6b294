#pragma once

// The millisecond seek bar of the EDIT and ON AIR players. A horizontal QSlider that maps a clip
// of any length onto its int range and paints the clip's In and Out markers, the inactive part
// of the timeline outside In..Out and the ShowTime bars over the style's groove and handle.
// Screen readers get the marker positions as the accessible description.
//
// The owning panel drives it on the GUI thread: duration on load, position from the player,
// markers from the clip settings; it listens to QSlider's own signals for dragging.

#include <QSlider>

#include <optional>

class RangeMarkerSlider : public QSlider
{
    Q_OBJECT

public:
    explicit RangeMarkerSlider(QWidget* parent = nullptr);
    ~RangeMarkerSlider() override;

    // Duration in ms; -1 (no clip) after construction. The slider range becomes 0..duration,
    // clamped to 0..INT_MAX; longer clips map proportionally onto that range. The same duration
    // again changes nothing.
    void setDurationMs(qint64 durationMs);
    qint64 durationMs() const { return durationMs_; }

    void setPositionMs(qint64 positionMs);
    qint64 positionMs() const;

    // In and optional Out, both clamped to at least 0. Equal values change nothing.
    void setRangeMarkers(qint64 inMs, std::optional<qint64> outMs = std::nullopt);
    // ShowTime start and end as given (no clamping); they do not change the description.
    void setShowTimeMarkers(std::optional<qint64> startMs, std::optional<qint64> endMs);
    // Removes In, Out and both ShowTime markers.
    void clearRangeMarkers();

    std::optional<qint64> inMarkerMs() const { return inMs_; }
    std::optional<qint64> outMarkerMs() const { return outMs_; }
    std::optional<qint64> showTimeStartMs() const { return showTimeStartMs_; }
    std::optional<qint64> showTimeEndMs() const { return showTimeEndMs_; }

    // Millisecond <-> slider value mapping; 0 while there is no positive duration or range.
    int sliderValueForMs(qint64 ms) const;
    qint64 msForSliderValue(int value) const;

    // Widget x of the handle centre at the slider value (clamped to the range), as the current
    // style places it; every marker is drawn at this x.
    int xForSliderValue(int value) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    // A new value whose handle lands on the pixels already painted repaints nothing; one that
    // moves it repaints only the span between the painted and the new handle: the played band
    // and the handle follow the handle's rectangle only.
    void sliderChange(SliderChange change) override;

private:
    QRect handleRect() const;
    void updateMarkerDescription();
    void paintMarkers(class QPainter& painter, const class QStyleOptionSlider& option) const;

    qint64 durationMs_ = -1;
    std::optional<qint64> inMs_;
    std::optional<qint64> outMs_;
    std::optional<qint64> showTimeStartMs_;
    std::optional<qint64> showTimeEndMs_;
    QRect paintedHandle_;
};
