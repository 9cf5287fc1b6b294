#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <Qt>

#include <functional>

namespace plovis::test {

// Real pointer and key input through the X server's XTest extension, for tests that run the program on
// Xvfb: the events enter the X server and come back to the application as an operator's mouse
// would send them, so a drag runs the widget's own QDrag::exec and the X drag-and-drop protocol.
// libX11 and libXtst are loaded at run time (the build needs no X headers); without them, without
// DISPLAY or off the xcb platform, available() is false and unavailableReason() says why.
//
// GUI thread only. Positions are global coordinates as QWidget::mapToGlobal gives them. Every
// gesture sends its events from a timer on the calling thread's event loop and waits with that
// loop running, so the steps keep flowing while a nested loop (QDrag::exec, a menu) spins.
class XTestInput
{
public:
    // Opens its own connection to the display named by DISPLAY.
    XTestInput();
    ~XTestInput();
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    bool available() const { return display_ != nullptr; }
    QString unavailableReason() const { return reason_; }

    // The pause between two events of a gesture (default 20 ms).
    void setStepIntervalMs(int intervalMs);
    int stepIntervalMs() const { return stepIntervalMs_; }

    // One event each; they return once the event loop has run a step interval after it. A press
    // and moves that start a drag need drag(): its nested loop would hold these up.
    bool move(const QPoint& global);
    bool press(Qt::MouseButton button = Qt::LeftButton);
    bool release(Qt::MouseButton button = Qt::LeftButton);

    // X keysyms of the keys the tests type (X11/keysymdef.h).
    static constexpr unsigned long kKeypad0 = 0xffb0;  // KP_0; KP_1 .. KP_9 follow
    static constexpr unsigned long kKeypadEnter = 0xff8d;
    static constexpr unsigned long kNumLock = 0xff7f;

    // Presses and releases the key that carries the keysym in the server's keymap; false when
    // the keymap has no such key or the display failed.
    bool tapKey(unsigned long keysym);
    // Turns Num Lock on or off with its key when it is not so already; true once the server's
    // locked modifiers say so.
    bool setNumLock(bool on);
    // Gives the X input focus to a native window (QWidget::winId). Without a window manager
    // another window (the program output, say) may hold it, whatever the toolkit calls active.
    bool focusWindow(quintptr window);

    bool click(const QPoint& global, Qt::MouseButton button = Qt::LeftButton);
    bool doubleClick(const QPoint& global, Qt::MouseButton button = Qt::LeftButton);

    // Presses at from, moves a few pixels past QApplication::startDragDistance towards to, then
    // in `steps` steps to to, rests there (with one-pixel moves, so hover timers of the target
    // fire), calls atTarget when given (a screenshot of the drag, say), and releases. Returns
    // once the release has been handled, false when the display failed or the gesture did not
    // finish within a generous time.
    bool drag(const QPoint& from, const QPoint& to, int steps = 20, const std::function<void()>& atTarget = {},
              Qt::MouseButton button = Qt::LeftButton);

private:
    struct Step
    {
        enum class Kind { Move, Press, Release, Pause, Call, KeyPress, KeyRelease };
        Kind kind = Kind::Pause;
        QPoint global;
        Qt::MouseButton button = Qt::LeftButton;
        std::function<void()> call;
        unsigned int keycode = 0;
    };

    bool isNumLockOn();

    bool run(const QList<Step>& steps);
    bool send(const Step& step);

    void* display_ = nullptr; // Display*, owned
    QString reason_;
    int stepIntervalMs_ = 20;
    Qt::MouseButtons held_;
};

} // namespace plovis::test
