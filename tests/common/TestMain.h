#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

// Ends the work a test may have left running (the pool that converts pictures, deferred
// deletions that hold network or keyring jobs) while the application still exists, so none of
// it runs into the teardown of what it uses.
void endWorkerThreads();

// Tests draw offscreen unless QT_QPA_PLATFORM says otherwise, started by hand as under CTest.
void useOffscreenUnlessTold();

// QTEST_MAIN and QTEST_GUILESS_MAIN, with the test object gone and the worker threads ended
// before main returns.
#define ORVANE_TEST_MAIN_WITH(TestObject, Application)                                                                 \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        useOffscreenUnlessTold();                                                                                      \
        QTest::Internal::callInitMain<TestObject>();                                                                   \
        Application app(argc, argv);                                                                                   \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        int result = 0;                                                                                                \
        {                                                                                                              \
            TestObject tc;                                                                                             \
            QTEST_SET_MAIN_SOURCE_PATH                                                                                 \
            result = QTest::qExec(&tc, argc, argv);                                                                    \
        }                                                                                                              \
        endWorkerThreads();                                                                                            \
        return result;                                                                                                 \
    }

#define ORVANE_TEST_MAIN(TestObject) ORVANE_TEST_MAIN_WITH(TestObject, QApplication)
#define ORVANE_TEST_GUILESS_MAIN(TestObject) ORVANE_TEST_MAIN_WITH(TestObject, QCoreApplication)
