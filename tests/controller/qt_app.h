#pragma once
// The one QCoreApplication of a test program, created on first use on the main thread.

#include <QCoreApplication>

inline QCoreApplication& TestApp() {
    static int argc = 1;
    static char name[] = "controller_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}
