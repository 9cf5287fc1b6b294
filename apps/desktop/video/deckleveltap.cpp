/*
 * Collects readings from up to three level elements, files them by source and returns the values
 * that apply at a given time. handleLevelMessage parses a message without the lock, then takes it
 * to append to history_; advance moves the queues to the requested times and reads their current
 * entries. reset and setElements raise generation_ and clear history_ under the same lock, so a
 * message parsed across such a change is dropped instead of entering the new history. The tap
 * holds its own reference to each element.
 */
#include "video/deckleveltap.h"

#include <cmath>

double clampLevelDb(double db)
{
    // NaN and both infinities give -60, so +infinity does not become 0. Otherwise -72.5 gives -60,
    // -12 stays and 3 gives 0.
    if (!std::isfinite(db) || db < -60.0)
        return -60.0;
    return db > 0.0 ? 0.0 : db;
}

namespace {

// Field names as quarks, looked up once: a look-up by text takes GLib's process-wide quark
// lock, and every meter posts two hundred messages a second.
struct LevelFields
{
    GQuark level = g_quark_from_static_string("level");
    GQuark peak = g_quark_from_static_string("peak");
    GQuark rms = g_quark_from_static_string("rms");
    GQuark runningTime = g_quark_from_static_string("running-time");
};

const LevelFields& levelFields()
{
    static const LevelFields fields;
    return fields;
}

// The three list types a level reading may come in, resolved once.
struct ListTypes
{
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GType valueArray = g_value_array_get_type();
    G_GNUC_END_IGNORE_DEPRECATIONS
    GType gstArray = GST_TYPE_ARRAY;
    GType gstList = GST_TYPE_LIST;
};

const ListTypes& listTypes()
{
    static const ListTypes types;
    return types;
}

} // namespace

bool readLevelPair(const GValue* value, double* left, double* right)
{
    if (!value)
        return false;
    const GType type = G_VALUE_TYPE(value);
    const ListTypes& types = listTypes();
    const GValue* first = nullptr;
    const GValue* second = nullptr;
    if (type == types.valueArray) {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        const auto* array = static_cast<const GValueArray*>(g_value_get_boxed(value));
        if (!array || array->n_values == 0)
            return false;
        first = g_value_array_get_nth(const_cast<GValueArray*>(array), 0);
        // A reading with a single value serves as both left and right.
        second = array->n_values > 1 ? g_value_array_get_nth(const_cast<GValueArray*>(array), 1) : first;
        G_GNUC_END_IGNORE_DEPRECATIONS
    } else if (type == types.gstArray) {
        const guint size = gst_value_array_get_size(value);
        if (size == 0)
            return false;
        first = gst_value_array_get_value(value, 0);
        second = size > 1 ? gst_value_array_get_value(value, 1) : first;
    } else if (type == types.gstList) {
        const guint size = gst_value_list_get_size(value);
        if (size == 0)
            return false;
        first = gst_value_list_get_value(value, 0);
        second = size > 1 ? gst_value_list_get_value(value, 1) : first;
    } else {
        return false;
    }
    if (!first || !second || !G_VALUE_HOLDS_DOUBLE(first) || !G_VALUE_HOLDS_DOUBLE(second))
        return false;
    *left = g_value_get_double(first);
    *right = g_value_get_double(second);
    return true;
}

// Running time is clock time minus base time: a clock at 12 s with a base of 10 s gives
// 2,000,000,000. The result is -1 without an element or clock.
std::int64_t elementRunningTimeNs(GstElement* element)
{
    if (!element)
        return -1;
    GstClock* clock = gst_element_get_clock(element);
    if (!clock)
        return -1;
    const GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    const GstClockTime base = gst_element_get_base_time(element);
    // Both times are unsigned, so a clock behind the base would wrap to a huge value.
    if (!GST_CLOCK_TIME_IS_VALID(now) || !GST_CLOCK_TIME_IS_VALID(base) || now < base)
        return -1;
    return std::int64_t(now - base);
}

DeckLevelTap::~DeckLevelTap()
{
    for (GstElement* element : {programLevel_, deckInputLevel_, itemLevel_}) {
        if (element)
            gst_object_unref(element);
    }
}

void DeckLevelTap::handleLevelMessage(GstMessage* message)
{
    // Read before parsing and compared again under the lock, which shows whether a reset or
    // setElements came in between.
    const std::uint64_t generation = generation_.load();
    const GstStructure* structure = gst_message_get_structure(message);
    const LevelFields& fields = levelFields();
    if (!structure || gst_structure_get_name_id(structure) != fields.level || !recording_.load())
        return;
    double peakLeft = 0.0, peakRight = 0.0;
    if (!readLevelPair(gst_structure_id_get_value(structure, fields.peak), &peakLeft, &peakRight))
        return;
    const GValue* running = gst_structure_id_get_value(structure, fields.runningTime);
    if (!running || !G_VALUE_HOLDS_UINT64(running))
        return;
    const guint64 runningTime = g_value_get_uint64(running);
    if (runningTime == GST_CLOCK_TIME_NONE)
        return;
    LevelEntry entry;
    entry.runningTimeNs = runningTime;
    // Judged on the raw peaks, because clamping makes 3 dB and 0 dB the same. Peaks of -1.0 and
    // 0.2 count as clipped and are stored as -1.0 and 0.0.
    entry.clipped = peakLeft >= 0.0 || peakRight >= 0.0;
    entry.peakLeftDb = clampLevelDb(peakLeft);
    entry.peakRightDb = clampLevelDb(peakRight);
    double rmsLeft = -60.0, rmsRight = -60.0;
    // A message without a usable rms pair is still kept; the entry's rms fields then stay as
    // constructed.
    if (readLevelPair(gst_structure_id_get_value(structure, fields.rms), &rmsLeft, &rmsRight)) {
        entry.rmsLeftDb = clampLevelDb(rmsLeft);
        entry.rmsRightDb = clampLevelDb(rmsRight);
    }
    const GstObject* source = GST_MESSAGE_SRC(message);
    std::lock_guard lock(lock_);
    // Recording may have stopped or the generation moved on while parsing. A null source is
    // refused because it would equal an unset programLevel_ below.
    if (!recording_.load() || generation_.load() != generation || !source)
        return;
    if (source == GST_OBJECT(programLevel_))
        history_.append(LevelHistory::Master, entry);
    else if (deckInputLevel_ && source == GST_OBJECT(deckInputLevel_))
        history_.append(LevelHistory::DeckInput, entry);
    else if (itemLevel_ && source == GST_OBJECT(itemLevel_))
        history_.append(LevelHistory::Item, entry);
}

void DeckLevelTap::setProgramLevel(GstElement* element)
{
    GstElement* held = element ? GST_ELEMENT(gst_object_ref(element)) : nullptr;
    GstElement* old = nullptr;
    {
        std::lock_guard lock(lock_);
        old = programLevel_;
        programLevel_ = held;
    }
    // Released outside the lock, since the last unref may dispose of the element while streaming
    // threads wait for lock_. Unlike setElements, this swap leaves the history and the generation
    // alone.
    if (old)
        gst_object_unref(old);
}

void DeckLevelTap::reset(bool recording)
{
    std::lock_guard lock(lock_);
    // The generation and the clear change under one lock, so no message of the old generation can
    // be appended after the clear.
    generation_.fetch_add(1);
    recording_.store(recording);
    history_.clear();
}

void DeckLevelTap::setElements(GstElement* deckInputLevel, GstElement* itemLevel, bool recording)
{
    // New references are taken before the old ones are dropped, so passing an element that is
    // already held cannot free it.
    GstElement* newInput = deckInputLevel ? GST_ELEMENT(gst_object_ref(deckInputLevel)) : nullptr;
    GstElement* newItem = itemLevel ? GST_ELEMENT(gst_object_ref(itemLevel)) : nullptr;
    GstElement* oldInput = nullptr;
    GstElement* oldItem = nullptr;
    {
        std::lock_guard lock(lock_);
        oldInput = deckInputLevel_;
        oldItem = itemLevel_;
        deckInputLevel_ = newInput;
        itemLevel_ = newItem;
        generation_.fetch_add(1);
        recording_.store(recording);
        history_.clear();
    }
    if (oldInput)
        gst_object_unref(oldInput);
    if (oldItem)
        gst_object_unref(oldItem);
}

AudioLevelSnapshot DeckLevelTap::advance(std::int64_t deckTimeNs, std::int64_t programTimeNs)
{
    // One lock spans the moves and the reads, so the snapshot cannot mix readings from before and
    // after a reset. Deck input follows the deck's time, the other two queues the program's.
    std::lock_guard lock(lock_);
    history_.advanceTo(LevelHistory::DeckInput, deckTimeNs);
    history_.advanceTo(LevelHistory::Item, programTimeNs);
    history_.advanceTo(LevelHistory::Master, programTimeNs);
    return {history_.current(LevelHistory::DeckInput), history_.current(LevelHistory::Item),
            history_.current(LevelHistory::Master)};
}

std::size_t DeckLevelTap::queued(LevelHistory::Queue queue)
{
    std::lock_guard lock(lock_);
    return history_.size(queue);
}
