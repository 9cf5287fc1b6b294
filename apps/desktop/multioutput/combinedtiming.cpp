/*
 * Builds a row's timeline in two steps: each column is filled from its clip's playlist record and
 * a length, then the row length and its longest column are taken from the filled columns. A length
 * comes from the context's callback first and from the deck's open file second, and stays negative
 * when neither knows it. Nothing is kept between calls, so a result holds only for the model and
 * context it was computed from.
 */
#include "multioutput/combinedtiming.h"

#include "playlist/playlistmodel.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace plovis {

namespace {

// On overflow the wrapped value is useless, so the order of the operands decides: the maximum when
// the end is later, 0 otherwise.
qint64 nonNegativeDifference(qint64 endMs, qint64 startMs)
{
    qint64 difference = 0;
    if (__builtin_sub_overflow(endMs, startMs, &difference))
        return endMs > startMs ? std::numeric_limits<qint64>::max() : 0;
    return std::max<qint64>(0, difference);
}

// False when the clip does not exist; the column is then left as it was.
bool fillColumn(RowColumnTiming& column, const PlaylistModel& model, quint64 itemId, const RowTimingContext& context,
                const RowTimingDeck* deck)
{
    const std::optional<PlaylistItem> item = model.item(itemId);
    if (!item)
        return false;
    column.present = true;
    column.still = item->mediaType == PlaylistMediaType::StillImage;
    column.repeat = item->settings.rowTiming == PlaylistRowTiming::Repeat;
    column.rowStartMs = item->settings.rowStartMs;
    column.startPaused = item->settings.startMode == PlaylistStartMode::Pause;
    column.endPaused = item->settings.endMode == PlaylistEndMode::Pause;
    column.lengthMs = context.playableMs ? context.playableMs(itemId) : -1;
    // The deck may already know the length of a file the model has not measured.
    if (column.lengthMs < 0 && deck && deck->sourcePath == item->filePath && deck->durationMs > 0) {
        // An Out point wins over the deck's duration. With In 5000, no Out and a 60000 ms file,
        // the length is 55000.
        const qint64 endMs = item->settings.outPointMs ? *item->settings.outPointMs : deck->durationMs;
        column.lengthMs = nonNegativeDifference(endMs, item->settings.inPointMs);
    }
    return true;
}

} // namespace

quint64 assignedRowClip(const PlaylistModel& model, int deck, quint64 mainItemId)
{
    // Deck indices start at 0 but the model counts outputs, so deck 0 asks for output 2 below.
    if (deck < 0 || deck > 1 || mainItemId == 0)
        return 0;
    const std::optional<PlaylistItem> main = model.item(mainItemId);
    if (!main || model.isDedicatedPlaylist(main->playlistNumber))
        return 0;
    return model.rowItemForOutput(deck + 2, mainItemId);
}

qint64 playableLengthMs(const PlaylistItem& item, qint64 mediaDurationMs)
{
    if (item.settings.outPointMs)
        return nonNegativeDifference(*item.settings.outPointMs, item.settings.inPointMs);
    if (mediaDurationMs > 0)
        return nonNegativeDifference(mediaDurationMs, item.settings.inPointMs);
    return -1;
}

RowTimeline combinedTiming(const PlaylistModel* model, quint64 mainItemId, const RowTimingContext& context)
{
    RowTimeline timeline;
    if (mainItemId == 0 || !model || !context.multiDeckActive)
        return timeline;
    // The main clip gets no deck, so its length can come only from the callback.
    if (!fillColumn(timeline.columns[0], *model, mainItemId, context, nullptr))
        return RowTimeline{};
    if (const auto main = model->item(mainItemId))
        timeline.out1Ends = main->settings.rowLength == PlaylistRowLength::Out1;

    for (int deck = 0; deck < 2; ++deck) {
        const RowTimingDeck& source = context.decks[std::size_t(deck)];
        if (!source.follows)
            continue;
        const quint64 clip = assignedRowClip(*model, deck, mainItemId);
        if (clip != 0 && fillColumn(timeline.columns[std::size_t(deck) + 1], *model, clip, context, &source))
            timeline.hasExtraClips = true;
    }

    timeline.longestColumn = 0;
    // OUT1 sets the row only when its length is known and above 0; otherwise the longest column
    // decides, as if the option were off.
    if (timeline.out1Ends && timeline.columns[0].present && timeline.columns[0].lengthMs > 0) {
        timeline.rowLengthMs = timeline.columns[0].lengthMs;
        return timeline;
    }
    timeline.rowLengthMs = -1;
    // The strict comparison gives a tie to the lower column: lengths 10000, 12000 and 12000 make a
    // 12000 ms row with column 1 longest. Unknown lengths never beat the starting -1, so a row of
    // them keeps -1 and column 0.
    for (int column = 0; column < 3; ++column) {
        const RowColumnTiming& timing = timeline.columns[std::size_t(column)];
        if (timing.present && timing.lengthMs > timeline.rowLengthMs) {
            timeline.rowLengthMs = timing.lengthMs;
            timeline.longestColumn = column;
        }
    }
    return timeline;
}

} // namespace plovis
