#include "playout/widgets/programplayoutcontroller.h"

#include "playout/widgets/programplayoutcontroller_p.h"

bool ProgramPlayoutController::takeFillerItem(quint64)
{
    return false;
}

bool ProgramPlayoutController::returnFromFiller()
{
    return false;
}

bool ProgramPlayoutController::isOnAirFromFillerLibrary() const
{
    return false;
}

bool ProgramPlayoutController::takeItemDirect(quint64)
{
    return false;
}
