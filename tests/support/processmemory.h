#pragma once

// The test process's resident memory from /proc/self/status, for memory bounds of hostile input.

#include <QtGlobal>

namespace plovis::test {

// VmRSS and VmHWM in bytes; -1 when unreadable.
qint64 residentBytes();
qint64 peakResidentBytes();

// Sets the peak back to the present resident size (Linux clear_refs "5"); false when refused.
bool resetPeakResident();

// How far the peak rose above the resident size at the call of the constructor.
class PeakResidentGrowth
{
public:
    PeakResidentGrowth();
    qint64 bytes() const;

private:
    qint64 base_ = 0;
};

} // namespace plovis::test
