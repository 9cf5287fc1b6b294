#include "media/backgroundpriority.h"

#include "media/picturesizeguard.h"

#include <QtGlobal>

#include <cerrno>
#include <system_error>
#include <thread>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// A GstTaskPool that gives each streaming task a thread of its own at background priority.
// GStreamer joins every task it pushed (gst_task_join) before the task is pushed again.
struct BackgroundTaskPool {
    GstTaskPool parent;
};
struct BackgroundTaskPoolClass {
    GstTaskPoolClass parent_class;
};

G_DEFINE_TYPE(BackgroundTaskPool, background_task_pool, GST_TYPE_TASK_POOL)

// The base class would make a GLib thread pool here; this pool has none.
void prepareNothing(GstTaskPool*, GError**) {}
void cleanupNothing(GstTaskPool*) {}

gpointer pushTask(GstTaskPool*, GstTaskPoolFunction function, gpointer data, GError** error)
{
    try {
        return new std::thread([function, data] {
            plovis::lowerCurrentThreadPriority();
            function(data);
        });
    } catch (const std::system_error& failure) {
        g_set_error(error, GST_CORE_ERROR, GST_CORE_ERROR_THREAD, "Could not start a background streaming thread: %s",
                    failure.what());
        return nullptr;
    }
}

void joinTask(GstTaskPool*, gpointer id)
{
    auto* thread = static_cast<std::thread*>(id);
    if (thread->joinable())
        thread->join();
    delete thread;
}

void disposeTask(GstTaskPool*, gpointer id)
{
    auto* thread = static_cast<std::thread*>(id);
    if (thread->joinable())
        thread->detach();
    delete thread;
}

void background_task_pool_class_init(BackgroundTaskPoolClass* klass)
{
    GstTaskPoolClass* pool = GST_TASK_POOL_CLASS(klass);
    pool->prepare = prepareNothing;
    pool->cleanup = cleanupNothing;
    pool->push = pushTask;
    pool->join = joinTask;
    pool->dispose_handle = disposeTask;
}

void background_task_pool_init(BackgroundTaskPool*) {}

// One pool for the process, never freed: tasks hold references to it anyway.
GstTaskPool* backgroundTaskPool()
{
    static GstTaskPool* const pool = [] {
        auto* created = GST_TASK_POOL(g_object_new(background_task_pool_get_type(), nullptr));
        gst_object_ref_sink(created);
        return created;
    }();
    return pool;
}

// In the thread that starts the task, before it starts: the new task gets the background pool.
GstBusSyncReply moveNewTasksToBackground(GstBus*, GstMessage* message, gpointer)
{
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_STREAM_STATUS)
        return GST_BUS_PASS;
    GstStreamStatusType type = GST_STREAM_STATUS_TYPE_CREATE;
    GstElement* owner = nullptr;
    gst_message_parse_stream_status(message, &type, &owner);
    if (type != GST_STREAM_STATUS_TYPE_CREATE)
        return GST_BUS_PASS;
    const GValue* value = gst_message_get_stream_status_object(message);
    if (value && G_VALUE_HOLDS(value, GST_TYPE_TASK))
        gst_task_set_pool(GST_TASK(g_value_get_object(value)), backgroundTaskPool());
    return GST_BUS_PASS;
}

void limitDecoderThreads(GstBin*, GstBin*, GstElement* element, gpointer)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory || !gst_element_factory_list_is_type(factory, GST_ELEMENT_FACTORY_TYPE_DECODER))
        return;
    plovis::setDecoderThreads(element, plovis::decoderThreadsProperty(element), 1);
}

} // namespace

namespace plovis {

void lowerCurrentThreadPriority()
{
#if defined(Q_OS_WIN)
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
#else
    // Raising one's own nice value needs no privilege; a failure leaves the thread as it was.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), backgroundNice);
#endif
}

int currentThreadNice()
{
#if defined(Q_OS_WIN)
    return 0;
#else
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
    return errno == 0 ? nice : 0;
#endif
}

void runStreamingAtBackgroundPriority(GstElement* pipeline)
{
    if (!pipeline)
        return;
    GstBus* bus = gst_element_get_bus(pipeline);
    if (!bus)
        return;
    gst_bus_set_sync_handler(bus, moveNewTasksToBackground, nullptr, nullptr);
    gst_object_unref(bus);
}

void decodeSingleThreaded(GstElement* bin)
{
    if (bin && GST_IS_BIN(bin))
        g_signal_connect(bin, "deep-element-added", G_CALLBACK(limitDecoderThreads), nullptr);
}

} // namespace plovis
