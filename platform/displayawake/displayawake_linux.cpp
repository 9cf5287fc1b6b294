#include "displayawake.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QStringList>

#include <atomic>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <sys/stat.h>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace plovis::platform {
namespace {

const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// Desktops differ in where they put the object; KDE serves both, some others only the second.
const QStringList kScreenSaverPaths = {QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver")};
constexpr int kCallTimeoutMs = 3000;

// What the worker thread owns. The inhibitor hands it tasks and may be gone before they ran: the
// worker keeps this alive, runs what is queued, gives back what it holds and ends by itself.
struct WorkerState
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool finishing = false;
    std::atomic<bool> held{false};

    // Worker thread only.
    QString connectionName;
    QString path;
    uint cookie = 0;
    bool screenSaverHeld = false;
    QDBusUnixFileDescriptor sleepLock;
    xcb_connection_t* xServer = nullptr; // holds the X server's screen saver suspended while open

    void post(std::function<void()> task)
    {
        std::lock_guard lock(mutex);
        tasks.push_back(std::move(task));
        wake.notify_one();
    }
};

void runWorker(std::shared_ptr<WorkerState> state)
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return !state->tasks.empty() || state->finishing; });
            if (state->tasks.empty())
                break;
            task = std::move(state->tasks.front());
            state->tasks.pop_front();
        }
        task();
    }
    if (!state->connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(state->connectionName);
}

QString callError(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ErrorMessage
        ? QStringLiteral("%1: %2").arg(reply.errorName(), reply.errorMessage())
        : QStringLiteral("unexpected reply to Inhibit");
}

// Best effort: without logind the screen saver inhibition alone has to do.
void takeSleepLock(WorkerState& state, const QString& applicationName, const QString& reason)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << applicationName << reason << QStringLiteral("block");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        state.sleepLock = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
}

// The X server blanks its monitors on its own idle timers (the screen saver, DPMS) whatever the
// desktop offers: without a ScreenSaver service (a bare window manager) they went dark after ten
// minutes without input, ON AIR output included. A suspend holds both timers for as long as the
// connection that asked stays open, so it also ends with the process.
bool suspendXScreenSaver(WorkerState& state, QString* error)
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        *error = QStringLiteral("no X display");
        return false;
    }
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const auto fail = [connection, error](const QString& text) {
        xcb_disconnect(connection);
        *error = text;
        return false;
    };
    if (xcb_connection_has_error(connection))
        return fail(QStringLiteral("X display %1 could not be opened").arg(QString::fromLocal8Bit(display)));
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_screensaver_id);
    if (!extension || !extension->present)
        return fail(QStringLiteral("the X server has no screen saver extension"));
    xcb_screensaver_query_version_reply_t* version =
        xcb_screensaver_query_version_reply(connection, xcb_screensaver_query_version(connection, 1, 1), nullptr);
    // Suspend came with version 1.1.
    const bool suspendable = version && (version->server_major_version > 1
                                         || (version->server_major_version == 1 && version->server_minor_version >= 1));
    std::free(version);
    if (!suspendable)
        return fail(QStringLiteral("the X server's screen saver cannot be suspended"));
    if (xcb_generic_error_t* refused = xcb_request_check(connection, xcb_screensaver_suspend_checked(connection, 1))) {
        std::free(refused);
        return fail(QStringLiteral("the X server refused to suspend its screen saver"));
    }
    // A suspend leaves a running saver on: monitors already dark wake as they would for input.
    xcb_force_screen_saver(connection, XCB_SCREEN_SAVER_RESET);
    xcb_flush(connection);
    state.xServer = connection;
    return true;
}

void resumeXScreenSaver(WorkerState& state)
{
    if (!state.xServer)
        return;
    xcb_screensaver_suspend(state.xServer, 0);
    xcb_flush(state.xServer);
    xcb_disconnect(state.xServer);
    state.xServer = nullptr;
}

// Asks the desktop's ScreenSaver service (and logind).
bool inhibitOnSessionBus(WorkerState& state, const QString& applicationName, const QString& reason, QString* error)
{
    const QString address = sessionBusAddress(qgetenv("DBUS_SESSION_BUS_ADDRESS"), qgetenv("XDG_RUNTIME_DIR"));
    if (address.isEmpty()) {
        *error = QStringLiteral("no session bus: no address, and none is started");
        return false;
    }
    if (state.connectionName.isEmpty()) {
        static std::atomic<int> counter{0};
        state.connectionName = QStringLiteral("orvane-displayawake-%1").arg(++counter);
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address, state.connectionName);
    if (!bus.isConnected()) {
        *error = QStringLiteral("no session bus: %1").arg(bus.lastError().message());
        return false;
    }
    for (const QString& path : kScreenSaverPaths) {
        QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, path, kScreenSaverInterface,
                                                           QStringLiteral("Inhibit"));
        call << applicationName << reason;
        const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1
            && reply.arguments().constFirst().metaType().id() == QMetaType::UInt) {
            state.cookie = reply.arguments().constFirst().toUInt();
            state.path = path;
            state.screenSaverHeld = true;
            takeSleepLock(state, applicationName, reason);
            return true;
        }
        *error = callError(reply);
        const QDBusError::ErrorType type = QDBusError(reply).type();
        if (type != QDBusError::UnknownObject && type != QDBusError::UnknownMethod)
            break;
    }
    return false;
}

void inhibitOnWorker(WorkerState& state, const QString& applicationName, const QString& reason,
                     const DisplayAwakeInhibitor::Outcome& outcome)
{
    QString busError;
    QString xError;
    // Both are asked: the desktop's service may blank on its own timers, the X server on its.
    const bool busHeld = inhibitOnSessionBus(state, applicationName, reason, &busError);
    const bool xHeld = suspendXScreenSaver(state, &xError);
    const bool held = busHeld || xHeld;
    state.held.store(held);
    if (outcome)
        outcome(held, held ? QString() : busError + QStringLiteral("; ") + xError);
}

void releaseOnWorker(WorkerState& state)
{
    state.sleepLock = QDBusUnixFileDescriptor(); // closing the descriptor ends the logind block
    state.held.store(false);
    resumeXScreenSaver(state);
    if (!state.screenSaverHeld)
        return;
    state.screenSaverHeld = false;
    QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, state.path, kScreenSaverInterface,
                                                       QStringLiteral("UnInhibit"));
    call << state.cookie;
    QDBusConnection(state.connectionName).call(call, QDBus::Block, kCallTimeoutMs);
}

class ScreenSaverInhibitor final : public DisplayAwakeInhibitor
{
public:
    ScreenSaverInhibitor()
        : m_state(std::make_shared<WorkerState>())
    {
        try {
            std::thread(runWorker, m_state).detach();
            m_started = true;
        } catch (const std::system_error&) {
        }
    }

    ~ScreenSaverInhibitor() override
    {
        release();
        std::lock_guard lock(m_state->mutex);
        m_state->finishing = true;
        m_state->wake.notify_one();
    }

    void inhibit(const QString& applicationName, const QString& reason, Outcome outcome) override
    {
        release();
        if (!m_started) {
            if (outcome)
                outcome(false, QStringLiteral("could not start the display inhibition worker"));
            return;
        }
        m_state->post([state = m_state.get(), applicationName, reason, outcome = std::move(outcome)] {
            inhibitOnWorker(*state, applicationName, reason, outcome);
        });
    }

    void release() override
    {
        if (m_started)
            m_state->post([state = m_state.get()] { releaseOnWorker(*state); });
    }

    bool isHeld() const override { return m_state->held.load(); }

private:
    std::shared_ptr<WorkerState> m_state;
    bool m_started = false;
};

std::atomic<DisplayAwakeInhibitorFactory> g_factory{nullptr};

} // namespace

QString sessionBusAddress(const QByteArray& sessionBusVariable, const QByteArray& runtimeDirectory)
{
    // libdbus would start a session bus of its own for "autolaunch:" (and for no address at all)
    // and leave it running after the program ends.
    if (!sessionBusVariable.isEmpty())
        return sessionBusVariable.contains("autolaunch:") ? QString() : QString::fromLocal8Bit(sessionBusVariable);
    if (runtimeDirectory.isEmpty())
        return QString();
    const QByteArray socket = runtimeDirectory + "/bus";
    struct stat status {};
    if (::stat(socket.constData(), &status) != 0 || !S_ISSOCK(status.st_mode))
        return QString();
    return QStringLiteral("unix:path=") + QFile::decodeName(socket);
}

std::unique_ptr<DisplayAwakeInhibitor> createDisplayAwakeInhibitor()
{
    if (const DisplayAwakeInhibitorFactory factory = g_factory.load())
        return factory();
    return std::make_unique<ScreenSaverInhibitor>();
}

void setDisplayAwakeInhibitorFactory(DisplayAwakeInhibitorFactory factory)
{
    g_factory.store(factory);
}

} // namespace plovis::platform
