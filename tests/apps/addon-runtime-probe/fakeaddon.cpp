// A network video add-on whose table and answers come from environment variables read at call
// time, so one library serves every probe case. FAKE_ADDON_NO_API / FAKE_ADDON_NO_STATUS builds
// leave out one export.

#include "addons/network-video/networkvideoapi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Hands a loading program a function table and a runtime status, both decided by environment
// variables on each call. The table is refilled in static storage on every accepted request, and
// its entries create and destroy one shared context object. With no variable set, the answers are
// version 2, size 104, status 0 and empty text.
struct NvContext
{
};

namespace {

const char* variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool isSet(const char* name)
{
    return std::getenv(name) != nullptr;
}

NvContext g_context;
[[maybe_unused]] NetworkVideoApi g_api{};
std::string g_id;

[[maybe_unused]] NvContext* createContext(char* errorText, std::uint32_t errorTextSize)
{
    if (isSet("FAKE_CREATE_ERROR")) {
        std::snprintf(errorText, errorTextSize, "%s", variable("FAKE_CREATE_ERROR"));
        return nullptr;
    }
    return &g_context;
}

[[maybe_unused]] void destroyContext(NvContext* context)
{
    if (context == &g_context && isSet("FAKE_DESTROYED_FILE")) {
        if (FILE* file = std::fopen(variable("FAKE_DESTROYED_FILE"), "w"))
            std::fclose(file);
    }
}

} // namespace

extern "C" {

#ifndef FAKE_ADDON_NO_API
__attribute__((visibility("default"))) const NetworkVideoApi* plovis_network_video_get_api(std::int32_t version)
{
    if (version != 2 || isSet("FAKE_API_NULL"))
        return nullptr;
    g_api.version = isSet("FAKE_API_VERSION") ? std::uint32_t(std::atoi(variable("FAKE_API_VERSION"))) : 2;
    g_api.size = isSet("FAKE_API_SIZE") ? std::uint32_t(std::atoi(variable("FAKE_API_SIZE"))) : 104;
    // The table's id points into this global string, so the string is assigned before c_str() is
    // taken and outlives the call; the next request may invalidate the pointer.
    g_id = isSet("FAKE_API_ID") ? variable("FAKE_API_ID") : "orvane-network-video-addon";
    g_api.id = g_id.c_str();
    g_api.nvCreateContext = isSet("FAKE_NO_CREATE") ? nullptr : createContext;
    g_api.nvDestroyContext = destroyContext;
    return &g_api;
}
#endif

#ifndef FAKE_ADDON_NO_STATUS
__attribute__((visibility("default"))) std::int32_t plovis_addon_runtime_status_v1(char* message, std::uint32_t messageSize)
{
    // The fill leaves no terminating zero, so the reader has to bound the text by the buffer size
    // itself.
    if (isSet("FAKE_STATUS_FILL"))
        std::memset(message, 'a', messageSize);
    else
        std::snprintf(message, messageSize, "%s", variable("FAKE_STATUS_TEXT"));
    return std::int32_t(std::atoi(variable("FAKE_STATUS")));
}
#endif

} // extern "C"
