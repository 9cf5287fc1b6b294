#pragma once

// The nominal volume strip at the right of the EDIT panel's controls: the selected clip's
// nominal volume fader, the EDIT meter with its input signal lamp, the PFL button and the
// clip's nominal audio delay, under a label bar laid over the top. GUI thread.

#include "app/localizedtext.h"
#include "edit/widgets/hardwarepanelwidget.h"

class AudioFaderWidget;
class AudioMeterWidget;
class QLabel;
class QPushButton;
class QSpinBox;

class EditNominalStrip : public HardwarePanelWidget
{
    Q_OBJECT

public:
    // The fader and the meter are made by the panel first (they answer the operator actions
    // from the start); the strip lays them out.
    EditNominalStrip(AudioFaderWidget* fader, AudioMeterWidget* meter, QWidget* parent = nullptr);
    ~EditNominalStrip() override;

    void retranslateUi();

    // Displays only; the last values are kept so that a language change rebuilds the texts.
    // NaN and infinite levels read as silence.
    void setLevels(double peakLeftDb, double peakRightDb, bool clipping, double rmsLeftDb, double rmsRightDb);
    void setLoudness(double value);
    void setInputSignal(bool active, bool clipped);
    void resetMeters();
    // The clip's nominal volume (tenths of a dB) and delay (frames), usable when editable.
    void showNominal(int volumeTenthsDb, int delayFrames, bool editable);
    // A text as given, or a text looked up again after a language change.
    void setPflState(bool on, bool available, const QString& tooltip);
    void setPflState(bool on, bool available, const LocalizedText& tooltip);
    bool pflOn() const { return pflOn_; }
    // The operator's PFL toggle ahead of the session's answer: the flag and the button's check,
    // with its signals blocked.
    void showPflToggled(bool on);
    bool pflAvailable() const { return pflAvailable_; }

    QPushButton* pflButton() const { return pflButton_; }
    QSpinBox* delaySpin() const { return delaySpin_; }
    QLabel* inputSignal() const { return inputSignal_; }

private:
    QWidget* buildBody(AudioFaderWidget* fader, AudioMeterWidget* meter);
    QWidget* buildLabelBar();
    QWidget* buildDelayControl(QWidget* parent);

    void updateMeterDescription();
    void updateInputDescription();
    void showPflState(bool on, bool available);
    void updatePflTexts();

    AudioMeterWidget* meter_ = nullptr;
    AudioFaderWidget* fader_ = nullptr;
    QPushButton* pflButton_ = nullptr;
    QSpinBox* delaySpin_ = nullptr;
    QLabel* inputSignal_ = nullptr;
    QLabel* label_ = nullptr;

    double peakLeftDb_ = -60.0;
    double peakRightDb_ = -60.0;
    double rmsLeftDb_ = -60.0;
    double rmsRightDb_ = -60.0;
    bool clipping_ = false;
    bool inputActive_ = false;
    bool inputClipped_ = false;
    bool pflOn_ = false;
    bool pflAvailable_ = false;
    QString pflTooltip_;
    LocalizedText pflTooltipText_;
};
