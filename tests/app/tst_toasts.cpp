#include "app/Toasts.h"
#include "common/TestMain.h"

#include <QElapsedTimer>
#include <QTest>

#include <optional>
#include <utility>
#include <vector>

class TestToasts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A newer text restarts the toast's time. Read from when each text came and went, which a
    // busy machine only stretches: the second text never goes sooner than its own full time
    // after it came, though the first text's time ends meanwhile.
    void toastKeepsTheNewestTextForItsOwnTime()
    {
        Toasts toasts;
        QElapsedTimer clock;
        clock.start();
        std::vector<std::pair<qint64, std::optional<QString>>> shown;
        QObject context;
        connect(&toasts, &Toasts::changed, &context, [&] { shown.emplace_back(clock.elapsed(), toasts.text()); });
        toasts.show(QStringLiteral("第一条"));
        QTest::qWait(1000);
        const qint64 second = clock.elapsed();
        toasts.show(QStringLiteral("第二条"));
        QCOMPARE(toasts.text(), std::optional(QStringLiteral("第二条")));
        QTRY_VERIFY_WITH_TIMEOUT(!toasts.text(), 20000);
        QVERIFY(shown.size() >= 3);
        QCOMPARE(shown.back().second, std::nullopt);
        QCOMPARE(shown[shown.size() - 2].second, std::optional(QStringLiteral("第二条")));
        const qint64 gone = shown.back().first - second;
        QVERIFY2(gone >= Toasts::shownMilliseconds, qPrintable(QString::number(gone)));
    }
};

ORVANE_TEST_GUILESS_MAIN(TestToasts)
#include "tst_toasts.moc"
