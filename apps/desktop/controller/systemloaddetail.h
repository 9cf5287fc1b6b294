#pragma once

#include "video/dualdeckbackend.h"

#include <QPointer>

#include <functional>
#include <optional>

class PlaylistModel;
class SystemLoadWidget;

// Reads the program output's tap info; none once the playout is gone.
using OutputTapReader = std::function<std::optional<ProgramOutputTapInfo>()>;

// updateSystemLoadDetail, once a second: the fullscreen rate and size, the ON AIR preview rate,
// and the A/V, IO and dropped-frame indicators. Dropped frames count from the moment the current
// ON AIR clip was first seen (a change of clip, also to none, takes a new baseline; a counter
// that went backwards shows 0).
class SystemLoadDetail
{
public:
    struct Services
    {
        OutputTapReader tapInfo;
        std::function<quint64()> monitorFrames; // frames the ON AIR preview monitor has shown
        QPointer<PlaylistModel> model;
    };

    explicit SystemLoadDetail(Services services);
    void operator()(SystemLoadWidget* widget);

private:
    Services services_;
    quint64 lastOnAirItemId_ = 0;
    quint64 droppedBaseline_ = 0;
};
