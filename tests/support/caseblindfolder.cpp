#include "support/caseblindfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <optional>

#include <unistd.h>

namespace {

constexpr int kToolWaitMs = 20000;
constexpr qint64 kImageBytes = qint64(32) << 20;

// The tool's trimmed standard output, or none when it is missing, fails or hangs.
std::optional<QString> run(const QString& program, const QStringList& arguments, QString* problem)
{
    QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(program, {"/sbin", "/usr/sbin"});
    if (found.isEmpty()) {
        *problem = program + " is not installed";
        return std::nullopt;
    }
    QProcess process;
    process.start(found, arguments);
    if (!process.waitForFinished(kToolWaitMs)) {
        process.kill();
        process.waitForFinished(kToolWaitMs);
        *problem = program + " did not finish";
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *problem = program + ": " + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return std::nullopt;
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

} // namespace

CaseBlindFolder::CaseBlindFolder()
{
    const QString image = temp_.filePath("stick.img");
    mountPoint_ = temp_.filePath("stick");
    QFile file(image);
    if (!temp_.isValid() || !QDir().mkpath(mountPoint_) || !file.open(QIODevice::WriteOnly) || !file.resize(kImageBytes)) {
        problem_ = "no image file";
        return;
    }
    file.close();
    if (!run("mkfs.exfat", {image}, &problem_))
        return;
    QString device = image;
    // As root exfat-fuse mounts block devices only.
    if (::geteuid() == 0) {
        const std::optional<QString> loop = run("losetup", {"--find", "--show", image}, &problem_);
        if (!loop)
            return;
        loopDevice_ = *loop;
        device = loopDevice_;
    }
    if (!run("mount.exfat-fuse", {device, mountPoint_}, &problem_))
        return;
    mounted_ = true;
}

CaseBlindFolder::~CaseBlindFolder()
{
    QString ignored;
    if (mounted_ && !run("fusermount", {"-u", mountPoint_}, &ignored))
        run("umount", {"-l", mountPoint_}, &ignored);
    if (!loopDevice_.isEmpty())
        run("losetup", {"-d", loopDevice_}, &ignored);
}
