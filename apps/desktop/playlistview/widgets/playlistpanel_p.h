#pragma once

// Helpers shared by the source files of the playlist panel.

#include <QString>

// Text from documents for a tooltip: markup-looking text is shown literally.
QString plainTooltip(const QString& text);
