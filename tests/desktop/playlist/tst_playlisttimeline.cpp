// PlaylistTimeline: chains and their numbers (repeats, crossfades, progress of the first clip,
// GOTO chains and loops, unknown durations, arithmetic at the edge of qint64), the next clip by
// End Mode and the next playable clip, and the projected end with its cache.

#include "playlist/playlistmodel.h"
#include "playlist/playlisttimeline.h"

#include "support/playlistmodeltestaccess.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QSet>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using Access = PlaylistModelTestAccess;

namespace {

// The times below are built from this limit, to stand exactly at the edge of what a qint64 holds
// or one step past it.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kNone = -1;  // an absent total or projected end in the tables
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A clip that plays on its own (Start Mode Play), stops at its end and runs 10000 ms.
struct Clip {
    // Open to the tests, for the few fields the builder methods do not cover, such as a fade or an
    // empty name.
    PlaylistItem item;

    explicit Clip(quint64 id, int playlistNumber = 1)
        : item(plovis::test::testClip(id, playlistNumber))
    {
        item.settings.startMode = PlaylistStartMode::Play;
        item.settings.endMode = PlaylistEndMode::Stop;
        item.settings.outPointMs = 10000;
    }
    // The methods change the clip and return it, so settings can be chained in one expression. The
    // later call wins where two set the same field.
    Clip& points(qint64 inMs, std::optional<qint64> outMs)
    {
        item.settings.inPointMs = inMs;
        item.settings.outPointMs = outMs;
        return *this;
    }
    Clip& length(qint64 ms) { return points(0, ms); }
    // Without an Out point the duration counts as unknown, which the rows expect as 0 with the
    // unlimited mark.
    Clip& noOut() { return points(0, std::nullopt); }
    Clip& pauseAtStart()
    {
        item.settings.startMode = PlaylistStartMode::Pause;
        return *this;
    }
    Clip& then(PlaylistEndMode mode)
    {
        item.settings.endMode = mode;
        return *this;
    }
    Clip& next() { return then(PlaylistEndMode::Next); }
    // Sets the target together with the End Mode. A target that belongs to a repeating clip has to
    // be written to the item directly, or Goto would replace Repeat.
    Clip& jumpTo(quint64 target)
    {
        item.settings.gotoTargetItemId = target;
        return then(PlaylistEndMode::Goto);
    }
    // The count covers all passes, the first included, and 0 repeats without end. The second
    // argument says what follows the last pass and has no effect on an endless clip.
    Clip& repeat(int count, PlaylistRepeatEndMode after = PlaylistRepeatEndMode::Stop)
    {
        item.settings.repeatCount = count;
        item.settings.repeatEndMode = after;
        return then(PlaylistEndMode::Repeat);
    }
    // The clip's End Mode stays as it is; the overlap shows in the numbers where a clip repeats.
    Clip& crossfade(qint64 ms)
    {
        item.settings.endCrossfade = {true, ms};
        return *this;
    }
    Clip& audio()
    {
        item.mediaType = PlaylistMediaType::Audio;
        return *this;
    }
    // Implicit on purpose: a list of PlaylistItem can be written straight from chained Clip
    // expressions, each copied out before its temporary is gone.
    operator PlaylistItem() const { return item; }
};

using Clips = QList<PlaylistItem>;
using Ids = QList<quint64>;
using ModelEdit = std::function<void(PlaylistModel&)>;

// The clips in their playlists (created in order of first use), some offline or under analysis.
std::unique_ptr<PlaylistModel> modelWith(const Clips& clips, const Ids& offline = {},
                                         const Ids& analyzing = {})
{
    auto model = plovis::test::newQuietModel();
    for (const PlaylistItem& item : clips) {
        // Clips may come in mixed playlist order, so a header is added only when its number is not
        // in the model yet. It has to exist before its first clip is appended.
        if (!Access::playlistOrder(*model).contains(item.playlistNumber))
            Access::appendPlaylist(*model, plovis::test::testHeader(item.playlistNumber));
        Access::appendItem(*model, item);
    }
    for (quint64 id : offline)
        Access::setOffline(*model, id, true);
    for (quint64 id : analyzing)
        Access::setAnalysisState(*model, id, {});
    return model;
}

// Whether the records could come from a valid document. Rows on the answers to broken records (a
// stray value, Out before In, a dangling GOTO target) cannot pass the model's document check.
bool isDocumentShaped(const Clips& clips)
{
    // The IDs are collected in a pass of their own, because a GOTO target may stand further down
    // the list than the clip that jumps to it.
    QSet<quint64> ids;
    for (const PlaylistItem& item : clips)
        ids.insert(item.id);
    return std::all_of(clips.cbegin(), clips.cend(), [&ids](const PlaylistItem& item) {
        const quint64 target = item.settings.gotoTargetItemId;
        return isValidItemSettings(item.settings) && !item.filePath.isEmpty()
            && (target == 0 || ids.contains(target));
    });
}

// "id:durationMs" per entry, with "(inf)" for an unlimited one.
QString describeEntries(const TimelineResult& result)
{
    // Packs clip IDs, durations and unlimited marks into one string, so a single comparison covers
    // the chain and a failure shows it whole, as in "1:1000 2:0(inf)".
    QStringList parts;
    for (const TimelineEntry& entry : result.entries) {
        parts << QStringLiteral("%1:%2%3").arg(entry.itemId).arg(entry.durationMs).arg(
            entry.unlimited ? QStringLiteral("(inf)") : QString());
    }
    return parts.join(QLatin1Char(' '));
}

TimelineProgress progressOf(qint64 remainingMs, int repeatPass, double rate)
{
    return TimelineProgress{remainingMs, repeatPass, rate};
}

// Turns an absent value into -1, so one qint64 column can hold both cases.
qint64 valueOr(const std::optional<qint64>& value) { return value.value_or(kNone); }

} // namespace

// The edits travel as a column of test data, and Qt stores such values through its metatype
// system.
Q_DECLARE_METATYPE(ModelEdit)

class TestPlaylistTimeline : public QObject {
    Q_OBJECT

private slots:
    void build_data();
    void build();
    void entryFields();
    void nextPlayable_data();
    void nextPlayable();
    void nextForEndMode_data();
    void nextForEndMode();
    void projectedEnd_data();
    void projectedEnd();
    void cacheInvalidation_data();
    void cacheInvalidation();
    void currentClipIsReadAfresh();
    void followingChangeThroughTheModel();
};

void TestPlaylistTimeline::build_data()
{
    // The helpers below stream their values in exactly this order. A new column therefore has to
    // be added to them, to the rows written out by hand and to the QFETCH list in build().
    QTest::addColumn<Clips>("clips");
    QTest::addColumn<Ids>("offline");
    QTest::addColumn<quint64>("start");
    QTest::addColumn<bool>("hasProgress");
    QTest::addColumn<TimelineProgress>("progress");
    QTest::addColumn<bool>("singleClip");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<qint64>("totalMs");
    QTest::addColumn<qint64>("firstClipMs");
    QTest::addColumn<bool>("unlimited");
    QTest::addColumn<TimelineStopReason>("stopReason");

    using R = TimelineStopReason;
    using E = PlaylistEndMode;
    using RE = PlaylistRepeatEndMode;
    // Fills the progress column where hasProgress is false; build() then passes no progress at
    // all.
    const TimelineProgress none;
    // Rows without progress, evaluating the whole chain from clip 1.
    const auto chain = [&](const char* name, const Clips& clips, const char* entries, qint64 total,
                           qint64 first, bool unlimited, R reason, const Ids& offline = {}) {
        QTest::newRow(name) << clips << offline << quint64(1) << false << none << false
                            << QString::fromLatin1(entries) << total << first << unlimited << reason;
    };
    // Rows for clip 1 alone with a progress.
    const auto atProgress = [&](const char* name, const PlaylistItem& clip, TimelineProgress progress,
                                const char* entries, qint64 total, R reason = R::None) {
        // For a clip on its own the first clip's time equals the total, so one expected number is
        // enough. An absent total stands for an unlimited clip, whose own time is 0.
        const bool unlimited = total == kNone;
        QTest::newRow(name) << Clips{clip} << Ids{} << quint64(1) << true << progress << true
                            << QString::fromLatin1(entries) << total << (unlimited ? 0 : total)
                            << unlimited << reason;
    };

    // An unusable start gives no entries and an absent total, yet is not unlimited: nothing is
    // known to run, which differs from something that runs without end.
    QTest::newRow("start ID 0") << Clips{Clip(1)} << Ids{} << quint64(0) << false << none << false
                                << QString() << kNone << qint64(0) << false << R::DestinationUnavailable;
    QTest::newRow("absent start") << Clips{Clip(1)} << Ids{} << quint64(99) << false << none << false
                                  << QString() << kNone << qint64(0) << false << R::DestinationUnavailable;

    // Where a chain stops.
    chain("single stop clip", {Clip(1)}, "1:10000", 10000, 10000, false, R::None);
    // The start clip waits for the operator, so its Next is not followed and clip 2 stays out of
    // the total. Asked for that clip alone, as in the next row, there is no stop reason.
    chain("start pause", {Clip(1).pauseAtStart().next(), Clip(2)}, "1:10000", 10000, 10000, false,
          R::StartPause);
    QTest::newRow("start pause, single clip")
        << Clips{Clip(1).pauseAtStart()} << Ids{} << quint64(1) << false << none << true
        << QStringLiteral("1:10000") << qint64(10000) << qint64(10000) << false << R::None;
    QTest::newRow("single clip leaves the chain out")
        << Clips{Clip(1).next(), Clip(2)} << Ids{} << quint64(1) << false << none << true
        << QStringLiteral("1:10000") << qint64(10000) << qint64(10000) << false << R::None;
    // A clip that ends in Pause simply finishes the chain without a stop reason. In the next row
    // it is the following clip that waits, and that is reported.
    chain("end mode pause", {Clip(1).then(E::Pause), Clip(2)}, "1:10000", 10000, 10000, false, R::None);
    chain("destination pause", {Clip(1).next(), Clip(2).pauseAtStart()}, "1:10000", 10000, 10000,
          false, R::DestinationPause);
    chain("next chain", {Clip(1).length(1000).next(), Clip(2).length(2000).next(), Clip(3).length(3000)},
          "1:1000 2:2000 3:3000", 6000, 1000, false, R::None);
    // Clip 2 is offline and is stepped over, which leaves 10000 + 3000 = 13000.
    chain("next skips offline", {Clip(1).next(), Clip(2), Clip(3).length(3000)}, "1:10000 3:3000",
          13000, 10000, false, R::None, {2});
    chain("stray end mode leads nowhere", {Clip(1).then(static_cast<E>(9)), Clip(2)}, "1:10000",
          10000, 10000, false, R::DestinationUnavailable);

    // GOTO chains and loops.
    chain("only clip with next loops", {Clip(1).next()}, "1:10000", kNone, 10000, true, R::Loop);
    // With clip 2 offline, Next wraps round to clip 1. A loop has no total, but the time of the
    // first clip is still known.
    chain("next back to itself past offline clips", {Clip(1).next(), Clip(2)}, "1:10000", kNone, 10000,
          true, R::Loop, {2});
    // A clip that comes up again is not listed a second time. The row after this one goes from 1
    // to 3 and back, and its entries end with clip 3.
    chain("goto itself loops", {Clip(1).jumpTo(1), Clip(2)}, "1:10000", kNone, 10000, true, R::Loop);
    chain("goto chain loops back", {Clip(1).jumpTo(3), Clip(2), Clip(3).length(500).jumpTo(1)},
          "1:10000 3:500", kNone, 10000, true, R::Loop);
    chain("goto across playlists", {Clip(1).jumpTo(5), Clip(5, 2).length(2500)}, "1:10000 5:2500",
          12500, 10000, false, R::None);
    // The two kinds of step mix in one chain: the jump passes over clip 2, Next leads from 3 to 4,
    // and the sum is 10000 + 10000 + 1 = 20001.
    chain("goto forward then next", {Clip(1).jumpTo(3), Clip(2), Clip(3).next(), Clip(4).length(1)},
          "1:10000 3:10000 4:1", 20001, 10000, false, R::None);
    chain("goto without target", {Clip(1).jumpTo(0), Clip(2)}, "1:10000", 10000, 10000, false,
          R::DestinationUnavailable);
    // Such a target cannot occur in a valid document, so isDocumentShaped() is false here and
    // build() leaves out the invariant check.
    chain("goto absent target", {Clip(1).jumpTo(42), Clip(2)}, "1:10000", 10000, 10000, false,
          R::DestinationUnavailable);
    // An offline target ends the chain. Unlike Next, a jump does not look for a substitute,
    // although clip 3 could play.
    chain("goto offline target", {Clip(1).jumpTo(2), Clip(2), Clip(3)}, "1:10000", 10000, 10000,
          false, R::DestinationUnavailable, {2});
    chain("goto target pauses", {Clip(1).jumpTo(3), Clip(2), Clip(3).pauseAtStart()}, "1:10000", 10000,
          10000, false, R::DestinationPause);

    // Unknown durations.
    chain("no out point", {Clip(1).noOut()}, "1:0(inf)", kNone, 0, true, R::LiveOrUnknown);
    chain("no out point later", {Clip(1).length(1000).next(), Clip(2).noOut()}, "1:1000 2:0(inf)",
          kNone, 1000, true, R::LiveOrUnknown);
    chain("out before in", {Clip(1).points(5000, 4000)}, "1:0(inf)", kNone, 0, true, R::LiveOrUnknown);
    // An Out point equal to the In point is a known duration of 0 with a total, while one before
    // the In point in the row above counts as unknown.
    chain("out equals in", {Clip(1).points(5000, 5000)}, "1:0", 0, 0, false, R::None);
    // The duration is judged before the repeat count, so the reason names the unknown length and
    // not the endless repeat.
    chain("unknown beats endless repeat", {Clip(1).noOut().repeat(0)}, "1:0(inf)", kNone, 0, true,
          R::LiveOrUnknown);

    // Repeats and end crossfades.
    chain("repeat 3 with crossfade", {Clip(1).repeat(3).crossfade(1000)}, "1:28000", 28000, 28000,
          false, R::None);
    // Three passes of 10000 overlap twice, by 1000 each time, for a video clip: 30000 - 2000 =
    // 28000 in the row above. For audio the overlap is not taken off.
    chain("repeat 3 audio ignores crossfade", {Clip(1).repeat(3).crossfade(1000).audio()}, "1:30000",
          30000, 30000, false, R::None);
    chain("repeat 3 without crossfade", {Clip(1).repeat(3)}, "1:30000", 30000, 30000, false, R::None);
    // An endless repeat leaves no way on to clip 2, which is why it is missing from the entries.
    chain("repeat endless", {Clip(1).repeat(0), Clip(2)}, "1:0(inf)", kNone, 0, true, R::InfiniteRepeat);
    chain("repeat endless later", {Clip(1).next(), Clip(2).repeat(0)}, "1:10000 2:0(inf)", kNone,
          10000, true, R::InfiniteRepeat);
    chain("repeat then next", {Clip(1).repeat(2, RE::Next), Clip(2).length(5)}, "1:20000 2:5", 20005,
          20000, false, R::None);
    // The repeat's own GOTO has no target here. Both passes still count, and the missing way on is
    // reported as the reason.
    chain("repeat then goto", {Clip(1).repeat(2, RE::Goto), Clip(2), Clip(3).length(7)}, "1:20000",
          20000, 20000, false, R::DestinationUnavailable);
    // The target is set on the item directly, since jumpTo() would also change the End Mode from
    // Repeat to Goto.
    chain("repeat then goto target",
          {[] { Clip c(1); c.repeat(2, RE::Goto).item.settings.gotoTargetItemId = 3; return c; }(),
           Clip(2), Clip(3).length(7)},
          "1:20000 3:7", 20007, 20000, false, R::None);
    chain("repeat then pause ends", {Clip(1).repeat(2, RE::Pause), Clip(2)}, "1:20000", 20000, 20000,
          false, R::None);
    // A stray mode after the repeats ends the chain without a reason, while a stray End Mode in
    // the first group of rows is reported as an unavailable destination.
    chain("repeat then stray mode ends", {Clip(1).repeat(1, static_cast<RE>(7)), Clip(2)}, "1:10000",
          10000, 10000, false, R::None);
    // Half of a 150 ms clip is 75 ms, less than the smallest overlap of 100 ms, so nothing is
    // taken off and two passes stay at 300.
    chain("crossfade too short for the clip", {Clip(1).length(150).repeat(2).crossfade(1000)}, "1:300",
          300, 300, false, R::None);
    // The overlap is held to half of the clip: 60000 becomes 30000, and 120000 - 30000 = 90000.
    chain("crossfade half of a long clip", {Clip(1).length(60000).repeat(2).crossfade(60000)},
          "1:90000", 90000, 90000, false, R::None);
    chain("crossfade raised to 100", {Clip(1).repeat(2).crossfade(50)}, "1:19900", 19900, 19900, false,
          R::None);
    // Half of the clip would allow 100000, but an overlap is held to 60000 as well: 400000 - 60000
    // = 340000.
    chain("crossfade lowered to 60000", {Clip(1).length(200000).repeat(2).crossfade(90000)}, "1:340000",
          340000, 340000, false, R::None);
    chain("negative repeat count", {Clip(1).repeat(-1)}, "1:0(inf)", kNone, 0, true, R::LiveOrUnknown);

    // The first clip's progress.
    const PlaylistItem thrice = Clip(1).repeat(3).crossfade(1000);
    // The rest of the current pass plus the passes to come, each shortened by its overlap: 4000 +
    // (10000 - 1000) = 13000.
    atProgress("progress on pass 2", thrice, progressOf(4000, 2, 1.0), "1:13000", 13000);
    atProgress("progress pass above the count", thrice, progressOf(4000, 5, 1.0), "1:4000", 4000);
    // A pass below 1 counts as the first: 4000 + 2 * 9000 = 22000. One above the count, in the row
    // before, counts as the last and leaves just the 4000.
    atProgress("progress pass below 1", thrice, progressOf(4000, 0, 1.0), "1:22000", 22000);
    // With another pass to come, the rest of this one cannot be shorter than the overlap: 500 is
    // raised to 1000, and 1000 + 9000 = 10000. The last pass has no overlap ahead and keeps its
    // 500.
    atProgress("progress raised to the crossfade", thrice, progressOf(500, 2, 1.0), "1:10000", 10000);
    atProgress("progress on the last pass not raised", thrice, progressOf(500, 3, 1.0), "1:500", 500);
    atProgress("progress remaining negative", thrice, progressOf(-5, 3, 1.0), "1:0", 0);
    atProgress("progress remaining above the pass", thrice, progressOf(20000, 3, 1.0), "1:10000", 10000);
    atProgress("progress remaining negative, stop", Clip(1), progressOf(-5, 1, 1.0), "1:0", 0);
    atProgress("progress remaining above, stop", Clip(1), progressOf(20000, 1, 1.0), "1:10000", 10000);
    const PlaylistItem twiceShort = Clip(1).length(3000).repeat(2).crossfade(1000);
    // At rate 2 an overlap of 1000 ms on the clock covers 2000 ms of media, held to 1500, half of
    // the clip: 3000 + 3000 - 1500 = 4500. The rates after this one are unusable and count as 1,
    // which gives 5000.
    atProgress("progress at rate 2", twiceShort, progressOf(3000, 1, 2.0), "1:4500", 4500);
    atProgress("progress rate NaN counts 1", twiceShort, progressOf(3000, 1, kNaN), "1:5000", 5000);
    atProgress("progress rate 0 counts 1", twiceShort, progressOf(3000, 1, 0.0), "1:5000", 5000);
    atProgress("progress rate negative counts 1", twiceShort, progressOf(3000, 1, -2.0), "1:5000", 5000);
    atProgress("progress rate infinite counts 1", twiceShort,
               progressOf(3000, 1, std::numeric_limits<double>::infinity()), "1:5000", 5000);
    const PlaylistItem twice = Clip(1).repeat(2).crossfade(1000);
    // Neither a vanishing nor a gigantic rate yields an overlap, so both passes count in full.
    // What matters here is that the conversion back to whole milliseconds stays defined.
    atProgress("progress rate tiny", twice, progressOf(10000, 1, 1e-300), "1:20000", 20000);
    atProgress("progress rate huge", twice, progressOf(10000, 1, 1e300), "1:20000", 20000);
    // The pass is raised to 1 and the rest to 0, then to the overlap: 1000 + 2 * 9000 = 19000.
    atProgress("progress extremes", thrice,
               progressOf(std::numeric_limits<qint64>::min(), std::numeric_limits<int>::min(), 1.0),
               "1:19000", 19000);
    // Clip 1 takes its remaining 4000. Clip 2 is computed at rate 1, 20000 - 1000 = 19000; at rate
    // 2 its overlap would have doubled.
    QTest::newRow("progress applies to the first clip only")
        << Clips{Clip(1).next(), Clip(2).repeat(2).crossfade(1000)} << Ids{} << quint64(1) << true
        << progressOf(4000, 1, 2.0) << false << QStringLiteral("1:4000 2:19000") << qint64(23000)
        << qint64(4000) << false << R::None;

    // At the edge of qint64: a time that does not fit ends the chain, never wraps.
    chain("out at the largest value", {Clip(1).length(kMax)}, "1:9223372036854775807", kMax, kMax,
          false, R::None);
    // From -1 to the largest value is one more than a qint64 holds, so the span counts as unknown.
    chain("span does not fit", {Clip(1).points(-1, kMax)}, "1:0(inf)", kNone, 0, true, R::LiveOrUnknown);
    // Clip 2 keeps its own duration of 1 in its entry. The unlimited mark tells that the sum, not
    // this clip, went over the limit.
    chain("sum does not fit", {Clip(1).length(kMax).next(), Clip(2).length(1)},
          "1:9223372036854775807 2:1(inf)", kNone, kMax, true, R::LiveOrUnknown);
    chain("sum fits exactly", {Clip(1).length(kMax - 1).next(), Clip(2).length(1)},
          "1:9223372036854775806 2:1", kMax, kMax - 1, false, R::None);
    // Half of the largest value plus one is 2 to the power of 62, and two passes of it are one
    // more than the limit.
    chain("repeat product does not fit", {Clip(1).length(kMax / 2 + 1).repeat(2)}, "1:0(inf)", kNone, 0,
          true, R::LiveOrUnknown);
    // The division rounds down, so three passes come to one less than the largest value and still
    // fit.
    chain("repeat product fits", {Clip(1).length(kMax / 3).repeat(3)}, "1:9223372036854775806",
          kMax - 1, kMax - 1, false, R::None);
    // The passes' product is checked before the overlap is taken off again.
    chain("repeat product with overlap does not fit",
          {Clip(1).length(kMax / 3 + 1).repeat(3).crossfade(1000)}, "1:0(inf)", kNone, 0, true,
          R::LiveOrUnknown);
    // Nothing is left of the first pass, but the two passes to come are already one past the limit
    // on their own.
    atProgress("progress repeat does not fit", Clip(1).length(kMax / 2 + 1).repeat(3),
               progressOf(0, 1, 1.0), "1:0(inf)", kNone, R::LiveOrUnknown);
    atProgress("progress remaining at the largest value", Clip(1).length(kMax), progressOf(kMax, 1, 1.0),
               "1:9223372036854775807", kMax);
}

void TestPlaylistTimeline::build()
{
    QFETCH(Clips, clips);
    QFETCH(Ids, offline);
    QFETCH(quint64, start);
    QFETCH(bool, hasProgress);
    QFETCH(TimelineProgress, progress);
    QFETCH(bool, singleClip);
    QFETCH(QString, entries);
    QFETCH(qint64, totalMs);
    QFETCH(qint64, firstClipMs);
    QFETCH(bool, unlimited);
    QFETCH(TimelineStopReason, stopReason);

    // The model is built from valid and broken records alike, without a check on the way in. This
    // is what lets the rows test the answers to broken ones.
    auto model = modelWith(clips, offline);
    const std::optional<TimelineProgress> given =
        hasProgress ? std::optional<TimelineProgress>(progress) : std::nullopt;
    const TimelineResult result = model->buildTimeline(start, given, singleClip);
    QCOMPARE(describeEntries(result), entries);
    QCOMPARE(valueOr(result.totalMs), totalMs);
    QCOMPARE(result.firstClipMs, firstClipMs);
    QCOMPARE(result.unlimited, unlimited);
    // Compared as numbers, so a failure prints the values of both reasons.
    QCOMPARE(int(result.stopReason), int(stopReason));
    // The numbers follow the chain from 1 without gaps, whatever rows or playlists the clips stand
    // in.
    for (qsizetype i = 0; i < result.entries.size(); ++i)
        QCOMPARE(result.entries.at(i).sequenceNumber, int(i) + 1);
    if (isDocumentShaped(clips))
        PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestPlaylistTimeline::entryFields()
{
    Clip first(1);
    // A setting that differs from the builder's defaults makes the later comparison show that the
    // entry carries this clip's settings and not a fresh set.
    first.next().item.settings.fadeIn = {true, 500};
    Clip unnamed(2);
    unnamed.item.displayName.clear();
    unnamed.item.filePath = QStringLiteral("/media/shows/opening.mov");
    // Clip 3 stands in front, so clips 1 and 2 have rows 2 and 3. Row and sequence number then
    // differ and cannot be mixed up unnoticed.
    auto model = modelWith({Clip(3), first, unnamed});
    const TimelineResult result = model->buildTimeline(1, std::nullopt, false);
    QCOMPARE(result.entries.size(), 2);
    const TimelineEntry& a = result.entries.at(0);
    QCOMPARE(a.sequenceNumber, 1);
    QCOMPARE(a.itemId, 1u);
    QCOMPARE(a.playlistNumber, 1);
    QCOMPARE(a.row, 2);
    QCOMPARE(a.name, QStringLiteral("clip1"));
    QCOMPARE(a.settings, first.item.settings);
    QVERIFY(!a.unlimited);
    const TimelineEntry& b = result.entries.at(1);
    QCOMPARE(b.sequenceNumber, 2);
    QCOMPARE(b.row, 3);
    // Without a display name the entry shows the file name from the path.
    QCOMPARE(b.name, QStringLiteral("opening.mov"));
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestPlaylistTimeline::nextPlayable_data()
{
    QTest::addColumn<quint64>("itemId");
    QTest::addColumn<quint64>("excluded");
    QTest::addColumn<Ids>("offline");
    QTest::addColumn<Ids>("analyzing");
    QTest::addColumn<bool>("staleRow");
    QTest::addColumn<quint64>("expected");

    // Playlist 1 holds clips 1..4, playlist 2 clip 5.
    QTest::newRow("next row") << quint64(1) << quint64(0) << Ids{} << Ids{} << false << quint64(2);
    // The search starts behind the given clip and runs round the playlist. It looks at the given
    // clip last, so a clip with no playable neighbour follows itself.
    QTest::newRow("last row wraps") << quint64(4) << quint64(0) << Ids{} << Ids{} << false << quint64(1);
    QTest::newRow("skips offline") << quint64(1) << quint64(0) << Ids{2} << Ids{} << false << quint64(3);
    QTest::newRow("skips analyzing") << quint64(1) << quint64(0) << Ids{} << Ids{2, 3} << false << quint64(4);
    QTest::newRow("skips excluded") << quint64(1) << quint64(2) << Ids{} << Ids{} << false << quint64(3);
    // From clip 3 the search passes 4, wraps round, passes 1 and stops at 2.
    QTest::newRow("wraps past skipped") << quint64(3) << quint64(0) << Ids{4, 1} << Ids{} << false
                                        << quint64(2);
    QTest::newRow("only playable clip follows itself")
        << quint64(1) << quint64(0) << Ids{2, 3} << Ids{4} << false << quint64(1);
    // Excluding the given clip itself removes that last resort, and the answer is 0.
    QTest::newRow("only playable clip excluded") << quint64(1) << quint64(1) << Ids{2, 3, 4} << Ids{}
                                                 << false << quint64(0);
    QTest::newRow("nothing playable") << quint64(1) << quint64(0) << Ids{1, 2, 3, 4} << Ids{} << false
                                      << quint64(0);
    // Clip 5 is alone in playlist 2. It follows itself although playlist 1 has playable clips,
    // since the search stays within one playlist.
    QTest::newRow("only clip of its playlist") << quint64(5) << quint64(0) << Ids{} << Ids{} << false
                                               << quint64(5);
    QTest::newRow("only clip of its playlist excluded")
        << quint64(5) << quint64(5) << Ids{} << Ids{} << false << quint64(0);
    // The stored row of clip 2 is wrong here, so the right answer can come only from its place in
    // the playlist.
    QTest::newRow("stale row found by search") << quint64(2) << quint64(0) << Ids{} << Ids{} << true
                                               << quint64(3);
    QTest::newRow("absent clip") << quint64(99) << quint64(0) << Ids{} << Ids{} << false << quint64(0);
    QTest::newRow("clip ID 0") << quint64(0) << quint64(0) << Ids{} << Ids{} << false << quint64(0);
}

void TestPlaylistTimeline::nextPlayable()
{
    QFETCH(quint64, itemId);
    QFETCH(quint64, excluded);
    QFETCH(Ids, offline);
    QFETCH(Ids, analyzing);
    QFETCH(bool, staleRow);
    QFETCH(quint64, expected);

    auto model = modelWith({Clip(1), Clip(2), Clip(3), Clip(4), Clip(5, 2)}, offline, analyzing);
    // Breaks the row on purpose, behind the model's back. The invariants cannot hold after this,
    // which is why their check is left out below.
    if (staleRow)
        Access::items(*model)[2].row = 40;
    QCOMPARE(model->nextPlayableItem(itemId, excluded), expected);
    // Asking by End Mode Next has to take the same way, exclusion included.
    QCOMPARE(model->nextItemForEndMode(itemId, int(PlaylistEndMode::Next), excluded), expected);
    if (!staleRow)
        PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestPlaylistTimeline::nextForEndMode_data()
{
    QTest::addColumn<quint64>("itemId");
    QTest::addColumn<int>("mode");
    QTest::addColumn<quint64>("gotoTarget");
    QTest::addColumn<quint64>("excluded");
    QTest::addColumn<quint64>("expected");

    const auto row = [](const char* name, quint64 itemId, PlaylistEndMode mode, quint64 target,
                        quint64 excluded, quint64 expected) {
        // The mode travels as a plain int, which also lets a value outside the enum through to the
        // model.
        QTest::newRow(name) << itemId << int(mode) << target << excluded << expected;
    };
    using E = PlaylistEndMode;
    // Playlist 1 holds clips 1..3, playlist 2 clip 5; clip 3 is offline, clip 6 under analysis.
    row("next", 1, E::Next, 0, 0, 2);
    // Clip 2 is excluded and 3 is offline, so the search comes round to clip 1 itself.
    row("next skips excluded and offline", 1, E::Next, 0, 2, 1);
    row("goto in the playlist", 1, E::Goto, 2, 0, 2);
    row("goto across playlists", 1, E::Goto, 5, 0, 5);
    row("goto itself", 1, E::Goto, 1, 0, 1);
    row("goto offline, no fallback to next", 1, E::Goto, 3, 0, 0);
    row("goto under analysis", 1, E::Goto, 6, 0, 0);
    // The exclusion holds for jumps too, and as with an offline target there is no search for
    // another clip.
    row("goto excluded", 1, E::Goto, 5, 5, 0);
    row("goto none", 1, E::Goto, 0, 0, 0);
    row("goto absent", 1, E::Goto, 42, 0, 0);
    // This row and the next three give clip 1 a playable target that must be ignored, as these
    // modes do not lead on to another clip.
    row("stop", 1, E::Stop, 2, 0, 0);
    row("pause", 1, E::Pause, 2, 0, 0);
    row("repeat", 1, E::Repeat, 2, 0, 0);
    row("stray mode", 1, static_cast<E>(9), 2, 0, 0);
    row("absent clip", 99, E::Next, 0, 0, 0);
}

void TestPlaylistTimeline::nextForEndMode()
{
    QFETCH(quint64, itemId);
    QFETCH(int, mode);
    QFETCH(quint64, gotoTarget);
    QFETCH(quint64, excluded);
    QFETCH(quint64, expected);

    // Clip 1 is stored with End Mode Goto in all rows while the mode asked for varies, so the
    // first answer must come from the argument and not from the clip.
    const Clips clips = {Clip(1).jumpTo(gotoTarget), Clip(2), Clip(3), Clip(5, 2), Clip(6, 2)};
    auto model = modelWith(clips, {3}, {6});
    QCOMPARE(model->nextItemForEndMode(itemId, mode, excluded), expected);
    // The clip's own End Mode gives the same answer.
    if (model->item(itemId))
        Access::items(*model)[itemId].settings.endMode = static_cast<PlaylistEndMode>(mode);
    QCOMPARE(model->nextItemForOwnEndMode(itemId, excluded), expected);
    if (isDocumentShaped(clips))
        PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestPlaylistTimeline::projectedEnd_data()
{
    QTest::addColumn<Clips>("clips");
    QTest::addColumn<quint64>("itemId");
    QTest::addColumn<TimelineProgress>("progress");
    QTest::addColumn<qint64>("remainingMs");
    QTest::addColumn<bool>("unlimited");

    // The clip asked about is fixed to 1, and the two rows for unusable IDs are written out by
    // hand at the end.
    const auto row = [](const char* name, const Clips& clips, TimelineProgress progress,
                        qint64 remainingMs, bool unlimited) {
        QTest::newRow(name) << clips << quint64(1) << progress << remainingMs << unlimited;
    };
    using RE = PlaylistRepeatEndMode;
    const Clips followed = {Clip(1).length(2000).next(), Clip(2).length(5000)};
    // 1001 ms of media at rate 2 take 500.5 ms on the clock, rounded up to 501. The clips after it
    // count at normal speed: 501 + 5000 = 5501.
    row("rate 2 with clips after", followed, progressOf(1001, 1, 2.0), 5501, false);
    row("rate 1 with clips after", followed, progressOf(1001, 1, 1.0), 6001, false);
    // The slowest rate is 0.01, so 10 ms of media take 1000 ms. Unlike the overlap in
    // build_data(), which takes 1 for an unusable rate, the clock time uses this lower limit.
    row("rate 0 counts as the slowest", {Clip(1)}, progressOf(10, 1, 0.0), 1000, false);
    row("negative rate counts as the slowest", {Clip(1)}, progressOf(10, 1, -1.0), 1000, false);
    row("NaN rate counts as the slowest", {Clip(1)}, progressOf(10, 1, kNaN), 1000, false);
    row("rate below the slowest", {Clip(1)}, progressOf(10, 1, 0.001), 1000, false);
    row("wall time rounds up", {Clip(1)}, progressOf(10, 1, 3.0), 4, false);
    row("start pause counts the clip alone", {Clip(1).pauseAtStart().next(), Clip(2)},
        progressOf(3000, 1, 1.0), 3000, false);
    // Clip 3 waits for the operator, so the projection ends in front of it: 1000 + 4000.
    row("destination pause stops before it",
        {Clip(1).next(), Clip(2).length(4000).next(), Clip(3).pauseAtStart()}, progressOf(1000, 1, 1.0),
        5000, false);
    // 4000 left of pass 2, 9000 for pass 3 after its overlap, and 5000 for the next clip make
    // 18000.
    row("repeating clip on pass 2", {Clip(1).repeat(3, RE::Next).crossfade(1000), Clip(2).length(5000)},
        progressOf(4000, 2, 1.0), 18000, false);
    row("endless repeat follows", {Clip(1).next(), Clip(2).repeat(0)}, progressOf(10, 1, 1.0), kNone,
        true);
    row("current repeats without end", {Clip(1).repeat(0)}, progressOf(10, 1, 1.0), kNone, true);
    row("no out point follows", {Clip(1).next(), Clip(2).noOut()}, progressOf(10, 1, 1.0), kNone, true);
    row("current without out point", {Clip(1).noOut()}, progressOf(10, 1, 1.0), kNone, true);
    row("chain loops", {Clip(1).next()}, progressOf(10, 1, 1.0), kNone, true);
    // With nothing left of clip 1 the sum is exactly the largest value. One millisecond more, in
    // the next row, counts as unlimited.
    row("following total at the largest value", {Clip(1).length(10).next(), Clip(2).length(kMax)},
        progressOf(0, 1, 1.0), kMax, false);
    row("current does not fit beside the following", {Clip(1).length(10).next(), Clip(2).length(kMax)},
        progressOf(1, 1, 1.0), kNone, true);
    // At rate 0.01 the time grows a hundredfold, from a tenth of the largest value to ten times
    // that value.
    row("wall time does not fit", {Clip(1).length(kMax)}, progressOf(kMax / 10, 1, 0.01), kNone, true);
    // Each part fits by itself: clip 1 takes about half of the limit plus 2000. It is the sum with
    // clip 2 that goes over.
    row("wall time does not fit beside the following",
        {Clip(1).length(kMax / 2).next(), Clip(2).length(kMax / 2)}, progressOf(kMax / 4 + 1000, 1, 0.5), kNone,
        true);
    // The end is absent but not unlimited, so a caller can tell an unknown clip from one that runs
    // on without end.
    QTest::newRow("absent clip") << Clips{Clip(1)} << quint64(99) << progressOf(10, 1, 1.0) << kNone
                                 << false;
    QTest::newRow("clip ID 0") << Clips{Clip(1)} << quint64(0) << progressOf(10, 1, 1.0) << kNone
                               << false;
}

void TestPlaylistTimeline::projectedEnd()
{
    QFETCH(Clips, clips);
    QFETCH(quint64, itemId);
    QFETCH(TimelineProgress, progress);
    QFETCH(qint64, remainingMs);
    QFETCH(bool, unlimited);

    auto model = modelWith(clips);
    // Asked twice: the cached answer equals the fresh one.
    for (int round = 0; round < 2; ++round) {
        const ProjectedEnd end = model->projectedEnd(itemId, progress);
        QCOMPARE(valueOr(end.remainingMs), remainingMs);
        QCOMPARE(end.unlimited, unlimited);
    }
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestPlaylistTimeline::cacheInvalidation_data()
{
    QTest::addColumn<ModelEdit>("edit");
    QTest::addColumn<bool>("drops");

    // The flag says whether the edit must make the model forget the cached chain.
    // cacheInvalidation() reads the answer from the number that comes back.
    const auto row = [](const char* name, ModelEdit edit, bool drops) {
        QTest::newRow(name) << edit << drops;
    };
    // The ten signals that drop the cache...
    row("itemAdded", [](PlaylistModel& m) { emit m.itemAdded(3); }, true);
    // The signals are emitted by hand with the model unchanged, so a dropped cache can be put down
    // to the signal alone.
    row("itemRemoved", [](PlaylistModel& m) { emit m.itemRemoved(3, 2); }, true);
    row("itemMoved", [](PlaylistModel& m) { emit m.itemMoved(2, 1, 0); }, true);
    row("itemMovedToPlaylist", [](PlaylistModel& m) { emit m.itemMovedToPlaylist(2, 1, 1, 1, 1); }, true);
    row("itemChanged", [](PlaylistModel& m) { emit m.itemChanged(2); }, true);
    row("itemMediaAvailabilityChanged",
        [](PlaylistModel& m) { emit m.itemMediaAvailabilityChanged(3, true); }, true);
    row("itemConversionStateChanged", [](PlaylistModel& m) { emit m.itemConversionStateChanged(2); }, true);
    row("itemReplaced", [](PlaylistModel& m) { emit m.itemReplaced(2); }, true);
    row("playlistRemoved", [](PlaylistModel& m) { emit m.playlistRemoved(7); }, true);
    row("modelReset", [](PlaylistModel& m) { emit m.modelReset(); }, true);
    // ...and operations that emit them.
    row("display name set", [](PlaylistModel& m) { QVERIFY(m.setItemDisplayName(3, QStringLiteral("x"))); },
        true);
    row("repeat pass shown", [](PlaylistModel& m) { m.setItemRepeatPass(1, 2); }, true);
    // The order becomes 3, 1, 2. Clip 1 still leads to clip 2, so the expected end stays
    // comparable with the other rows.
    row("clip moved", [](PlaylistModel& m) { QVERIFY(m.moveItem(3, 0)); }, true);
    // A question about another clip or at another rate replaces the cache.
    row("other clip asked", [](PlaylistModel& m) { m.projectedEnd(2, progressOf(0, 1, 1.0)); }, true);
    // The cache belongs to one clip and one rate. The other question takes its place, and the
    // test's own question then has to rebuild it.
    row("other rate asked", [](PlaylistModel& m) { m.projectedEnd(1, progressOf(0, 1, 2.0)); }, true);
    row("NaN rate asked", [](PlaylistModel& m) { m.projectedEnd(1, progressOf(0, 1, kNaN)); }, true);
    // Signals and operations that leave it.
    row("same question again", [](PlaylistModel& m) { m.projectedEnd(1, progressOf(0, 1, 1.0)); }, false);
    // Building a chain neither reads nor replaces the cache, so it may be done between two
    // projections.
    row("chain built", [](PlaylistModel& m) { m.buildTimeline(1, std::nullopt, false); }, false);
    // This signal alone leaves the cache. A real change of settings still has to reach it, as
    // followingChangeThroughTheModel() shows.
    row("itemSettingsChanged",
        [](PlaylistModel& m) { emit m.itemSettingsChanged(2, PlaylistItemSettings()); }, false);
    row("itemCopiedToPlaylist", [](PlaylistModel& m) { emit m.itemCopiedToPlaylist(2, 9, 1, 3); }, false);
    row("playlistAdded", [](PlaylistModel& m) { emit m.playlistAdded(7); }, false);
    row("playlistOrderChanged", [](PlaylistModel& m) { emit m.playlistOrderChanged(); }, false);
    row("countChanged", [](PlaylistModel& m) { emit m.countChanged(3); }, false);
    row("ON AIR set", [](PlaylistModel& m) { m.setOnAirItem(1); }, false);
    row("CUE set", [](PlaylistModel& m) { m.setCueState(2, PlaylistCueState::Ready, QString()); }, false);
    row("DSK set", [](PlaylistModel& m) { m.setDskItem(3); }, false);
    row("EDIT set", [](PlaylistModel& m) { m.setEditItem(2); }, false);
    row("settings lock", [](PlaylistModel& m) { m.setItemSettingsLocked(2, true); }, false);
    row("activePlaylistChanged", [](PlaylistModel& m) { emit m.activePlaylistChanged(1, 1); }, false);
    row("availability check", [](PlaylistModel& m) { emit m.mediaAvailabilityCheckRequested(); }, false);
}

void TestPlaylistTimeline::cacheInvalidation()
{
    QFETCH(ModelEdit, edit);
    QFETCH(bool, drops);

    // Clip 1 on its last 1000 ms leads to clip 2 (5000 ms) and stops there; clip 3 stands by.
    auto model = modelWith({Clip(1).next(), Clip(2).length(5000), Clip(3).pauseAtStart()});
    // 1000 left of clip 1 plus 5000 for clip 2. This first question also fills the cache, without
    // which the edit would have nothing to drop.
    const TimelineProgress progress = progressOf(1000, 1, 1.0);
    QCOMPARE(valueOr(model->projectedEnd(1, progress).remainingMs), 6000);

    // Changed behind the model's back: only a rebuilt cache can see it.
    Access::items(*model)[2].settings.outPointMs = 8000;
    edit(*model);
    // A QVERIFY inside an edit returns from the lambda and not from this function, so a failure
    // there has to be picked up here.
    if (QTest::currentTestFailed())
        return;
    // Clip 2 now lasts 8000: a rebuilt chain gives 1000 + 8000 = 9000, while a cached one still
    // gives 6000.
    QCOMPARE(valueOr(model->projectedEnd(1, progress).remainingMs), drops ? 9000 : 6000);
    // build and the next-clip questions never use the cache.
    QCOMPARE(valueOr(model->buildTimeline(1, std::nullopt, false).totalMs), 18000);
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestPlaylistTimeline::currentClipIsReadAfresh()
{
    auto model = modelWith({Clip(1).next(), Clip(2).length(5000)});
    const TimelineProgress progress = progressOf(1000, 1, 1.0);
    QCOMPARE(valueOr(model->projectedEnd(1, progress).remainingMs), 6000);
    // The current clip is evaluated on every call; only the chain after it is cached.
    Access::items(*model)[1].settings.outPointMs = 400;
    // The clip is now shorter than the progress claims, so the remaining 1000 is cut to 400. The
    // cached chain adds its 5000.
    QCOMPARE(valueOr(model->projectedEnd(1, progress).remainingMs), 5400);
    Access::items(*model)[1].settings.outPointMs.reset();
    const ProjectedEnd unknown = model->projectedEnd(1, progress);
    QVERIFY(!unknown.remainingMs);
    QVERIFY(unknown.unlimited);
    // Another remaining time does not help while the clip has no Out point.
    QCOMPARE(valueOr(model->projectedEnd(1, progressOf(250, 1, 1.0)).remainingMs), kNone);
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestPlaylistTimeline::followingChangeThroughTheModel()
{
    auto model = modelWith({Clip(1).next(), Clip(2).length(5000).next(), Clip(3).length(2000)});
    const TimelineProgress progress = progressOf(1000, 1, 1.0);
    // 1000 left of clip 1, then 5000 and 2000 for the clips after it.
    QCOMPARE(valueOr(model->projectedEnd(1, progress).remainingMs), 8000);

    PlaylistItemSettings settings = model->item(2)->settings;
    settings.outPointMs = 3000;
    QVERIFY(model->setItemSettings(2, settings));
    // The change goes through the model this time, so no signal is sent by hand. The cached chain
    // must have been dropped: 1000 + 3000 + 2000 = 6000.
    QCOMPARE(valueOr(model->projectedEnd(1, progress).remainingMs), 6000);

    // Clip 3 going offline ends the chain at clip 2 (its Next leads back to clip 1: a loop).
    Access::setOffline(*model, 3, true);
    // Sent by hand because the state was set directly through the test access; the signal makes
    // the next projection look at the chain again.
    emit model->itemMediaAvailabilityChanged(3, true);
    const ProjectedEnd looped = model->projectedEnd(1, progress);
    QVERIFY(!looped.remainingMs);
    QVERIFY(looped.unlimited);

    // Taking out both clips leaves clip 1 alone with End Mode Next, which is the shortest possible
    // loop.
    QVERIFY(model->removeItem(3));
    QVERIFY(model->removeItem(2));
    QCOMPARE(valueOr(model->projectedEnd(1, progress).remainingMs), kNone);  // clip 1 follows itself
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

PLOVIS_TEST_GUILESS_MAIN(TestPlaylistTimeline)

#include "tst_playlisttimeline.moc"
