/*
 * Turns keypad presses into clip requests by filtering the events of the whole application.
 * eventFilter lets an event pass at the first test that rules it out, then hands digits to
 * typeDigit, Enter to enter and the clearing keys to reset. The digits and the single-shot timer
 * are the state of an entry; each digit key restarts the timer, and its timeout runs reset. A key
 * can arrive first as a ShortcutOverride and then as a KeyPress, and only the press changes that
 * state.
 */
#include "controller/controllernumpadentry.h"

#include "operations/controlleroperations.h"

#include <QApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QWidget>

namespace {

// Notices are posted and cleared under this one name, so reset() ends just the notices of this
// class.
const QString kNoticeSource = QStringLiteral("NUMPAD");

enum class KeypadKey { None, Digit, Enter, Cancel };

KeypadKey classify(int key, bool haveDigits)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return KeypadKey::Digit;
    // Qt reports the keypad's key as Key_Enter and the main one as Key_Return, which falls through
    // to None.
    if (key == Qt::Key_Enter)
        return KeypadKey::Enter;
    // With nothing typed these keys stay the rest of the application's.
    if (haveDigits && (key == Qt::Key_Period || key == Qt::Key_Comma || key == Qt::Key_Delete))
        return KeypadKey::Cancel;
    return KeypadKey::None;
}

bool acceptsTextInput(QWidget* widget)
{
    // The cheap test comes first. A key-sequence editor is named explicitly because it records
    // keys without being a text field.
    if (widget->testAttribute(Qt::WA_InputMethodEnabled) || qobject_cast<QKeySequenceEdit*>(widget))
        return true;
    // Asks the widget itself, synchronously. A query left without a value gives an invalid
    // variant, which reads as false.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(widget, &query);
    return query.value(Qt::ImEnabled).toBool();
}

} // namespace

ControllerNumpadEntry::ControllerNumpadEntry(ControllerOperations* operations, QWidget* controllerWindow,
                                             UserInfoCenter* userInfoCenter, QObject* parent)
    : QObject(parent)
    , operations_(operations)
    , controllerWindow_(controllerWindow)
    , userInfoCenter_(userInfoCenter)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ControllerNumpadEntry::reset);
    // Qt removes the filter by itself when this object is destroyed.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

ControllerNumpadEntry::~ControllerNumpadEntry() = default;

void ControllerNumpadEntry::reset()
{
    digits_.clear();
    timer_.stop();
    if (userInfoCenter_)
        userInfoCenter_->clearSource(kNoticeSource);
}

void ControllerNumpadEntry::showNotice(UserInfoSeverity severity, const LocalizedText& text, int durationMs)
{
    if (userInfoCenter_)
        userInfoCenter_->flash(severity, kNoticeSource, text, durationMs);
}

bool ControllerNumpadEntry::takesTextInput() const
{
    // Starts at the focus widget and climbs to the top, so focus on an inner part of an editor
    // counts as well. Without a focus widget the keypad stays active.
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (acceptsTextInput(widget))
            return true;
    }
    return false;
}

bool ControllerNumpadEntry::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // This filter sees every event of the application.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    // Every test below only lets the event pass, so the cheap ones come first.
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    // An exact comparison: digits of the main row lack the keypad modifier, and Ctrl or Shift with
    // a keypad key adds another, so both pass on.
    if (keyEvent->modifiers() != Qt::KeypadModifier)
        return false;
    const KeypadKey key = classify(keyEvent->key(), !digits_.isEmpty());
    if (key == KeypadKey::None)
        return false;
    // A press also passes through the native window object before it reaches a widget. That object
    // is not a QWidget, so the same press is not counted twice.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !operations_ || !controllerWindow_ || widget->window() != controllerWindow_
        || QApplication::activeModalWidget())
        return false;
    if (takesTextInput())
        return false;
    // Accepting the override keeps shortcuts on the same keys from firing; the press follows.
    if (type == QEvent::ShortcutOverride || keyEvent->isAutoRepeat()) {
        // A held key counts once: its repeats are consumed here without typing another digit.
        keyEvent->accept();
        return true;
    }
    switch (key) {
    case KeypadKey::Digit:
        typeDigit(keyEvent->key() - Qt::Key_0);
        break;
    case KeypadKey::Enter:
        enter();
        break;
    case KeypadKey::Cancel:
        reset();
        break;
    case KeypadKey::None:
        break;
    }
    keyEvent->accept();
    return true;
}

void ControllerNumpadEntry::typeDigit(int digit)
{
    // A leading 0 and a fifth digit are dropped; the pause still counts from this key.
    if (digits_.size() < kMaxDigits && (!digits_.isEmpty() || digit != 0))
        digits_.append(QChar(u'0' + digit));
    // Typing 0, 4 shows "4"; typing 1, 2, 3, 4, 5 leaves "1234". The notice lasts as long as the
    // pause allowed, so both end together.
    if (!digits_.isEmpty())
        showNotice(UserInfoSeverity::Success, LocalizedText("numpad_entry.number").arg(digits_), kEntryTimeoutMs);
    timer_.start(kEntryTimeoutMs);
}

void ControllerNumpadEntry::enter()
{
    using Action = ControllerOperations::Action;
    if (digits_.isEmpty()) {
        operations_->executeFrom("Shortcut", Action::TakeSelectedOnAir);
        return;
    }
    // A copy is kept for the notices, as the digits are emptied before the request runs.
    const QString typed = digits_;
    digits_.clear();
    timer_.stop();
    // typeDigit admits at most four digits and no leading 0, so the number lies between 1 and 9999
    // and the conversion cannot fail.
    const int number = typed.toInt();
    const ControllerOperations::Status status = operations_->executeFrom("Shortcut", Action::SelectItemNumber, number);
    // Each status other than Invoked gives the "not found" warning, which stays longer than the
    // confirmation.
    if (status == ControllerOperations::Status::Invoked)
        showNotice(UserInfoSeverity::Success, LocalizedText("numpad_entry.selected").arg(typed), 1500);
    else
        showNotice(UserInfoSeverity::Warning, LocalizedText("numpad_entry.not_found").arg(typed), 2500);
}
