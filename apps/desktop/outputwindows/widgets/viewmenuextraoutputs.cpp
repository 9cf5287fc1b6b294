#include "outputwindows/widgets/viewmenuextraoutputs.h"

#include "multioutput/widgets/screendisplayname.h"
#include "outputwindows/widgets/viewmenucontroller.h"
#include "outputwindows/widgets/windowtopmost.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>

#include <utility>

namespace plovis {

namespace {

constexpr auto kNoScreen = "*none*";

} // namespace

ViewMenuExtraOutputs::ViewMenuExtraOutputs(const ViewMenuHooks& hooks, QWidget* controllerWindow,
                                           std::function<void()> raiseControllerWindow, QObject* parent)
    : QObject(parent)
    , hooks(hooks)
    , controllerWindow(controllerWindow)
    , raiseControllerWindow(std::move(raiseControllerWindow))
{
}

void ViewMenuExtraOutputs::removeMenus(QMenu* fullscreenMenu)
{
    for (const QPointer<QMenu>& menu : std::as_const(menus)) {
        if (!menu)
            continue;
        fullscreenMenu->removeAction(menu->menuAction());
        menu->deleteLater();
    }
    menus.clear();
}

void ViewMenuExtraOutputs::addMenus(QMenu* fullscreenMenu)
{
    for (int index = 0; index < 2; ++index) {
        QString title = qtTrId("multi_output.output_title").arg(index + 2);
        const QString summary = hooks.outputSummary ? hooks.outputSummary(index) : QString();
        if (!summary.isEmpty())
            title += QStringLiteral(" (%1)").arg(summary);
        auto* menu = new QMenu(plainMenuText(title), fullscreenMenu);
        menu->setObjectName(QStringLiteral("fullscreenOutput%1Menu").arg(index + 2));
        fullscreenMenu->addMenu(menu);
        fillMenu(menu, index);
        menus.append(menu);
    }
}

void ViewMenuExtraOutputs::fillMenu(QMenu* menu, int index)
{
    if (!menu)
        return;
    if (hooks.outputEnabled && !hooks.outputEnabled(index)) {
        menu->addAction(qtTrId("menu.view.fullscreen.output_off"))->setEnabled(false);
        return;
    }
    if (!hooks.outputOnDisplay || !hooks.outputOnDisplay(index)) {
        menu->addAction(qtTrId("menu.view.fullscreen.not_display"))->setEnabled(false);
        return;
    }
    QWidget* window = hooks.outputWindow ? hooks.outputWindow(index) : nullptr;
    QScreen* controllerScreen = screenOfWidget(controllerWindow);
    QScreen* outputScreen = window && window->isVisible() ? screenOfWidget(window) : nullptr;
    const QPointer<QWidget> guardedWindow(window);

    QAction* onTop = menu->addAction(qtTrId("menu.view.fullscreen.always_on_top"));
    onTop->setCheckable(true);
    onTop->setChecked(isWindowTopmost(window));
    onTop->setEnabled(window && outputScreen && outputScreen != controllerScreen);
    connect(onTop, &QAction::toggled, this, [this, guardedWindow](bool on) {
        if (guardedWindow && !setWindowTopmost(guardedWindow, on))
            qWarning("Could not change the output window always-on-top state.");
        if (!on)
            raiseControllerWindow();
    });
    QAction* minimize = menu->addAction(qtTrId("menu.view.fullscreen.minimize"));
    minimize->setEnabled(window && window->isVisible() && !window->isMinimized());
    connect(minimize, &QAction::triggered, this, [guardedWindow] {
        if (guardedWindow)
            guardedWindow->showMinimized();
    });
    menu->addSeparator();
    fillDisplays(menu, index, window, controllerScreen);
    fillScaling(menu, index);
}

void ViewMenuExtraOutputs::fillDisplays(QMenu* menu, int index, QWidget* window, QScreen* controllerScreen)
{
    QMenu* displays = menu->addMenu(qtTrId("menu.view.fullscreen.display_target_window"));
    auto* group = new QActionGroup(displays);
    group->setExclusive(true);
    const QString assigned = hooks.outputScreenName ? hooks.outputScreenName(index) : QString();
    QAction* none = displays->addAction(qtTrId("settings.video_output.display_none"));
    none->setCheckable(true);
    none->setChecked(assigned == QLatin1String(kNoScreen));
    group->addAction(none);
    connect(none, &QAction::triggered, this, [this, index] {
        if (hooks.setOutputScreenName)
            hooks.setOutputScreenName(index, QLatin1String(kNoScreen));
    });
    const QPointer<QWidget> guardedWindow(window);
    for (QScreen* screen : QGuiApplication::screens()) {
        QAction* action = displays->addAction(plainMenuText(displayName(screen)));
        action->setCheckable(true);
        action->setChecked(screen->name() == assigned);
        group->addAction(action);
        const bool isControllerScreen = screen == controllerScreen;
        connect(action, &QAction::triggered, this,
                [this, index, isControllerScreen, guardedWindow, name = screen->name()] {
                    if (guardedWindow && isControllerScreen && isWindowTopmost(guardedWindow))
                        setWindowTopmost(guardedWindow, false);
                    if (hooks.setOutputScreenName)
                        hooks.setOutputScreenName(index, name);
                    if (isControllerScreen)
                        raiseControllerWindow();
                });
    }
}

void ViewMenuExtraOutputs::fillScaling(QMenu* menu, int index)
{
    QMenu* scaling = menu->addMenu(qtTrId("settings.video_output.scaling"));
    auto* group = new QActionGroup(scaling);
    group->setExclusive(true);
    const bool fit = hooks.outputFitsAspect && hooks.outputFitsAspect(index);
    for (const bool itemFits : {false, true}) {
        QAction* action = scaling->addAction(
            qtTrId(itemFits ? "settings.video_output.scaling_fit" : "settings.video_output.scaling_stretch"));
        action->setCheckable(true);
        action->setChecked(itemFits == fit);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, index, itemFits] {
            if (hooks.setOutputFitsAspect)
                hooks.setOutputFitsAspect(index, itemFits);
        });
    }
}

} // namespace plovis
