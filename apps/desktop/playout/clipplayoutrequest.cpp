/*
 * Turns a playlist clip into the request a deck is loaded with, computes frame steps and maps
 * English operator warnings to text IDs. isTimedStill decides for both timedStillEndMs and
 * buildPlayoutRequest, so a still whose end is kept outside the deck also gets a request without
 * In and Out. Frame steps go through exact integer arithmetic and are narrowed to 64 bits only at
 * the end. The functions share no mutable state and need no order of calls.
 */
#include "playout/clipplayoutrequest.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

// In must lie strictly before Out: In 2000 with Out 2000 is not a timed still, and neither is a
// still without an Out point. The Out point is tested for presence before it is dereferenced.
bool isTimedStill(const PlaylistItem& item)
{
    const PlaylistItemSettings& s = item.settings;
    return item.mediaType == PlaylistMediaType::StillImage && s.inPointMs >= 0 && s.outPointMs
        && s.inPointMs < *s.outPointMs;
}

std::optional<qint64> timedStillEndMs(const PlaylistItem& item)
{
    if (!isTimedStill(item))
        return std::nullopt;
    return item.settings.outPointMs;
}

ClipPlayoutRequest buildPlayoutRequest(const PlaylistItem& item)
{
    ClipPlayoutRequest request;
    request.itemId = item.id;
    request.filePath = item.filePath;
    request.displayName = item.displayName;
    request.sourceType = static_cast<qint32>(item.sourceType);
    if (isTimedStill(item)) {
        // The deck gets the still from 0 with no Out point, because the range belongs to the
        // controller's clock. With In 2000 and Out 7000 the request holds inMs 0 and an empty
        // outMs, while timedStillEndMs gives 7000.
        request.inMs = 0;
    } else {
        request.inMs = item.settings.inPointMs;
        request.outMs = item.settings.outPointMs;
    }
    request.rate = 1.0;
    // Only file clips carry their aspect setting; for another source type the field stays 0, so
    // changing that setting does not make two requests differ.
    request.aspectMode = item.sourceType == PlaylistSourceType::File ? static_cast<qint32>(item.settings.aspectMode) : 0;
    return request;
}

namespace {

constexpr qint64 kMsPerFrameUnknownRate = 33;

// Both bounds are tested in 128 bits before the cast, as narrowing first could wrap a large value
// into a wrong or negative position.
qint64 saturatedMs(__int128 ms)
{
    return ms <= 0 ? 0 : ms >= std::numeric_limits<qint64>::max() ? std::numeric_limits<qint64>::max() : qint64(ms);
}

// A probed or reported rate outside 1 frame in 10 s .. 1000 frames a second is no rate at all.
bool isPlausibleFrameRate(int numerator, int denominator)
{
    // The products are widened to 64 bits, since 1000 times a large int denominator would overflow
    // an int. Zero or negative parts are refused first, which also keeps positionAfterFrameStep
    // from dividing by zero.
    return numerator > 0 && denominator > 0 && qint64(numerator) <= 1000 * qint64(denominator)
        && 10 * qint64(numerator) >= qint64(denominator);
}

} // namespace

qint64 positionAfterFrameStep(qint64 positionMs, int frames, int numerator, int denominator)
{
    // Whole integers of 128 bits: no position, count or rate reachable from outside overflows here.
    if (!isPlausibleFrameRate(numerator, denominator))
        return saturatedMs(__int128(positionMs) + __int128(frames) * kMsPerFrameUnknownRate);
    const __int128 perSecond = __int128(1000) * denominator;
    // A negative position counts as 0, so the quotient and remainder below are never negative. At
    // 25/1 a position of 1000 ms gives 25000 here and 1000 in perSecond, which is frame 25.
    const __int128 scaled = __int128(std::max<qint64>(positionMs, 0)) * numerator;
    // The nearest frame, halves to the even frame.
    __int128 frame = scaled / perSecond;
    const __int128 rest = scaled % perSecond;
    // Doubling the remainder compares it with one half without fractions. At 25/1, 20 ms is
    // exactly half a frame and stays at the even frame 0, while 60 ms lies between 1 and 2 and
    // goes to 2.
    if (2 * rest > perSecond || (2 * rest == perSecond && frame % 2 != 0))
        ++frame;
    // At 30000/1001, frame 1 starts at 33.37 ms and is reported as 34. Stepping on from 34 finds
    // frame 1 again and gives frame 2 at 67, so repeated steps neither stick nor skip.
    const __int128 target = std::max<__int128>(0, frame + frames);
    // The ceiling of the frame's start, so that whole milliseconds stay exact.
    return saturatedMs((target * perSecond + numerator - 1) / numerator);
}

namespace {

// Both pointers refer to string literals, so a returned ID stays valid for the whole run and must
// not be freed.
struct WarningRow
{
    const char* english;
    const char* textId;
};

// QT_TRID_NOOP only marks an ID for the translation tools and leaves it unchanged. The English
// column is the lookup key: rewording a message where it is raised means changing its row here
// too, or the lookup returns null.
const WarningRow kWarnings[] = {
    {"A clip currently ON AIR cannot be deleted.", QT_TRID_NOOP("program.warning.delete_on_air")},
    {"A clip currently in DSK cannot be deleted.", QT_TRID_NOOP("program.warning.delete_dsk")},
    {"The clip cannot be deleted because DSK could not be turned off.", QT_TRID_NOOP("program.warning.delete_dsk_off_failed")},
    {"The clip cannot be deleted because its preparation could not be released.",
     QT_TRID_NOOP("program.warning.delete_cue_release_failed")},
    {"Failed to switch OFF AIR. The playback state was not changed.", QT_TRID_NOOP("program.warning.off_air_failed")},
    {"Select a clip to take ON AIR.", QT_TRID_NOOP("program.warning.select_on_air_item")},
    {"Could not take the selected clip ON AIR.", QT_TRID_NOOP("program.warning.take_cue_failed")},
    {"Could not retrieve the playlist clip to take ON AIR.", QT_TRID_NOOP("program.warning.retrieve_on_air_item")},
    {"Could not retrieve the latest clip information when ON AIR started.",
     QT_TRID_NOOP("program.warning.retrieve_on_air_latest")},
    {"The clip was taken ON AIR, but Start Mode \"Play\" could not be started.",
     QT_TRID_NOOP("program.warning.start_play_failed")},
    {"Select a valid playlist clip to send to DSK.", QT_TRID_NOOP("program.warning.select_dsk_item")},
    {"Could not prepare the DSK clip.", QT_TRID_NOOP("program.warning.dsk_cue_failed")},
    {"Could not display DSK.", QT_TRID_NOOP("program.warning.dsk_display_failed")},
    {"Could not execute DSK End Mode \"Stop\".", QT_TRID_NOOP("program.warning.dsk_end_stop_failed")},
    {"Could not execute DSK End Mode \"Pause\".", QT_TRID_NOOP("program.warning.dsk_end_pause_failed")},
    {"Could not execute DSK End Mode \"Repeat\".", QT_TRID_NOOP("program.warning.dsk_end_repeat_failed")},
    {"Could not execute DSK End Mode \"Next\".", QT_TRID_NOOP("program.warning.dsk_end_next_failed")},
    {"Could not turn DSK off.", QT_TRID_NOOP("program.warning.dsk_off_failed")},
    {"A playback error occurred in DSK.", QT_TRID_NOOP("program.warning.dsk_playback_error")},
    {"Failed to seek to the In point before playback.", QT_TRID_NOOP("program.warning.seek_in_failed")},
    {"Playback failed.", QT_TRID_NOOP("program.warning.playback_failed")},
    {"Pause failed.", QT_TRID_NOOP("program.warning.pause_failed")},
    {"Playback rate change failed.", QT_TRID_NOOP("program.warning.playback_rate_failed")},
    {"Could not retrieve the latest playlist clip information during end processing.",
     QT_TRID_NOOP("program.warning.retrieve_end_item")},
    {"Could not execute End Mode \"Repeat\".", QT_TRID_NOOP("program.warning.end_repeat_failed")},
    {"Could not execute End Mode \"Stop\".", QT_TRID_NOOP("program.warning.end_stop_failed")},
    {"Could not execute End Mode \"Pause\".", QT_TRID_NOOP("program.warning.end_pause_failed")},
    {"Could not execute End Mode \"Next\".", QT_TRID_NOOP("program.warning.end_next_failed")},
    {"ON AIR seek failed.", QT_TRID_NOOP("program.warning.seek_failed")},
};

} // namespace

const char* programWarningTextId(const QString& englishText)
{
    for (const WarningRow& row : kWarnings) {
        // The whole text is compared, case included, so a message with an added detail does not
        // match.
        if (englishText == QLatin1String(row.english))
            return row.textId;
    }
    return nullptr;
}
