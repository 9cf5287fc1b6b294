#pragma once

// What the status views show of the program NDI output: one record per sender kind and the
// snapshot taken of them under the state's lock.

#include <QString>

#include <array>
#include <cstdint>

struct NdiSenderStatus
{
    QString publishedName;  // the name the runtime publishes the sender under
    QString error;
    bool active = false;    // the sender exists
    bool sending = false;   // at least one picture went out
    std::int64_t framesSent = 0;
};

struct ProgramNdiStatus
{
    std::array<NdiSenderStatus, 4> status;  // by NdiSenderKind
    QString lastError;
    bool anyFrameSent = false;
    std::int64_t framesSent = 0;
};
