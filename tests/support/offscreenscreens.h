#pragma once

#include "support/userfolders.h"

#include <QApplication>
#include <QByteArray>
#include <QTest>

namespace plovis::test {

// Gives the offscreen platform the screens of a JSON text ({"screens": [{"name", "x", "y",
// "width", "height", "logicalDpi", "logicalBaseDpi", "dpr"}, ...]}) through a configuration file
// in the isolated home, unless the run chose another platform. After isolateUserFolders(), before
// the application object exists. False when the file cannot be written.
bool useOffscreenScreens(const QByteArray& screensJson);

} // namespace plovis::test

// The widgets test main of testmain.h on the offscreen screens of screensJson.
#define PLOVIS_TEST_MAIN_WITH_SCREENS(TestObject, screensJson)                    \
    int main(int argc, char** argv)                                               \
    {                                                                             \
        plovis::test::isolateUserFolders();                                       \
        if (!plovis::test::useOffscreenScreens(screensJson))                      \
            return 2;                                                             \
        QApplication app(argc, argv);                                             \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                  \
        TestObject tc;                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                \
        return QTest::qExec(&tc, argc, argv);                                     \
    }
