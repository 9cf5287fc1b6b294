/*
 * Turns the output tap's running counters into the load widget's fullscreen, preview and A/V
 * indicators, keeping the last ON AIR item and a drop baseline between calls.
 */
#include "controller/systemloaddetail.h"

#include "controller/footerstatus.h"
#include "hostservices/widgets/systemloadwidget.h"
#include "playlist/playlistmodel.h"

#include <algorithm>
#include <limits>

SystemLoadDetail::SystemLoadDetail(Services services)
    : services_(std::move(services))
{
}

void SystemLoadDetail::operator()(SystemLoadWidget* widget)
{
    if (!widget)
        return;
    const ProgramOutputTapInfo info =
        services_.tapInfo ? services_.tapInfo().value_or(ProgramOutputTapInfo{}) : ProgramOutputTapInfo{};
    const quint64 onAirItemId = services_.model ? services_.model->onAirItemId() : 0;
    const bool onAir = onAirItemId != 0;
    widget->updateFullscreenIndicator(info.presentCount, info.outputSize);
    widget->updatePreviewIndicator(services_.monitorFrames ? services_.monitorFrames() : 0, onAir);
    const quint64 total = info.deckFrameGaps + info.missedPresentCount;
    // If the total is 12 when the clip changes, 12 becomes the baseline and 0 is shown; a later
    // total of 15 shows 3.
    if (onAirItemId != lastOnAirItemId_) {
        lastOnAirItemId_ = onAirItemId;
        droppedBaseline_ = total;
    }
    // The values are unsigned: a counter back at 2 with baseline 12 would wrap to a huge number
    // without this test.
    const quint64 dropped = total >= droppedBaseline_ ? total - droppedBaseline_ : 0;
    widget->updateAvIndicator(
        avIndicatorState(info, onAir, qint64(std::min<quint64>(dropped, std::numeric_limits<qint64>::max()))));
}
