#pragma once

// GStreamer memory blocks of at least a given size that were alive at the same time, counted
// through the tracing hooks: how many large pictures a pipeline held at once, whatever element
// made them. Only one counter at a time.

#include <QtGlobal>

namespace plovis::test {

class LivePictureCounter
{
public:
    // Counts blocks of at least this many bytes from now on.
    explicit LivePictureCounter(qint64 minimumBytes);
    ~LivePictureCounter();
    LivePictureCounter(const LivePictureCounter&) = delete;
    LivePictureCounter& operator=(const LivePictureCounter&) = delete;

    // The most such blocks alive at once so far (those still alive included).
    int peak() const;
};

} // namespace plovis::test
