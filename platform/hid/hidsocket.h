#pragma once

// A HID transport served to another process over a Unix stream socket: a test process runs
// `HidSocketServer` on its simulated bus, and the program, started with the socket's path in
// ORVANE_HID_SOCKET, talks to it through `createSocketHidTransport` exactly as it would to
// hidraw. One connection per enumeration; two per opened node (requests with their answers,
// and the node's input reports), so that a reader that has ended never holds up a write.

#include "platform/hid/hidsocketserver.h"
#include "platform/hid/hidtransport.h"

#include <memory>

namespace plovis::platform {

inline constexpr char kHidSocketEnvironmentVariable[] = "ORVANE_HID_SOCKET";

// A client of the server at `socketPath`. Enumeration answers an empty list while no server
// listens; an open fails with the socket's error text.
std::unique_ptr<HidTransport> createSocketHidTransport(const QString& socketPath);

} // namespace plovis::platform
