#pragma once

// How many actions one control surface's input may set off. An operator presses a few keys a
// second; a stuck contact or a flooding device sends hundreds of inputs, each of which would run
// and log an action. At most kActionsPerWindow inputs a window of kWindowMs become actions; the
// rest are dropped, and the surface is named once as flooding and, once a whole window has
// passed without a drop, once as calm again with the count dropped. One per surface, on the
// thread that dispatches its input (the GUI thread); the caller gives the monotonic time.

#include <QString>

class InputActionBound
{
public:
    static constexpr qint64 kWindowMs = 1000;
    static constexpr int kActionsPerWindow = 10;

    // `name` leads both records, e.g. "STREAMDECK Stream Deck XL".
    explicit InputActionBound(QString name = QString());
    void setName(const QString& name) { name_ = name; }

    // True when the input at nowMs (monotonic milliseconds) may become an action.
    bool admit(qint64 nowMs);

private:
    QString name_;
    qint64 windowStartMs_ = 0;
    bool windowStarted_ = false;
    int actedOn_ = 0;
    qint64 dropped_ = 0;
    bool droppedInWindow_ = false;
    bool flooding_ = false;
};
