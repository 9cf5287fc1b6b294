#pragma once

// Test entry points. They isolate the user folders before the application object exists
// and pick the offscreen platform unless the test run chose another (Xvfb runs set xcb).

#include "userfolders.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>

// PLOVIS_TEST_MAIN needs Qt Widgets, which a widget-free test does not link.
#if __has_include(<QApplication>)
#include <QApplication>
#endif

#define PLOVIS_TEST_MAIN_IMPL(AppClass, TestObject)                                \
    int main(int argc, char** argv)                                               \
    {                                                                             \
        plovis::test::isolateUserFolders();                                       \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                       \
            qputenv("QT_QPA_PLATFORM", "offscreen");                              \
        AppClass app(argc, argv);                                                 \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                  \
        TestObject tc;                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                \
        return QTest::qExec(&tc, argc, argv);                                     \
    }

// Widgets available.
#define PLOVIS_TEST_MAIN(TestObject) PLOVIS_TEST_MAIN_IMPL(QApplication, TestObject)
// Gui without widgets.
#define PLOVIS_TEST_GUI_MAIN(TestObject) PLOVIS_TEST_MAIN_IMPL(QGuiApplication, TestObject)
// Core only.
#define PLOVIS_TEST_GUILESS_MAIN(TestObject) PLOVIS_TEST_MAIN_IMPL(QCoreApplication, TestObject)
