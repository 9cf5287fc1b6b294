#pragma once

// The "Output 2" and "Output 3" submenus of the Fullscreen menu in the multi-output mode: per
// extra output deck, always on top, minimise, its display and its aspect ratio, reached only
// through ViewMenuHooks. Rebuilt at every opening of the Fullscreen menu, so a language change
// shows at the next one.
//
// Owned by ViewMenuController (a child), which lends it its hooks and its controller window and
// puts the submenus into its Fullscreen menu. GUI thread only.

#include "outputwindows/widgets/viewmenuhooks.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QMenu;
class QScreen;
class QWidget;

namespace plovis {

class ViewMenuExtraOutputs : public QObject
{
    Q_OBJECT

public:
    // hooks belongs to the owner and outlives this object; raiseControllerWindow brings the
    // controller window back up after an output leaves its screen or its top.
    ViewMenuExtraOutputs(const ViewMenuHooks& hooks, QWidget* controllerWindow,
                         std::function<void()> raiseControllerWindow, QObject* parent);

    // Takes the submenus of the last rebuild out of the Fullscreen menu and deletes them later.
    void removeMenus(QMenu* fullscreenMenu);
    // Appends "Output 2" and "Output 3" (with each deck's summary) to the Fullscreen menu.
    void addMenus(QMenu* fullscreenMenu);
    // One deck's items (index 0 = OUT2, 1 = OUT3), or the line saying why it has none.
    void fillMenu(QMenu* menu, int index);

private:
    void fillDisplays(QMenu* menu, int index, QWidget* window, QScreen* controllerScreen);
    void fillScaling(QMenu* menu, int index);

    const ViewMenuHooks& hooks;
    QPointer<QWidget> controllerWindow;
    std::function<void()> raiseControllerWindow;
    QList<QPointer<QMenu>> menus;
};

} // namespace plovis
