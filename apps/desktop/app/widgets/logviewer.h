#pragma once

// The log viewer: a separate window of the controller that shows the newest application log
// records as readable lines, filters them by level and search text, follows new records live,
// saves the shown lines to a text file and opens the folder of the automatic log files. It also
// carries the log's debug-mode switch.
//
// Everything is built and wired by installLogViewer; the viewer keeps no object of its own and
// lives as long as the parent widget. GUI thread only, except the export's file write, which
// runs as a BackgroundIoQueue job.

class BackgroundIoQueue;
class QMenu;
class QWidget;

namespace plovis {

class UiLanguageManager;

// Adds "showLogAction" and the checkable "debugModeAction" to the menu (in this order) and builds
// the hidden viewer window "logViewer" as a top-level child of parent. languages may be null
// (texts are then set once); without a queue the viewer makes its own, owned by its window.
void installLogViewer(QMenu* menu, QWidget* parent, UiLanguageManager* languages, BackgroundIoQueue* queue);

} // namespace plovis
