#pragma once

// The EDIT scan log "orvane-edit-scan.log" in the per-user log folder (the application log's,
// or "logs" below the local application data folder before the log runs). One line per call:
// ISO local time with milliseconds, a space, the text. When the file passes 1 MiB it moves to
// "orvane-edit-scan.log.1" (replacing the older one). A line that cannot be written is lost.
// Any thread; the EDIT session writes from the GUI thread only.

#include <QString>

QString editScanLogPath();
void appendEditScanLog(const QString& text);
