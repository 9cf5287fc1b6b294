#pragma once

#include "platform/hid/hidtransport.h"

#include <QString>

#include <memory>

namespace plovis::platform {

// Serves `transport` (which must outlive the server) on `socketPath`, on threads of its own.
class HidSocketServer
{
public:
    explicit HidSocketServer(HidTransport& transport);
    ~HidSocketServer(); // stop()

    // Binds and listens (an existing socket file at the path is replaced).
    bool start(const QString& socketPath, QString* error = nullptr);
    // Closes every connection (the clients see their nodes fail) and joins the threads.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace plovis::platform
