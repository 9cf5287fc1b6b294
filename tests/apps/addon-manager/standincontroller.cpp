// A stand-in controller, installed as "orvane" beside a real add-on manager. Every run appends
// its arguments as one JSON array line to "../controller-runs.jsonl" (beside the installation).
// A run without "--addon-restart-complete" hands over through restartWithAddonManager and
// appends {"handover": true|false, "error": ..., "ms": its duration} before it ends.

#include "apps/desktop/addons/addonrestart.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

void record(const QJsonDocument& document)
{
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/../controller-runs.jsonl"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(document.toJson(QJsonDocument::Compact) + '\n');
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    record(QJsonDocument(QJsonArray::fromStringList(arguments)));
    if (arguments.contains(QStringLiteral("--addon-restart-complete")))
        return 0;
    QString error;
    QElapsedTimer elapsed;
    elapsed.start();
    const bool handedOver = restartWithAddonManager(QCoreApplication::applicationDirPath(), arguments,
                                                    QDir::currentPath(), &error);
    record(QJsonDocument(QJsonObject{{QStringLiteral("handover"), handedOver}, {QStringLiteral("error"), error},
                                       {QStringLiteral("ms"), elapsed.nsecsElapsed() / 1e6}}));
    return handedOver ? 0 : 1;
}
