#pragma once

// The stereo level meter: two bars with colour zones, peak-hold marks, an overload lamp, a
// reference line, channel letters and a numeric reading, in the unit of the level display
// settings (plovis::LevelDisplayNotifier, read at every paint). Standalone (fixed width, linear
// dB scale) or, expanding, the strip meter beside a fader on the fader's law.
//
// It owns no timer: its audio controller calls setLevels with every measurement and keeps
// calling while it returns true; the bars fall, the holds expire and the VU needles move by the
// time passed between calls (StereoMeterBallistics). GUI thread only.

#include "audiolevels/stereometerballistics.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class AudioMeterWidget : public QWidget
{
    Q_OBJECT

public:
    // Monotonic time in nanoseconds; tests install a fake clock.
    using TimeSource = std::function<qint64()>;

    explicit AudioMeterWidget(QWidget* parent = nullptr);
    ~AudioMeterWidget() override;

    // One measurement (dBFS). True while the display still moves (lamp lit, a bar falling or the
    // VU needles moving), so the caller keeps calling.
    bool setLevels(double leftPeak, double rightPeak, bool clip, double leftRms, double rightRms);
    // Momentary loudness in LUFS; repaints only while the unit is LUFS/LKFS.
    void setLoudness(double lufs);
    // Back to the initial state; repaints only when something visible changed.
    void reset();

    // Standalone meter (false, fixed width) or strip meter beside a fader (true).
    void setExpanding(bool expanding);
    bool isExpanding() const { return expanding_; }
    // The strip meter's bars start 22 instead of 43 scaled pixels below the top.
    void setCompactTop(bool compact);
    bool compactTop() const { return compactTop_; }
    // The ON AIR strip's name for the compact top.
    void setDisplayFlag(bool on) { setCompactTop(on); }

    void setTimeSource(TimeSource source);

    const StereoMeterBallistics& ballistics() const { return ballistics_; }
    double loudness() const { return loudness_; }
    bool hasLoudness() const { return hasLoudness_; }
    // The numeric reading as painted under the bars.
    QString readingText() const;

    // Layout in widget pixels, as painted.
    struct Layout
    {
        int top = 0;
        int barBottom = 0;
        int barHeight = 0;
        int barWidth = 0;
        int leftX = 0;
        int rightX = 0;
        int reserve = 0;
    };
    Layout layout() const;
    int pixelForLevel(double levelDb) const;
    // What a new measurement repaints: everything that moves with the levels.
    QRect levelArea() const;

    // The marks of the standalone meter's scale: level in dBFS, label and whether it is the
    // highlighted +3 VU mark.
    struct ScaleMark
    {
        double levelDb = 0.0;
        QString label;
        bool highlighted = false;
    };
    static QList<ScaleMark> scaleMarks(const LevelDisplaySettings& settings);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateToolTipFromSettings();
    void paintScale(class QPainter& painter, const LevelDisplaySettings& settings) const;
    void paintBar(QPainter& painter, int x, double level, double peak, double reference, double upper) const;

    StereoMeterBallistics ballistics_;
    TimeSource timeSource_;
    double loudness_ = kMeterLoudnessFloor;
    bool hasLoudness_ = false;
    bool expanding_ = false;
    bool compactTop_ = false;
};
