#pragma once

#include "threadstacks.h"

#include <memory>

namespace plovis::platform {

// Owns one libdw session for this process. Used by one thread at a time.
class DwarfSymbols
{
public:
    DwarfSymbols();
    ~DwarfSymbols();
    DwarfSymbols(const DwarfSymbols&) = delete;
    DwarfSymbols& operator=(const DwarfSymbols&) = delete;

    bool prepare();
    bool ready() const;
    QList<StackFrame> unwind(const CapturedThread& thread, int maxFrames);
    QString describe(const StackFrame& frame);
    QList<LoadedModuleRange> modules();

    struct Session;

private:
    std::unique_ptr<Session> m_session;
};

} // namespace plovis::platform
