#pragma once

// The proxy between AsyncSwitcher and a driver, on the worker thread. Internal to the switcher
// library.

#include "switcher/switcherdevice.h"
#include "switcher/switcherworker.h"

#include <atomic>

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

} // namespace plovis
