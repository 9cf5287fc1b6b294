#pragma once

// The EDIT panel's transport module: the time row (display mode button, frame step buttons and
// the deck time display) above the eight transport buttons. It owns the deck's display mode
// (read from and written to the "edit" deck setting); what the display shows is decided by the
// panel, which passes the text in. The module emits only what the operator did. GUI thread.

#include "edit/widgets/hardwarepanelwidget.h"

#include <QString>

class QLabel;
class QPushButton;
struct EditDeckTimeText;

class EditTransportModule : public HardwarePanelWidget
{
    Q_OBJECT

public:
    explicit EditTransportModule(QWidget* parent = nullptr);
    ~EditTransportModule() override;

    // DeckTimeMode, 0..2.
    int deckTimeMode() const { return deckTimeMode_; }
    // Mode button text and tooltip, frame button tooltips and accessible names.
    void retranslateTimeControls();
    // The module's and the eight transport buttons' accessible names and tooltips.
    void retranslateButtons();
    // Writes the time and its past-end look; the accessible name follows a changed text only.
    void showTime(const EditDeckTimeText& time);
    // The eight transport and two frame step buttons; disabling clears the scan lamps and play.
    void setTransportEnabled(bool enabled);
    // Play lit while playing, Pause lit while not playing and usable.
    void setPlaying(bool playing);

    QPushButton* timeModeButton() const { return timeModeButton_; }
    QPushButton* frameBackButton() const { return frameBackButton_; }
    QPushButton* frameForwardButton() const { return frameForwardButton_; }
    QLabel* timeDisplay() const { return timeDisplay_; }
    // Glyph order: start, In, rewind, pause, play, forward, Out, end.
    QPushButton* transportButton(int index) const { return transportButtons_[index]; }

signals:
    // The operator switched the display mode; it is stored already.
    void deckTimeModeChanged(int mode);
    void frameStepRequested(int frameCount);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cycleDeckTimeMode();
    void holdTimeDisplaySize();
    void releaseTimeDisplaySize();

    int deckTimeMode_ = 1;
    QPushButton* timeModeButton_ = nullptr;
    QPushButton* frameBackButton_ = nullptr;
    QPushButton* frameForwardButton_ = nullptr;
    QLabel* timeDisplay_ = nullptr;
    QPushButton* transportButtons_[8] = {};
    // While the display is held: the digit shape of the text it is held for, when its font's
    // digits share one advance.
    bool heldShapeTabular_ = false;
    QString heldShape_;
};
