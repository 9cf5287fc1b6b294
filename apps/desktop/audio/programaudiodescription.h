#pragma once

// The text description of the ON AIR audio pipeline, built from the audio routing. Only
// formatted numbers, fixed texts and checked element factory names go into it; device ids
// never do (they are set as properties after parsing). Pure functions, any thread.

#include "audio/audioroutingconfig.h"

#include <QByteArray>
#include <QList>
#include <QString>

inline const QString kNdiAudioDeviceId = QStringLiteral("plovis:ndi");

// The extra outputs the pipeline carries, in the routing's order: none unless multichannel;
// otherwise every enabled output, except NDI outputs while NDI outputs are switched off.
QList<AudioRoutingOutput> enabledAudioRoutingOutputs(const plovis::AudioRoutingConfig& routing,
                                                     bool ndiOutputsEnabled);

// The 16 master trim gains as the "input-gains" text of the channel map.
QString masterTrimGainsText(const plovis::AudioRoutingConfig& routing);
// The deck fold-down to stereo as the "matrix" text (the fixed fold-down unless multichannel).
QString mainMatrixText(const plovis::AudioRoutingConfig& routing);

// Caps of an extra output with that many channels (a channel mask only from 3 channels).
QString extraOutputCapsText(int channels);

// True for a name made only of lower-case letters, digits, '_' and '-' (what element
// factories are called), so it can stand in a description as it is.
bool isPlainElementFactoryName(const QByteArray& name);

// The whole description: the stereo program to the main sink, the two deck branches and,
// with enabledOutputs, the 16-channel mix feeding every extra output "io-<k>".
QString programAudioPipelineDescription(const plovis::AudioRoutingConfig& routing,
                                        const QList<AudioRoutingOutput>& enabledOutputs,
                                        const QByteArray& sinkFactory);
