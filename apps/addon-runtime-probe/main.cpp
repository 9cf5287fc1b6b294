#include "runtimeprobe.h"

#include "platform/process/process.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // Before anything can load: a missing dependency of the add-on must fail its load, not wait
    // for an operator to dismiss a dialog.
    plovis::platform::suppressSystemErrorDialogs();
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return plovis::runtimeProbeMain(arguments);
}
