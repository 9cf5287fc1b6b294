#pragma once

// One loaded or prepared file of an extra output deck. Threads: the GUI thread owns it; its
// app-sink callbacks run on streaming threads and touch only the atomics, the preroll and preview
// (under prerollLock) and the link (under its lock).

#include "multioutput/deckfollowplan.h"
#include "multioutput/widgets/auxoutputlink.h"

#include <QImage>
#include <QString>

#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace plovis {

// One loaded or prepared file: its playbin, which renders into the link in real time.
struct AuxSource
{
    GstElement* playbin = nullptr;      // taken away by releaseSource before destruction
    GstElement* videoSink = nullptr;  // "aux-video"
    QString path;
    qint64 startMs = 0;
    // A still picture: its one frame stands at 0, so no start or seek may pass it (a seek past
    // the frame before the deck read its bus left nothing to show).
    bool still = false;
    qint64 loopIn = 0;
    qint64 loopOut = -1;
    QString channelTrims;
    bool ready = false;
    bool playWhenReady = false;
    bool failed = false;
    QString error;
    std::atomic<bool> active{false};
    std::atomic<bool> seekPending{false};
    std::shared_ptr<AuxOutputLink> link;
    std::mutex prerollLock;  // guards preroll and preview; never held with link->lock
    GstSample* preroll = nullptr;
    QImage preview;                            // kAuxPreviewWidth x kAuxPreviewHeight
    std::atomic<qint64> previewSlot{-1};       // 100 ms slot of the last preview taken while playing

    ~AuxSource();
    AuxLoopRange loop() const { return {loopIn, loopOut}; }
    qint64 startFor(qint64 ms) const { return still ? 0 : std::max<qint64>(0, ms); }

    // A source of the file for output outputNumber (2 or 3) feeding link, with its playbin built
    // but not started (GUI thread). A refused or unbuildable file gives a failed source that
    // says why in error.
    static std::shared_ptr<AuxSource> build(const QString& path, qint64 startMs, const AuxLoopRange& loop,
                                            const QString& channelTrims, std::shared_ptr<AuxOutputLink> link,
                                            int outputNumber);
};

} // namespace plovis
