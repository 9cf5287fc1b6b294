#include "playout/widgets/programplayoutcontroller.h"

#include "playlist/playlistmodel.h"
#include "playout/widgets/programpanel.h"
#include "playout/widgets/programplayoutcontroller_p.h"

void ProgramPlayoutController::constructDsk()
{
}

void ProgramPlayoutController::toggleDsk()
{
}

void ProgramPlayoutController::playDsk()
{
}

void ProgramPlayoutController::pauseDsk()
{
}

bool ProgramPlayoutController::prepareSelectedDsk()
{
    return false;
}

bool ProgramPlayoutController::prepareDsk(const PlaylistItem&, bool)
{
    return false;
}

bool ProgramPlayoutController::showDsk()
{
    return false;
}

void ProgramPlayoutController::turnDskOffWithFade()
{
}

void ProgramPlayoutController::turnDskOff()
{
}

void ProgramPlayoutController::onDskFailed(const QString&)
{
}

void ProgramPlayoutController::pollDsk()
{
}

void ProgramPlayoutController::handleDskCompletion()
{
}

bool ProgramPlayoutController::runAutoDskTransition()
{
    return false;
}

void ProgramPlayoutController::applyDskOpacity()
{
}

void ProgramPlayoutController::startDskFadeIn(const PlaylistItemSettings&)
{
}

void ProgramPlayoutController::startDskFadeOut(qint64, qint64)
{
}

void ProgramPlayoutController::resetDskFades()
{
}

void ProgramPlayoutController::startDskTransitionAnimation(qint64)
{
}

void ProgramPlayoutController::pauseDskAnimations(bool)
{
}

void ProgramPlayoutController::setDskShowQueued(bool queued)
{
    dskShowQueued = queued;
}

void ProgramPlayoutController::refreshDskPlayState()
{
}

QString ProgramPlayoutController::dskErrorDetail(const QString& fallback)
{
    return fallback;
}

ClipPlayoutRequest ProgramPlayoutController::buildDskRequest(const PlaylistItem& item)
{
    ClipPlayoutRequest request;
    request.itemId = item.id;
    request.filePath = item.filePath;
    return request;
}
