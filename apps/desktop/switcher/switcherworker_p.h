#pragma once

// The two proxies between the controller and a driver. Internal to the switcher library.

#include "switcher/switcherdevice.h"
#include "switcher/switcherworker.h"

#include <atomic>
#include <memory>

namespace plovis {

// Lives in the worker thread: makes the driver on open, forwards calls, relays its signals
// (each text through the one redaction filter). Requests while not ready are reported as
// "SKIPPED" diagnostics, not kept.
class WorkerSwitcher final : public SwitcherDevice
{
public:
    WorkerSwitcher(const SwitcherControlSettings& settings, bool followProgramInput);
    ~WorkerSwitcher() override;

    bool open(QString* error) override;
    void close() override;
    bool selectProgramInput(int sourceNumber, QString* error) override;
    bool setFadeToBlack(bool on, QString* error) override;

    // Written by the GUI thread when the proxy gives this worker up.
    std::atomic_bool stopping{false};

private:
    QString redact(const QString& text) const;

    SwitcherControlSettings settings;
    bool followProgramInput = false;
    bool ready = false;
    SwitcherDevice* driver = nullptr;
    QString password;
    QString host;
};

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
