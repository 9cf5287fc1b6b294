#pragma once

// Requests and questions of the main controller that its panels and menus share. GUI thread.

#include "operations/controlleroperations.h"

#include <QString>

class QWidget;

// execute(action, [clip ID as qulonglong]); opens no operation source of its own. A null
// operations object answers Unavailable.
ControllerOperations::Result invokeControllerAction(ControllerOperations* operations,
                                                    ControllerOperations::Action action, quint64 itemId);

// Asks, modally, whether to remove the clip (from the playlist, or with fillerContent from the
// Filler Content library). The name is shown as plain text. True only when Remove was clicked.
bool confirmClipRemoval(QWidget* parent, const QString& clipName, bool fillerContent);
