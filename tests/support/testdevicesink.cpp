/*
 * Implements a GStreamer audio sink that plays nothing but takes as long as a device would. The
 * base class calls open, prepare and write in that order: open checks the device name against the
 * refused list and records it, prepare stores the format, and write sleeps for the length of its
 * segment. Both device lists are process-wide and share one mutex, so tests can change or read
 * them while sinks run on GStreamer's threads. The refused list is consulted only in open, so
 * changing it does not affect a sink that is already open.
 */
#include "testdevicesink.h"

#include <gst/audio/gstaudiosink.h>

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

// GObject allocates this as raw memory and treats its start as the parent, so the parent must stay
// the first member. C++ constructors do not run for it; test_device_sink_init() sets the fields.
struct TestDeviceSink
{
    GstAudioSink parent;
    gchar* device;                      // object lock; null = default device
    gint rate;
    gint bytesPerFrame;
    // Held by pointer because the atomic needs real construction: created in init, deleted in
    // finalize. It carries the reset from another thread to a running write.
    std::atomic<bool>* resetting;
};

struct TestDeviceSinkClass
{
    GstAudioSinkClass parent_class;
};

enum { PROP_0, PROP_DEVICE };

GType test_device_sink_get_type();
#define TEST_DEVICE_SINK(obj) (reinterpret_cast<TestDeviceSink*>(obj))

G_DEFINE_TYPE(TestDeviceSink, test_device_sink, GST_TYPE_AUDIO_SINK)

GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw,format=F32LE,rate=[8000,192000],channels=[1,64],layout=interleaved"));

// Guards both lists below. As function-local statics, all three are constructed on first use, and
// C++ makes that initialisation thread-safe.
QMutex& registryMutex()
{
    static QMutex mutex;
    return mutex;
}

QStringList& refusedDevices()
{
    static QStringList devices;
    return devices;
}

QStringList& openedDevices()
{
    static QStringList devices;
    return devices;
}

void test_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec)
{
    TestDeviceSink* sink = TEST_DEVICE_SINK(object);
    if (id != PROP_DEVICE) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        return;
    }
    // The streaming side may open the device while a test sets the property, so the old string is
    // freed and replaced under the object lock that test_open() also takes.
    GST_OBJECT_LOCK(sink);
    g_free(sink->device);
    sink->device = g_value_dup_string(value);
    GST_OBJECT_UNLOCK(sink);
}

void test_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec)
{
    TestDeviceSink* sink = TEST_DEVICE_SINK(object);
    if (id != PROP_DEVICE) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        return;
    }
    GST_OBJECT_LOCK(sink);
    g_value_set_string(value, sink->device);
    GST_OBJECT_UNLOCK(sink);
}

void test_finalize(GObject* object)
{
    TestDeviceSink* sink = TEST_DEVICE_SINK(object);
    g_free(sink->device);
    delete sink->resetting;
    // The parent's finalize has to come last, since it goes on to release the instance itself.
    G_OBJECT_CLASS(test_device_sink_parent_class)->finalize(object);
}

gboolean test_open(GstAudioSink* base)
{
    TestDeviceSink* sink = TEST_DEVICE_SINK(base);
    GST_OBJECT_LOCK(sink);
    // Copied under the lock so that the name outlives a later property change. A null device
    // becomes the empty text, the form in which the lists hold the default device.
    const QString device = QString::fromUtf8(sink->device ? sink->device : "");
    GST_OBJECT_UNLOCK(sink);
    {
        // The check and the record happen under one lock. The block ends before the error is
        // posted, so no bus handler runs with the mutex held.
        QMutexLocker lock(&registryMutex());
        if (!refusedDevices().contains(device)) {
            openedDevices().append(device);
            return TRUE;
        }
    }
    GST_ELEMENT_ERROR(sink, RESOURCE, OPEN_WRITE, ("Test device refused"),
                      ("device %s", device.toUtf8().constData()));
    return FALSE;
}

gboolean test_prepare(GstAudioSink* base, GstAudioRingBufferSpec* spec)
{
    TestDeviceSink* sink = TEST_DEVICE_SINK(base);
    sink->rate = GST_AUDIO_INFO_RATE(&spec->info);
    sink->bytesPerFrame = GST_AUDIO_INFO_BPF(&spec->info);
    return TRUE;
}

gboolean test_unprepare(GstAudioSink*)
{
    return TRUE;
}

gboolean test_close(GstAudioSink*)
{
    return TRUE;
}

// Takes a segment in the time it would play, so the pipeline runs at a device's pace.
gint test_write(GstAudioSink* base, gpointer, guint length)
{
    TestDeviceSink* sink = TEST_DEVICE_SINK(base);
    // Clears a reset that arrived while no write was running, so that it does not cut this segment
    // short.
    sink->resetting->store(false);
    // At 48000 Hz and 8 bytes per frame, 3840 bytes are 480 frames or 10000 µs, slept in five
    // steps. The max() calls keep a zero from becoming a divisor.
    const gint64 frames = gint64(length) / std::max(1, sink->bytesPerFrame);
    gint64 leftUs = frames * 1000000 / std::max(1, sink->rate);
    while (leftUs > 0 && !sink->resetting->load()) {
        // Steps of at most 2 ms let a reset end the wait soon, where a single sleep would hold up
        // a flush or stop for the whole segment.
        const gint64 step = std::min<gint64>(leftUs, 2000);
        g_usleep(gulong(step));
        leftUs -= step;
    }
    // Reports the whole segment as taken even after a reset, so the base class does not offer the
    // rest again.
    return gint(length);
}

guint test_delay(GstAudioSink*)
{
    // Nothing is queued behind write(), which returns only once the segment's time has passed or a
    // reset came.
    return 0;
}

void test_reset(GstAudioSink* base)
{
    TEST_DEVICE_SINK(base)->resetting->store(true);
}

void test_device_sink_class_init(TestDeviceSinkClass* klass)
{
    GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    GstAudioSinkClass* audio_class = GST_AUDIO_SINK_CLASS(klass);
    gobject_class->set_property = test_set_property;
    gobject_class->get_property = test_get_property;
    gobject_class->finalize = test_finalize;
    g_object_class_install_property(
        gobject_class, PROP_DEVICE,
        g_param_spec_string("device", "Device", "The device to open; null for the default device", nullptr,
                            GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    gst_element_class_add_static_pad_template(element_class, &sink_template);
    gst_element_class_set_static_metadata(element_class, "Test audio device", "Sink/Audio",
                                          "A device sink that can refuse devices or lose them (tests)", "Orvane");
    audio_class->open = test_open;
    audio_class->prepare = test_prepare;
    audio_class->unprepare = test_unprepare;
    audio_class->close = test_close;
    audio_class->write = test_write;
    audio_class->delay = test_delay;
    audio_class->reset = test_reset;
}

void test_device_sink_init(TestDeviceSink* sink)
{
    sink->device = nullptr;
    // Placeholders until prepare stores the negotiated format.
    sink->rate = 48000;
    sink->bytesPerFrame = 8;
    sink->resetting = new std::atomic<bool>(false);
}

} // namespace

namespace plovis::test {

bool registerTestDeviceSink()
{
    // Checked before call_once, so a call that comes too early does not use up the single
    // registration and a later one can still succeed.
    if (!gst_is_initialized())
        return false;
    static std::once_flag once;
    static bool outcome = false;
    std::call_once(once, [] {
        outcome = gst_element_register(nullptr, "plovistestdevicesink", GST_RANK_NONE, test_device_sink_get_type());
    });
    return outcome;
}

void setRefusedTestDevices(const QStringList& devices)
{
    QMutexLocker lock(&registryMutex());
    refusedDevices() = devices;
}

QStringList openedTestDevices()
{
    QMutexLocker lock(&registryMutex());
    return openedDevices();
}

void clearOpenedTestDevices()
{
    QMutexLocker lock(&registryMutex());
    openedDevices().clear();
}

void postTestDeviceLost(GstElement* sink)
{
    if (!sink)
        return;
    // The message takes its own copy of the error, so this one is freed here. Only the bus hears
    // of the loss; the sink's own state is left as it is.
    GError* error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_WRITE, "Test device lost");
    gst_element_post_message(sink, gst_message_new_error(GST_OBJECT(sink), error, "the device went away"));
    g_error_free(error);
}

} // namespace plovis::test
