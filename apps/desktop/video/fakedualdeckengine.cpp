/*
 * Stores one injected error; a second call overwrites the first.
 */
#include "video/fakedualdeckengine.h"

void FakeDualDeckEngine::injectError(const QString& text, bool fromAudio)
{
    injectedEvent_ = OnAirEventCode::Error;
    injectedText_ = text;
    injectedFromAudio_ = fromAudio;
}
