#include "controller/networkvideointegration.h"

#include "audio/ndiprogramaudio.h"
#include "multioutput/ndioutputregistry.h"
#include "networkvideo/networkvideosettings.h"
#include "networkvideo/programndistate.h"
#include "video/programoutputhandoff.h"

namespace {

// The engine reads the runtime's atomics; pictures reach it once the readback is built, so the
// readback member stays empty.
void installHandOffs()
{
    NdiOutputHooks hooks = ndiOutputHooks();
    hooks.programGeneration = [] { return std::uint64_t(activeProgramNdiGeneration()); };
    hooks.programSenderMask = [] { return activeProgramNdiSenderMask(); };
    setNdiOutputHooks(hooks);

    ProgramAudioNdiTaps taps;
    taps.setProgramAudioTap = [](bool fromExtraOutput) { setProgramAudioTap(fromExtraOutput ? 1 : 0); };
    taps.pushProgramAudio = [](GstBuffer* buffer, qint64 timecode, int channels, int tap) {
        pushProgramAudio(buffer, timecode, channels, tap);
    };
    setProgramAudioNdiTaps(taps);
}

} // namespace

NetworkVideoIntegration::NetworkVideoIntegration(QObject* parent)
    : QObject(parent)
{
    installHandOffs();
    connect(plovis::NdiOutputsNotifier::instance(), &plovis::NdiOutputsNotifier::changed, this,
            &NetworkVideoIntegration::applyStoredSettings);
}

NetworkVideoIntegration::~NetworkVideoIntegration() = default;

void NetworkVideoIntegration::applyStoredSettings()
{
    applyNetworkVideoSettings(readNetworkVideoSettings());
}

void NetworkVideoIntegration::setProjectAudioOnly(bool audioOnly)
{
    setNetworkVideoSuppressed(audioOnly);
}
