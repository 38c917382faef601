#pragma once

#include "model/AccountRecords.h"

#include <QString>

// The words of the plan card, from the billing summary alone. What the service reports is shown,
// never acted on: nothing in the client is enabled or limited by it.
namespace PlanTexts {

// "ultra", or unlimited credits on any plan (exact, case-sensitive ids).
bool isUnlimited(const BillingSummary &summary);
// "plus", "pro" or "ultra".
bool isPremium(const BillingSummary &summary);
// "无限额度", "剩余 62%", "剩余不足 1%" or "暂不可用".
QString usageLabel(const BillingSummary &summary);
// Whether the usage bar shows: a finite percentage on a plan that is not unlimited.
bool showsBar(const BillingSummary &summary);
// The bar's fill, 0 to 1.
double barValue(const BillingCreditUsage &usage);
// "当前额度剩余 " and the percentage rounded down, as sent (not limited): a number too large for
// any integer still reads, digit for digit.
QString barAccessibleName(const BillingCreditUsage &usage);
// "App Store · 有效 · 至 3 月 1 日 16:00".
QString entitlementLabel(const BillingEntitlement &entitlement);
QString grantLabel(const CreditGrant &grant);
QString grantDetail(const CreditGrant &grant);
// The sentence about the personalised AI features.
QString tierSentence(const BillingSummary &summary);

} // namespace PlanTexts
