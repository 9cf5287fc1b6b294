// Loads the stand-in runtime, initialises it and ends the process with the runtime still
// loaded, so that its unload handler runs at process exit.
//   ndistandin_exit_child <runtime file>

#include "libs/ndi-standin/ndiv6.h"

#include <dlfcn.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    auto load = library ? reinterpret_cast<plovis::ndi::LoadFunction>(::dlsym(library, plovis::ndi::kLoadFunctionName))
                        : nullptr;
    const plovis::ndi::V6* api = load ? load() : nullptr;
    if (!api || !api->initialize())
        return 3;
    return 0;
}
