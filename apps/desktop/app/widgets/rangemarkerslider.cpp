/*
 * Maps clip time onto the slider's int range and draws every marker at the x the style gives the
 * handle for that time, so a marker and the handle at the same moment line up. Markers are stored
 * in milliseconds and mapped while painting, so they may be set before or after the duration; a
 * position maps to 0 until a positive duration is known. paintEvent draws groove, handle and
 * markers in that order and records the handle rectangle, which sliderChange compares with the new
 * one to limit the next repaint.
 */
#include "app/widgets/rangemarkerslider.h"

#include "app/localizedtext.h"
#include "app/widgets/uimetrics.h"

#include <QEvent>
#include <QPainter>
#include <QPolygonF>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStylePainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr qint64 kMaxSliderRange = std::numeric_limits<int>::max();

const QColor kInactiveBand(QStringLiteral("#44494b"));
const QColor kInFill(QStringLiteral("#66d19e"));
const QColor kOutFill(QStringLiteral("#f2a65a"));
const QColor kMarkerOutline(QStringLiteral("#101112"));
const QColor kShowTimeBar(QStringLiteral("#FFB020"));

// value x ratio, truncated toward zero and kept inside 0..limit. The ratio is at most 1, but a
// limit near the int64 end is not exactly representable as a double, so the product may round
// past it; that case (and anything non-finite) is pinned to the limit instead of converted.
qint64 scaledTruncated(qint64 limit, double ratio)
{
    const double product = static_cast<double>(limit) * ratio;
    // Written as a negated test so that NaN, which fails every comparison, also ends here.
    if (!(product >= 0.0))
        return 0;
    // INT64_MAX becomes 2^63 as a double, one more than qint64 holds, so an equal product must
    // return before the cast below.
    if (product >= static_cast<double>(limit))
        return limit;
    return std::min(static_cast<qint64>(product), limit);
}

} // namespace

RangeMarkerSlider::RangeMarkerSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    setMinimumHeight(uiScaled(22));
    setTracking(true);
    // With an empty range both mappings return 0 and no marker is painted until a duration
    // arrives.
    setRange(0, 0);
    clearRangeMarkers();
}

RangeMarkerSlider::~RangeMarkerSlider() = default;

void RangeMarkerSlider::setDurationMs(qint64 durationMs)
{
    // The ON AIR poll gives the duration at every turn: the same one paints nothing again.
    if (durationMs == durationMs_)
        return;
    // Stored before setRange, which can clamp the value and emit valueChanged at once; a listener
    // that then calls positionMs() must find the new duration. The value is clamped but not
    // remapped, so after a change between two clips longer than INT_MAX ms it stands for another
    // time until setPositionMs is called.
    durationMs_ = durationMs;
    setRange(0, static_cast<int>(std::clamp<qint64>(durationMs, 0, kMaxSliderRange)));
    update();
}

void RangeMarkerSlider::setPositionMs(qint64 positionMs)
{
    // setValue emits valueChanged for a move by the player as well as for a drag, so listeners
    // have to tell the two apart themselves.
    setValue(sliderValueForMs(positionMs));
}

qint64 RangeMarkerSlider::positionMs() const
{
    return msForSliderValue(value());
}

void RangeMarkerSlider::setRangeMarkers(qint64 inMs, std::optional<qint64> outMs)
{
    // Clamped before the comparison, so a repeated In of -5 equals the stored 0 and repaints
    // nothing.
    inMs = std::max<qint64>(inMs, 0);
    if (outMs)
        outMs = std::max<qint64>(*outMs, 0);
    if (inMs_ && *inMs_ == inMs && outMs_ == outMs)
        return;
    inMs_ = inMs;
    outMs_ = outMs;
    updateMarkerDescription();
    update();
}

void RangeMarkerSlider::setShowTimeMarkers(std::optional<qint64> startMs, std::optional<qint64> endMs)
{
    if (showTimeStartMs_ == startMs && showTimeEndMs_ == endMs)
        return;
    showTimeStartMs_ = startMs;
    showTimeEndMs_ = endMs;
    update();
}

void RangeMarkerSlider::clearRangeMarkers()
{
    inMs_.reset();
    outMs_.reset();
    showTimeStartMs_.reset();
    showTimeEndMs_.reset();
    updateMarkerDescription();
    update();
}

int RangeMarkerSlider::sliderValueForMs(qint64 ms) const
{
    if (durationMs_ <= 0 || maximum() <= 0)
        return 0;
    // A marker or position past the end of the clip lands on the right end of the track.
    ms = std::clamp<qint64>(ms, 0, durationMs_);
    // Up to INT_MAX ms one slider step is one millisecond and no double is involved. Beyond that
    // steps are coarser: with a duration of 4294967294 ms a step is 2 ms, so 5 ms becomes value 2,
    // which msForSliderValue turns back into 4 ms.
    if (durationMs_ > kMaxSliderRange) {
        const double ratio = static_cast<double>(ms) / static_cast<double>(durationMs_);
        return static_cast<int>(scaledTruncated(maximum(), ratio));
    }
    return static_cast<int>(ms);
}

qint64 RangeMarkerSlider::msForSliderValue(int value) const
{
    if (durationMs_ <= 0 || maximum() <= 0)
        return 0;
    value = std::clamp(value, minimum(), maximum());
    if (durationMs_ > kMaxSliderRange) {
        const double ratio = static_cast<double>(value) / static_cast<double>(maximum());
        return scaledTruncated(durationMs_, ratio);
    }
    return value;
}

int RangeMarkerSlider::xForSliderValue(int value) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    value = std::clamp(value, minimum(), maximum());
    // The style places the handle by sliderPosition, so overwriting the current one makes the
    // result depend on the argument alone.
    option.sliderPosition = value;
    option.sliderValue = value;
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    return handle.center().x();
}

QRect RangeMarkerSlider::handleRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void RangeMarkerSlider::sliderChange(SliderChange change)
{
    // Range and orientation changes, and values set before the first paint, have no usable painted
    // handle to compare with and take the base class's full update.
    if (change != SliderValueChange || paintedHandle_.isNull()) {
        QSlider::sliderChange(change);
        return;
    }
    const QRect handle = handleRect();
    // On a 3,600,000 ms clip with 1000 px of travel the handle moves one pixel in about 3.6 s;
    // updates in between stop here. paintedHandle_ changes only in paintEvent, so several moves
    // before one paint each span from what is really on screen.
    if (handle == paintedHandle_)
        return;
    // A new value changes only the span from the painted handle to the new one: the handle and
    // the end of the played band. The markers in it are painted again with them.
    const int left = std::min(handle.left(), paintedHandle_.left());
    const int right = std::max(handle.right(), paintedHandle_.right());
    update(QRect(QPoint(left, 0), QPoint(right, height() - 1)));
}

void RangeMarkerSlider::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);

    // The groove stops at the handle centre's travel limits, so the band and markers line up
    // with its ends whatever the style sheet does with the groove's margins.
    QStyleOptionSlider groove = option;
    groove.subControls = QStyle::SC_SliderGroove;
    if (tickPosition() != QSlider::NoTicks)
        groove.subControls |= QStyle::SC_SliderTickmarks;
    const bool hasRange = minimum() < maximum();
    if (hasRange) {
        const int left = xForSliderValue(minimum());
        const int right = xForSliderValue(maximum());
        painter.save();
        painter.setClipRect(QRect(QPoint(left, 0), QPoint(right, height() - 1)));
        painter.drawComplexControl(QStyle::CC_Slider, groove);
        painter.restore();
    } else {
        // Without a range both travel limits coincide and the clip would hide nearly the whole
        // groove, so it is drawn unclipped.
        painter.drawComplexControl(QStyle::CC_Slider, groove);
    }

    QStyleOptionSlider handle = option;
    handle.subControls = QStyle::SC_SliderHandle;
    painter.drawComplexControl(QStyle::CC_Slider, handle);
    paintedHandle_ = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);

    // paintMarkers dereferences inMs_ without a test, so this condition is its precondition; the
    // ShowTime bars too appear only while In is set.
    if (hasRange && inMs_)
        paintMarkers(painter, option);
}

void RangeMarkerSlider::paintMarkers(QPainter& painter, const QStyleOptionSlider& option) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);

    const QRect grooveRect = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const int bandLeft = xForSliderValue(minimum());
    const int bandRight = xForSliderValue(maximum());
    const int inX = xForSliderValue(sliderValueForMs(*inMs_));
    // The 0 is a placeholder; outX is read only where outMs_ is set.
    const int outX = outMs_ ? xForSliderValue(sliderValueForMs(*outMs_)) : 0;

    if (!grooveRect.isEmpty()) {
        const int bandTop = grooveRect.center().y() - 2;
        // The bands leave the marker's own column free. With bandLeft 10 and inX 50 this fills
        // columns 10 to 49; with outX 200 and bandRight 300 the other fills 201 to 300.
        if (inX > bandLeft)
            painter.fillRect(QRect(bandLeft, bandTop, inX - bandLeft, 4), kInactiveBand);
        if (outMs_ && outX < bandRight)
            painter.fillRect(QRect(outX + 1, bandTop, bandRight - outX, 4), kInactiveBand);
    }

    const double halfWidth = uiScaled(5);
    const double markerHeight = uiScaled(7);
    const double gap = uiScaled(1);
    const QPen outline(kMarkerOutline, uiScale());

    auto drawMarker = [&](const QPolygonF& triangle, const QColor& fill, QPointF stemFrom, QPointF stemTo) {
        painter.setPen(outline);
        painter.setBrush(fill);
        painter.drawPolygon(triangle, Qt::OddEvenFill);
        painter.setPen(QPen(fill, 2.0 * uiScale()));
        painter.drawLine(stemFrom, stemTo);
    };

    const QPolygonF inTriangle{QPointF(inX - halfWidth, gap), QPointF(inX + halfWidth, gap),
                               QPointF(inX, gap + markerHeight)};
    drawMarker(inTriangle, kInFill, QPointF(inX, gap + markerHeight), QPointF(inX, grooveRect.top() - gap));

    if (outMs_) {
        // Out mirrors In from the bottom edge, so the triangles stay apart even at the same x: at
        // scale 1 and height 22 In spans y 1 to 8 and Out y 13 to 20.
        const double baseY = height() - uiScaled(2);
        const QPolygonF outTriangle{QPointF(outX - halfWidth, baseY), QPointF(outX + halfWidth, baseY),
                                    QPointF(outX, baseY - markerHeight)};
        drawMarker(outTriangle, kOutFill, QPointF(outX, grooveRect.bottom() + gap),
                   QPointF(outX, baseY - markerHeight));
    }

    // Below a scale of 0.75 uiScaled(2) gives 1; the lower bound keeps the bar two pixels wide.
    const int barWidth = std::max(2, uiScaled(2));
    const int barTop = uiScaled(2);
    const int barHeight = height() - uiScaled(4);
    for (const std::optional<qint64>& mark : {showTimeStartMs_, showTimeEndMs_}) {
        if (!mark)
            continue;
        const int x = xForSliderValue(sliderValueForMs(*mark));
        painter.fillRect(QRect(x - uiScaled(1), barTop, barWidth, barHeight), kShowTimeBar);
    }
    painter.restore();
}

void RangeMarkerSlider::changeEvent(QEvent* event)
{
    QSlider::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        updateMarkerDescription();
}

void RangeMarkerSlider::updateMarkerDescription()
{
    QString text;
    // The text states the stored milliseconds, not positions clamped to the clip, so a new
    // duration needs no new description.
    if (!inMs_)
        text = qtTrId("range_markers.none");
    else if (!outMs_)
        text = LocalizedText("range_markers.in_only").arg(*inMs_).text();
    else
        text = LocalizedText("range_markers.both").arg(*inMs_).arg(*outMs_).text();
    setAccessibleDescription(text);
}
