// Usage: tst_process_exit_child <marker folder> <exit code>
#include "platform/process/process.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string markerFolder;

void writeMarker(const char* name)
{
    const std::string path = markerFolder + "/" + name;
    if (FILE* file = std::fopen(path.c_str(), "w"))
        std::fclose(file);
}

struct StaticWithDestructor
{
    ~StaticWithDestructor() { writeMarker("static-destructor"); }
};
StaticWithDestructor staticObject;

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    markerFolder = argv[1];
    std::atexit([] { writeMarker("atexit"); });
    // Buffered output must still arrive: terminateProcessNow flushes first.
    std::fputs("flushed-before-exit", stdout);
    plovis::platform::terminateProcessNow(std::atoi(argv[2]));
}
