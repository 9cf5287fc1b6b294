// A controller process for the lifetime tests: starts the PFL program given as its argument
// through EditPflOutput, prints the program's process id on a line of its own and then runs
// until it is killed. With "--list" before the program, runs it as the device list program of
// an AudioOutputDeviceMonitor instead (the program says its own id).

#include "audio/audiooutputdevicemonitor.h"
#include "audio/editpfloutput.h"

#include "libs/pfl-ring/editpflfeed.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--list") {
        AudioOutputDeviceMonitor monitor(nullptr, QString::fromLocal8Bit(argv[2]));
        return application.exec();
    }
    if (argc != 2)
        return 2;
    auto feed = std::make_shared<plovis::EditPflFeed>();
    plovis::EditPflOutput output(feed, nullptr, QString::fromLocal8Bit(argv[1]));
    output.setDeviceId(QStringLiteral("dev"));
    output.setEnabled(true);
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        if (output.programProcessId() > 0) {
            std::printf("%lld\n", static_cast<long long>(output.programProcessId()));
            std::fflush(stdout);
            report.stop();
        }
    });
    report.start(10);
    return application.exec();
}
