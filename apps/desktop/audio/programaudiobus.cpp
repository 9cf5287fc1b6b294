#include "audio/programaudiobus.h"

#include "audio/programaudiooutput.h"

#include <QMetaObject>
#include <QObject>

ProgramAudioBus::ProgramAudioBus()
    : invokeContext(new QObject)
{
}

ProgramAudioBus::~ProgramAudioBus()
{
    release();
}

void ProgramAudioBus::install(GstBus* bus, BusCallback busCallback, gpointer userData, ProgramAudioOutput* owner)
{
    callbacks = std::make_shared<Callbacks>();
    callbacks->context = invokeContext;
    callbacks->owner = owner;
    callbacks->busCallback = busCallback;
    callbacks->userData = userData;
    gst_bus_set_sync_handler(bus, syncHandler, new std::shared_ptr<Callbacks>(callbacks),
                             [](gpointer data) { delete static_cast<std::shared_ptr<Callbacks>*>(data); });
}

void ProgramAudioBus::release()
{
    delete invokeContext;
    invokeContext = nullptr;
    callbacks.reset();
}

GstBusSyncReply ProgramAudioBus::syncHandler(GstBus* bus, GstMessage* message, gpointer userData)
{
    // The bus holds its handler's data for the length of every call: no reference is taken
    // here for each of the meters' messages.
    const std::shared_ptr<Callbacks>& callbacks = *static_cast<std::shared_ptr<Callbacks>*>(userData);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_LATENCY) {
        std::lock_guard lock(callbacks->mutex);
        if (callbacks->context && !callbacks->latencyUpdateQueued) {
            callbacks->latencyUpdateQueued = true;
            const bool queued = QMetaObject::invokeMethod(
                callbacks->context,
                [callbacks] {
                    ProgramAudioOutput* owner = nullptr;
                    {
                        std::lock_guard inner(callbacks->mutex);
                        callbacks->latencyUpdateQueued = false;
                        owner = callbacks->owner;
                    }
                    if (owner)
                        owner->updateLatency();
                },
                Qt::QueuedConnection);
            if (!queued)
                callbacks->latencyUpdateQueued = false;
        }
    }
    return callbacks->busCallback ? callbacks->busCallback(bus, message, callbacks->userData) : GST_BUS_PASS;
}

void ProgramAudioBus::detach(GstBus* bus)
{
    if (callbacks) {
        std::lock_guard lock(callbacks->mutex);
        callbacks->context = nullptr;
        callbacks->owner = nullptr;
    }
    if (bus)
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
}
