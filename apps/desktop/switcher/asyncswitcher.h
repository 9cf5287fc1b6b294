#pragma once

// The proxy between the controller and a driver on the GUI thread. Internal to the switcher
// library.

#include "switcher/switcherdevice.h"
#include "switcher/switcherworker.h"

#include <memory>

namespace plovis {

class WorkerSwitcher;

// Lives on the GUI thread; every call is posted to the worker thread and returns at once.
class AsyncSwitcher final : public SwitcherDevice
{
public:
    AsyncSwitcher(std::shared_ptr<SwitcherWorker> worker, const SwitcherControlSettings& settings,
                  bool followProgramInput, QObject* parent);
    ~AsyncSwitcher() override;

    bool open(QString* error) override;
    void close() override;
    bool selectProgramInput(int sourceNumber, QString* error) override;
    bool setFadeToBlack(bool on, QString* error) override;

private:
    std::shared_ptr<SwitcherWorker> worker;
    WorkerSwitcher* target = nullptr;
};

} // namespace plovis
