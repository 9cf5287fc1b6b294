#include "playout/widgets/programplayoutcontroller.h"

#include "playout/widgets/programplayoutcontroller_p.h"

void ProgramPlayoutController::constructMultiRow()
{
}

bool ProgramPlayoutController::isOnAirRunning()
{
    return isOnAirPlaying();
}

bool ProgramPlayoutController::isMultiRowActive() const
{
    return false;
}

bool ProgramPlayoutController::extendMultiRow(const DeckClipSnapshot*, qint64, qint64)
{
    return false;
}

bool ProgramPlayoutController::handleMultiRowCompletion(const DeckClipSnapshot*)
{
    return false;
}

void ProgramPlayoutController::applyMultiRowPhaseEnd(int)
{
}

void ProgramPlayoutController::startMultiRowMainClip(const DeckClipSnapshot*)
{
}

void ProgramPlayoutController::blankMultiRowOutput()
{
}

void ProgramPlayoutController::holdMultiRowOutput()
{
}

bool ProgramPlayoutController::playMultiRowClock()
{
    return false;
}

bool ProgramPlayoutController::pauseMultiRowClock()
{
    return false;
}

bool ProgramPlayoutController::seekMultiRow(qint64)
{
    return false;
}

qint64 ProgramPlayoutController::multiRowDurationMs() const
{
    return -1;
}

qint64 ProgramPlayoutController::multiRowElapsedMs() const
{
    return 0;
}
