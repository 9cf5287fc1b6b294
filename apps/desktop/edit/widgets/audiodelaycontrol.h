#pragma once

// The compact audio delay control in whole video frames (0 to 6): a "DLY" title that cannot be
// clicked, a frames box with the suffix " F" and two stacked auto-repeating step buttons. The
// EDIT panel holds one for the clip's nominal delay, the ON AIR strip two (master and clip). The
// control only edits the number: the owner reads the box, listens to its valueChanged(int) and
// enables it; the step buttons and the title follow the box's enabled state. GUI thread only.

#include <QWidget>

class QPushButton;
class QSpinBox;
class QToolButton;

namespace plovis {

class AudioDelayControl : public QWidget
{
    Q_OBJECT

public:
    // The box is named name; the control name + "Control", the title name + "Title", the box's
    // container name + "ValueControl", the step buttons name + "IncreaseButton" and
    // name + "DecreaseButton". Sizes are design pixels through the UI scale.
    AudioDelayControl(QWidget* parent, const QString& name);
    ~AudioDelayControl() override;

    QSpinBox* spinBox() const { return spin_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateButtonsEnabled();

    QPushButton* title_ = nullptr;
    QSpinBox* spin_ = nullptr;
    QToolButton* increase_ = nullptr;
    QToolButton* decrease_ = nullptr;
};

} // namespace plovis

// A new control with its texts applied (configureAudioDelayControl with textId).
plovis::AudioDelayControl* createAudioDelayControl(QWidget* parent, const QString& name, const char* textId);

// The translated accessible names and tooltips of the control around spin, found by the box's
// object name: the name from textId, the tooltips add "audio.delay.tooltip". The owner calls it
// again on every language change.
void configureAudioDelayControl(QSpinBox* spin, const char* textId);
