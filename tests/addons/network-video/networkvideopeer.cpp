// A sender in a process of its own: loads the add-on, publishes one sender and sends a known
// picture and audio block every few milliseconds until its standard input closes.
//   networkvideopeer <add-on file> <sender name> <width> <height>
// Prints the sender's full name on the first line. Frame n has timecode 1000000 + 10·n, picture
// byte i = (i·7 + n) mod 256 (BGRA, stride 4·width) and two channels of three samples,
// interleaved L0 R0 L1 R1 L2 R2 = n + 0.125·(1..6).

#include "addons/network-video/networkvideoapi.h"

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    auto getApi = library ? reinterpret_cast<NvGetApiFunction>(::dlsym(library, "plovis_network_video_get_api")) : nullptr;
    const NetworkVideoApi* api = getApi ? getApi(2) : nullptr;
    if (!api)
        return 3;
    char error[256] = {};
    NvContext* context = api->nvCreateContext(error, sizeof error);
    NvSender sender = context ? api->nvCreateSender(context, argv[2]) : nullptr;
    const char* fullName = sender ? api->nvSenderSourceName(context, sender) : nullptr;
    if (!fullName) {
        std::fprintf(stderr, "no sender: %s\n", error);
        return 4;
    }
    std::printf("%s\n", fullName);
    std::fflush(stdout);

    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    std::vector<std::uint8_t> picture(std::size_t(width) * 4 * std::size_t(height));
    for (long n = 0;; ++n) {
        for (std::size_t i = 0; i < picture.size(); ++i)
            picture[i] = std::uint8_t((i * 7 + std::size_t(n)) & 0xff);
        const std::int64_t timecode = 1000000 + 10 * n;
        const NvVideoFrame video{picture.data(), width, height, 4 * width, 60, 1, 1, timecode};
        api->nvSendVideo(context, sender, &video);
        float sound[6];
        for (int i = 0; i < 6; ++i)
            sound[i] = float(n) + 0.125f * float(i + 1);
        const NvAudioFrame audio{sound, 48000, 2, 3, timecode};
        api->nvSendAudio(context, sender, &audio);
        pollfd input{0, POLLIN, 0};
        if (::poll(&input, 1, 5) > 0) {
            char byte;
            if (::read(0, &byte, 1) <= 0)
                break;
        }
    }
    api->nvDestroySender(context, sender);
    api->nvDestroyContext(context);
    ::dlclose(library);
    return 0;
}
