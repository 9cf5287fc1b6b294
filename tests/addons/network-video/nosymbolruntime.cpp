// A loadable library under the runtime's file name that offers no entry point.
extern "C" __attribute__((visibility("default"))) int orvane_not_a_network_video_runtime()
{
    return 0;
}
