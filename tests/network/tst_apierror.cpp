/*
 * Pins the text a user sees for each APIError kind. Server errors map known service codes to fixed
 * texts and fall back to a text built from the status number. Rate-limit, decoding, unknown,
 * offline, timeout and unauthorized errors each have their own text. Each row checks that
 * errorDescription(), orvaneMessage() and, for the case rows, what() give the same text. The tests
 * also check that equality compares both kind and payload, and that orvaneMessage takes other
 * exception types and an exception_ptr.
 */
#include "common/NetworkMetaTypes.h"
#include "common/TestMain.h"
#include "network/APIConfig.h"
#include "network/APIError.h"

#include <QTest>

#include <stdexcept>

class TestAPIError : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serviceCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        // Codes that share one text reuse these strings, so two codes for an expired sign-in, two
        // for the assistant and two for a missing avatar object must read identically.
        const QString expired = QStringLiteral("登录状态已过期，请重新登录。");
        const QString intelligence = QStringLiteral("Orvane Intelligence 暂时不可用。");
        const QString avatar = QStringLiteral("头像文件没有上传完成，请重新选择。");
        QTest::newRow("invalid_or_expired_code") << "invalid_or_expired_code"
                                                 << "验证码不对或已过期，重新发一次吧。";
        QTest::newRow("verification_code_rate_limited") << "verification_code_rate_limited"
                                                        << "验证码发得太频繁了，稍等一会儿。";
        // This text and the email_provider_not_configured text are built from APIConfig values, so
        // these rows follow that configuration rather than fixed domains or a fixed contact.
        QTest::newRow("school_email_required")
            << "school_email_required"
            << "仅支持 @" + APIConfig::studentMailDomain() + " 或 @" + APIConfig::staffMailDomain() + " 枫大邮箱。";
        QTest::newRow("moodle_account_already_bound")
            << "moodle_account_already_bound"
            << "该 Moodle 账号已绑定其他 Orvane 账号，请使用原 Orvane 账号登录。";
        QTest::newRow("orvane_account_already_bound") << "orvane_account_already_bound"
                                                      << "当前 Orvane 账号已强绑定 Moodle，请重新连接原账号。";
        QTest::newRow("moodle_identity_unverified") << "moodle_identity_unverified"
                                                    << "暂时无法确认 Moodle 账号身份，未建立绑定，请稍后重试。";
        QTest::newRow("moodle_binding_migration_pending") << "moodle_binding_migration_pending"
                                                          << "历史绑定正在核验，请稍后重试或联系管理员。";
        QTest::newRow("email_provider_not_configured")
            << "email_provider_not_configured"
            << "邮件服务暂时不可用，请联系 " + APIConfig::supportAddress() + "。";
        QTest::newRow("session_expired") << "session_expired" << expired;
        QTest::newRow("authentication_required") << "authentication_required" << expired;
        QTest::newRow("moodle_not_connected") << "moodle_not_connected"
                                              << "还没有连接 Moodle。";
        QTest::newRow("moodle_sync_paused") << "moodle_sync_paused"
                                            << "Moodle 同步已暂停。";
        QTest::newRow("moodle_course_selection_required") << "moodle_course_selection_required"
                                                          << "请至少选择一门要同步的 Moodle 课程。";
        QTest::newRow("moodle_credentials_rejected") << "moodle_credentials_rejected"
                                                     << "Moodle 用户名或密码无效。";
        QTest::newRow("moodle_course_catalog_empty") << "moodle_course_catalog_empty"
                                                     << "Moodle 没有返回可选课程。";
        // The row name is shortened here, but the code under test is the full long string.
        QTest::newRow("only_one_message") << "only_one_message_allowed_until_request_is_accepted"
                                          << "对方接受消息请求前，只能发送一条消息。";
        QTest::newRow("thread_is_not_active") << "thread_is_not_active"
                                              << "这个会话已经关闭了。";
        QTest::newRow("message_relationship_already_exists") << "message_relationship_already_exists"
                                                             << "已经和对方建立过会话了。";
        QTest::newRow("cannot_message_self") << "cannot_message_self"
                                             << "不能给自己发消息。";
        QTest::newRow("assistant_not_configured") << "assistant_not_configured" << intelligence;
        QTest::newRow("model_gateway_not_configured") << "model_gateway_not_configured" << intelligence;
        QTest::newRow("credits_exhausted") << "orvane_intelligence_credits_exhausted"
                                           << "本期 Credits 已用完，升级方案或等待下个额度周期后继续。";
        QTest::newRow("resource_not_cleared_for_download") << "resource_not_cleared_for_download"
                                                           << "这份资料还在安全扫描中，稍后再下载。";
        QTest::newRow("notebook_version_conflict") << "notebook_version_conflict"
                                                   << "笔记在另一台设备上被改过了，请重新打开。";
        QTest::newRow("profile_avatar_required") << "profile_avatar_required"
                                                 << "请先上传一张头像。";
        QTest::newRow("avatar_file_invalid") << "avatar_file_invalid"
                                             << "请选择不超过 8 MB 的 JPG、PNG、WebP 或 GIF 图片。";
        QTest::newRow("avatar_upload_required") << "avatar_upload_required"
                                                << "请通过头像上传入口更换头像。";
        QTest::newRow("avatar_object_not_found") << "avatar_object_not_found" << avatar;
        QTest::newRow("uploaded_object_not_found") << "uploaded_object_not_found" << avatar;
        // No row: the status text, whatever the code looks like.
        QTest::newRow("other casing") << "MOODLE_NOT_CONNECTED"
                                      << "服务端返回了错误（409）。";
        QTest::newRow("padded") << " moodle_not_connected"
                                << "服务端返回了错误（409）。";
        QTest::newRow("unknown code") << "teapot"
                                      << "服务端返回了错误（409）。";
        QTest::newRow("client code") << "unsafe_upload_destination"
                                     << "服务端返回了错误（409）。";
    }
    void serviceCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        // Every row uses the same status, so only the code decides between a mapped text and the
        // fallback.
        const auto error = APIError::server(409, code);
        QCOMPARE(error.errorDescription(), text);
        // The raw code stays available even when the text fell back, so callers can still branch
        // on it.
        QCOMPARE(error.code(), std::optional<QString>(code)); // the code survives whatever the text
        QCOMPARE(orvaneMessage(error), text);
    }

    void caseTexts_data()
    {
        QTest::addColumn<APIError>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("rate limited") << APIError::rateLimited(std::nullopt) << "操作太频繁了，稍后再试。";
        // The seconds are put in as given, with no clamping: 0 and -5 appear literally. Without a
        // value, the text has no seconds at all.
        QTest::newRow("rate limited 30") << APIError::rateLimited(30) << "操作太频繁了，30 秒后再试。";
        QTest::newRow("rate limited 0") << APIError::rateLimited(0) << "操作太频繁了，0 秒后再试。";
        QTest::newRow("rate limited -5") << APIError::rateLimited(-5) << "操作太频繁了，-5 秒后再试。";
        QTest::newRow("server 500") << APIError::server(500, std::nullopt) << "服务端返回了错误（500）。";
        // A server error whose code has no mapping shows its status number, even 0.
        QTest::newRow("server 0 client code")
            << APIError::server(0, QStringLiteral("unsafe_upload_destination")) << "服务端返回了错误（0）。";
        QTest::newRow("server 503 stream")
            << APIError::server(503, QStringLiteral("assistant_stream_failed")) << "服务端返回了错误（503）。";
        // The decoding detail is not shown to the user; the text is fixed.
        QTest::newRow("decoding") << APIError::decoding(QStringLiteral("key not found: initials"))
                                  << "服务端返回的数据看不懂，可能是版本不匹配。";
        // An unknown error shows its text unchanged, and an empty text stays empty.
        QTest::newRow("unknown") << APIError::unknown(QStringLiteral("无效的服务端响应")) << "无效的服务端响应";
        QTest::newRow("unknown empty") << APIError::unknown(QString()) << "";
        QTest::newRow("offline") << APIError::offline() << "网络似乎断开了，检查连接后再试。";
        QTest::newRow("timed out") << APIError::timedOut() << "请求超时了，稍后再试一次。";
        QTest::newRow("unauthorized") << APIError::unauthorized() << "登录状态已过期，请重新登录。";
    }
    void caseTexts()
    {
        QFETCH(APIError, error);
        QFETCH(QString, text);
        QCOMPARE(error.errorDescription(), text);
        QCOMPARE(orvaneMessage(error), text);
        // what() yields the UTF-8 bytes of the same text, so a plain std::exception handler shows
        // the same words.
        QCOMPARE(QString::fromUtf8(error.what()), text);
    }

    void equality()
    {
        // Equality compares status and code together: a missing code differs from any code, and
        // the same code with another status differs.
        QVERIFY(APIError::server(404, std::nullopt) != APIError::server(404, QStringLiteral("x")));
        QVERIFY(APIError::server(404, std::nullopt) == APIError::server(404, std::nullopt));
        QVERIFY(APIError::server(404, QStringLiteral("x")) != APIError::server(409, QStringLiteral("x")));
        // A rate limit with no seconds differs from one with 0 seconds.
        QVERIFY(APIError::rateLimited(std::nullopt) != APIError::rateLimited(0));
        QVERIFY(APIError::offline() == APIError::offline());
        QVERIFY(APIError::offline() != APIError::timedOut());
        QVERIFY(APIError::decoding(QStringLiteral("a")) != APIError::decoding(QStringLiteral("b")));
        // The kind counts as well as the payload, so the same text under unknown and decoding is
        // unequal.
        QVERIFY(APIError::unknown(QStringLiteral("a")) != APIError::decoding(QStringLiteral("a")));
    }

    void otherErrorsUseTheirDescription()
    {
        // Non-API errors use their own description. A std::runtime_error's what() is read as
        // UTF-8, and an exception_ptr holding an APIError gives that error's text.
        QCOMPARE(orvaneMessage(OperationCancelled()), QStringLiteral("已取消"));
        QCOMPARE(orvaneMessage(std::runtime_error("磁盘已满")), QStringLiteral("磁盘已满"));
        QCOMPARE(orvaneMessage(std::make_exception_ptr(APIError::offline())),
                 QStringLiteral("网络似乎断开了，检查连接后再试。"));
    }
};

ORVANE_TEST_GUILESS_MAIN(TestAPIError)
#include "tst_apierror.moc"
