#pragma once

// A clip whose first second is red and whose second second is blue (H.264 in Matroska,
// 320x180 at 25 fps), so a test can tell which frame is shown.

#include "support/mediagenerator.h"

#include <QString>

namespace plovis::test {

inline bool generateColourClip(const QString& path, QString* error)
{
    const QString description = QStringLiteral(
        "concat name=c ! videoconvert ! %2 ! matroskamux ! filesink location=\"%1\""
        " videotestsrc num-buffers=25 pattern=red ! video/x-raw,width=320,height=180,framerate=25/1 ! c."
        " videotestsrc num-buffers=25 pattern=blue ! video/x-raw,width=320,height=180,framerate=25/1 ! c.")
                                    .arg(path, h264EncoderDescription());
    return runPipelineDescription(description, {}, error);
}

} // namespace plovis::test
