#pragma once

// What the View menu asks of and does to the two extra output decks (index 0 = OUT2,
// 1 = OUT3). The main controller fills it from the multi-output window; an empty member counts
// as: multi-output mode off, output switched on, not on a display, no summary, no assignment,
// stretch, no window; an empty setter does nothing.

#include <QString>

#include <functional>

class QWidget;

namespace plovis {

struct ViewMenuHooks
{
    std::function<bool()> multiOutputActive;
    std::function<bool(int index)> outputEnabled;
    std::function<QString(int index)> outputSummary;
    std::function<bool(int index)> outputOnDisplay;
    std::function<QString(int index)> outputScreenName;  // "*none*": on no display
    std::function<void(int index, const QString& screenName)> setOutputScreenName;
    std::function<bool(int index)> outputFitsAspect;
    std::function<void(int index, bool fit)> setOutputFitsAspect;
    std::function<QWidget*(int index)> outputWindow;
};

} // namespace plovis
