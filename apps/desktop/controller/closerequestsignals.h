#pragma once

// The Linux form of the system asking the program to close (the session ending, kill, Ctrl+C in
// the starting terminal, that terminal closing): SIGTERM, SIGINT and SIGHUP are turned into a
// call on the GUI thread; a SIGHUP ignored from the start (nohup) stays ignored. The signal
// handler only writes one byte into a process-wide non-blocking pipe; a socket notifier in the
// event loop reads it and calls the callback. The handlers stay installed for the rest of the
// process; while no instance exists a signal is swallowed (the program is closing anyway).
// Construct and destroy on the GUI thread; one instance at a time.

#include <QObject>

#include <functional>

class QSocketNotifier;

class CloseRequestSignals : public QObject
{
public:
    // requestClose runs on the GUI thread, once per batch of signals that arrived together.
    explicit CloseRequestSignals(std::function<void()> requestClose, QObject* parent = nullptr);
    ~CloseRequestSignals() override;

    // False when the pipe or the handlers could not be set up (the default actions then stay).
    bool isActive() const { return notifier_ != nullptr; }

private:
    void drain();

    std::function<void()> requestClose_;
    QSocketNotifier* notifier_ = nullptr;
};
