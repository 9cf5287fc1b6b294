#pragma once

// What the EDIT panel's controls do when the operator uses them. Every input becomes one of the
// panel's request signals, or one of the four actions the panel binds on its ControllerOperations
// (the PFL toggle and the three EDIT volume actions), or a local change (button light, snapping a
// refused GOTO choice back). The panel never changes a clip or the player itself, and never
// learns what became of a request: the session corrects the shown state afterwards.
// Owned by the panel; GUI thread only.

#include <QObject>

class AudioFaderWidget;
class ControllerOperations;
class EditAudioChannelModule;
class EditEndModeModule;
class EditNominalStrip;
class EditPanel;
class EditPointsModule;
class EditRowTimingModule;
class EditStartModeModule;
class EditTransportModule;
class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class RangeMarkerSlider;
struct FadeControls;

class EditPanelActions : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        EditTransportModule* transport = nullptr;
        EditPointsModule* points = nullptr;
        EditStartModeModule* startMode = nullptr;
        EditEndModeModule* endMode = nullptr;
        EditAudioChannelModule* audioChannels = nullptr;
        EditRowTimingModule* rowTiming = nullptr;
        EditNominalStrip* nominalStrip = nullptr;
        AudioFaderWidget* fader = nullptr;
        RangeMarkerSlider* seekBar = nullptr;
        // The wheel over it steps frames.
        QWidget* monitor = nullptr;
        QPushButton* applyButton = nullptr;
    };

    // Connects the controls to the panel's signals and binds the actions; an action that another
    // panel (or anything else) bound first stays with it.
    EditPanelActions(EditPanel* panel, const Controls& controls, ControllerOperations* operations);
    ~EditPanelActions() override;

    // Whole wheel notches over the monitor since the last step, in eighths of a degree.
    int wheelRemainder() const { return wheelRemainder_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectTransport();
    void connectPoints();
    void connectModes();
    void connectRowAndAudio();
    void connectFade(const FadeControls& fade, void (EditPanel::*request)(bool, qlonglong));
    void bindOperations();
    void requestGotoTarget(int index);

    EditPanel* panel_ = nullptr;
    Controls controls_;
    ControllerOperations* operations_ = nullptr;
    int wheelRemainder_ = 0;
};
