// The secondary machine of the kill test as a process of its own: a link to the primary on
// 127.0.0.1 and a media transfer that wants one file of the primary. Arguments: base port, sync
// folder, the primary's path of the file. Exits 0 once the file is in place, 3 after 60 s.

#include "linkpair.h"
#include "sync/syncmediatransfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>

using namespace plovis::sync;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 4;
    const int port = args.at(1).toInt();
    const QString root = args.at(2);
    const QString copy = root + "/primary/ROOT" + QDir::cleanPath(args.at(3));

    SyncLink link;
    SyncMediaTransfer::Hooks hooks;
    hooks.syncRoot = [&] { return root; };
    hooks.projectFiles = [&] { return QStringList{copy}; };
    SyncMediaTransfer transfer(link, hooks);
    transfer.setRole(SyncRole::Secondary);
    QObject::connect(&transfer, &SyncMediaTransfer::fileReady, &app, [&] { app.exit(0); });
    QObject::connect(&transfer, &SyncMediaTransfer::transferError, [](const QString&, const QString& detail) {
        std::fprintf(stderr, "transfer error: %s\n", qPrintable(detail));
    });
    QString error;
    if (!link.start(test::linkConfig(SyncRole::Secondary, port), &error)) {
        std::fprintf(stderr, "link: %s\n", qPrintable(error));
        return 5;
    }
    QTimer::singleShot(60000, &app, [&] { app.exit(3); });
    return app.exec();
}
