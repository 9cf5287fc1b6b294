#pragma once

// The custom-painted vertical volume fader: the EDIT panel's nominal volume of the selected
// clip, and the ON AIR panel's current clip and master faders. The value is in tenths of a dB
// from -960 (off) to 60 (+6.0 dB) on the law of audiolevels/faderlaw.h, with a magnetic 0 dB
// detent under the mouse. With a value handler installed, nothing the user does moves the
// fader by itself: every user change goes to the handler as a requested value and the owner
// sets the value. GUI thread only.

#include <QSlider>

#include <functional>

enum AudioFaderKind : int {
    AudioFaderMaster = 0,
    AudioFaderItem = 1,    // the current ON AIR clip
    AudioFaderNominal = 2, // the selected clip's nominal volume in EDIT
};

class AudioFaderWidget : public QSlider
{
public:
    using ValueHandler = std::function<void(int)>;

    explicit AudioFaderWidget(QWidget* parent = nullptr);
    AudioFaderWidget(int kind, QWidget* parent = nullptr);
    ~AudioFaderWidget() override;

    int kind() const { return kind_; }

    // Replaces the handler of requested values; an empty function removes it.
    void setValueHandler(ValueHandler handler);
    // Moves the top of the groove up (the ON AIR current clip fader); repaints on a change.
    void setCompactTop(bool compact);
    bool compactTop() const { return compactTop_; }
    // The ON AIR strip's name for the compact top.
    void setHighlight(bool on) { setCompactTop(on); }

    // 0.0 for -960, else 10^(value / 200).
    double faderGain() const;
    // Sets the value directly (not through the handler) from a linear gain, clamped to the range.
    void setFaderGain(double gain);

    // Accessible name of the kind, then updateToolTip(); also on every language change.
    void updateAccessibleName();
    // Accessible description and tooltip with the formatted value, then a repaint.
    void updateToolTip();

    static QString formatDb(int value);

    // Geometry, in widget pixels: exposed for the panels that align to the fader and for tests.
    QRect grooveRect() const;
    int pixelForValue(int value) const;
    QRect capRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void requestValue(int value);
    void setFromPixel(int y);
    QColor capColor() const;
    void paintScale(class QPainter& painter) const;

    ValueHandler valueHandler_;
    int kind_ = AudioFaderMaster;
    bool compactTop_ = false;
    bool dragging_ = false;
    bool zeroDetent_ = false;
    int dragOffset_ = 0;
};

// The fader's linear gain (0.0 when off); 0.0 for no fader.
double faderGain(const AudioFaderWidget* fader);
// Sets the fader from a linear gain, clamped to its range; nothing for no fader.
void setFaderGain(AudioFaderWidget* fader, double gain);
