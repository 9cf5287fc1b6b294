// The ON AIR level handling on the streaming side: one stereo "level" message of the master
// meter parsed and queued by the level tap (posted every 5 ms per pipeline), and the GUI poll
// that lets due entries through. Beside it, what the bus queue would cost instead: posting the
// message to a bus and popping it.

#include <benchmark/benchmark.h>

#include "video/deckleveltap.h"

#include <gst/gst.h>

namespace {

GstMessage* stereoLevelMessage(GstElement* source, guint64 runningTime)
{
    GstStructure* structure = gst_structure_new("level", "running-time", G_TYPE_UINT64, runningTime, nullptr);
    GValue array = G_VALUE_INIT;
    gst_value_array_init(&array, 2);
    for (double peak : {-12.0, -13.0}) {
        GValue value = G_VALUE_INIT;
        g_value_init(&value, G_TYPE_DOUBLE);
        g_value_set_double(&value, peak);
        gst_value_array_append_and_take_value(&array, &value);
    }
    gst_structure_set_value(structure, "peak", &array);
    gst_structure_take_value(structure, "rms", &array);
    return gst_message_new_element(GST_OBJECT(source), structure);
}

void BM_LevelTapHandleAndPoll(benchmark::State& state)
{
    GstElement* level = GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("identity", "program-audio-level")));
    DeckLevelTap tap;
    tap.setProgramLevel(level);
    tap.reset(true);
    GstMessage* message = stereoLevelMessage(level, 0);
    std::int64_t time = 0;
    for (auto _ : state) {
        tap.handleLevelMessage(message);
        if (++time % 4 == 0)  // the 16 ms poll sees about four 5 ms messages
            benchmark::DoNotOptimize(tap.advance(-1, time));
    }
    gst_message_unref(message);
    gst_object_unref(level);
    state.SetItemsProcessed(state.iterations());
}

void BM_BusPostAndPop(benchmark::State& state)
{
    GstElement* level = GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("identity", "program-audio-level")));
    GstBus* bus = gst_bus_new();
    GstMessage* message = stereoLevelMessage(level, 0);
    for (auto _ : state) {
        gst_bus_post(bus, gst_message_ref(message));
        GstMessage* popped = gst_bus_pop(bus);
        gst_message_unref(popped);
    }
    gst_message_unref(message);
    gst_object_unref(bus);
    gst_object_unref(level);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_LevelTapHandleAndPoll);
BENCHMARK(BM_BusPostAndPop);

int main(int argc, char** argv)
{
    gst_init(&argc, &argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
