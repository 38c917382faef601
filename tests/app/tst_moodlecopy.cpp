/*
 * Table-driven test of MoodleCopy::message and MoodleCopy::needsPolicyLink. Each row pairs an
 * error, held as a std::exception_ptr, with the text the user should see and with whether a policy
 * link is wanted. The rows cover server codes, client-side APIError kinds, a plain std::exception,
 * and no error at all. message is always given the fallback "兜底", which the last two rows expect
 * back.
 */
#include "app/MoodleCopy.h"
#include "common/TestMain.h"
#include "network/APIError.h"

#include <QTest>

#include <stdexcept>

// Registers std::exception_ptr so a QTest data column can carry it.
Q_DECLARE_METATYPE(std::exception_ptr)

class TestMoodleCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void message_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("policyLink");
        // Builds a server APIError from a status and a code, and wraps it as the exception pointer
        // the column holds.
        const auto server = [](int status, const char *code) {
            return std::make_exception_ptr(APIError::server(status, QString::fromUtf8(code)));
        };
        // Two rows share this text, because the storage-limit code gives the same message under
        // status 409 and under 500.
        const QString storage =
            QStringLiteral("Free 的 500 MB 课件空间不足，已同步的课件和笔记会保留；升级会员后可继续同步。");
        QTest::newRow("policy")
            << server(409, "moodle_policy_acceptance_required")
            << "Moodle 有新的站点协议等待你确认。请前往 Moodle 阅读并确认后重试；原有课程和选择已保留。" << true;
        QTest::newRow("catalogue unverified")
            << server(502, "moodle_course_catalog_unverified")
            << "未能取得可靠的 Moodle 课程列表，原有课程和选择已保留，请稍后重试。" << false;
        QTest::newRow("storage 409") << server(409, "moodle_storage_limit") << storage << false;
        QTest::newRow("storage 500") << server(500, "moodle_storage_limit") << storage << false;
        QTest::newRow("sync failed") << server(500, "moodle_sync_failed")
                                     << "同步未能完成，已完成的课程会保留，请重试。" << false;
        QTest::newRow("worker restarted")
            << server(503, "worker_restarted") << "服务更新中断了上次同步，请重新同步。已完成的课程会保留。" << false;
        // Codes are matched with their case: the upper-case spelling gets the generic text, which
        // names the status.
        QTest::newRow("other casing") << server(409, "MOODLE_STORAGE_LIMIT") << "服务端返回了错误（409）。" << false;
        QTest::newRow("client's own code") << server(409, "moodle_not_connected") << "还没有连接 Moodle。" << false;
        QTest::newRow("offline") << std::make_exception_ptr(APIError::offline()) << "网络似乎断开了，检查连接后再试。"
                                 << false;
        QTest::newRow("rate limited") << std::make_exception_ptr(APIError::rateLimited(std::nullopt))
                                      << "操作太频繁了，稍后再试。" << false;
        // An exception that is not an APIError shows its own what() text.
        QTest::newRow("platform error") << std::make_exception_ptr(std::runtime_error("连接被重置")) << "连接被重置"
                                        << false;
        // Whitespace-only text is passed through unchanged and is not replaced by the fallback.
        QTest::newRow("blank text kept") << std::make_exception_ptr(APIError::unknown(QStringLiteral("  "))) << "  "
                                         << false;
        // An empty message and a null exception_ptr both yield the fallback given to message().
        QTest::newRow("empty text") << std::make_exception_ptr(APIError::unknown(QString())) << "兜底" << false;
        QTest::newRow("no error") << std::exception_ptr() << "兜底" << false;
    }
    void message()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, text);
        QFETCH(bool, policyLink);
        QCOMPARE(MoodleCopy::message(error, QStringLiteral("兜底")), text);
        QCOMPARE(MoodleCopy::needsPolicyLink(error), policyLink);
    }
};

ORVANE_TEST_GUILESS_MAIN(TestMoodleCopy)
#include "tst_moodlecopy.moc"
