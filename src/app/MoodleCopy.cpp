/*
 * Turns a failed Moodle operation into the sentence a student reads. A server error whose code is
 * in a fixed table gets that table's text; otherwise the general error text is used, and when that
 * is empty, the caller's fallback. The exception_ptr overloads rethrow the stored exception to
 * look inside it, and needsPolicyLink picks out the one code that asks for the site agreement.
 */
#include "app/MoodleCopy.h"

#include "network/APIError.h"
#include "support/ErrorText.h"

#include <array>
#include <utility>

namespace {

const QString policyCode = QStringLiteral("moodle_policy_acceptance_required");

QString tableText(const QString &code)
{
    // Five codes are scanned in order, and the first equal code wins. A code that is not listed
    // gives an empty string, which message() takes as no match.
    static const std::array<std::pair<QString, QString>, 5> table = {{
        {policyCode,
         QStringLiteral("Moodle 有新的站点协议等待你确认。请前往 Moodle 阅读并确认后重试；原有课程和选择已保留。")},
        {QStringLiteral("moodle_course_catalog_unverified"),
         QStringLiteral("未能取得可靠的 Moodle 课程列表，原有课程和选择已保留，请稍后重试。")},
        {QStringLiteral("moodle_storage_limit"),
         QStringLiteral("Free 的 500 MB 课件空间不足，已同步的课件和笔记会保留；升级会员后可继续同步。")},
        {QStringLiteral("moodle_sync_failed"), QStringLiteral("同步未能完成，已完成的课程会保留，请重试。")},
        {QStringLiteral("worker_restarted"),
         QStringLiteral("服务更新中断了上次同步，请重新同步。已完成的课程会保留。")},
    }};
    for (const auto &[tableCode, text] : table) {
        if (tableCode == code)
            return text;
    }
    return {};
}

} // namespace

namespace MoodleCopy {

QString message(const std::exception &error, const QString &fallback)
{
    // Only a Server-kind error that carries a code consults the table. Any other error goes
    // straight to the general text.
    if (const auto *api = dynamic_cast<const APIError *>(&error);
        api && api->kind() == APIError::Kind::Server && api->code()) {
        const QString text = tableText(*api->code());
        if (!text.isEmpty())
            return text;
    }
    const QString general = orvaneMessage(error);
    return general.isEmpty() ? fallback : general;
}

QString message(const std::exception_ptr &error, const QString &fallback)
{
    // A null pointer skips the rethrow and ends at the fallback. So does an exception not derived
    // from std::exception, which catch (...) swallows.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return message(e, fallback);
    } catch (...) {
    }
    return fallback;
}

bool needsPolicyLink(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const APIError &e) {
        // Any other exception, or none at all, leaves this false.
        return e.kind() == APIError::Kind::Server && e.code() == policyCode;
    } catch (...) {
    }
    return false;
}

} // namespace MoodleCopy
