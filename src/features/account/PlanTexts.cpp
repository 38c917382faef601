/*
 * Turns a billing summary into the plan card's strings and the usage bar's fill, deciding nothing
 * beyond the text. isUnlimited and isPremium compare exact plan ids and steer the usage label, the
 * bar and the tier sentence. Entitlement sources and statuses that are not known ids are shown as
 * sent, except that underscores in a source become spaces.
 */
#include "features/account/PlanTexts.h"

#include "support/OrvaneDate.h"

#include <algorithm>
#include <cmath>

namespace PlanTexts {

bool isUnlimited(const BillingSummary &summary)
{
    return summary.unlimitedCredits.value_or(false) || summary.plan == QStringLiteral("ultra");
}

bool isPremium(const BillingSummary &summary)
{
    return summary.plan == QStringLiteral("plus") || summary.plan == QStringLiteral("pro") ||
           summary.plan == QStringLiteral("ultra");
}

QString usageLabel(const BillingSummary &summary)
{
    if (isUnlimited(summary))
        return QStringLiteral("无限额度");
    if (summary.creditUsage && std::isfinite(summary.creditUsage->remainingPercent)) {
        const double percent = summary.creditUsage->remainingPercent;
        // Limited to 0...100 before it becomes a whole number, so any finite value fits an int.
        const int whole = percent < 0 ? 0 : int(std::floor(std::min(percent, 100.0)));
        // A value such as 0.4 floors to 0; while some credit remains it reads as under 1% rather
        // than 0%, and with none left it reads 剩余 0%.
        if (whole == 0 && summary.creditUsage->remaining > 0)
            return QStringLiteral("剩余不足 1%");
        return QStringLiteral("剩余 ") + QString::number(whole) + QStringLiteral("%");
    }
    return QStringLiteral("暂不可用");
}

bool showsBar(const BillingSummary &summary)
{
    return !isUnlimited(summary) && summary.creditUsage && std::isfinite(summary.creditUsage->remainingPercent);
}

double barValue(const BillingCreditUsage &usage)
{
    // Scaled from a percentage to a fraction and held in range: 137 gives 1.0, -5 gives 0.
    return std::clamp(usage.remainingPercent / 100.0, 0.0, 1.0);
}

QString barAccessibleName(const BillingCreditUsage &usage)
{
    return QStringLiteral("当前额度剩余 ") + QString::number(std::floor(usage.remainingPercent), 'f', 0) +
           QStringLiteral("%");
}

QString entitlementLabel(const BillingEntitlement &entitlement)
{
    QString source = entitlement.source == QStringLiteral("app_store")
                         ? QStringLiteral("App Store")
                         : QString(entitlement.source).replace(u'_', u' ');
    QString status = entitlement.status;
    if (status == QStringLiteral("active"))
        status = QStringLiteral("有效");
    else if (status == QStringLiteral("expired"))
        status = QStringLiteral("已到期");
    else if (status == QStringLiteral("grace_period") || status == QStringLiteral("billing_retry"))
        status = QStringLiteral("续费中");
    QString label = source + QStringLiteral(" · ") + status;
    // The date is added only when one is present and non-empty.
    if (entitlement.periodEndAt && !entitlement.periodEndAt->isEmpty())
        label += QStringLiteral(" · 至 ") + OrvaneDate::dayAndTime(entitlement.periodEndAt);
    return label;
}

QString grantLabel(const CreditGrant &grant)
{
    if (grant.type == QStringLiteral("monthly_base"))
        return QStringLiteral("本月基础额度");
    if (grant.type == QStringLiteral("new_user_bonus"))
        return QStringLiteral("新用户限时赠送");
    if (grant.type == QStringLiteral("member_bonus"))
        return QStringLiteral("会员赠送额度");
    // Any type not listed, including an empty one, gets the generic grant label.
    return QStringLiteral("赠送额度");
}

QString grantDetail(const CreditGrant &grant)
{
    // The subscription condition takes precedence over an expiry date, so a grant that has both
    // shows only the condition.
    if (grant.requiresActiveSubscription)
        return QStringLiteral("仅在付费会员有效期内可用");
    if (grant.expiresAt && !grant.expiresAt->isEmpty())
        return QStringLiteral("有效期至 ") + OrvaneDate::dayAndTime(grant.expiresAt);
    return QStringLiteral("无时间限制");
}

QString tierSentence(const BillingSummary &summary)
{
    return isPremium(summary)
               ? QStringLiteral("Orvane Intelligence 个性化权限已解锁；讲解深度、回答风格等控制将在后续版本开放。")
               : QStringLiteral("升级到 Orvane Plus 及以上后，可在功能开放时使用 Orvane Intelligence 个性化定制。");
}

} // namespace PlanTexts
