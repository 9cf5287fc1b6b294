#include "controller/networkvideointegration.h"

#include "audio/ndiprogramaudio.h"
#include "multioutput/ndioutputregistry.h"
#include "networkvideo/ndireadback.h"
#include "networkvideo/networkvideosettings.h"
#include "networkvideo/previewndistate.h"
#include "networkvideo/programndistate.h"
#include "video/programoutputhandoff.h"

namespace {

// The two readbacks live on the compositor's draw thread, the only caller of the hook; with no
// sender of a kind up they hold no GPU memory.
void readBack(NdiReadbackKind kind, plovis::platform::GpuTexture* composite, plovis::platform::GpuTexture* layer,
              std::int64_t timecode)
{
    // Never destroyed: the draw thread may still tick while the process ends.
    static NdiReadback* const program = createNdiReadback(NdiReadbackSource::Program).release();
    static NdiReadback* const preview = createNdiReadback(NdiReadbackSource::Preview).release();
    plovis::platform::GpuTextureView compositeView;
    compositeView.texture = composite;
    plovis::platform::GpuTextureView layerView;
    layerView.texture = layer;
    readbackForNdi(kind == NdiReadbackKind::Program ? *program : *preview, compositeView, layerView, timecode);
}

// The engine reads the runtime's atomics and hands its frames to the readbacks.
void installHandOffs()
{
    NdiOutputHooks hooks = ndiOutputHooks();
    hooks.programGeneration = [] { return std::uint64_t(activeProgramNdiGeneration()); };
    hooks.programSenderMask = [] { return activeProgramNdiSenderMask(); };
    hooks.previewGeneration = [] { return std::uint64_t(activePreviewNdiGeneration()); };
    hooks.readback = readBack;
    setNdiOutputHooks(hooks);

    ProgramAudioNdiTaps taps;
    taps.setProgramAudioTap = [](bool fromExtraOutput) { setProgramAudioTap(fromExtraOutput ? 1 : 0); };
    taps.pushProgramAudio = [](GstBuffer* buffer, qint64 timecode, int channels, int tap) {
        pushProgramAudio(buffer, timecode, channels, tap);
    };
    taps.sending = [] { return activeProgramNdiGeneration() != 0; };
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
