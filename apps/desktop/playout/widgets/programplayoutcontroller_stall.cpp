#include "playout/widgets/programplayoutcontroller.h"

#include "playout/widgets/programplayoutcontroller_p.h"

void ProgramPlayoutController::checkProgramStall()
{
}

ProgramStallKind ProgramPlayoutController::classifyStall()
{
    return ProgramStallKind::None;
}

bool ProgramPlayoutController::isNearOnAirEnd(qint64)
{
    return false;
}

bool ProgramPlayoutController::isProgramStalled()
{
    return classifyStall() != ProgramStallKind::None;
}

bool ProgramPlayoutController::isRenderFresh() const
{
    return false;
}

bool ProgramPlayoutController::isOnAirPositionTimed()
{
    return false;
}

qint64 ProgramPlayoutController::presentedPositionMs()
{
    return onAirPositionMs();
}
