#pragma once

// MacroRequests: the requests of the macro runner to the playout controller (CUE into the
// standby deck, ON AIR, transport, rate) and the macro standby reservation they hold. Requests
// come from stored macros and the sync link, so every value is checked; a refusal changes
// nothing and is answered with an English text the macro runner shows as it is. Created and
// owned by ProgramPlayoutController, whose public operations it calls and whose signals its own
// are connected to; GUI thread only.

#include "playout/clipplayoutrequest.h"
#include "playout/playoutcontext.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ProgramPlayoutController;

class MacroRequests : public QObject
{
    Q_OBJECT

public:
    // What the requests ask of the controller's standby deck and End Mode plan.
    struct Hooks
    {
        std::function<bool()> isShuttingDown;
        std::function<bool()> allowsSameItemRetake;
        std::function<bool()> isStandbyPreparing;
        // Brings the End Mode plan up to date with the ON AIR position.
        std::function<void()> refreshEndModePlan;
        // A manual TAKE or the End Mode plan holds the standby deck.
        std::function<bool()> isStandbyHeld;
        std::function<void(quint64)> beforeOnAir;
    };

    MacroRequests(const PlayoutContext& context, ProgramPlayoutController& controller, Hooks hooks);

    // False with the refusal in *error (when given), true when accepted.
    bool reserveStandby(quint64 requestId, quint64 itemId, QString* error);
    bool requestOnAir(quint64 requestId, quint64 itemId, bool requireReady, bool crossfade,
                      quint64 crossfadeDurationMs, QString* error);
    bool requestTransport(quint64 requestId, const QString& operation, QString* error);
    bool setPlaybackRate(double rate, QString* error);

    bool hasState() const { return macroReservation || macroOnAirRequest || macroTransportRequest; }
    const std::optional<ClipPlayoutRequest>& reservation() const { return macroReservation; }
    bool hasOnAirRequest() const { return macroOnAirRequest.has_value(); }

    // Every standby poll: the reserved clip's CUE decides the pending request.
    void processReservation();
    // Every ON AIR poll: a pending macro PLAY is answered once the clip plays.
    void checkTransport();
    void finishTransport(bool success, const QString& detail);
    // The model changed the reserved clip.
    void onItemSettingsChanged(quint64 itemId);
    void onItemOffline(quint64 itemId);

    void clear();
    // An operator or another request took over: macroIntervention.
    void release(const QString& reason);
    // The reservation cannot be kept: macroReservationFailed and the pending requests fail.
    void fail(const QString& reason);

signals:
    void requestFinished(quint64 requestId, bool success, QString detail);
    void intervention(QString reason);
    void reservationFailed(QString detail);

private:
    struct MacroOnAirRequest
    {
        quint64 requestId = 0;
        bool take = false;
        bool crossfade = false;
        quint64 crossfadeDurationMs = 1000;
    };
    struct MacroTransportRequest
    {
        quint64 requestId = 0;
        quint64 itemId = 0;
    };

    bool validateTarget(quint64 itemId, QString* error);
    bool refuseWhileStandbyInUse(QString* error);
    void finishRequest(bool success, const QString& detail);

    PlayoutContext context;
    ProgramPlayoutController& controller;
    Hooks hooks;
    std::optional<ClipPlayoutRequest> macroReservation;
    std::optional<MacroOnAirRequest> macroOnAirRequest;
    std::optional<MacroTransportRequest> macroTransportRequest;
};
