#pragma once

// The picture each program sender kind sends, made from what the readback took: composite as
// it is; fill, key and alpha from the premultiplied overlay layer (BGRA).

#include "networkvideo/ndiframeslot.h"
#include "networkvideo/networkvideosettings.h"

#include <QByteArray>

// Empty when the kind's source picture is empty.
QByteArray ndiLayerFrame(const NdiFrameSlot& taken, NdiSenderKind kind, bool fillPremultiplied);
