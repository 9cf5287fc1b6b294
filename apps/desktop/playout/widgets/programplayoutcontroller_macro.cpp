#include "playout/widgets/programplayoutcontroller.h"

#include "playout/widgets/programplayoutcontroller_p.h"

bool ProgramPlayoutController::reserveMacroStandby(quint64, quint64, QString*)
{
    return false;
}

bool ProgramPlayoutController::requestMacroOnAir(quint64, quint64, bool, bool, quint64, QString*)
{
    return false;
}

bool ProgramPlayoutController::requestMacroTransport(quint64, const QString&, QString*)
{
    return false;
}

bool ProgramPlayoutController::setMacroPlaybackRate(double, QString*)
{
    return false;
}

void ProgramPlayoutController::clearMacroState()
{
    macroReservation.reset();
    macroOnAirRequest.reset();
    macroTransportRequest.reset();
}

bool ProgramPlayoutController::validateMacroTarget(quint64, QString*)
{
    return false;
}

bool ProgramPlayoutController::refuseWhileStandbyInUse(QString*)
{
    return false;
}

void ProgramPlayoutController::processMacroReservation()
{
}

void ProgramPlayoutController::checkMacroTransport()
{
}

// Without a macro state only the operator notice remains.
void ProgramPlayoutController::releaseMacroReservation(const QString& reason)
{
    if (!reason.isEmpty())
        emit macroIntervention(reason);
}

void ProgramPlayoutController::failMacroRequests(const QString&)
{
}

void ProgramPlayoutController::finishMacroRequest(bool, const QString&)
{
}

void ProgramPlayoutController::finishMacroTransport(bool, const QString&)
{
}
