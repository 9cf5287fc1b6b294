#pragma once

// The screen keystone table of the multi-output window's keystone window.

#include <QList>
#include <QWidget>

namespace plovis {

struct MultiOutputKeystoneState
{
    QList<QWidget*> tableWidgets;  // every widget of the current table rows
};

} // namespace plovis
