/*
 * Decides by the suffix after the last dot: "a.b.PNG" passes, while a name without a dot fails.
 */
#include "stillimagefile.h"

#include <QFileInfo>

bool isImageFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0
           || suffix.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0
           || suffix.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0;
}
