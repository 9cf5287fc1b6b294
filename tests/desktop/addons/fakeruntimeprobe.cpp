// A stand-in for orvane-addon-runtime-probe. It takes the real probe's command line and reads its
// script from the "add-on" file: directive lines, then "output" and the bytes to print.
//   exit <code>    exit code (default 0)
//   sleep <ms>     wait before printing (a large value stands for a probe that never answers)
//   until <path>   wait before printing until the file exists (the test says when to answer)
//   crash          end abnormally after printing
//   pad <n>        print n spaces after the output
//   deathsignal <path>  write the signal this process gets when its parent ends (0: none)
// A command line that differs from the real probe's ends with exit code 1 and no output.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include <sys/prctl.h>

int main(int argc, char** argv)
{
    if (argc != 5 || std::strcmp(argv[1], "--kind") != 0 || std::strcmp(argv[2], "network-video") != 0
        || std::strcmp(argv[3], "--addon-file") != 0)
        return 1;
    std::ifstream file(argv[4], std::ios::binary);
    const std::string script((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    int exitCode = 0;
    long sleepMs = 0;
    long pad = 0;
    bool crash = false;
    std::string gate;
    std::string output;
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        if (line == "output") {
            output.assign(std::istreambuf_iterator<char>(lines), std::istreambuf_iterator<char>());
            break;
        }
        std::istringstream words(line);
        std::string directive;
        words >> directive;
        if (directive == "exit")
            words >> exitCode;
        else if (directive == "sleep")
            words >> sleepMs;
        else if (directive == "until")
            words >> gate;
        else if (directive == "pad")
            words >> pad;
        else if (directive == "crash")
            crash = true;
        else if (directive == "deathsignal") {
            std::string path;
            words >> path;
            int signal = -1;
            prctl(PR_GET_PDEATHSIG, &signal);
            std::ofstream(path) << signal;
        }
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    while (!gate.empty() && !std::ifstream(gate).good())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::fwrite(output.data(), 1, output.size(), stdout);
    for (long i = 0; i < pad; ++i)
        std::fputc(' ', stdout);
    std::fflush(stdout);
    if (crash)
        std::abort();
    return exitCode;
}
