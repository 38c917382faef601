/*
 * Builds the client's error values and their user texts. Each factory sets the kind and that
 * kind's fields, then stores the description as a std::string in m_what, so what() points into the
 * error itself; unknown stores its text as given. errorDescription chooses the text by kind, and
 * friendly() maps service error codes through a table built once, on first use. Equality compares
 * only the fields that the shared kind uses.
 */
#include "network/APIError.h"

#include "network/APIConfig.h"

#include <QHash>

APIError::APIError(Kind kind)
    : m_kind(kind)
{}

APIError APIError::rateLimited(std::optional<qint64> retryAfter)
{
    APIError e(Kind::RateLimited);
    e.m_retryAfter = retryAfter;
    // m_what is filled last in each factory because errorDescription reads the fields set just
    // before it.
    e.m_what = e.errorDescription().toStdString();
    return e;
}

APIError APIError::server(int status, std::optional<QString> code)
{
    APIError e(Kind::Server);
    e.m_status = status;
    e.m_code = std::move(code);
    // The text depends on both fields: server(500, nullopt) gets the generic text carrying 500,
    // and a code with a table row gets that row's text.
    e.m_what = e.errorDescription().toStdString();
    return e;
}

APIError APIError::decoding(const QString &description)
{
    APIError e(Kind::Decoding);
    e.m_text = description;
    e.m_what = e.errorDescription().toStdString();
    return e;
}

APIError APIError::unknown(const QString &text)
{
    APIError e(Kind::Unknown);
    e.m_text = text;
    // what() and errorDescription() both return this text unchanged.
    e.m_what = text.toStdString();
    return e;
}

APIError APIError::offline()
{
    APIError e(Kind::Offline);
    e.m_what = e.errorDescription().toStdString();
    return e;
}

APIError APIError::timedOut()
{
    APIError e(Kind::TimedOut);
    e.m_what = e.errorDescription().toStdString();
    return e;
}

APIError APIError::unauthorized()
{
    APIError e(Kind::Unauthorized);
    e.m_what = e.errorDescription().toStdString();
    return e;
}

QString APIError::errorDescription() const
{
    switch (m_kind) {
    case Kind::RateLimited:
        // A value such as 30 is put into the text as the number of seconds; without one, the text
        // names no wait.
        if (m_retryAfter)
            return QStringLiteral("操作太频繁了，%1 秒后再试。").arg(*m_retryAfter);
        return QStringLiteral("操作太频繁了，稍后再试。");
    case Kind::Server:
        // A code with a row wins over the status; a code without a row, or none, falls back to the
        // text that shows the status number.
        if (auto text = friendly(m_code))
            return *text;
        return QStringLiteral("服务端返回了错误（%1）。").arg(m_status);
    case Kind::Decoding:
        return decodingErrorText();
    case Kind::Unknown:
        return m_text;
    case Kind::Offline:
        return QStringLiteral("网络似乎断开了，检查连接后再试。");
    case Kind::TimedOut:
        return QStringLiteral("请求超时了，稍后再试一次。");
    case Kind::Unauthorized:
        return QStringLiteral("登录状态已过期，请重新登录。");
    }
    // Every named kind returns inside the switch, so only a value outside them reaches here.
    return m_text;
}

std::optional<QString> APIError::friendly(const std::optional<QString> &code)
{
    // A missing code returns before the table is built.
    if (!code)
        return std::nullopt;
    // Built on the first call with a code; the rows that embed the mail domains or the support
    // address read those settings at that moment.
    static const QHash<QString, QString> table = [] {
        const QString expired = QStringLiteral("登录状态已过期，请重新登录。");
        const QString intelligence = QStringLiteral("Orvane Intelligence 暂时不可用。");
        const QString avatarMissing = QStringLiteral("头像文件没有上传完成，请重新选择。");
        // Several codes share one text, such as session_expired and authentication_required.
        return QHash<QString, QString>{
            {QStringLiteral("invalid_or_expired_code"), QStringLiteral("验证码不对或已过期，重新发一次吧。")},
            {QStringLiteral("verification_code_rate_limited"), QStringLiteral("验证码发得太频繁了，稍等一会儿。")},
            {QStringLiteral("school_email_required"), QStringLiteral("仅支持 @") + APIConfig::studentMailDomain() +
                                                          QStringLiteral(" 或 @") + APIConfig::staffMailDomain() +
                                                          QStringLiteral(" 枫大邮箱。")},
            {QStringLiteral("moodle_account_already_bound"),
             QStringLiteral("该 Moodle 账号已绑定其他 Orvane 账号，请使用原 Orvane 账号登录。")},
            {QStringLiteral("orvane_account_already_bound"),
             QStringLiteral("当前 Orvane 账号已强绑定 Moodle，请重新连接原账号。")},
            {QStringLiteral("moodle_identity_unverified"),
             QStringLiteral("暂时无法确认 Moodle 账号身份，未建立绑定，请稍后重试。")},
            {QStringLiteral("moodle_binding_migration_pending"),
             QStringLiteral("历史绑定正在核验，请稍后重试或联系管理员。")},
            {QStringLiteral("email_provider_not_configured"),
             QStringLiteral("邮件服务暂时不可用，请联系 ") + APIConfig::supportAddress() + QStringLiteral("。")},
            {QStringLiteral("session_expired"), expired},
            {QStringLiteral("authentication_required"), expired},
            {QStringLiteral("moodle_not_connected"), QStringLiteral("还没有连接 Moodle。")},
            {QStringLiteral("moodle_sync_paused"), QStringLiteral("Moodle 同步已暂停。")},
            {QStringLiteral("moodle_course_selection_required"),
             QStringLiteral("请至少选择一门要同步的 Moodle 课程。")},
            {QStringLiteral("moodle_credentials_rejected"), QStringLiteral("Moodle 用户名或密码无效。")},
            {QStringLiteral("moodle_course_catalog_empty"), QStringLiteral("Moodle 没有返回可选课程。")},
            {QStringLiteral("only_one_message_allowed_until_request_is_accepted"),
             QStringLiteral("对方接受消息请求前，只能发送一条消息。")},
            {QStringLiteral("thread_is_not_active"), QStringLiteral("这个会话已经关闭了。")},
            {QStringLiteral("message_relationship_already_exists"), QStringLiteral("已经和对方建立过会话了。")},
            {QStringLiteral("cannot_message_self"), QStringLiteral("不能给自己发消息。")},
            {QStringLiteral("assistant_not_configured"), intelligence},
            {QStringLiteral("model_gateway_not_configured"), intelligence},
            {QStringLiteral("orvane_intelligence_credits_exhausted"),
             QStringLiteral("本期 Credits 已用完，升级方案或等待下个额度周期后继续。")},
            {QStringLiteral("resource_not_cleared_for_download"),
             QStringLiteral("这份资料还在安全扫描中，稍后再下载。")},
            {QStringLiteral("notebook_version_conflict"), QStringLiteral("笔记在另一台设备上被改过了，请重新打开。")},
            {QStringLiteral("profile_avatar_required"), QStringLiteral("请先上传一张头像。")},
            {QStringLiteral("avatar_file_invalid"),
             QStringLiteral("请选择不超过 8 MB 的 JPG、PNG、WebP 或 GIF 图片。")},
            {QStringLiteral("avatar_upload_required"), QStringLiteral("请通过头像上传入口更换头像。")},
            {QStringLiteral("avatar_object_not_found"), avatarMissing},
            {QStringLiteral("uploaded_object_not_found"), avatarMissing},
        };
    }();
    // The match is exact and case-sensitive: "Session_Expired" has no row and gives nullopt.
    const auto it = table.constFind(*code);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

bool operator==(const APIError &a, const APIError &b)
{
    // Different kinds never compare equal, even when their texts match.
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case APIError::Kind::RateLimited:
        return a.m_retryAfter == b.m_retryAfter;
    case APIError::Kind::Server:
        // m_text and m_what are not compared; only status and code are.
        return a.m_status == b.m_status && a.m_code == b.m_code;
    case APIError::Kind::Decoding:
    case APIError::Kind::Unknown:
        // Decoding and unknown errors are equal when their texts are.
        return a.m_text == b.m_text;
    case APIError::Kind::Offline:
    case APIError::Kind::TimedOut:
    case APIError::Kind::Unauthorized:
        // These kinds carry no fields, so matching kinds are enough.
        return true;
    }
    return false;
}
