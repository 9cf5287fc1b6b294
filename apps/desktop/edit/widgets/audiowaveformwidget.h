#pragma once

// The thin strip of the EDIT panel with the audio envelope of the clip in EDIT. Given a file,
// it decodes the audio on a detached thread (edit/audiowaveformextraction.h) and paints the
// peaks as they arrive, scaled to the clip duration, the part inside In/Out in teal, and the
// play position; a left click or drag asks for a seek. GUI thread only; the panel owns it and
// feeds it source, duration, position and markers.

#include "edit/audiowaveformextraction.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

class AudioWaveformWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AudioWaveformWidget(QWidget* parent = nullptr);
    // Cancels a running extraction; its queued chunks are dropped.
    ~AudioWaveformWidget() override;

    // Shows the audio of the file; an empty path clears. The same path again does nothing (a
    // failed extraction is not retried until another path was set).
    void setSource(const QString& path);
    void clear();
    void setDurationMs(qint64 durationMs);
    // Repaints only when the position line moves to another pixel column.
    void setPositionMs(qint64 positionMs);
    // -1 = no marker.
    void setRangeMarkers(qint64 inMs, qint64 outMs);
    void clearRangeMarkers();

    QString source() const { return sourcePath_; }
    // One value per 32 ms of decoded audio, 0 .. 1.
    const QList<float>& peaks() const { return peaks_; }
    // No further peaks will come for the current source.
    bool isFinished() const { return finished_; }

signals:
    void seekRequested(qint64 positionMs);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void cancelExtraction();
    void appendPeaks(const QList<float>& chunk, bool finished);
    int positionColumn(qint64 positionMs) const;
    std::optional<qint64> positionUnder(int x) const;
    void paintEnvelope(QPainter& painter, int w, int h) const;

    QString sourcePath_;
    QList<float> peaks_;
    bool finished_ = false;
    qint64 durationMs_ = -1;
    qint64 positionMs_ = 0;
    qint64 inMarkerMs_ = -1;
    qint64 outMarkerMs_ = -1;
    quint64 generation_ = 0;
    WaveformCancelFlag cancel_;
};
