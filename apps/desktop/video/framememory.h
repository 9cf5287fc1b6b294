#pragma once

// Video frames and the heap. glibc raises its mmap threshold to the size of every large block
// that is freed, so after the first frame pools come from the heap arenas of the streaming
// threads that fill them; each fresh media graph runs on other threads, and what an old
// graph's pools freed stays in those arenas: End Mode Repeat, a fresh graph per pass, would
// leave tens of MB behind at every pass.
// Pinning the threshold below a frame keeps frames in mappings of their own, which go back to
// the system when a graph is freed; trimming after a graph's release returns the smaller free
// blocks the arenas keep. Both are no-ops without glibc.

#include <cstddef>

// Blocks of this size and above are mapped on their own (below a 576-line 4:2:0 frame).
inline constexpr std::size_t kFrameMappingThreshold = 512 * 1024;

// Once per process, before the first media graph is built; any thread.
void keepFrameMemoryReturnable();
// After a media graph was released: free heap pages go back to the system. Any thread that
// may block for a few ms (the pipeline stop workers).
void returnFreedHeapMemory();
