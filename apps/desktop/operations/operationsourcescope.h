#pragma once

// The source name of the operator requests made on the current thread: "UI" unless an
// OperationSourceScope is open. Sources in use: "UI", "Menu", "Shortcut", "MIDI", "STREAMDECK",
// "Switcher", "Sync", "Macro". The text must outlive the scope (a string literal).

// The current source of this thread; starts as "UI" in every thread.
extern thread_local const char* currentOperationSource;

// Sets the thread's source for its lifetime and restores the previous one when it ends, also
// when an exception leaves the scope. Scopes nest.
class OperationSourceScope
{
public:
    explicit OperationSourceScope(const char* source);
    ~OperationSourceScope();
    OperationSourceScope(const OperationSourceScope&) = delete;
    OperationSourceScope& operator=(const OperationSourceScope&) = delete;

private:
    const char* previous_;
};
