/*
 * Applies two glibc heap settings, one fixed once per process and one run on request.
 */
#include "video/framememory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <mutex>

void keepFrameMemoryReturnable()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    // An explicit threshold also turns off glibc's own dynamic adjustment of it.
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, int(kFrameMappingThreshold)); });
#endif
}

void returnFreedHeapMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
