// Writes the valid packages of the ZIP builder into the folder given on the command line: the
// seed corpus of the package fuzz target, generated rather than kept in the tree.

#include "../addonzipbuilder.h"

#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder))
        return 1;
    using namespace addontest;
    ZipArchivePlan stored = minimalPackage();
    for (ZipEntryPlan& entry : stored.entries)
        entry.method = 0;
    const bool written = writeBytes(folder + QStringLiteral("/minimal.orvaneaddon"), buildZip(minimalPackage()))
                         && writeBytes(folder + QStringLiteral("/full.orvaneaddon"), buildZip(fullPackage()))
                         && writeBytes(folder + QStringLiteral("/stored.orvaneaddon"), buildZip(stored));
    return written ? 0 : 1;
}
