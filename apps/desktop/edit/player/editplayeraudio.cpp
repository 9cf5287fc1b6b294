#include "edit/player/editplayeraudio.h"

#include "edit/player/editplayer_p.h"

#include "gst/audio/audio_channel_map.h"
#include "gst/audio/audio_delay.h"
#include "gst/audio/audio_loudness.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace {

constexpr qint64 kChannelLevelLifetimeNs = 300 * 1000000LL;

std::atomic<std::int64_t (*)()> steadyClockOverride{nullptr};

double clampMeterDb(double value)
{
    if (!std::isfinite(value))
        return -60.0;
    return std::clamp(value, -60.0, 6.0);
}

bool doubleOf(const GValue* value, double* out)
{
    if (!value || !G_VALUE_HOLDS_DOUBLE(value))
        return false;
    *out = g_value_get_double(value);
    return true;
}

// Element 0 as left and element 1 as right (element 0 for both with a single channel).
bool readLevelArray(const GstStructure* structure, const char* field, double* left, double* right)
{
    const GValue* value = gst_structure_get_value(structure, field);
    if (!value)
        return false;
    const GValue* first = nullptr;
    const GValue* second = nullptr;
    // The level element posts a GValueArray (deprecated in GLib, so looked up by name).
    static const GType valueArrayType = g_type_from_name("GValueArray");
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (valueArrayType != 0 && G_VALUE_HOLDS(value, valueArrayType)) {
        auto* array = static_cast<GValueArray*>(g_value_get_boxed(value));
        if (array && array->n_values > 0) {
            first = g_value_array_get_nth(array, 0);
            second = array->n_values > 1 ? g_value_array_get_nth(array, 1) : first;
        }
    } else if (GST_VALUE_HOLDS_ARRAY(value)) {
        const guint size = gst_value_array_get_size(value);
        if (size > 0) {
            first = gst_value_array_get_value(value, 0);
            second = size > 1 ? gst_value_array_get_value(value, 1) : first;
        }
    } else if (GST_VALUE_HOLDS_LIST(value)) {
        const guint size = gst_value_list_get_size(value);
        if (size > 0) {
            first = gst_value_list_get_value(value, 0);
            second = size > 1 ? gst_value_list_get_value(value, 1) : first;
        }
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    return doubleOf(first, left) && doubleOf(second, right);
}

void readMeterMessage(const GstStructure* structure, EditMeterLevels* levels)
{
    double left = 0.0, right = 0.0;
    if (readLevelArray(structure, "peak", &left, &right)) {
        levels->peakLeftDb = clampMeterDb(left);
        levels->peakRightDb = clampMeterDb(right);
        levels->clipped = left >= 0.0 || right >= 0.0;
    }
    if (readLevelArray(structure, "rms", &left, &right)) {
        levels->rmsLeftDb = clampMeterDb(left);
        levels->rmsRightDb = clampMeterDb(right);
    }
}

} // namespace

EditPlayerAudio::EditPlayerAudio(EditPlayer::Impl& core_)
    : core(core_)
{
    channelLevels.fill(-60.0);
}

void EditPlayerAudio::setSteadyClock(std::int64_t (*clock)())
{
    steadyClockOverride.store(clock);
}

std::int64_t EditPlayerAudio::steadyNanoseconds()
{
    if (auto clock = steadyClockOverride.load())
        return clock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool EditPlayerAudio::attach(GstElement* inputLevel_, GstElement* nominalVolume_, GstElement* outputLevel_)
{
    inputLevel = inputLevel_;
    nominalVolume = nominalVolume_;
    outputLevel = outputLevel_;
    return hasElements();
}

void EditPlayerAudio::release()
{
    for (GstElement** element : {&inputLevel, &nominalVolume, &outputLevel}) {
        if (*element)
            gst_object_unref(std::exchange(*element, nullptr));
    }
}

// --- Meters ----------------------------------------------------------------------------------

void EditPlayerAudio::handleLevel(GstMessage* message)
{
    const GstStructure* structure = gst_message_get_structure(message);
    GstObject* source = GST_MESSAGE_SRC(message);
    if (!structure || !source)
        return;
    if (g_strcmp0(GST_OBJECT_NAME(source), "edit-bus-level") == 0) {
        double peaks[16];
        if (readLevelPeaks16(structure, peaks) > 0) {
            std::copy(std::begin(peaks), std::end(peaks), channelLevels.begin());
            channelLevelsTime = steadyNanoseconds();
        }
        return;
    }
    if (!gst_structure_has_name(structure, "level"))
        return;
    if (source == GST_OBJECT(inputLevel))
        readMeterMessage(structure, &input);
    else if (source == GST_OBJECT(outputLevel))
        readMeterMessage(structure, &output);
}

void EditPlayerAudio::resetMeters()
{
    input = EditMeterLevels();
    output = EditMeterLevels();
}

std::array<double, 16> EditPlayerAudio::channelLevelsNow() const
{
    if (steadyNanoseconds() - channelLevelsTime <= kChannelLevelLifetimeNs)
        return channelLevels;
    std::array<double, 16> silent;
    silent.fill(-60.0);
    return silent;
}

double EditPlayerAudio::momentaryLoudness() const
{
    return readMomentaryLoudness(core.playbin, "edit-loudness");
}

// --- Controls --------------------------------------------------------------------------------

bool EditPlayerAudio::setChildProperty(const char* elementName, const char* property, const QString& value)
{
    if (core.pendingStop || !core.playbin)
        return false;
    GstElement* element = gst_bin_get_by_name(GST_BIN(core.playbin), elementName);
    if (!element)
        return false;
    g_object_set(element, property, value.toUtf8().constData(), nullptr);
    gst_object_unref(element);
    return true;
}

bool EditPlayerAudio::setChannelTrimGains(const QString& gains)
{
    return setChildProperty("edit-channel-trim", "input-gains", gains);
}

bool EditPlayerAudio::setDownmixMatrix(const QString& matrix)
{
    return setChildProperty("edit-downmix", "matrix", matrix);
}

bool EditPlayerAudio::setNominalDelayFrames(int frames)
{
    if (core.pendingStop || !core.playbin || frames < 0)
        return false;
    GstElement* audioSink = nullptr;
    g_object_get(core.playbin, "audio-sink", &audioSink, nullptr);
    const bool done = setDelayFrames(audioSink, "edit-nominal-delay", unsigned(frames));
    if (audioSink)
        gst_object_unref(audioSink);
    return done;
}

bool EditPlayerAudio::setNominalVolume(double gain)
{
    if (core.pendingStop || !nominalVolume || !std::isfinite(gain) || gain < 0.0)
        return false;
    // The volume element's own ceiling (10): a larger value would be refused with a warning.
    auto* spec = G_PARAM_SPEC_DOUBLE(g_object_class_find_property(G_OBJECT_GET_CLASS(nominalVolume), "volume"));
    if (spec && gain > spec->maximum)
        return false;
    g_object_set(nominalVolume, "volume", gain, nullptr);
    return true;
}

int EditPlayerAudio::sourceChannelCount() const
{
    if (!core.playbin)
        return 0;
    GstElement* trim = gst_bin_get_by_name(GST_BIN(core.playbin), "edit-channel-trim");
    if (!trim)
        return 0;
    int channels = 0;
    GstPad* sinkPad = gst_element_get_static_pad(trim, "sink");
    GstCaps* caps = sinkPad ? gst_pad_get_current_caps(sinkPad) : nullptr;
    if (caps && core.ready())
        g_object_get(trim, "in-channels", &channels, nullptr);
    if (caps)
        gst_caps_unref(caps);
    if (sinkPad)
        gst_object_unref(sinkPad);
    gst_object_unref(trim);
    return channels;
}
