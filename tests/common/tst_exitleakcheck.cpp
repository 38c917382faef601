#include "common/TestMain.h"

#include <QLibrary>
#include <QTest>

#include <atomic>
#include <thread>

#include <unistd.h>

// The suite's sanitizer settings must let LeakSanitizer finish its check at exit while threads
// that touched a run-time loaded module's thread-local storage are still parked. Otherwise its
// tracer crashes ("Tracer caught signal 11") after every test function has passed, at random
// in whichever test the allocator happened to line such a block up in. The check that matters
// runs after main returns: this test fails by its exit status.
class TestExitLeakCheck : public QObject
{
    Q_OBJECT

private slots:
    void threadsParkedInModuleTlsAtExit()
    {
        QLibrary module(QStringLiteral(ORVANE_EXIT_TLS_MODULE));
        QVERIFY2(module.load(), qPrintable(module.errorString()));
        using Touch = long (*)();
        const auto touch = reinterpret_cast<Touch>(module.resolve("orvaneTouchExitTls"));
        QVERIFY(touch);

        // Parked for the rest of the process, as a network or D-Bus thread is when a test ends.
        // Nothing they use has a destructor, so exit does not wait for them.
        static std::atomic<int> touched = 0;
        constexpr int threads = 16;
        for (int i = 0; i < threads; ++i) {
            std::thread([touch] {
                if (touch() == 2)
                    ++touched;
                for (;;)
                    pause();
            }).detach();
        }
        QTRY_COMPARE_WITH_TIMEOUT(touched.load(), threads, 20000);
    }
};

ORVANE_TEST_GUILESS_MAIN(TestExitLeakCheck)
#include "tst_exitleakcheck.moc"
