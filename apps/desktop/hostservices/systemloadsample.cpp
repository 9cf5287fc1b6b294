#include "hostservices/systemloadsample.h"

namespace plovis {

double SystemLoadSample::value(int i) const
{
    switch (i) {
    case 0: return cpuSystem;
    case 1: return gpuSystem;
    case 2: return ramSystem;
    case 3: return vramSystem;
    case 4: return diskBusiest;
    case 5: return cpuProcess;
    case 6: return gpuProcess;
    case 7: return ramProcess;
    case 8: return vramProcess;
    case 9: return processIoRate;
    default: return -1.0;
    }
}

void SystemLoadSample::setValue(int i, double v)
{
    double* fields[kValueCount] = {&cpuSystem, &gpuSystem, &ramSystem, &vramSystem, &diskBusiest,
                                   &cpuProcess, &gpuProcess, &ramProcess, &vramProcess, &processIoRate};
    if (i >= 0 && i < kValueCount)
        *fields[i] = v;
}

} // namespace plovis
