#pragma once

// A folder whose file system ignores letter case, as on the exFAT sticks operators carry media
// on: a small exFAT image made with mkfs.exfat and mounted through FUSE (exfat-fuse; as root
// through a loop device, which it requires then). Where the tools are missing or mounting is
// refused, isMounted() is false and the caller skips. Unmounted, and the loop device released,
// on destruction.

#include <QString>
#include <QTemporaryDir>

class CaseBlindFolder
{
public:
    CaseBlindFolder();
    ~CaseBlindFolder();
    CaseBlindFolder(const CaseBlindFolder&) = delete;
    CaseBlindFolder& operator=(const CaseBlindFolder&) = delete;

    bool isMounted() const { return mounted_; }
    // The mounted folder; empty when not mounted.
    QString path() const { return mounted_ ? mountPoint_ : QString(); }
    // Why it is not mounted, for the skip message.
    QString problem() const { return problem_; }

private:
    QTemporaryDir temp_;
    QString mountPoint_;
    QString loopDevice_;
    QString problem_;
    bool mounted_ = false;
};
