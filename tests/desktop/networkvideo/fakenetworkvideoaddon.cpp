// An add-on whose function table the test shapes: fake_addon_set_form picks what the next
// plovis_network_video_get_api returns and what its context creation answers.

#include "addons/network-video/networkvideoapi.h"

#include <cstring>

namespace {

// The test passes these as bare integers through fake_addon_set_form, so the numbers must stay in
// step with the rows of its table.
enum Form {
    Valid = 0,
    Size103 = 1,
    Size120 = 2,
    IdOneLetterOff = 3,
    NullCapture = 4,
    ContextError1024 = 5,
    NullTable = 6,
    ContextErrorEmpty = 7,
    Version1 = 8,
};

int form = Valid;
// Contexts alive now: only a successful creation adds one, so a load followed by a release must
// bring it back to its earlier value.
int contextCount = 0;

struct FakeContext {};
FakeContext theContext;

NvContext* createContext(char* errorText, std::uint32_t errorTextSize)
{
    // With a 1024-byte buffer the last index is 1023 and 1023 % 26 is 9, so the text ends in 'j'
    // and a reader must stop at the buffer size.
    if (form == ContextError1024) {
        // Fills the whole buffer, no NUL.
        for (std::uint32_t i = 0; i < errorTextSize; ++i)
            errorText[i] = char('a' + i % 26);
        return nullptr;
    }
    if (form == ContextErrorEmpty)
        return nullptr;
    ++contextCount;
    return reinterpret_cast<NvContext*>(&theContext);
}
void destroyContext(NvContext*) { --contextCount; }
std::int32_t enumerate(NvContext*, NvSourceCallback, void*) { return 1; }
NvSender createSender(NvContext*, const char*) { return nullptr; }
void destroySender(NvContext*, NvSender) {}
const char* sourceName(NvContext*, NvSender) { return nullptr; }
void sendVideo(NvContext*, NvSender, const NvVideoFrame*) {}
void sendAudio(NvContext*, NvSender, const NvAudioFrame*) {}
NvReceiver createReceiver(NvContext*, const char*, std::int32_t) { return nullptr; }
void destroyReceiver(NvContext*, NvReceiver) {}
std::int32_t capture(NvContext*, NvReceiver, std::int32_t, NvVideoCallback, NvAudioCallback, void*, std::uint32_t)
{
    return 0;
}

// Both are static because the caller gets pointers into them. Each call that returns a table
// rewrites them, so a table pointer kept from an earlier call shows the newest form.
NetworkVideoApi table;
char idText[32];

} // namespace

extern "C" __attribute__((visibility("default"))) void fake_addon_set_form(int value)
{
    // Context creation reads the form again, so it has to stay unchanged from fetching the table
    // until the context is made.
    form = value;
}

extern "C" __attribute__((visibility("default"))) int fake_addon_context_count()
{
    return contextCount;
}

extern "C" __attribute__((visibility("default"))) const NetworkVideoApi* plovis_network_video_get_api(std::int32_t)
{
    if (form == NullTable)
        return nullptr;
    // Either id is 26 characters plus the NUL, which fits the 32 bytes. The wrong one has the same
    // length, so only a comparison of the text can tell them apart.
    std::strcpy(idText, form == IdOneLetterOff ? "orvane-network-video-addan" : "orvane-network-video-addon");
    // The values follow the member order of NetworkVideoApi. Each form spoils one value and leaves
    // the others valid, so a refusal can be traced to that value alone.
    table = NetworkVideoApi{form == Version1 ? 1u : 2u,
                            form == Size103 ? 103u : form == Size120 ? 120u : 104u,
                            idText,
                            createContext,
                            destroyContext,
                            enumerate,
                            createSender,
                            destroySender,
                            sourceName,
                            sendVideo,
                            sendAudio,
                            createReceiver,
                            destroyReceiver,
                            form == NullCapture ? nullptr : capture};
    return &table;
}
