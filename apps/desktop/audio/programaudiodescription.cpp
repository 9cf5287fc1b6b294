#include "audio/programaudiodescription.h"

#include "gst/audio/kernels/channelroutingtext.h"

namespace {

const QString kDeckBusCaps =
    QStringLiteral("audio/x-raw,format=F32LE,rate=48000,channels=16,channel-mask=(bitmask)0x0,layout=interleaved");
const QString kStereoCaps = QStringLiteral("audio/x-raw,format=F32LE,rate=48000,channels=2,layout=interleaved");
const QString kQueue =
    QStringLiteral("queue max-size-buffers=0 max-size-bytes=0 max-size-time=200000000 ! ");

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString number(int value)
{
    return QString::number(value);
}

bool hasMixBranch(const AudioRoutingOutput& output)
{
    return !formatChannelMatrix(output.mixMatrix).isEmpty();
}

QString deckBranch(const QString& deck, const QString& trims, const QString& matrix, bool multichannel)
{
    QString text = QStringLiteral("plovisaudiosrc name=%1-audio-source channel=%1-audio channels=16 "
                                  "buffer-time=200000000 latency-time=10000000 ! %2 ! plovischannelmap "
                                  "name=%1-master-trim pad-mode=true out-channels=16 input-gains=")
                       .arg(deck, kDeckBusCaps);
    text += quoted(trims);
    text += QStringLiteral(" ! level name=%1-bus-level post-messages=true interval=50000000 ! ").arg(deck);
    if (multichannel)
        text += QStringLiteral("tee name=%1-bus-tee ! ").arg(deck) + kQueue;
    text += QStringLiteral("plovischannelmap name=%1-downmix out-channels=2 matrix=").arg(deck);
    text += quoted(matrix);
    text += QStringLiteral(" ! %2 ! plovisaudiodelay name=%1-item-delay ! level name=%1-item-audio-level "
                           "post-messages=true interval=5000000 ! plovisloudness name=%1-item-loudness ! volume "
                           "name=%1-take-volume volume=0.0 ! program-audio-mixer. ")
                .arg(deck, kStereoCaps);
    if (multichannel) {
        text += QStringLiteral("%1-bus-tee. ! ").arg(deck) + kQueue;
        text += QStringLiteral("plovisaudiodelay name=%1-item-delay-mc ! volume name=%1-take-volume-mc volume=0.0 ! "
                               "program-mc-mixer. ")
                    .arg(deck);
    }
    return text;
}

QString outputBranch(const QString& tee, const QString& output, const QString& role, int channels,
                     const QString& matrix)
{
    return tee + QStringLiteral(". ! ") + kQueue
        + QStringLiteral("plovischannelmap name=%1-%2 out-channels=%3 matrix=").arg(output, role, number(channels))
        + quoted(matrix) + QStringLiteral(" ! ") + output + QStringLiteral("-mixer. ");
}

QString extraOutput(int position, const AudioRoutingOutput& output, const QString& sinkFactory)
{
    const QString name = QStringLiteral("io-%1").arg(position);
    const QString caps = extraOutputCapsText(output.channels);
    const bool ndi = output.deviceId == kNdiAudioDeviceId;
    const QString sink = ndi ? QStringLiteral("%1 ! fakesink sync=true async=false").arg(caps) : sinkFactory;
    const QString follow = ndi ? QString() : QStringLiteral("plovisdriftfollow name=%1-follow ! ").arg(name);
    QString text = QStringLiteral("audiomixer name=%1-mixer force-live=true ignore-inactive-pads=true ! %2 ! "
                                  "plovischannelmap name=%1-delay pad-mode=true out-channels=%3 delay-ms=%4 ! ")
                       .arg(name, caps, number(output.channels), number(output.delayMs));
    text += follow + QStringLiteral("audioconvert ! audioresample ! ") + sink + QStringLiteral(" name=%1-output ").arg(name);
    text += outputBranch(QStringLiteral("program-mc-tee"), name, QStringLiteral("deck"), output.channels,
                         formatChannelMatrix(output.deckMatrix));
    if (hasMixBranch(output))
        text += outputBranch(QStringLiteral("program-mix-tee"), name, QStringLiteral("mix"), output.channels,
                             formatChannelMatrix(output.mixMatrix));
    return text;
}

} // namespace

QList<AudioRoutingOutput> enabledAudioRoutingOutputs(const plovis::AudioRoutingConfig& routing, bool ndiOutputsEnabled)
{
    QList<AudioRoutingOutput> outputs;
    if (!routing.multichannel)
        return outputs;
    for (const AudioRoutingOutput& output : routing.outputs) {
        if (!output.enabled || (output.deviceId == kNdiAudioDeviceId && !ndiOutputsEnabled))
            continue;
        outputs.append(output);
    }
    return outputs;
}

QString masterTrimGainsText(const plovis::AudioRoutingConfig& routing)
{
    return formatInputGains(trimsToGains(routing.masterTrimTenthsDb));
}

QString mainMatrixText(const plovis::AudioRoutingConfig& routing)
{
    return formatChannelMatrix(effectiveMainMatrix(routing));
}

QString extraOutputCapsText(int channels)
{
    if (channels <= 2)
        return QStringLiteral("audio/x-raw,format=F32LE,rate=48000,channels=%1,layout=interleaved").arg(channels);
    return QStringLiteral("audio/x-raw,format=F32LE,rate=48000,channels=%1,channel-mask=(bitmask)0x0,layout=interleaved")
        .arg(channels);
}

bool isPlainElementFactoryName(const QByteArray& name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (const char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    }
    return true;
}

QString programAudioPipelineDescription(const plovis::AudioRoutingConfig& routing,
                                        const QList<AudioRoutingOutput>& enabledOutputs,
                                        const QByteArray& sinkFactory)
{
    const QString sink = QString::fromLatin1(sinkFactory);
    const bool multichannel = !enabledOutputs.isEmpty();
    bool mixBranch = false;
    for (const AudioRoutingOutput& output : enabledOutputs)
        mixBranch = mixBranch || hasMixBranch(output);

    QString text = QStringLiteral("audiomixer name=program-audio-mixer force-live=true ignore-inactive-pads=true ! "
                                  "audioconvert ! audioresample ! %1 ! plovisaudiodelay name=program-audio-delay ! "
                                  "volume name=program-audio-volume ! plovisaudiolimiter name=program-audio-limiter ! "
                                  "level name=program-audio-level post-messages=true interval=5000000 ! "
                                  "plovisloudness name=program-audio-loudness ! ")
                       .arg(kStereoCaps);
    if (mixBranch)
        text += QStringLiteral("tee name=program-mix-tee ! ") + kQueue;
    text += QStringLiteral("plovischannelmap name=program-io-delay pad-mode=true out-channels=2 delay-ms=%1 ! "
                           "plovisdriftfollow name=program-audio-follow ! %2 name=program-audio-output ")
                .arg(number(routing.mainDelayMs), sink);
    const QString trims = masterTrimGainsText(routing);
    const QString matrix = mainMatrixText(routing);
    for (const QString& deck : {QStringLiteral("deck-a"), QStringLiteral("deck-b")})
        text += deckBranch(deck, trims, matrix, multichannel);
    if (!multichannel)
        return text;
    text += QStringLiteral("audiomixer name=program-mc-mixer force-live=true ignore-inactive-pads=true ! %1 ! "
                           "plovisaudiodelay name=program-mc-delay ! volume name=program-mc-volume ! tee "
                           "name=program-mc-tee ")
                .arg(kDeckBusCaps);
    for (int index = 0; index < enabledOutputs.size(); ++index)
        text += extraOutput(index + 1, enabledOutputs.at(index), sink);
    return text;
}
