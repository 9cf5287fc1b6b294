#include "controller/macrobindings.h"

#include "operations/controlleroperations.h"
#include "playlist/clipsettingspatch.h"
#include "playlist/playlistmodel.h"
#include "playout/programplayoutcontroller.h"

#include <QJsonObject>

#include <cmath>

namespace {

using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;

Status fromBool(bool accepted)
{
    return accepted ? Status::Invoked : Status::Rejected;
}

} // namespace

MacroBindings::MacroBindings(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
}

void MacroBindings::bindActions()
{
    ControllerOperations* operations = services_.operations;
    if (!operations)
        return;
    // The controller's refusal text goes to the runner (requestRefused) before the Rejected status.
    operations->bind<qulonglong, qulonglong>(Action::MacroCue, this, [this](qulonglong requestId, qulonglong itemId) {
        if (requestId == 0 || itemId == 0)
            return Status::InvalidArguments;
        if (!services_.playout)
            return Status::Unavailable;
        QString reason;
        return answer(requestId, services_.playout->reserveMacroStandby(requestId, itemId, &reason), reason);
    });
    operations->bind<qulonglong, qulonglong, bool, bool, qlonglong>(
        Action::MacroTake, this,
        [this](qulonglong requestId, qulonglong itemId, bool requireReady, bool crossfade, qlonglong crossfadeMs) {
            // crossfadeMs is never negative here (the argument check refuses it), so it converts
            // unchanged; the controller refuses a duration outside its range.
            if (requestId == 0 || itemId == 0 || crossfadeMs < 0)
                return Status::InvalidArguments;
            if (!services_.playout)
                return Status::Unavailable;
            QString reason;
            return answer(requestId,
                          services_.playout->requestMacroOnAir(requestId, itemId, requireReady, crossfade,
                                                               static_cast<quint64>(crossfadeMs), &reason),
                          reason);
        });
    operations->bind<>(Action::CancelMacroRequests, this, [this] {
        if (!services_.playout)
            return Status::Unavailable;
        services_.playout->clearMacroState();
        return Status::Invoked;
    });
    operations->bind<qulonglong, QJsonObject>(Action::MacroItemSettings, this,
                                              [this](qulonglong itemId, const QJsonObject& patch) {
        if (itemId == 0)
            return Status::InvalidArguments;
        if (!services_.model)
            return Status::Unavailable;
        const std::optional<PlaylistItem> item = services_.model->item(itemId);
        if (!item)
            return Status::Rejected;
        PlaylistItemSettings settings;
        if (!applyClipSettingsPatchStrict(item->settings, patch, &settings))
            return Status::Rejected;
        return fromBool(services_.model->setItemSettings(itemId, settings));
    });
    operations->bind<QString, double>(Action::MacroRuntimeSetting, this, [this](const QString& name, double value) {
        if (name == QLatin1String("playbackRate") && !services_.playout)
            return Status::Unavailable;
        return fromBool(applyMacroRuntimeSetting(name, value));
    });
    operations->bind<qulonglong, QString>(Action::MacroTransport, this,
                                          [this](qulonglong requestId, const QString& command) {
        if (requestId == 0)
            return Status::InvalidArguments;
        if (!services_.playout)
            return Status::Unavailable;
        QString reason;
        return answer(requestId, services_.playout->requestMacroTransport(requestId, command, &reason), reason);
    });
    connectRelays();
}

ControllerOperations::Status MacroBindings::answer(quint64 requestId, bool accepted, const QString& reason)
{
    if (!accepted && !reason.isEmpty())
        emit requestRefused(requestId, reason);
    return fromBool(accepted);
}

bool MacroBindings::applyMacroRuntimeSetting(const QString& operation, double value)
{
    if (!std::isfinite(value))
        return false;
    if (operation == QLatin1String("playbackRate"))
        return services_.playout && services_.playout->setMacroPlaybackRate(value);
    ControllerOperations* operations = services_.operations;
    if (!operations)
        return false;
    if (operation == QLatin1String("mute")) {
        if (value != 0.0 && value != 1.0)
            return false;
        return operations->executeFrom("Macro", Action::MasterMute, value == 1.0).status == Status::Invoked;
    }
    Action action;
    if (operation == QLatin1String("masterVolume"))
        action = Action::SetMasterVolume;
    else if (operation == QLatin1String("itemVolume"))
        action = Action::SetItemVolume;
    else
        return false;
    // Range and whole number first: only then does the value convert to int without loss.
    if (value < kMinimumVolume || value > kMaximumVolume || std::trunc(value) != value)
        return false;
    return operations->executeFrom("Macro", action, static_cast<int>(value)).status == Status::Invoked;
}

void MacroBindings::connectRelays()
{
    ProgramPlayoutController* playout = services_.playout;
    if (!playout)
        return;
    connect(playout, &ProgramPlayoutController::macroRequestFinished, this, &MacroBindings::requestFinished);
    connect(playout, &ProgramPlayoutController::macroIntervention, this, &MacroBindings::intervention);
    connect(playout, &ProgramPlayoutController::macroReservationFailed, this, &MacroBindings::reservationFailed);
}
