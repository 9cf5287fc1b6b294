#pragma once

// FillerContent: the clips of the library playlist, sent ON AIR over whatever runs (MAL TAKE),
// and RETURN to the regular clip they interrupted, from where it was; a chain of fillers returns
// to the first interrupted clip. Created and owned by ProgramPlayoutController; GUI thread only.

#include "playout/playoutcontext.h"

#include <QString>

#include <functional>
#include <optional>

class FillerContent
{
public:
    // What TAKE and RETURN ask of the controller.
    struct Hooks
    {
        std::function<void(const QString&)> showWarning;
        // The clip ON AIR straight away, cued from startMs when given (else its In point).
        std::function<bool(quint64 itemId, std::optional<qint64> startMs)> takeDirect;
        std::function<void()> clearOnAir;
        std::function<void()> libraryStateChanged;
    };

    FillerContent(const PlayoutContext& context, Hooks hooks);

    FillerContent(const FillerContent&) = delete;
    FillerContent& operator=(const FillerContent&) = delete;

    bool isOnAirFromLibrary() const;
    // Only while the engine runs (the controller checks).
    bool take(quint64 itemId);
    bool returnToInterrupted();

private:
    struct FillerReturnPoint
    {
        quint64 itemId = 0;
        qint64 positionMs = 0;
    };

    PlayoutContext context;
    Hooks hooks;
    std::optional<FillerReturnPoint> fillerReturnPoint;
};
