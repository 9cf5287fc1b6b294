// The controller's real start-up with a scripted operator, chosen by ORVANE_CONTROLLER_SCENARIO.
// Every scenario first waits until the controller window shows the project given with
// "--open-project" in its title, then:
//   inspect      prints "WINDOW ..." lines, writes a screenshot of the whole screen to
//                ORVANE_SCREENSHOT (when set), then presses the window's close button
//   menu-exit    chooses File > Exit
//   ctrl-q       presses Ctrl+Q in the controller window
//   close-button presses the window's close button (the window system's close request)
//   signal       prints "READY" and waits for the caller's SIGTERM or SIGINT
//   never-idle   a worker that never becomes idle and a 1500 ms deadline, then the close button
#include "app/startup/startup.h"
#include "controller/orderlyshutdown.h"
#include "controller/shutdowndeadline.h"
#include "platform/process/process.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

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

QAction* exitEntry(QWidget* window)
{
    auto* menu = window->findChild<QMenu*>(QStringLiteral("fileMenu"));
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text().section(QLatin1Char('\t'), 0, 0) == QLatin1String("Exit"))
            return action;
    }
    return nullptr;
}

void inspect(QWidget* window)
{
    auto* bar = window->findChild<QMenuBar*>(QStringLiteral("applicationMenuBar"));
    printLine(QStringLiteral("WINDOW mapped=%1 exposed=%2 menuBar=%3 width=%4 height=%5 minimumWidth=%6")
                  .arg(window->isVisible())
                  .arg(window->windowHandle() && window->windowHandle()->isExposed())
                  .arg(bar && bar->isVisible())
                  .arg(window->width())
                  .arg(window->height())
                  .arg(window->minimumWidth()));
    printLine(QStringLiteral("TITLE ") + window->windowTitle());
    if (auto* area = window->findChild<QWidget*>(QStringLiteral("footerMessageArea"))) {
        for (QLabel* label : area->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty())
                printLine(QStringLiteral("FOOTER ") + label->text());
        }
    }
    const QString screenshot = qEnvironmentVariable("ORVANE_SCREENSHOT");
    if (!screenshot.isEmpty() && window->screen()) {
        // The whole screen as the display server shows it, not the widget's own rendering.
        const bool saved = window->screen()->grabWindow(0).save(screenshot);
        // And the window alone at full size, for a closer look.
        window->grab().save(QString(screenshot).replace(QLatin1String(".png"), QLatin1String("_window.png")));
        printLine(QStringLiteral("SCREENSHOT saved=%1").arg(saved));
    }
}

void act(const QString& scenario, QWidget* window)
{
    if (scenario == QLatin1String("inspect")) {
        inspect(window);
        window->windowHandle()->close();
    } else if (scenario == QLatin1String("menu-exit")) {
        if (QAction* exit = exitEntry(window))
            exit->trigger();
    } else if (scenario == QLatin1String("ctrl-q")) {
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    } else if (scenario == QLatin1String("signal")) {
        printLine(QStringLiteral("READY"));
    } else {
        window->windowHandle()->close();
    }
}

void scriptOperator()
{
    const QString scenario = qEnvironmentVariable("ORVANE_CONTROLLER_SCENARIO");
    if (scenario == QLatin1String("never-idle")) {
        setShutdownIdleCheckForTests([] { return false; });
        setShutdownDeadlineOverrideMs(1500);
    }
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, scenario] {
        QWidget* window = topLevel(QStringLiteral("controllerWindow"));
        if (!window || !window->isVisible() || !window->windowHandle() || !window->windowHandle()->isExposed()
            || !window->windowTitle().contains(QLatin1String("Demo")))
            return;
        poll->stop();
        // One more turn, so the window has painted what it shows.
        QTimer::singleShot(200, window, [scenario, window] { act(scenario, window); });
    });
    poll->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(scriptOperator)

int main(int argc, char** argv)
{
    plovis::platform::terminateProcessNow(runApplication(argc, argv));
}
