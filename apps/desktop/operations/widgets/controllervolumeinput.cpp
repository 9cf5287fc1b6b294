/*
 * Filters the application's key events and turns four fixed key combinations into volume requests.
 * Each check that fails returns false and lets the event travel on, so just a matching key is
 * consumed. The same checks run for the ShortcutOverride and for the KeyPress that follows it; the
 * first claims the key and the second changes the volume.
 */
#include "operations/widgets/controllervolumeinput.h"

#include "operations/controlleroperations.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QWidget>

namespace {

bool acceptsTextInput(const QWidget* widget)
{
    return widget->testAttribute(Qt::WA_InputMethodEnabled)
        || widget->inputMethodQuery(Qt::ImEnabled).toBool();
}

// The focus widget or one of its parents takes typed text (or edits a key sequence itself).
bool focusTakesKeys()
{
    // The parents count too, because the focus may sit on an inner child of an editor.
    for (const QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (acceptsTextInput(widget) || qobject_cast<const QKeySequenceEdit*>(widget))
            return true;
    }
    return false;
}

} // namespace

ControllerVolumeInput::ControllerVolumeInput(ControllerOperations* operations, QWidget* window, QObject* parent)
    : QObject(parent)
    , operations(operations)
    , window(window)
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

ControllerVolumeInput::~ControllerVolumeInput() = default;

bool ControllerVolumeInput::eventFilter(QObject* watched, QEvent* event)
{
    // The widget test also makes the static_cast below valid.
    if (operations.isNull() || !watched || !watched->isWidgetType())
        return false;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* widget = static_cast<QWidget*>(watched);
    if (window.isNull() || widget->window() != window)
        return false;
    if (QApplication::activeModalWidget())
        return false;
    if (acceptsTextInput(widget) || focusTakesKeys())
        return false;

    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = keyEvent->modifiers();
    // Compared for equality, so Ctrl+Shift+Up matches neither and passes on.
    const bool ctrl = modifiers == Qt::ControlModifier;
    const bool shift = modifiers == Qt::ShiftModifier;
    const int key = keyEvent->key();
    if ((!ctrl && !shift) || (key != Qt::Key_Up && key != Qt::Key_Down))
        return false;

    // Acting on the override as well would step twice for one press. A held key keeps stepping, as
    // repeats are not filtered out.
    if (event->type() == QEvent::KeyPress) {
        const auto action = ctrl ? ControllerOperations::Action::AdjustItemVolume
                                 : ControllerOperations::Action::AdjustMasterVolume;
        const int step = key == Qt::Key_Up ? 10 : -10;
        operations->executeFrom("Shortcut", action, step);
    }
    // Accepting the override keeps Qt from treating the key as a shortcut, so the press that
    // follows reaches this filter and is consumed here.
    event->accept();
    return true;
}
