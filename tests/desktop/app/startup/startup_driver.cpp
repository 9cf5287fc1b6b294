// Runs the controller's real start-up with a scripted operator, chosen by ORVANE_STARTUP_SCENARIO:
//   close        close the controller window once it is shown (exit code of the event loop: 0)
//   exit42       end the event loop with 42
//   inspect      print what the operator sees ("WINDOW", "MESSAGE", "NOTICE" lines), then close
//   throw        let an exception out of the event loop
//   platform     print the Qt platform the windows run on ("PLATFORM" line), then close
// The user folders are isolated by the caller (HOME and XDG variables).
#include "app/startup/startup.h"
#include "app/widgets/uimetrics.h"
#include "controller/maincontrollerroot.h"
#include "platform/process/process.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <stdexcept>

#include <sys/resource.h>

namespace {

QWidget* topLevel(const QString& objectName)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == objectName)
            return widget;
    }
    return nullptr;
}

void printLine(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void scriptOperator()
{
    const QString scenario = qEnvironmentVariable("ORVANE_STARTUP_SCENARIO");
    // Polls until the controller window is visible, so slow machines do not race start-up.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, scenario] {
        QWidget* controller = topLevel(QStringLiteral("controllerWindow"));
        if (!controller || !controller->isVisible())
            return;
        poll->stop();
        if (scenario == QLatin1String("throw")) {
            const rlimit noCore{0, 0}; // the process ends in abort; no core file in the build tree
            setrlimit(RLIMIT_CORE, &noCore);
            throw std::runtime_error("scripted failure");
        }
        if (scenario == QLatin1String("platform"))
            printLine(QStringLiteral("PLATFORM ") + QGuiApplication::platformName());
        if (scenario == QLatin1String("exit42")) {
            QCoreApplication::exit(42);
            return;
        }
        if (scenario == QLatin1String("inspect")) {
            // The reduced window's design minimum width is 760 at the scale of this screen.
            printLine(QStringLiteral("WINDOW minimumWidthMatches=%1 deleteOnClose=%2")
                          .arg(controller->minimumWidth() == uiScaled(760))
                          .arg(controller->testAttribute(Qt::WA_DeleteOnClose)));
            for (QLabel* label : controller->findChildren<QLabel*>()) {
                if (!label->text().isEmpty())
                    printLine(QStringLiteral("MESSAGE ") + label->text());
            }
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                    printLine(QStringLiteral("NOTICE ") + box->text());
            }
            QWidget* program = topLevel(QStringLiteral("programVideoWindow"));
            printLine(QStringLiteral("PROGRAM exists=%1").arg(program != nullptr));
        }
        controller->close();
    });
    poll->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(scriptOperator)

int main(int argc, char** argv)
{
    plovis::platform::terminateProcessNow(runApplication(argc, argv, MainControllerRoot::compose));
}
