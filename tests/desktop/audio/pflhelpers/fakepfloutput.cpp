// A stand-in for orvane-pfl-output, for the tests of the controller side. It appends its
// arguments to $FAKE_PFL_ARGS_FILE (one line, separated by blanks) and behaves as
// $FAKE_PFL_MODE says:
//   run     Running with a heartbeat every 10 ms; ends (state 0) on a stop request or when the
//           parent has ended.
//   slow    as run, but reports Running only after 400 ms.
//   fail    reports Failed with 0x80070005 and waits for the stop request.
//   silent  writes nothing and ignores the stop request (ends after 60 s).
//   stall   Running with one heartbeat, then none; ends on a stop request.
//   orphan  as run, but ignores both the stop request and the parent (ends after 60 s).
//   exit    ends at once with exit code 4.

#include "libs/pfl-ring/pflsectionview.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <unistd.h>

using namespace plovis;

int main(int argc, char** argv)
{
    if (const char* file = std::getenv("FAKE_PFL_ARGS_FILE")) {
        if (FILE* out = std::fopen(file, "a")) {
            for (int i = 1; i < argc; ++i)
                std::fprintf(out, i == 1 ? "%s" : " %s", argv[i]);
            std::fprintf(out, "\n");
            std::fclose(out);
        }
    }
    const char* modeText = std::getenv("FAKE_PFL_MODE");
    const QString mode = QString::fromLatin1(modeText ? modeText : "run");
    if (mode == QLatin1String("exit") || argc != 5)
        return 4;
    const auto view = PflSectionView::open(QString::fromLocal8Bit(argv[1]));
    if (!view)
        return 4;
    PflSharedBlock& block = view->block();
    const pid_t parent = pid_t(std::atoll(argv[3]));
    const std::int64_t start = monotonicNanoseconds();
    const bool ignoreAll = mode == QLatin1String("orphan") || mode == QLatin1String("silent");
    bool running = false;
    while (monotonicNanoseconds() - start < 60000000000LL) {
        const std::int64_t now = monotonicNanoseconds();
        if (mode == QLatin1String("fail")) {
            pflExchange(block.hresult, std::int32_t(0x80070005u));
            pflExchange(block.state, std::uint32_t(PflState::Failed));
        } else if (mode != QLatin1String("silent")) {
            const bool due = mode != QLatin1String("slow") || now - start > 400000000;
            if (due && (!running || mode != QLatin1String("stall")))
                pflStore(block.heartbeatNs, now);
            if (due && !running) {
                pflExchange(block.state, std::uint32_t(PflState::Running));
                running = true;
            }
        }
        if (!ignoreAll && pflLoad(block.stopRequest) != 0)
            break;
        if (!ignoreAll && kill(parent, 0) != 0)
            break;
        usleep(10000);
    }
    if (mode != QLatin1String("fail"))
        pflExchange(block.state, std::uint32_t(PflState::Stopped));
    return 0;
}
