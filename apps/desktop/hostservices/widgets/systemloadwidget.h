#pragma once

// The strip of load and output indicators at the right of the controller window's footer:
// CPU, GPU, RAM, VRAM and DISK (whole machine / this process), then "|", OUT (fullscreen output
// rate), PV (ON AIR preview rate), A/V (audio/video offset), Drop (frames dropped since the clip
// went ON AIR) and IO (audio timing spread of the extra outputs, shown only while known).
//
// The load indicators are fed once a second by the widget's own sampler thread, which posts a
// copy of each sample to the GUI thread; the others by the main controller's 1000 ms timer.
// Colours come from the skin through the dynamic properties "loadWarning" (on at 90 %, off below
// 85 %) and "healthState" ("ok", "warn", "bad", "idle"); they are written, and the label
// re-polished, only when they change, and tooltips are replaced only when their text changes.
// Every label has a fixed width for its widest text, so the footer does not jitter.
//
// Owner and thread: a child of the footer, GUI thread only; the destructor stops and joins the
// sampler thread before any label goes (a sample still queued for it is dropped by Qt).

#include "hostservices/systemloadsampler.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QThread;

struct AvIndicatorState
{
    bool onAir = false;
    std::optional<int> avOffsetMs;  // positive: sound later than picture
    std::optional<int> ioSpreadMs;  // none without extra outputs
    qint64 droppedFrames = 0;
    QString avDetail;               // an extra line of the A/V tooltip; may be empty
};

using SystemLoadLabels = std::array<QLabel*, 5>;
using SystemLoadNames = std::array<QString, 5>;

// The five load labels from one sample: texts every time, warning states with hysteresis and
// tooltips only on change.
void updateLoadIndicators(const SystemLoadLabels& labels, const SystemLoadNames& names,
                          const plovis::SystemLoadSample& sample);

// Support functions of the indicators (also used by the tests).
void fitLabelWidth(QLabel* label, const QString& sampleText);
void setLoadWarning(QLabel* label, bool on);
void setHealthState(QLabel* label, const char* state);
void setToolTipIfChanged(QWidget* widget, const QString& text);

class SystemLoadWidget : public QWidget
{
public:
    // Takes one sample on the sampler thread; tests give their own (empty: the procfs sampler).
    using SampleSource = std::function<plovis::SystemLoadSample()>;

    explicit SystemLoadWidget(QWidget* parent = nullptr, SampleSource source = {});
    ~SystemLoadWidget() override;

    // frameCount: frames submitted to the fullscreen output so far; an empty size: no output.
    void updateFullscreenIndicator(quint64 frameCount, QSize size);
    void updatePreviewIndicator(quint64 frameCount, bool onAir);
    void updateAvIndicator(const AvIndicatorState& state);

    const SystemLoadLabels& loadLabels() const { return loadLabels_; }
    // The monotonic clock (ns) of the frame rates; tests step it.
    void setClockForTests(std::function<qint64()> nowNs) { nowNs_ = std::move(nowNs); }

private:
    // The elapsed timers of the rates, on the injectable clock; -1 is invalid.
    struct RateTimer
    {
        qint64 startNs = -1;
        bool isValid() const { return startNs >= 0; }
    };
    qint64 nowNs() const;

    QThread* samplerThread = nullptr;
    QLabel* outLabel = nullptr;
    QLabel* previewLabel = nullptr;
    RateTimer previewFpsTimer;
    quint64 previewLastFrameCount = 0;
    QLabel* avLabel = nullptr;
    QLabel* ioLabel = nullptr;
    QLabel* dropLabel = nullptr;
    RateTimer outFpsTimer;
    quint64 outLastFrameCount = 0;
    QSize outLastSize;
    SystemLoadLabels loadLabels_{};
    std::function<qint64()> nowNs_;
};
