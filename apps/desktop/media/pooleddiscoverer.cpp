/*
 * Lends GStreamer discoverers to probing jobs and takes healthy ones back into a mutex-guarded
 * pool shared by the whole process. A job calls open first, then discoverUri as often as it needs;
 * the destructor decides whether the discoverer is pooled or released, going by how those
 * discoveries ended.
 */
#include "media/pooleddiscoverer.h"

#include "media/picturesizeguard.h"

#include <mutex>
#include <vector>

namespace {

struct Pool {
    std::mutex lock;
    std::vector<GstDiscoverer*> idle;
};

// Never freed: the discoverers kept stay reachable until the process ends.
Pool& pool()
{
    static Pool* const instance = new Pool;
    return *instance;
}

} // namespace

PooledDiscoverer::~PooledDiscoverer()
{
    if (!discoverer_)
        return;
    if (reusable_) {
        Pool& shared = pool();
        std::lock_guard guard(shared.lock);
        if (int(shared.idle.size()) < poolSize) {
            shared.idle.push_back(discoverer_);
            return;
        }
    }
    g_object_unref(discoverer_);
}

// Calling it again while a discoverer is held changes nothing, not even the timeout.
bool PooledDiscoverer::open(GstClockTime timeoutNs, GError** error)
{
    if (discoverer_)
        return true;
    {
        Pool& shared = pool();
        std::lock_guard guard(shared.lock);
        if (!shared.idle.empty()) {
            discoverer_ = shared.idle.back();
            shared.idle.pop_back();
        }
    }
    // A pooled discoverer still carries the timeout of its last job, so it is set anew; its
    // picture guard was attached when it was made.
    if (discoverer_) {
        g_object_set(discoverer_, "timeout", guint64(timeoutNs), nullptr);
        return true;
    }
    discoverer_ = gst_discoverer_new(timeoutNs, error);
    if (!discoverer_)
        return false;
    // The discoverer decodes what it finds; a disguised picture is refused before that.
    plovis::guardPictureSizes(discoverer_);
    return true;
}

GstDiscovererInfo* PooledDiscoverer::discoverUri(const char* uri, GError** error)
{
    if (!discoverer_)
        return nullptr;
    GError* local = nullptr;
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer_, uri, &local);
    // One bad answer is final: nothing sets the flag back, so a later OK does not return this
    // discoverer to the pool.
    if (!info || local || gst_discoverer_info_get_result(info) != GST_DISCOVERER_OK)
        reusable_ = false;
    if (error)
        *error = local;
    else
        g_clear_error(&local);
    return info;
}

int PooledDiscoverer::idleCount()
{
    Pool& shared = pool();
    std::lock_guard guard(shared.lock);
    return int(shared.idle.size());
}
