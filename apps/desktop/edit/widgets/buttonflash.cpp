/*
 * Lights a button through its active property and puts it out after a delay, using a replaceable
 * timer and a count kept on the button.
 */
#include "edit/widgets/buttonflash.h"

#include "edit/widgets/panelstyle.h"

#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace {

ButtonFlashTimer& flashTimer()
{
    static ButtonFlashTimer timer;
    return timer;
}

void startFlashTimer(QObject* context, int delayMs, std::function<void()> done)
{
    if (const ButtonFlashTimer& timer = flashTimer())
        timer(context, delayMs, std::move(done));
    else
        QTimer::singleShot(delayMs, context, std::move(done));
}

} // namespace

void flashButton(QObject* button)
{
    if (!button)
        return;
    const int generation = button->property("flashGeneration").toInt() + 1;
    button->setProperty("flashGeneration", generation);
    auto* widget = qobject_cast<QWidget*>(button);
    setActiveProperty(widget, true);
    startFlashTimer(button, kButtonFlashMs, [button = QPointer<QObject>(button), widget, generation] {
        // Only the newest flash may put the light out. With clicks at 0 and 100 ms, the first
        // timer fires at 140, finds the count at 2 and does nothing; the second ends the light at
        // 240.
        if (button && button->property("flashGeneration").toInt() == generation)
            setActiveProperty(widget, false);
    });
}

void setButtonFlashTimer(ButtonFlashTimer timer)
{
    flashTimer() = std::move(timer);
}
