/*
 * Draws a strip of audio peaks and turns left clicks and drags into seek requests. Setting a
 * source starts an extraction whose chunks return as queued calls on the GUI thread, where they
 * are appended to the peak list and the strip is repainted with what has arrived so far. Each
 * change of source raises a generation number and replaces the cancel flag, so chunks of an
 * earlier file are dropped. Positions and seeks are converted through the clip duration and need
 * one above 0; the envelope can fall back to the length of the peaks.
 */
#include "edit/widgets/audiowaveformwidget.h"

#include "app/widgets/uimetrics.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const QColor kBackground(0x16, 0x19, 0x1D);
const QColor kCentreLine(0x25, 0x29, 0x30);
const QColor kInsideRange(0x2B, 0xD1, 0xBE);
const QColor kOutsideRange(0x3E, 0x43, 0x4C);

} // namespace

AudioWaveformWidget::AudioWaveformWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("editAudioWaveform"));
    setAccessibleName(QStringLiteral("Audio waveform"));
    setFixedHeight(uiScaled(26));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

AudioWaveformWidget::~AudioWaveformWidget()
{
    cancelExtraction();
}

void AudioWaveformWidget::cancelExtraction()
{
    if (cancel_)
        cancel_->store(true);
    // Lets go of this side's reference only: the report function holds its own copy of the flag
    // and can still read it.
    cancel_.reset();
}

void AudioWaveformWidget::setSource(const QString& path)
{
    if (path == sourcePath_)
        return;
    cancelExtraction();
    sourcePath_ = path;
    peaks_.clear();
    finished_ = false;
    // The flag stops a chunk before it is posted; the generation stops one that is already waiting
    // in the GUI event queue when the source changes.
    ++generation_;
    update();
    if (path.isEmpty()) {
        finished_ = true;
        return;
    }
    cancel_ = std::make_shared<std::atomic_bool>(false);
    // Runs on the extraction thread: the widget is reached only on the GUI thread, through the
    // weak pointer, and only while the generation still matches.
    auto report = [widget = QPointer<AudioWaveformWidget>(this), generation = generation_,
                   cancel = cancel_](const QList<float>& chunk, bool finished) {
        QCoreApplication* application = QCoreApplication::instance();
        if (cancel->load() || !application)
            return;
        // The application object is the receiver because the widget may be gone by now; the call
        // then runs on the application's thread, where the weak pointer can be tested.
        QMetaObject::invokeMethod(
            application,
            [widget, generation, chunk, finished] {
                if (widget && widget->generation_ == generation)
                    widget->appendPeaks(chunk, finished);
            },
            Qt::QueuedConnection);
    };
    // When the start fails no chunk will follow, so the strip is marked finished here with an
    // empty peak list.
    if (!startWaveformExtraction(path, cancel_, std::move(report)))
        finished_ = true;
}

void AudioWaveformWidget::clear()
{
    setSource(QString());
}

void AudioWaveformWidget::appendPeaks(const QList<float>& chunk, bool finished)
{
    // A peak has no time stamp: its index is its time, so chunks must be appended in the order
    // they were decoded.
    peaks_.append(chunk);
    finished_ = finished;
    update();
}

void AudioWaveformWidget::setDurationMs(qint64 durationMs)
{
    if (durationMs == durationMs_)
        return;
    durationMs_ = durationMs;
    update();
}

void AudioWaveformWidget::setPositionMs(qint64 positionMs)
{
    // Both columns use the current width and duration. At 600 pixels and 60000 ms a column spans
    // 100 ms: going from 1000 to 1050 stays in column 10 and paints nothing. Without a duration
    // both are -1.
    const int before = positionColumn(positionMs_);
    const int after = positionColumn(positionMs);
    positionMs_ = positionMs;
    if (before != after)
        update();
}

void AudioWaveformWidget::setRangeMarkers(qint64 inMs, qint64 outMs)
{
    inMarkerMs_ = inMs;
    outMarkerMs_ = outMs;
    update();
}

void AudioWaveformWidget::clearRangeMarkers()
{
    setRangeMarkers(-1, -1);
}

int AudioWaveformWidget::positionColumn(qint64 positionMs) const
{
    if (durationMs_ <= 0)
        return -1;
    const double column = double(width()) * (double(positionMs) / double(durationMs_));
    // Far outside the strip every column is as good as another: keep the conversion defined.
    return int(std::clamp(column, double(INT_MIN), double(INT_MAX)));
}

std::optional<qint64> AudioWaveformWidget::positionUnder(int x) const
{
    const int w = width();
    if (durationMs_ <= 0 || w <= 0)
        return std::nullopt;
    // The inverse of positionColumn: x 150 of 600 pixels in a 60000 ms clip gives 15000. A drag
    // can leave the strip on either side, so the result is held to 0 and the duration below.
    const double position = std::trunc(double(durationMs_) * (double(x) / double(w)));
    if (position <= 0.0)
        return 0;
    if (position >= double(durationMs_))
        return durationMs_;
    return qint64(position);
}

void AudioWaveformWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled()) {
        if (const std::optional<qint64> position = positionUnder(int(event->position().x())))
            emit seekRequested(*position);
    }
    QWidget::mousePressEvent(event);
}

void AudioWaveformWidget::mouseMoveEvent(QMouseEvent* event)
{
    // A move event names no single button, so the held ones are tested instead of button() as in
    // the press handler.
    if ((event->buttons() & Qt::LeftButton) && isEnabled()) {
        if (const std::optional<qint64> position = positionUnder(int(event->position().x())))
            emit seekRequested(*position);
    }
    QWidget::mouseMoveEvent(event);
}

void AudioWaveformWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), kBackground);
    painter.setPen(kCentreLine);
    painter.drawLine(0, int(std::floor(h * 0.5)), w, int(std::floor(h * 0.5)));
    // Until the first peaks arrive the strip shows only the background and the centre line,
    // without the position line.
    if (peaks_.isEmpty() || w <= 0)
        return;
    paintEnvelope(painter, w, h);
    if (!finished_) {
        painter.setPen(QColor(255, 255, 255, 120));
        painter.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, QString(QChar(0x2026)));
    }
    const int column = positionColumn(positionMs_);
    if (column >= 0) {
        painter.setPen(QColor(255, 255, 255, 220));
        painter.drawLine(column, 0, column, h);
    }
}

// One vertical line per pixel column, the largest peak of the column's time span.
void AudioWaveformWidget::paintEnvelope(QPainter& painter, int w, int h) const
{
    // Without a duration the peaks received so far fill the whole width, so the envelope is
    // squeezed together as more arrive.
    const double total = durationMs_ > 0 ? double(durationMs_) : double(peaks_.size()) * kWaveformMsPerPeak;
    const double count = double(peaks_.size());
    const double middle = h * 0.5;
    for (int x = 0; x < w; ++x) {
        const double t = double(x) * total / double(w);
        const double firstPeak = std::trunc(t * kWaveformPeaksPerMs);
        // Sound shorter than the clip, or not decoded that far yet, leaves the columns to the
        // right empty.
        if (firstPeak >= count)
            break;
        const qsizetype first = qsizetype(firstPeak);
        const double end = std::ceil(double(x + 1) * total / double(w) * kWaveformPeaksPerMs);
        // At least one peak and never past the list. With 32 ms per peak, 32000 ms over 100 pixels
        // gives column 2 the peaks 20 to 29; at 1600 ms column 1 reads peak 0 alone, and
        // neighbouring columns share peaks.
        const qsizetype last = qsizetype(std::min(std::max(double(first + 1), end), count));
        float peak = 0.0f;
        for (qsizetype i = first; i < last; ++i)
            peak = std::max(peak, peaks_.at(i));
        // The square root lifts quiet sound: at a height of 26 a peak of 0.25 reaches 5.5 pixels
        // from the middle instead of 2.75. Silence still gets a one pixel line.
        const double half = std::max(std::sqrt(double(peak)) * (middle - 2.0), 0.5);
        // A negative marker leaves its side open, so without markers the whole envelope has the
        // inside colour. The column counts by the time at its left edge.
        const bool inside = (inMarkerMs_ < 0 || t >= double(inMarkerMs_)) && (outMarkerMs_ < 0 || t <= double(outMarkerMs_));
        // Flat ends: a half height of 0.5 is one pixel, a full one stops 2 pixels from the edges.
        painter.setPen(QPen(inside ? kInsideRange : kOutsideRange, 1, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(x + 0.5, middle - half), QPointF(x + 0.5, middle + half));
    }
}
