#pragma once

// Rendered key and display images to the bytes a panel shows: scaled to the family's size,
// rotated and mirrored, then JPEG (quality 90, libjpeg-turbo) or, for the mini, a 24-bit BMP
// built here byte by byte. GUI thread. A null image or a failed encoding gives empty bytes,
// which the caller does not send.

#include "streamdeck/streamdeckmodels.h"

#include <QByteArray>
#include <QImage>

class QBuffer;

QByteArray encodeKeyImage(const StreamDeckFamily& family, const QImage& image);
QByteArray encodeLcdImage(const StreamDeckFamily& family, const QImage& image);
// Rotated counter-clockwise (as displayed) by `rotation` degrees without filtering, then mirrored.
QImage transformDeckImage(const QImage& image, int rotation, bool mirrorHorizontal, bool mirrorVertical);
QByteArray encodeJpegImage(const QImage& image);
QByteArray encodeBmpImage(const QImage& image);

// Whether Qt's JPEG writer plug-in is present; looked up once, and its absence is logged once.
bool streamDeckJpegWriterAvailable();

namespace plovis::streamDeck {
// The JPEG bytes written to a caller's buffer (the seam for a failing device); the first failure
// in a run logs "STREAMDECK JPEG encoding failed:" with the encoder's or the buffer's error text.
QByteArray encodeJpegInto(const QImage& image, QBuffer& buffer);
} // namespace plovis::streamDeck
