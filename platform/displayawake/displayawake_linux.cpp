#include "displayawake.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QStringList>

#include <atomic>

namespace plovis::platform {
namespace {

const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// Desktops differ in where they put the object; KDE serves both, some others only the second.
const QStringList kScreenSaverPaths = {QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver")};
constexpr int kCallTimeoutMs = 3000;

class ScreenSaverInhibitor final : public DisplayAwakeInhibitor
{
public:
    ~ScreenSaverInhibitor() override { release(); }

    bool inhibit(const QString& applicationName, const QString& reason, QString* error) override
    {
        release();
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            setError(error, QStringLiteral("no session bus: %1").arg(bus.lastError().message()));
            return false;
        }
        for (const QString& path : kScreenSaverPaths) {
            QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, path, kScreenSaverInterface,
                                                               QStringLiteral("Inhibit"));
            call << applicationName << reason;
            const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
            if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1
                && reply.arguments().constFirst().metaType().id() == QMetaType::UInt) {
                m_cookie = reply.arguments().constFirst().toUInt();
                m_path = path;
                m_held = true;
                takeSleepLock(applicationName, reason);
                return true;
            }
            setError(error, reply.type() == QDBusMessage::ErrorMessage
                                ? QStringLiteral("%1: %2").arg(reply.errorName(), reply.errorMessage())
                                : QStringLiteral("unexpected reply to Inhibit"));
            const QDBusError::ErrorType type = QDBusError(reply).type();
            if (type != QDBusError::UnknownObject && type != QDBusError::UnknownMethod)
                break;
        }
        return false;
    }

    void release() override
    {
        m_sleepLock = QDBusUnixFileDescriptor(); // closing the descriptor ends the logind block
        if (!m_held)
            return;
        m_held = false;
        QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, m_path, kScreenSaverInterface,
                                                           QStringLiteral("UnInhibit"));
        call << m_cookie;
        QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
    }

    bool isHeld() const override { return m_held; }

private:
    static void setError(QString* error, const QString& text)
    {
        if (error)
            *error = text;
    }

    // Best effort: without logind the screen saver inhibition alone has to do.
    void takeSleepLock(const QString& applicationName, const QString& reason)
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
            m_sleepLock = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
    }

    QString m_path;
    uint m_cookie = 0;
    bool m_held = false;
    QDBusUnixFileDescriptor m_sleepLock;
};

std::atomic<DisplayAwakeInhibitorFactory> g_factory{nullptr};

} // namespace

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
