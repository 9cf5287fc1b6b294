/*
 * Keeps the project folder and last project in the settings, maps project names to files and back,
 * lists and saves project files, and decides what to open at start-up. Names are checked before a
 * path is built from them, and saves go through a temporary file so that a failed write leaves the
 * earlier project in place. The start-up choice depends on its inputs alone and can be asked
 * repeatedly while waiting for a peer.
 */
#include "app/projectfolders.h"

#include "platform/files/filereplacement.h"
#include "platform/files/regularfiles.h"
#include "app/settingsstore.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString kFolderKey = QStringLiteral("project/folder");
const QString kLastPathKey = QStringLiteral("project/lastPath");

bool isForbiddenNameCharacter(QChar c)
{
    // Both slashes and the colon are included, so a name cannot lead into another folder or drive.
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    return c.unicode() < 0x20 || forbidden.contains(c);
}

} // namespace

QString projectFileSuffix()
{
    return QStringLiteral("orvane");
}

QString defaultProjectsFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir(base).filePath(QStringLiteral("Orvane Projects"));
}

QString projectsFolder()
{
    const QString stored = openSettingsFile()->value(kFolderKey).toString();
    return stored.isEmpty() ? defaultProjectsFolder() : stored;
}

bool setProjectsFolder(const QString& path)
{
    // mkpath also succeeds for a folder that exists; one that cannot be created is never stored.
    if (path.isEmpty() || !QDir().mkpath(path))
        return false;
    return writeSettingChecked(kFolderKey, QDir::cleanPath(path));
}

QString lastProjectPath()
{
    return openSettingsFile()->value(kLastPathKey).toString();
}

void setLastProjectPath(const QString& path)
{
    const std::unique_ptr<QSettings> settings = openSettingsFile();
    // A path given relative to the folder the program was started from (the command line) means
    // another file, or none, at the next start from elsewhere.
    settings->setValue(kLastPathKey, path.isEmpty() ? path : QFileInfo(path).absoluteFilePath());
    // Writes the value out now instead of leaving it to the destructor.
    settings->sync();
}

QString projectNameFromPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    // Only the last suffix is cut: "Show.v2.orvane" gives "Show.v2".
    return QFileInfo(path).completeBaseName();
}

bool isAllowedProjectName(const QString& name)
{
    // The check looks at the trimmed name, so whoever builds a path must trim as well, as
    // projectFilePath does.
    const QString trimmed = name.trimmed();
    // A leading dot also covers "." and "..".
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('.')))
        return false;
    return std::none_of(trimmed.cbegin(), trimmed.cend(), isForbiddenNameCharacter);
}

QString projectFilePath(const QString& folder, const QString& name)
{
    if (!isAllowedProjectName(name))
        return QString();
    // " Gala " becomes "Gala.orvane" in the folder; a refused name has already returned an empty
    // path.
    return QDir(folder).filePath(name.trimmed() + QLatin1Char('.') + projectFileSuffix());
}

QList<ProjectListEntry> listProjects(const QString& folder)
{
    const QDir dir(folder);
    // Left unsorted because the list is ordered by modification time below.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.") + projectFileSuffix()},
                                                  QDir::Files, QDir::Unsorted);
    QList<ProjectListEntry> entries;
    entries.reserve(files.size());
    for (const QFileInfo& info : files) {
        // QDir::Files keeps a link to a FIFO, socket or device: no project could open there.
        if (info.isFile())
            entries.append({info.completeBaseName(), info.absoluteFilePath(), info.lastModified()});
    }
    // Newest first; projects with equal times come in no fixed order.
    std::sort(entries.begin(), entries.end(),
              [](const ProjectListEntry& a, const ProjectListEntry& b) { return a.modified > b.modified; });
    return entries;
}

bool writeProjectFile(const QString& path, const QByteArray& content, QString* errorText)
{
    // The rename of a save would put a plain file in place of a device, FIFO or socket.
    if (const QString problem = plovis::platform::saveTargetProblem(path); !problem.isEmpty()) {
        if (errorText)
            *errorText = problem;
        return false;
    }
    QSaveFile file(path);
    QString reason;
    // A write that takes fewer bytes than given counts as a failure, and the save is then
    // cancelled instead of committed.
    bool written = file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    if (written)
        written = plovis::platform::commitSaveFile(file, &reason);
    else
        file.cancelWriting();
    // The reason from the commit takes precedence; after a failed open or write it is empty and
    // the file's own error is used. On success errorText is left untouched.
    if (!written && errorText)
        *errorText = reason.isEmpty() ? file.errorString() : reason;
    return written;
}

ProjectStartupMode chooseProjectStartupMode(const ProjectStartupInputs& inputs)
{
    // The order of the tests is the priority: an existing given project wins even when sync is on
    // and a peer leads.
    if (inputs.givenProjectExists)
        return ProjectStartupMode::OpenGivenProject;
    if (!inputs.syncEnabled)
        return ProjectStartupMode::ShowProjectList;
    // A decided peer ends the wait at once, whatever time is left.
    if (inputs.peerDecided) {
        if (inputs.peerLeads)
            return ProjectStartupMode::TakeLeaderProject;
        return inputs.lastProjectExists ? ProjectStartupMode::OpenLastProject : ProjectStartupMode::ShowProjectList;
    }
    // With a limit of 5000 ms, 3000 ms elapsed still waits, while 5000 ms goes on to the local
    // choice below. The caller has to ask again with a newer elapsed time.
    if (inputs.elapsedMs < inputs.waitLimitMs)
        return ProjectStartupMode::WaitForPeer;
    return inputs.lastProjectExists ? ProjectStartupMode::OpenLastProject : ProjectStartupMode::ShowProjectList;
}

const char* projectStartupModeName(int mode)
{
    // The mode arrives as a plain int; a number that matches no enumerator gets the empty text
    // after the switch.
    switch (static_cast<ProjectStartupMode>(mode)) {
    case ProjectStartupMode::OpenGivenProject:
        return "open the given project";
    case ProjectStartupMode::WaitForPeer:
        return "wait for the other PC";
    case ProjectStartupMode::TakeLeaderProject:
        return "take the leading PC's project";
    case ProjectStartupMode::OpenLastProject:
        return "open the last project";
    case ProjectStartupMode::ShowProjectList:
        return "show the project list";
    }
    return "";
}
