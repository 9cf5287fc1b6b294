// Test helper, started as another process by the add-on hand-over tests.
//   --hold-lock <path>: takes the lock file, prints "locked", holds it until standard input ends.
//   anything else: a stand-in add-on manager. It writes its arguments as a JSON array to
//   "manager-args.json" in its working folder, then acts by ORVANE_TEST_MANAGER_MODE:
//   "ready" sets the event of "--ready-event=" and exits 0; "hang" waits without setting it
//   until the event is gone; otherwise it exits 2 at once.

#include "platform/namedevent/namedevent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>
#include <QThread>

#include <cstdio>

namespace {

int holdLock(const QString& path)
{
    QLockFile lock(path);
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        std::fputs("failed\n", stdout);
        return 1;
    }
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    QFile input;
    if (input.open(stdin, QIODevice::ReadOnly)) {
        while (!input.read(64).isEmpty()) {
        }
    }
    return 0;
}

int fakeManager(const QStringList& arguments)
{
    QSaveFile record(QDir::current().filePath(QStringLiteral("manager-args.json")));
    if (!record.open(QIODevice::WriteOnly))
        return 4;
    record.write(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact));
    if (!record.commit())
        return 4;
    const QString mode = qEnvironmentVariable("ORVANE_TEST_MANAGER_MODE");
    if (mode != QLatin1StringView("ready") && mode != QLatin1StringView("hang"))
        return 2;
    const QString prefix = QStringLiteral("--ready-event=");
    QString eventName;
    for (const QString& argument : arguments) {
        if (argument.startsWith(prefix))
            eventName = argument.mid(prefix.size());
    }
    if (mode == QLatin1StringView("hang")) {
        // Never sets the event; ends once the controller has given up and removed it.
        for (int i = 0; i < 200 && plovis::platform::NamedEvent::open(eventName); ++i)
            QThread::msleep(50);
        return 0;
    }
    const auto event = plovis::platform::NamedEvent::open(eventName);
    return event && event->set() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 2 && arguments.at(0) == QLatin1StringView("--hold-lock"))
        return holdLock(arguments.at(1));
    return fakeManager(arguments);
}
