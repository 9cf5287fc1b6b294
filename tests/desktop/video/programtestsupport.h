#pragma once

// Shared pieces of the compositor tests: native test windows and live deck sources that end
// in an app sink the compositor can attach (through plovisupload, on the compositor's device).

#include "gst/video/video_elements.h"

#include <QString>
#include <QWindow>

#include <gst/gst.h>

#include <memory>

namespace plovis::test {

// A window with a native handle (created, not shown unless asked).
inline std::unique_ptr<QWindow> makeNativeWindow(int width, int height, bool show = false)
{
    auto window = std::make_unique<QWindow>();
    window->resize(width, height);
    window->create();
    if (show)
        window->show();
    return window;
}

// "videotestsrc is-live=true <pattern> ! <input caps> ! plovisupload ! BGRA at the output
// size ! appsink". pattern is a constant of the test ("pattern=smpte", "pattern=solid-color
// foreground-color=0xff0000ff"); upload false leaves the upload out (untagged frames).
class TestDeckSource
{
public:
    TestDeckSource(const char* pattern, int inputWidth, int inputHeight, int outputWidth, int outputHeight,
                   int framesPerSecond = 25, bool upload = true)
    {
        registerVideoElements();
        const QString description =
            QStringLiteral("videotestsrc is-live=true %1 ! video/x-raw,width=%2,height=%3,framerate=%4/1 ! %5"
                           "video/x-raw,format=BGRA,width=%6,height=%7 ! appsink name=sink max-buffers=2 drop=true "
                           "sync=true")
                .arg(QString::fromLatin1(pattern))
                .arg(inputWidth)
                .arg(inputHeight)
                .arg(framesPerSecond)
                .arg(upload ? QStringLiteral("plovisupload ! ") : QStringLiteral("videoconvert ! videoscale ! "))
                .arg(outputWidth)
                .arg(outputHeight);
        pipeline_ = gst_parse_launch(description.toUtf8().constData(), nullptr);
        sink_ = pipeline_ ? gst_bin_get_by_name(GST_BIN(pipeline_), "sink") : nullptr;
    }

    ~TestDeckSource()
    {
        if (pipeline_)
            gst_element_set_state(pipeline_, GST_STATE_NULL);
        if (sink_)
            gst_object_unref(sink_);
        if (pipeline_)
            gst_object_unref(pipeline_);
    }

    TestDeckSource(const TestDeckSource&) = delete;
    TestDeckSource& operator=(const TestDeckSource&) = delete;

    bool isValid() const { return pipeline_ && sink_; }
    bool play() { return gst_element_set_state(pipeline_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE; }
    void stop() { gst_element_set_state(pipeline_, GST_STATE_NULL); }
    GstElement* pipeline() const { return pipeline_; }
    GstElement* sink() const { return sink_; }

private:
    GstElement* pipeline_ = nullptr;
    GstElement* sink_ = nullptr;
};

} // namespace plovis::test
