#pragma once

// The macro actions of the composition root: MacroCue, MacroTake, CancelMacroRequests,
// MacroItemSettings, MacroRuntimeSetting and MacroTransport, bound with this object as their
// context. The cue, take, transport and cancel requests and the runtime setting "playbackRate"
// go to the playout controller; a clip settings patch goes to the model; "mute", "masterVolume"
// and "itemVolume" become MasterMute, SetMasterVolume and SetItemVolume requests with the source
// "Macro". The playout controller's answers to the macro runner (a request finished, an operator
// intervention, a failed reservation, the reason of a refused request) are relayed as this
// object's signals, for the runner to connect to.
//
// Arguments come from macro documents: besides the exact types that ControllerOperations checks,
// request and clip IDs must be above 0 and the volumes whole tenths of a dB in range, else the
// request answers InvalidArguments or false before anything is converted. A handler answers
// Unavailable once the playout controller (or, for a patch, the model) is gone; requests from
// another thread are answered WrongThread by ControllerOperations. Owned by MainController::Impl.
// GUI thread only.

#include "operations/controlleroperations.h"

#include <QObject>
#include <QPointer>
#include <QString>

class PlaylistModel;
class ProgramPlayoutController;

class MacroBindings : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        ControllerOperations* operations = nullptr;  // required
        QPointer<ProgramPlayoutController> playout;
        QPointer<PlaylistModel> model;
    };

    // Tenths of a dB a macro may set a fader to.
    static constexpr int kMinimumVolume = -960;
    static constexpr int kMaximumVolume = 60;

    explicit MacroBindings(Services services, QObject* parent = nullptr);

    // Binds the six actions, in their order, and connects the relays; once.
    void bindActions();
    // The body of MacroRuntimeSetting: true when the setting was applied.
    bool applyMacroRuntimeSetting(const QString& operation, double value);

signals:
    void requestFinished(quint64 requestId, bool success, QString detail);
    void intervention(QString reason);
    void reservationFailed(QString detail);
    // The playout controller's reason for refusing a cue, take or transport request, emitted
    // inside the request before it answers Rejected.
    void requestRefused(quint64 requestId, QString reason);

private:
    void connectRelays();
    // Rejected, after telling the runner the reason, when the playout controller refused.
    ControllerOperations::Status answer(quint64 requestId, bool accepted, const QString& reason);

    Services services_;
};
