#pragma once

// Where projects live and how they are named, listed and chosen at start-up. A project is one
// playlist document "<name>.orvane" in the projects folder; the main controller reads and writes
// its content, this file only decides folders, names and paths. The two settings
// ("project/folder", "project/lastPath") are read and written through a fresh settings store on
// every call; nothing is cached. GUI thread.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// "orvane" (without the dot).
QString projectFileSuffix();

// "Orvane Projects" in the writable Documents location (the home folder when there is none).
QString defaultProjectsFolder();
// "project/folder" when set, else defaultProjectsFolder(); returned as stored, not created.
QString projectsFolder();
// Creates the folder with its parents and stores its clean form; true only when the folder
// exists and the store reports no error. An empty path or an uncreatable folder changes nothing.
bool setProjectsFolder(const QString& path);

// "project/lastPath": the project file opened or saved last; empty when none.
QString lastProjectPath();
// Stores the path and syncs; a failed write is noticed only when the value is read back.
void setLastProjectPath(const QString& path);

// The complete base name of the file (everything before the last dot); empty for an empty path.
QString projectNameFromPath(const QString& path);

// True when the trimmed name may name a project file: not empty, not starting with a dot (a
// hidden file would never be listed), no control character and none of < > : " / \ | ? *.
bool isAllowedProjectName(const QString& name);
// folder/<trimmed name>.orvane, or an empty text when the name is not allowed.
QString projectFilePath(const QString& folder, const QString& name);

struct ProjectListEntry
{
    QString name;       // complete base name
    QString path;       // absolute file path
    QDateTime modified; // last modification
};

// The folder's visible "*.orvane" files (letter case ignored; no folders), newest first.
// Files with equal times come in no particular order. A missing folder gives an empty list.
QList<ProjectListEntry> listProjects(const QString& folder);

// Writes a project document so that an existing file is replaced only by a complete new one
// (temporary file, then rename). False with errorText (may be null) when anything failed.
bool writeProjectFile(const QString& path, const QByteArray& content, QString* errorText = nullptr);

// The facts that decide what start-up does about projects.
struct ProjectStartupInputs
{
    bool givenProjectExists = false; // "--open-project" named a path that exists
    bool syncEnabled = false;        // the two-machine sync link is switched on
    bool peerDecided = false;        // this PC's role towards the other PC is settled
    bool peerLeads = false;          // the other PC leads and this one follows
    qint64 elapsedMs = 0;            // since the start-up decision began
    qint64 waitLimitMs = 0;          // how long to wait for the other PC (3000 at start-up)
    bool lastProjectExists = false;  // "project/lastPath" is set and exists
};

enum class ProjectStartupMode : int {
    OpenGivenProject = 0,
    WaitForPeer = 1,
    TakeLeaderProject = 2,
    OpenLastProject = 3,
    ShowProjectList = 4,
};

ProjectStartupMode chooseProjectStartupMode(const ProjectStartupInputs& inputs);
// The log text of a mode ("show the project list", ...); "" for any other value.
const char* projectStartupModeName(int mode);
