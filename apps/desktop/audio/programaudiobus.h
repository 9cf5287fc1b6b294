#pragma once

// The bus hookup of the ON AIR audio pipeline: the owner's sync handler installed on the bus,
// and a latency message turned into one queued latency update on the GUI thread. Owned by
// ProgramAudioOutput; install() and release() on the GUI thread, detach() on any thread, the
// handler on streaming threads (it only queues work).

#include <gst/gst.h>

#include <memory>
#include <mutex>

class ProgramAudioOutput;
class QObject;

class ProgramAudioBus
{
public:
    using BusCallback = GstBusSyncReply (*)(GstBus* bus, GstMessage* message, gpointer userData);

    // The sync handler's context; held by this object and by the bus (the handler's user data),
    // so a message posted during teardown finds it alive.
    struct Callbacks
    {
        std::mutex mutex;                    // guards context, owner and latencyUpdateQueued
        QObject* context = nullptr;          // null after detach()
        ProgramAudioOutput* owner = nullptr; // null after detach()
        BusCallback busCallback = nullptr;   // fixed after creation
        gpointer userData = nullptr;         // fixed after creation
        bool latencyUpdateQueued = false;    // one queued latency update at most
    };

    ProgramAudioBus();
    ~ProgramAudioBus();
    ProgramAudioBus(const ProgramAudioBus&) = delete;
    ProgramAudioBus& operator=(const ProgramAudioBus&) = delete;

    // Installs the handler on bus; a latency message calls owner->updateLatency() on the GUI
    // thread, every message then goes to busCallback.
    void install(GstBus* bus, BusCallback busCallback, gpointer userData, ProgramAudioOutput* owner);
    // No message reaches the owner or busCallback any more (bus may be null).
    void detach(GstBus* bus);
    // Drops the queueing context and the handler's context (after detach()).
    void release();

private:
    static GstBusSyncReply syncHandler(GstBus* bus, GstMessage* message, gpointer userData);

    std::shared_ptr<Callbacks> callbacks;
    QObject* invokeContext = nullptr;
};
