#pragma once

// EditSessionPoints: the In and Out points, the ShowTime Start and End and the thumbnail frame
// of the clip in EDIT, each checked against the player's position and duration and staged
// through EditSessionSettings. Positions not given are read from the player, or from the
// position the transport holds on screen while a seek completes. Created and owned by
// EditSessionController, whose point and thumbnail slots hand on to it; GUI thread only.

#include "edit/session/editsessioncontext.h"

#include <functional>
#include <optional>

class EditSessionSettings;
class EditSessionTransport;

class EditSessionPoints
{
public:
    // updatePanel: the controller's panel refresh after a refused or unchanged point.
    EditSessionPoints(const EditSessionContext& context, EditSessionSettings& settings,
                      const EditSessionTransport& transport, std::function<void()> updatePanel);

    EditSessionPoints(const EditSessionPoints&) = delete;
    EditSessionPoints& operator=(const EditSessionPoints&) = delete;

    // In (isIn) or Out at positionMs, or at the player's position when none. In before Out and
    // the end, Out after In (clamped to the duration); refused while the points are locked.
    void setPoint(bool isIn, std::optional<qint64> positionMs);
    // ShowTime Start (start) or End inside In..Out; a value equal to In or Out, or reset,
    // stores none.
    void setShowTimePoint(bool start, std::optional<qint64> positionMs, bool reset);

    // The thumbnail frame of a video clip: the shown position, a given one (clamped to the
    // duration) or automatic; the panel's thumbnail row follows in every case.
    void setThumbnailCurrent();
    void setThumbnailPosition(qint64 positionMs);
    void setThumbnailAuto();
    // The panel's thumbnail row from the effective settings.
    void refreshThumbnailState();

private:
    void saveThumbnailFrame(std::optional<qint64> positionMs);

    const EditSessionContext& context;
    EditSessionSettings& settings;
    const EditSessionTransport& transport;
    std::function<void()> updatePanel;
};
