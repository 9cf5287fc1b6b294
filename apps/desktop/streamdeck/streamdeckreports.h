#pragma once

// The byte-level language between the program and a panel: input reports to events (with the
// per-device edge state), encoded images to image output reports, and the reset and brightness
// feature reports. Nothing here fails loudly: bad input gives no events or no reports. The
// report builders read only their arguments and the constant family row, so each device's
// writer thread may call them at once; the input state belongs to the GUI thread.

#include "streamdeck/streamdeckinputstate.h"
#include "streamdeck/streamdeckmodels.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

enum class StreamDeckEventType : qint32 {
    KeyDown = 0,
    KeyUp = 1,
    DialTurn = 2,
    DialDown = 3,
    DialUp = 4,
    TouchShort = 5,
    TouchLong = 6,
    TouchDrag = 7,
};

struct StreamDeckEvent
{
    StreamDeckEventType type = StreamDeckEventType::KeyDown;
    qint32 index = 0; // key (touch key t is keyCount + t) or dial; 0 for touch
    qint32 value = 0; // dial ticks, signed
    qint32 x = 0;     // touch position, start of a drag
    qint32 y = 0;
    qint32 x2 = 0;    // end of a drag
    qint32 y2 = 0;

    bool operator==(const StreamDeckEvent&) const = default;
};

// The events of one input report (report id in byte 0), in the order found.
QList<StreamDeckEvent> decodeStreamDeckInput(StreamDeckInputState& state, const QByteArray& report);
// "key 1 down", "dial 0 turn -1", "touch drag 16,32 -> 400,32"; empty for an unknown type.
QString describeStreamDeckEvent(const StreamDeckEvent& event);

// The output reports carrying an encoded key image; none for a key outside 0..keyCount-1 or an
// empty image.
QList<QByteArray> buildKeyImageReports(const StreamDeckFamily& family, int key, const QByteArray& image);
// The output reports carrying an encoded display image; none without a display or for an
// empty image. An invalid rectangle means the whole display.
QList<QByteArray> buildLcdImageReports(const StreamDeckFamily& family, const QByteArray& image,
                                       const QRect& rect);
QByteArray buildBlankOutputReport(const StreamDeckFamily& family);
QByteArray buildResetFeatureReport(const StreamDeckFamily& family);
// percent is clamped to 0..100.
QByteArray buildBrightnessFeatureReport(const StreamDeckFamily& family, int percent);
