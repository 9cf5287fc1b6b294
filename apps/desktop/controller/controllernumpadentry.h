#pragma once

// Clip entry on the numeric keypad: up to four keypad digits and keypad Enter put that clip of
// the active playlist on standby ("SelectItemNumber"); keypad Enter with nothing typed takes the
// selected clip ON AIR ("TakeSelectedOnAir"); keypad period, comma or Delete clears what was
// typed, and so does a pause of 3 s. Both requests carry the source "Shortcut". Feedback goes to
// the message centre as short notices of the source "NUMPAD".
//
// An application-wide event filter: it acts only on keypad keys (keypad modifier alone) sent to
// the controller window while no dialog is modal and the focus is not in a widget that takes
// text input or a key-sequence editor; everything else passes untouched. Created once by
// MainController::Impl, its parent; the three objects it points to may go first. GUI thread only.

#include "app/localizedtext.h"
#include "app/widgets/userinfocenter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class ControllerOperations;
class QWidget;

class ControllerNumpadEntry : public QObject
{
public:
    static constexpr int kEntryTimeoutMs = 3000;
    static constexpr int kMaxDigits = 4;

    ControllerNumpadEntry(ControllerOperations* operations, QWidget* controllerWindow, UserInfoCenter* userInfoCenter,
                          QObject* parent = nullptr);
    ~ControllerNumpadEntry() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Empties the digits, stops the timer and ends a "NUMPAD" notice still shown.
    void reset();
    void showNotice(UserInfoSeverity severity, const LocalizedText& text, int durationMs);

    QString digits() const { return digits_; }
    bool isTimerRunning() const { return timer_.isActive(); }

private:
    bool takesTextInput() const;
    void typeDigit(int digit);
    void enter();

    QPointer<ControllerOperations> operations_;
    QPointer<QWidget> controllerWindow_;
    QPointer<UserInfoCenter> userInfoCenter_;
    QTimer timer_;
    QString digits_;
};
