#include "displayactivityguard.h"

#include "platform/displayawake/displayawake.h"

#include <QCoreApplication>
#include <QDebug>

DisplayActivityGuard::DisplayActivityGuard(QCoreApplication* application)
    : m_application(application)
{
    auto inhibitor = plovis::platform::createDisplayAwakeInhibitor();
    QString error;
    const QString name = QCoreApplication::applicationName();
    if (inhibitor && inhibitor->inhibit(name.isEmpty() ? QStringLiteral("Orvane") : name,
                                        QStringLiteral("Live playout is running"), &error)) {
        m_inhibitor = std::move(inhibitor);
    } else {
        qWarning("DISPLAY_ACTIVITY failed to request display/system wakefulness");
        if (!error.isEmpty())
            qDebug().noquote() << QStringLiteral("DISPLAY_ACTIVITY %1").arg(error);
    }
    if (m_application)
        m_application->installNativeEventFilter(this);
}

DisplayActivityGuard::~DisplayActivityGuard()
{
    if (m_application)
        m_application->removeNativeEventFilter(this);
    if (m_inhibitor)
        m_inhibitor->release();
}

bool DisplayActivityGuard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    // The screen-saver command exists only as a Windows message; X11 and Wayland events pass.
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    Q_UNUSED(result);
    return false;
}
