#include "displayactivityguard.h"

#include "platform/displayawake/displayawake.h"

#include <QCoreApplication>
#include <QDebug>

DisplayActivityGuard::DisplayActivityGuard(QCoreApplication* application)
    : m_application(application)
    , m_inhibitor(plovis::platform::createDisplayAwakeInhibitor())
{
    const QString name = QCoreApplication::applicationName();
    // The answer comes from the inhibitor's worker (a hung bus must not hold up start-up); the
    // log is safe from any thread.
    const auto outcome = [](bool held, const QString& error) {
        if (held)
            return;
        qWarning("DISPLAY_ACTIVITY failed to request display/system wakefulness");
        if (!error.isEmpty())
            qDebug().noquote() << QStringLiteral("DISPLAY_ACTIVITY %1").arg(error);
    };
    if (m_inhibitor)
        m_inhibitor->inhibit(name.isEmpty() ? QStringLiteral("Orvane") : name,
                             QStringLiteral("Live playout is running"), outcome);
    else
        outcome(false, QString());
    if (m_application)
        m_application->installNativeEventFilter(this);
}

DisplayActivityGuard::~DisplayActivityGuard()
{
    if (m_application)
        m_application->removeNativeEventFilter(this);
    if (m_inhibitor)
        m_inhibitor->release(); // without waiting for the bus
    m_inhibitor.reset();
}

bool DisplayActivityGuard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    // The screen-saver command exists only as a Windows message; X11 and Wayland events pass.
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    Q_UNUSED(result);
    return false;
}
