#include "outputwindows/widgets/windowtopmost.h"

#include "platform/windows/windowstate.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace plovis {

bool isWindowTopmost(QWidget* widget)
{
    QWindow* window = widget ? widget->windowHandle() : nullptr;
    return window && platform::windowStateBackend().isAbove(window);
}

bool setWindowTopmost(QWidget* widget, bool on)
{
    QWindow* window = widget ? widget->windowHandle() : nullptr;
    if (!window || !platform::windowStateBackend().setAbove(window, on))
        return false;
    // The widget keeps its own copy of the flags; setWindowFlags would re-create and hide it.
    widget->overrideWindowFlags(widget->windowFlags().setFlag(Qt::WindowStaysOnTopHint, on));
    return true;
}

QScreen* screenOfWidget(QWidget* widget)
{
    if (!widget)
        return nullptr;
    if (QWindow* window = widget->windowHandle()) {
        if (QScreen* screen = window->screen())
            return screen;
    }
    return widget->screen();
}

} // namespace plovis
