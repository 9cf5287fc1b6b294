#pragma once

// The audio strip of the ON AIR panel ("programMasterAudioStrip"): the CLIP and MASTER columns,
// each a fader with its meter and an overlay (SIG / LIM), two manual fade controls, a frame
// delay and MUTE. It binds the fader, manual fade and mute actions of the ControllerOperations
// it is given (the panel's) and reports the operator's moves as its signals, which the panel
// passes on. Faders in tenths of a dB, gains linear, levels in dBFS. Created and laid out by
// ProgramPanel. GUI thread only.

#include "edit/widgets/hardwarepanelwidget.h"
#include "operations/controlleroperations.h"

#include <QPointer>
#include <QString>

class AudioFaderWidget;
class AudioMeterWidget;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;
class QVariantAnimation;

class ProgramAudioStrip : public HardwarePanelWidget
{
    Q_OBJECT

public:
    ProgramAudioStrip(QWidget* parent, ControllerOperations* operations);
    ~ProgramAudioStrip() override;

    // Once, by the panel among its own bindings: set / adjust / reset of both faders, the four
    // manual fades, MasterMute and ToggleItemMute, with this strip as their context.
    void installOperationBindings();
    // The strip's and the faders' minimum heights, set again once the panel's layout is active.
    void settleMinimumHeights();
    // Multi-output mode hides the CLIP column; answers the strip's width for that mode.
    int setMultiOutputLayout(bool multi);
    // The CLIP delay only with a clip ON AIR.
    void setItemDelayEnabled(bool enabled);
    // Texts, tooltips and accessible names in the current language.
    void retranslateUi();

    int itemFaderValue() const;
    int masterFaderValue() const;
    double itemGain() const;
    double masterGain() const;
    bool isItemMuted() const;
    bool isMasterFaderAtMinimum() const;
    int itemDelayFrames() const;
    double setItemFaderValue(int value);
    void applyItemFadeLevel(double fraction);
    void setItemDelayFrames(int frames);
    void setMasterMuteState(bool explicitlyMuted, bool effectivelyMuted);
    void setMasterLimiter(bool enabled, double ceilingDb);
    void setLimiterActive(bool limiting);
    bool setItemMeterLevels(double peakLeftDb, double peakRightDb, int clip, double rmsLeftDb, double rmsRightDb);
    bool setMasterMeterLevels(double peakLeftDb, double peakRightDb, int clip, double rmsLeftDb, double rmsRightDb);
    void setMeterLoudness(double itemLoudness, double masterLoudness);
    void resetMeters();
    void setInputSignal(bool active, bool clipped);
    double masterClipCeiling() const { return masterClipCeilingDb; }

signals:
    void itemVolumeChanged(double linearGain);
    void masterVolumeChanged(double linearGain);
    void masterClipLimitChanged(bool enabled, double ceilingDb);
    void itemDelayChanged(int frames);
    void masterDelayChanged(int frames);
    void masterMuteChanged(bool muted);
    void itemMuteChanged(bool muted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class ManualFadeTarget { None = 0, Item = 1, Master = 2 };
    struct FadeControlWidgets
    {
        QWidget* container = nullptr;
        QPushButton* button = nullptr;
        QDoubleSpinBox* durationSpinBox = nullptr;
        QToolButton* increaseButton = nullptr;
        QToolButton* decreaseButton = nullptr;
        double durationSeconds = 3.0;
    };

    void build();
    void connectControls();
    void showLimitCeilingMenu(const QPoint& position);
    void onFaderTouched(AudioFaderWidget* fader);
    void updateLimitButton();
    FadeControlWidgets createFadeControl(const QString& objectNamePrefix, const QString& buttonText);
    static void retranslateFadeControl(const FadeControlWidgets& controls, const QString& targetName,
                                       const QString& fadeName);
    void startManualFade(AudioFaderWidget* fader, QPushButton* button, double seconds, double targetGain,
                         ManualFadeTarget target);
    void stopManualFade();
    void retranslateMeterNames();
    void bindFaderActions(ControllerOperations::Action setAction, ControllerOperations::Action adjustAction,
                          ControllerOperations::Action resetAction, AudioFaderWidget* fader);
    void bindManualFadeAction(ControllerOperations::Action action, AudioFaderWidget* fader,
                              FadeControlWidgets& controls, bool fadeIn, ManualFadeTarget target);

    QPointer<ControllerOperations> operations;
    QVariantAnimation* manualFadeAnimation = nullptr;
    QLabel* itemFaderLabel = nullptr;
    QLabel* masterFaderLabel = nullptr;
    AudioFaderWidget* itemFader = nullptr;
    AudioFaderWidget* masterFader = nullptr;
    AudioMeterWidget* itemMeter = nullptr;
    AudioMeterWidget* masterMeter = nullptr;
    QLabel* itemInputSignal = nullptr;
    QPushButton* masterLimitButton = nullptr;
    QPushButton* itemMuteButton = nullptr;
    QPushButton* masterMuteButton = nullptr;
    QSpinBox* itemDelaySpin = nullptr;
    QSpinBox* masterDelaySpin = nullptr;
    QList<QWidget*> itemColumnWidgets;
    FadeControlWidgets itemFadeIn, itemFadeOut, masterFadeIn, masterFadeOut;
    ManualFadeTarget manualFadeTarget = ManualFadeTarget::None;
    QPointer<QPushButton> manualFadeButton;
    double masterClipCeilingDb = -1.0;
    double itemBaseGain = 1.0;
    bool itemFaderTouched = false;
    bool inputSignalActive = false;
    bool inputSignalClipped = false;
};
