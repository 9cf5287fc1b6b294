#pragma once

// The main of the output benchmarks: a Qt application of the given kind on the offscreen
// platform (unless the run chose another), GStreamer, the benchmarks, then `after` (a peer run
// beside them, for instance) with the program's path.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QtGlobal>

#include <gst/gst.h>

#include <functional>

// What a user would run instead: a playbin of the file into fake sinks (clocked when sync).
inline GstElement* makePeerPlaybin(const QByteArray& uri, bool sync)
{
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    GstElement* video = gst_element_factory_make("fakesink", nullptr);
    GstElement* audio = gst_element_factory_make("fakesink", nullptr);
    g_object_set(video, "sync", sync, nullptr);
    g_object_set(audio, "sync", sync, nullptr);
    g_object_set(playbin, "uri", uri.constData(), "video-sink", video, "audio-sink", audio, nullptr);
    return playbin;
}

template<typename Application>
int runOutputBenchmarks(int argc, char** argv, const std::function<void(const char*)>& after = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    gst_init(nullptr, nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (after)
        after(argv[0]);
    return 0;
}
