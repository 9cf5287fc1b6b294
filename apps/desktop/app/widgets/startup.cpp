/*
 * Constructs a QApplication on the caller's arguments and returns 0.
 */
#include "startup.h"

#include <QApplication>

int runApplication(int& argc, char** argv)
{
    QApplication app(argc, argv);
    return 0;
}
