#pragma once

// Helpers shared by the source files of the playlist panel.

#include <QString>
#include <QTimeZone>

// Text from documents for a tooltip: markup-looking text is shown literally.
QString plainTooltip(const QString& text);

// The zone of "time/timeZone" (default "Asia/Tokyo"); the system zone for an id that names none.
QTimeZone clockTimeZoneFromSettings();
