#include "edit/session/editscanlog.h"

#include "app/applog.h"
#include "platform/files/regularfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr qint64 kScanLogLimitBytes = 1024 * 1024;

} // namespace

QString editScanLogPath()
{
    QString folder = currentLogDirectory();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/logs");
    return QDir(folder).filePath(QStringLiteral("orvane-edit-scan.log"));
}

void appendEditScanLog(const QString& text)
{
    const QString path = editScanLogPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (QFileInfo(path).size() >= kScanLogLimitBytes) {
        const QString older = path + QStringLiteral(".1");
        QFile::remove(older);
        QFile::rename(path, older);
    }
    QFile file;
    // Called on the GUI thread: a FIFO at the name must not hold the controller in the open.
    if (!plovis::platform::openRegularFileForAppending(file, path, nullptr))
        return;
    file.write((QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + text + QLatin1Char('\n'))
                   .toUtf8());
}
