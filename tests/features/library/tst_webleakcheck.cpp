#include "common/TestMain.h"

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include <cstdint>
#include <cstdio>

#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Sizes no other block of the process is likely to have, so the report's line names ours.
constexpr std::size_t answerBlockSize = 3331;
constexpr std::size_t interceptorBlockSize = 3343;

#ifdef __SANITIZE_ADDRESS__
// Below the caller, where the engine's calls ran, so that no stale copy of an address there
// makes a lost block look held to the check that runs next at the same depth.
[[gnu::noinline]] void clearStackBelow()
{
    volatile char below[256 * 1024];
    for (auto &byte : below)
        byte = 0;
}

// What a leak check made now prints, read from a file put in place of the error output.
QByteArray leakReport()
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    std::fflush(stderr);
    const int errorOutput = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    clearStackBelow();
    __lsan_do_recoverable_leak_check();
    ::dup2(errorOutput, STDERR_FILENO);
    ::close(errorOutput);
    file.seek(0);
    return file.readAll();
}

QByteArray reportLine(std::size_t size)
{
    return "Direct leak of " + QByteArray::number(qulonglong(size)) + " byte(s) in 1 object(s)";
}
#endif

} // namespace

// An executable that shows web pages leaves what the web engine's own code leaks unreported. A
// block that our code loses in code the engine calls must still be reported: a runJavaScript
// answer, and a request interceptor, which the engine calls with its own frame right below ours.
class TestWebLeakCheck : public QObject
{
    Q_OBJECT

public:
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private:
    // A block made in code the engine calls and dropped there: its address is kept only flipped,
    // where LeakSanitizer sees no pointer, so the block is lost until the test gives it back. The
    // block is made right in that code, whose frame is then the one a report shows below the
    // allocator's.
    class DroppedBlock
    {
    public:
        void keep(char *block) { m_flipped = ~reinterpret_cast<std::uintptr_t>(block); }
        bool kept() const { return m_flipped != 0; }
        void giveBack()
        {
            if (kept())
                delete[] reinterpret_cast<char *>(~m_flipped);
            m_flipped = 0;
        }

    private:
        std::uintptr_t m_flipped = 0;
    };

    // Called by the engine for every request, right below the engine's own frame.
    class DroppingInterceptor : public QWebEngineUrlRequestInterceptor
    {
    public:
        void interceptRequest(QWebEngineUrlRequestInfo &info) override
        {
            if (!dropped.kept())
                dropped.keep(new char[interceptorBlockSize]);
            info.block(true);
        }

        DroppedBlock dropped;
    };

private Q_SLOTS:
    void blockLostInCodeTheEngineCallsIsReported()
    {
#ifndef __SANITIZE_ADDRESS__
        QSKIP("LeakSanitizer is not in this build");
#else
        DroppedBlock answered;
        DroppingInterceptor interceptor;
        QByteArray report;
        {
            QWebEngineProfile profile;
            profile.setUrlRequestInterceptor(&interceptor);
            QWebEnginePage page(&profile);
            QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
            page.setHtml(QStringLiteral("<p>leak check</p>"));
            QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 60'000);
            page.runJavaScript(QStringLiteral("6 * 7"),
                               [&answered](const QVariant &) { answered.keep(new char[answerBlockSize]); });
            QTRY_VERIFY_WITH_TIMEOUT(answered.kept(), 60'000);
            // Blocked before anything is sent.
            page.load(QUrl(QStringLiteral("http://127.0.0.1:9/")));
            QTRY_VERIFY_WITH_TIMEOUT(interceptor.dropped.kept(), 60'000);
            report = leakReport();
        }
        answered.giveBack();
        interceptor.dropped.giveBack();
        QVERIFY2(report.contains(reportLine(answerBlockSize)),
                 ("a block lost in a runJavaScript answer is not reported:\n" + report).constData());
        QVERIFY2(report.contains(reportLine(interceptorBlockSize)),
                 ("a block lost in a request interceptor is not reported:\n" + report).constData());
#endif
    }
};

ORVANE_TEST_MAIN(TestWebLeakCheck)
#include "tst_webleakcheck.moc"
