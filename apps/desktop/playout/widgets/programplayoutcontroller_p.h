#pragma once

// What the concern files of ProgramPlayoutController share.

#include <QLoggingCategory>
#include <QtGlobal>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcPlayout)

// Fade, crossfade and transition lengths.
inline qint64 clampTransitionMs(qint64 ms)
{
    return std::clamp<qint64>(ms, 100, 60000);
}
