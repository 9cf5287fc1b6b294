#include "controller/closerequestsignals.h"

#include "controller/controllerlog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void closeRequestSignalHandler(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds an unread request; the byte may be dropped.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

// Creates the pipe and installs both handlers once per process.
bool installHandlersOnce()
{
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] {
        if (::pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
            qCWarning(lcController, "Could not create the close-request pipe: %s", std::strerror(errno));
            return;
        }
        struct sigaction action {};
        action.sa_handler = closeRequestSignalHandler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        installed = ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
        // SIGHUP is the starting terminal closing: at its default it would end the program on the
        // spot, mid-show, without the orderly shutdown. Started under nohup, the operator chose to
        // outlive the terminal.
        struct sigaction hangup {};
        if (installed && ::sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN)
            installed = ::sigaction(SIGHUP, &action, nullptr) == 0;
        if (!installed)
            qCWarning(lcController, "Could not install the SIGTERM/SIGINT/SIGHUP handlers: %s", std::strerror(errno));
    });
    return installed;
}

} // namespace

CloseRequestSignals::CloseRequestSignals(std::function<void()> requestClose, QObject* parent)
    : QObject(parent)
    , requestClose_(std::move(requestClose))
{
    if (!installHandlersOnce())
        return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &CloseRequestSignals::drain);
}

CloseRequestSignals::~CloseRequestSignals() = default;

void CloseRequestSignals::drain()
{
    char buffer[64];
    bool received = false;
    while (::read(signalPipe[0], buffer, sizeof buffer) > 0)
        received = true;
    if (received && requestClose_)
        requestClose_();
}
