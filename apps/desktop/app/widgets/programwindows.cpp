/*
 * Places the two top-level windows and answers the output settings. Both show functions go through
 * placeWindowOnScreen, which sets the geometry on the native window as well as on the widget. The
 * 4K decision is kept as a property of the application object, so that a settings change takes
 * effect only in the next run.
 */
#include "programwindows.h"

#include "app/settingsstore.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <QWindow>

namespace {
constexpr char kProgramOutput4kProperty[] = "video.startupProgramOutput4k";
}

QScreen* programOutputScreen()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        if (screen != primary)
            return screen;
    }
    return primary;
}

void placeWindowOnScreen(QWidget* window, QScreen* screen, const QRect& rectangle)
{
    if (!window || !screen)
        return;
    // Asking for the id forces the native window into being; before that windowHandle may be null
    // and there would be nothing to assign to a screen.
    window->winId();
    if (QWindow* handle = window->windowHandle()) {
        handle->setScreen(screen);
        handle->setGeometry(rectangle);
    }
    window->setGeometry(rectangle);
}

void showProgramWindow(QWidget* window, QScreen* screen)
{
    if (!window)
        return;
    if (!screen) {
        window->showFullScreen();
        return;
    }
    const QRect geometry = screen->geometry();
    placeWindowOnScreen(window, screen, geometry);
    window->show();
    // Placed again after show, since showing can let the window system move or resize the window.
    placeWindowOnScreen(window, screen, geometry);
    window->raise();
}

void showControllerWindow(QWidget* window)
{
    if (!window)
        return;
    window->adjustSize();
    // Never smaller than the minimum hint: hints of 800x500 and 900x400 give 900x500.
    window->resize(window->sizeHint().expandedTo(window->minimumSizeHint()));
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        QRect rectangle(QPoint(0, 0), window->size());
        rectangle.moveCenter(primary->availableGeometry().center());
        placeWindowOnScreen(window, primary, rectangle);
    }
    // The centred rectangle set above remains the normal geometry, to which the window returns
    // when it is no longer maximised.
    window->showMaximized();
}

bool startupProgramOutput4k(bool optionSet)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // The first call decides: once a value is stored, a later call gets it back whatever its
    // optionSet says.
    const QVariant stored = app->property(kProgramOutput4kProperty);
    if (stored.isValid())
        return stored.toBool();
    bool decision = optionSet;
    if (!decision) {
        const auto store = openSettingsFile();
        decision = readProgramOutput4k(*store);
    }
    app->setProperty(kProgramOutput4kProperty, decision);
    return decision;
}

bool readProgramOutput4k(QSettings& store)
{
    return store.value(QStringLiteral("video/programOutput4k"), false).toBool();
}

bool readExternalOutputDisabled(QSettings& store)
{
    return store.value(QStringLiteral("video/externalOutputDisabled"), false).toBool();
}
