/*
 * Checks that inBackground runs a job off the calling thread and resumes the awaiting coroutine on
 * the calling thread, with either the job's value or its thrown exception. runInBackground records
 * both threads and the outcome in a Ran, and the test compares them after awaiting it.
 */
#include "common/Await.h"
#include "common/TestMain.h"
#include "support/Background.h"

#include <QTest>
#include <QThread>

#include <stdexcept>

namespace {

struct Ran
{
    QThread *workThread = nullptr;
    QThread *resumedOn = nullptr;
    QString result;
    QString failure;
};

// Writes its thread through the pointer before it can throw, so the work thread is recorded in the
// failing case too.
QString work(QThread **thread, bool fails)
{
    *thread = QThread::currentThread();
    if (fails)
        throw std::runtime_error("the work failed");
    return QStringLiteral("done");
}

QCoro::Task<Ran> runInBackground(bool fails)
{
    Ran ran;
    QThread **thread = &ran.workThread;
    // Captures a pointer into ran rather than ran itself, so the job writes straight into the
    // coroutine's local.
    const auto job = [thread, fails] { return work(thread, fails); };
    try {
        QString result = co_await inBackground(job);
        ran.result = result;
    } catch (const std::runtime_error &error) {
        ran.failure = QString::fromUtf8(error.what());
    }
    // Recorded after the try, so both the result path and the exception path report where the
    // coroutine resumed.
    ran.resumedOn = QThread::currentThread();
    co_return ran;
}

} // namespace

class TestBackground : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The work leaves the caller's thread, and the caller comes back to its own with the
    // work's result or its exception.
    void hopsToThePoolAndBack_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("result") << false;
        QTest::newRow("exception") << true;
    }

    void hopsToThePoolAndBack()
    {
        QFETCH(bool, fails);
        const Ran ran = await(runInBackground(fails));
        QVERIFY(ran.workThread);
        QVERIFY(ran.workThread != QThread::currentThread());
        QCOMPARE(ran.resumedOn, QThread::currentThread());
        QCOMPARE(ran.result, fails ? QString() : QStringLiteral("done"));
        QCOMPARE(ran.failure, fails ? QStringLiteral("the work failed") : QString());
    }
};

ORVANE_TEST_GUILESS_MAIN(TestBackground)
#include "tst_background.moc"
