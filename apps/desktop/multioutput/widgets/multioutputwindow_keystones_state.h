#pragma once

// The screen keystone table of the multi-output window's keystone window.

#include <QList>
#include <QPointer>
#include <QWidget>

namespace plovis {

struct MultiOutputKeystoneState
{
    QList<QWidget*> tableWidgets;  // every widget of the current table rows

    // The keystone window normally dies with the window's parent (or the dialog that hosts it).
    // A window built without a parent would leak it, so while the keystone window has no parent
    // when the window goes, it goes with the window.
    struct ParentlessKeystoneWindow
    {
        QPointer<QWidget> widget;

        ParentlessKeystoneWindow() = default;
        ParentlessKeystoneWindow(const ParentlessKeystoneWindow&) = delete;
        ParentlessKeystoneWindow& operator=(const ParentlessKeystoneWindow&) = delete;
        ~ParentlessKeystoneWindow();
    };
    ParentlessKeystoneWindow ownedWindow;
};

} // namespace plovis
