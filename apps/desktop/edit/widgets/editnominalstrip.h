#pragma once

// The nominal volume strip at the right of the EDIT panel's controls: the selected clip's
// nominal volume fader, the EDIT meter with its input signal lamp, the PFL button and the
// clip's nominal audio delay, under a label bar laid over the top. GUI thread.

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

    QPushButton* pflButton() const { return pflButton_; }
    QSpinBox* delaySpin() const { return delaySpin_; }
    QLabel* inputSignal() const { return inputSignal_; }

private:
    QWidget* buildBody(AudioFaderWidget* fader, AudioMeterWidget* meter);
    QWidget* buildLabelBar();
    QWidget* buildDelayControl(QWidget* parent);

    QPushButton* pflButton_ = nullptr;
    QSpinBox* delaySpin_ = nullptr;
    QLabel* inputSignal_ = nullptr;
    QLabel* label_ = nullptr;
};
