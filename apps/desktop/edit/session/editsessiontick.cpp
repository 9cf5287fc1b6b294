#include "edit/session/editsessiontick.h"

#include "audiolevels/leveldisplaynotifier.h"
#include "audiolevels/leveldisplaysettings.h"
#include "edit/player/editplayer.h"
#include "edit/session/editsessionaudio.h"
#include "edit/session/editsessiontransport.h"
#include "edit/widgets/editpanel.h"
#include "playlist/playlistmodel.h"

namespace {

constexpr int kTickIntervalMs = 33;

} // namespace

EditSessionTick::EditSessionTick(const EditSessionContext& context_, EditSessionTransport& transport_,
                                 EditSessionAudio& audio_, Hooks hooks_)
    : context(context_)
    , transport(transport_)
    , audio(audio_)
    , hooks(std::move(hooks_))
{
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(kTickIntervalMs);
    QObject::connect(&timer, &QTimer::timeout, &timer, [this] { run(); });
}

bool EditSessionTick::runLoading()
{
    EditPlayer& player = context.player;
    EditPanel* panel = context.panel;
    EditClipState& clip = context.clip;
    if (clip.pendingUnloadItemId == 0 && player.isOffline()) {
        if (!offlineReported) {
            clip.loading = false;
            offlineReported = true;
            transport.dropSeek();
            if (context.model)
                context.model->markItemMediaOffline(clip.itemId);
            panel->setTransportEnabled(false);
            context.showError(QStringLiteral("MEDIA OFFLINE"));
        }
        return false;
    }
    offlineReported = false;

    if (clip.pendingUnloadItemId != 0) {
        if (!player.isBusy())
            hooks.finishPendingUnload();
        return false;
    }

    if (clip.loading) {
        if (player.isBusy()) {
            QString message;
            if (player.takeStatus(&message) == EditPlayerStatusError) {
                clip.loading = false;
                panel->setTransportEnabled(false);
                context.showError(message);
            }
            return false;
        }
        clip.loading = false;
        panel->setTransportEnabled(player.isReady());
        hooks.updatePanel();
        if (player.isReady())
            context.showInfo(QStringLiteral("EDIT loaded | %1").arg(clip.fileName));
    }
    return true;
}

void EditSessionTick::publishLevels()
{
    EditPlayer& player = context.player;
    EditPanel* panel = context.panel;
    const EditMeterLevels output = player.outputLevels();
    panel->setLevels(output.peakLeftDb, output.peakRightDb, output.clipped, output.rmsLeftDb, output.rmsRightDb);
    if (plovis::LevelDisplayNotifier::instance().settings().unit == MeterUnitLoudness)
        panel->setLoudness(player.momentaryLoudness());
    audio.updateInputSignal(player.inputLevels());
}

void EditSessionTick::run()
{
    EditPlayer& player = context.player;
    EditPanel* panel = context.panel;
    if (!panel || !player.isAvailable())
        return;
    player.poll();
    if (!context.clip.loading && audio.sourceChannelsChanged())
        audio.refreshAudioChannels();
    if (!runLoading())
        return;

    panel->setPlaying(transport.scanDirection() != 0 || player.isPlaying());
    transport.runPendingSeek();

    const qint64 durationMs = player.durationMs();
    if (durationMs >= 0) {
        if (context.model)
            context.model->setKnownDuration(context.clip.itemId, durationMs);
        panel->setDuration(durationMs);
    }
    if (transport.runScanStep(durationMs))
        return;

    const qint64 position = player.positionMs();
    if (!panel->isSeekBarDown() && position >= 0)
        panel->setPosition(transport.shownPositionMs(position));
    publishLevels();

    QString message;
    const int status = player.takeStatus(&message);
    if (status == EditPlayerStatusError || status == EditPlayerStatusOffline) {
        transport.dropSeek();
        hooks.reportPlayerFailure(message);
        transport.countDownEosGrace();
    } else if (status == EditPlayerStatusEndOfStream) {
        transport.takeEndOfStream();
    } else {
        transport.countDownEosGrace();
    }
}
