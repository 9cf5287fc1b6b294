#pragma once

// The QuickTime/MP4 box walker and the timecode reader built on it: no GStreamer, no widgets,
// so the fuzz target can take it alone. Every size read from the file is checked against the
// range it claims to sit in before it is used.

#include "media/sourcetimecode.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstring>
#include <functional>
#include <optional>

class QIODevice;

struct QuickTimeBox
{
    char type[4] = {};
    qint64 payloadOffset = 0; // in the parsed buffer
    qint64 payloadSize = 0;

    bool is(const char (&name)[5]) const { return std::memcmp(type, name, 4) == 0; }
};

// The payload of the first top-level "moov" box (at most 256 MiB), or empty.
QByteArray readMoovPayload(QIODevice& file);
// Calls visit for the boxes of buffer[begin, end) in order, up to the first malformed one or
// until visit returns false; nothing is kept.
void forEachQuickTimeBox(const QByteArray& buffer, qint64 begin, qint64 end,
                         const std::function<bool(const QuickTimeBox&)>& visit);
// The boxes of buffer[begin, end) in order, up to the first malformed one.
QList<QuickTimeBox> parseQuickTimeBoxes(const QByteArray& buffer, qint64 begin, qint64 end);
std::optional<QuickTimeBox> findChildBox(const QByteArray& buffer, const QuickTimeBox& parent, const char (&type)[5]);
// Blocking; defaults on any problem.
plovis::SourceTimecodeInfo readQuickTimeTimecode(const QString& path);
// The same from an open, seekable device (a file, or a buffer in the fuzz target).
plovis::SourceTimecodeInfo readQuickTimeTimecode(QIODevice& file);
