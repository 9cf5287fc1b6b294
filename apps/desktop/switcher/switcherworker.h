#pragma once

// The switcher worker thread: every driver lives there with its sockets and timers, so nothing
// of the switcher blocks the GUI thread. Held by a shared pointer (the controller and each
// device proxy); nobody joins the thread: stop() posts its quit and isFinished() tells when the
// event loop has ended.

#include "switcher/switchercontrolsettings.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QObject;
class QThread;

namespace plovis {

class SwitcherDevice;

class SwitcherWorker
{
public:
    SwitcherWorker();
    ~SwitcherWorker();
    SwitcherWorker(const SwitcherWorker&) = delete;
    SwitcherWorker& operator=(const SwitcherWorker&) = delete;

    // Once: posts the quit behind everything already queued to the thread. Does not wait.
    void stop();
    bool isFinished() const { return finished->load(); }
    // False when the system gave no thread: nothing runs here, and the worker counts as finished.
    bool isStarted() const { return context != nullptr; }

    // The object living in the worker thread, target of queued deletions. GUI thread only.
    QObject* contextObject() const { return context; }

private:
    QThread* thread = nullptr;
    QObject* context = nullptr;
    std::shared_ptr<std::atomic_bool> finished;
    bool stopRequested = false;
};

// The GUI-side device proxy for the configured model on the worker: its calls are posted to
// the worker thread and return at once; the driver's signals come back queued, in order.
// followProgramInput: report program changes made on the switcher.
SwitcherDevice* createWorkerSwitcherDevice(std::shared_ptr<SwitcherWorker> worker,
                                           const SwitcherControlSettings& settings,
                                           bool followProgramInput, QObject* parent);

// Driver for a model: the worker creates it in its thread. Tests may install their own maker
// (restore with an empty function); the default makes the real drivers.
using SwitcherDriverFactory = std::function<SwitcherDevice*(const SwitcherControlSettings&, bool followProgramInput)>;
void setSwitcherDriverFactoryForTesting(SwitcherDriverFactory factory);
// Tests only: while set, a new worker's thread does not start, as when the system has none.
void setSwitcherWorkerStartFaultForTesting(bool fail);
SwitcherDevice* createSwitcherDriver(const SwitcherControlSettings& settings, bool followProgramInput);

} // namespace plovis
