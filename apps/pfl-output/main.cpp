/*
 * Drops the program name from the arguments and exits with pflOutputMain's code.
 */
#include "pfloutputmain.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return pflOutputMain(arguments);
}
