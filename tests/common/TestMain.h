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

// The tests of one layer or area share one executable; each test class registers itself under
// its file's name ("tst_homeview"), and the executable's first argument chooses the class to
// run, in a process of its own (`orvane-tests-home tst_homeview [QtTest options]`).
using TestClassRun = int (*)(int argc, char *argv[]);
bool registerTestClass(const char *sourceFile, TestClassRun run);

// QTEST_MAIN and QTEST_GUILESS_MAIN, registered rather than defining main, with the test object
// gone and the worker threads ended before the run returns.
#define ORVANE_TEST_MAIN_WITH(TestObject, Application)                                                                 \
    namespace {                                                                                                        \
    int runTestClass##TestObject(int argc, char *argv[])                                                               \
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
    }                                                                                                                  \
    [[maybe_unused]] const bool testClassRegistered##TestObject =                                                      \
        registerTestClass(__FILE__, &runTestClass##TestObject);                                                        \
    }

#define ORVANE_TEST_MAIN(TestObject) ORVANE_TEST_MAIN_WITH(TestObject, QApplication)
#define ORVANE_TEST_GUILESS_MAIN(TestObject) ORVANE_TEST_MAIN_WITH(TestObject, QCoreApplication)
