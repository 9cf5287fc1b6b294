/*
 * A fixed-window counter driven only by the times passed to admit, so the end of a flood is
 * noticed at a later input, not by a timer.
 */
#include "operations/inputactionbound.h"

#include <QtDebug>

#include <utility>

InputActionBound::InputActionBound(QString name)
    : name_(std::move(name))
{
}

bool InputActionBound::admit(qint64 nowMs)
{
    if (!windowStarted_ || nowMs - windowStartMs_ >= kWindowMs || nowMs < windowStartMs_) {
        // After drops in a window begun at 0 ms, an input at 1500 ms keeps the flood open, as no
        // whole window was free of drops; one at 2000 ms ends it.
        if (flooding_ && (!droppedInWindow_ || nowMs - windowStartMs_ >= 2 * kWindowMs)) {
            qInfo().noquote() << QStringLiteral("%1 input calm again; %2 inputs were dropped").arg(name_).arg(dropped_);
            flooding_ = false;
            dropped_ = 0;
        }
        windowStarted_ = true;
        windowStartMs_ = nowMs;
        actedOn_ = 0;
        droppedInWindow_ = false;
    }
    if (actedOn_ < kActionsPerWindow) {
        ++actedOn_;
        return true;
    }
    ++dropped_;
    droppedInWindow_ = true;
    if (!flooding_) {
        flooding_ = true;
        qWarning().noquote() << QStringLiteral("%1 floods its input; beyond %2 actions a second none runs until it calms")
                                    .arg(name_)
                                    .arg(kActionsPerWindow);
    }
    return false;
}
