/*
 * Gives the account and billing records their few derived display strings and their JSON wire
 * form. Each RecordFields specialisation returns a tuple that pairs a JSON key with the member it
 * fills, and the explicit instantiation after it compiles that record's RecordCoder in this
 * translation unit. Records that nest others come after the records they nest: AuthTokens holds a
 * user, and BillingSummary holds grants, plans, an entitlement and a usage. That order keeps each
 * nested specialisation declared before the instantiation that needs it. The macro lists at the
 * end name which records get equality and which are decodable on their own.
 */
#include "model/AccountRecords.h"

#include "model/CodingInstantiation.h"
#include "model/RecordCoding.h"

// Walks copies of program and yearLabel in that order and skips a missing or empty one, so the
// separator appears only between two present parts. For example, "Physics" with "Year 2" gives
// "Physics · Year 2", "Physics" alone gives "Physics", and neither gives an empty string.
QString OrvaneUser::programmeLine() const
{
    QStringList parts;
    for (const auto &part : {program, yearLabel}) {
        if (part && !part->isEmpty())
            parts << *part;
    }
    return parts.join(QStringLiteral(" · "));
}

// Looks for the first plan whose id equals plan; with duplicate ids the earlier entry wins.
QString BillingSummary::currentPlanName() const
{
    const QString prefix = QStringLiteral("Orvane ");
    for (const auto &entry : plans) {
        if (entry.id == plan) {
            // The prefix test ignores case, so a name "orvane pro" is returned untouched rather
            // than becoming "Orvane orvane pro", while a name "Pro" becomes "Orvane Pro".
            if (entry.name.startsWith(prefix, Qt::CaseInsensitive))
                return entry.name;
            return prefix + entry.name;
        }
    }
    // Capitalise every run between whitespace: first character upper, the rest lower.
    QString capitalised;
    capitalised.reserve(plan.size());
    // Every whitespace character is copied as is and starts a new run, so runs of spaces survive:
    // plan "team  PLUS" with no matching entry gives "Orvane Team  Plus". An empty plan yields
    // just "Orvane " with its trailing space.
    bool atRunStart = true;
    for (const QChar c : plan) {
        if (c.isSpace()) {
            capitalised += c;
            atRunStart = true;
        } else {
            capitalised += atRunStart ? c.toUpper() : c.toLower();
            atRunStart = false;
        }
    }
    return prefix + capitalised;
}

// Keeps one output line per benefit, in the same order; only the wording of credit lines changes.
std::vector<QString> BillingPlan::displayBenefits() const
{
    std::vector<QString> lines;
    lines.reserve(benefits.size());
    for (const auto &line : benefits) {
        // The English test lowers the line first, so "Credits", "CREDIT" and "100 credits" all
        // match; the Chinese term is matched as written. A line such as "500 credits per month"
        // becomes "Orvane Intelligence 使用额度".
        if (line.toLower().contains(QStringLiteral("credit")) || line.contains(QStringLiteral("额度"))) {
            // Among credit lines, one that also contains "赠送" takes the member-bonus wording
            // instead; a line with "赠送" but no credit term stays as it was.
            lines.push_back(line.contains(QStringLiteral("赠送")) ? QStringLiteral("会员专属赠送额度")
                                                                  : QStringLiteral("Orvane Intelligence 使用额度"));
        } else {
            lines.push_back(line);
        }
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------
// Wire form

namespace coding {

// Each key carries the name of the member it fills; OrvaneUser comes first because the AuthTokens
// list below nests it under "user".
template<> struct RecordFields<OrvaneUser>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &OrvaneUser::id),
                          field("email", &OrvaneUser::email),
                          field("name", &OrvaneUser::name),
                          field("initials", &OrvaneUser::initials),
                          field("program", &OrvaneUser::program),
                          field("yearLabel", &OrvaneUser::yearLabel),
                          field("avatarUrl", &OrvaneUser::avatarUrl),
                          field("bio", &OrvaneUser::bio),
                          field("timezone", &OrvaneUser::timezone),
                          field("profileCompleted", &OrvaneUser::profileCompleted),
                          field("onboardingCompleted", &OrvaneUser::onboardingCompleted)};
    }
};
// Explicit instantiation: the coder for OrvaneUser is compiled here, where its field list is
// visible.
template struct RecordCoder<OrvaneUser>;

template<> struct RecordFields<AuthTokens>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("accessToken", &AuthTokens::accessToken),
                          field("refreshToken", &AuthTokens::refreshToken), field("expiresIn", &AuthTokens::expiresIn),
                          field("sessionId", &AuthTokens::sessionId), field("user", &AuthTokens::user)};
    }
};
template struct RecordCoder<AuthTokens>;

// All five members are std::optional; like AuthTokens, this record has no line in the equality
// list at the end.
template<> struct RecordFields<SendCodeResponse>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("accepted", &SendCodeResponse::accepted),
                          field("maskedEmail", &SendCodeResponse::maskedEmail),
                          field("expiresInSeconds", &SendCodeResponse::expiresInSeconds),
                          field("resendAfterSeconds", &SendCodeResponse::resendAfterSeconds),
                          field("devCode", &SendCodeResponse::devCode)};
    }
};
template struct RecordCoder<SendCodeResponse>;

template<> struct RecordFields<OrvaneNotification>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &OrvaneNotification::id),
                          field("kind", &OrvaneNotification::kind),
                          field("title", &OrvaneNotification::title),
                          field("body", &OrvaneNotification::body),
                          field("actionUrl", &OrvaneNotification::actionUrl),
                          field("entityType", &OrvaneNotification::entityType),
                          field("entityId", &OrvaneNotification::entityId),
                          field("readAt", &OrvaneNotification::readAt),
                          field("read", &OrvaneNotification::read),
                          field("createdAt", &OrvaneNotification::createdAt)};
    }
};
template struct RecordCoder<OrvaneNotification>;

// benefits is the list that displayBenefits rewrites for display; products is coded as a plain
// list of strings.
template<> struct RecordFields<BillingPlan>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &BillingPlan::id),
                          field("name", &BillingPlan::name),
                          field("monthlyCredits", &BillingPlan::monthlyCredits),
                          field("memberBonusCredits", &BillingPlan::memberBonusCredits),
                          field("products", &BillingPlan::products),
                          field("benefits", &BillingPlan::benefits)};
    }
};
template struct RecordCoder<BillingPlan>;

// Grant, entitlement and credit usage are specialised ahead of BillingSummary, whose field list
// nests all three; an explicit specialisation has to be declared before any instantiation that
// uses it.
template<> struct RecordFields<CreditGrant>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &CreditGrant::id),
                          field("type", &CreditGrant::type),
                          field("plan", &CreditGrant::plan),
                          field("amount", &CreditGrant::amount),
                          field("used", &CreditGrant::used),
                          field("available", &CreditGrant::available),
                          field("expiresAt", &CreditGrant::expiresAt),
                          field("requiresActiveSubscription", &CreditGrant::requiresActiveSubscription)};
    }
};
template struct RecordCoder<CreditGrant>;

template<> struct RecordFields<BillingEntitlement>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("source", &BillingEntitlement::source),
                          field("productId", &BillingEntitlement::productId), field("plan", &BillingEntitlement::plan),
                          field("status", &BillingEntitlement::status),
                          field("periodEndAt", &BillingEntitlement::periodEndAt)};
    }
};
template struct RecordCoder<BillingEntitlement>;

template<> struct RecordFields<BillingCreditUsage>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("remainingPercent", &BillingCreditUsage::remainingPercent),
                          field("remaining", &BillingCreditUsage::remaining)};
    }
};
template struct RecordCoder<BillingCreditUsage>;

// The "plan" key fills the id that currentPlanName looks up in the list coded by the last field,
// "plans".
template<> struct RecordFields<BillingSummary>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("brand", &BillingSummary::brand),
                          field("creditTokenRatio", &BillingSummary::creditTokenRatio),
                          field("plan", &BillingSummary::plan),
                          field("availableCredits", &BillingSummary::availableCredits),
                          field("creditUsage", &BillingSummary::creditUsage),
                          field("unlimitedCredits", &BillingSummary::unlimitedCredits),
                          field("isInternalPlan", &BillingSummary::isInternalPlan),
                          field("lifetimeCreditsUsed", &BillingSummary::lifetimeCreditsUsed),
                          field("outstandingCredits", &BillingSummary::outstandingCredits),
                          field("entitlement", &BillingSummary::entitlement),
                          field("grants", &BillingSummary::grants),
                          field("plans", &BillingSummary::plans)};
    }
};
template struct RecordCoder<BillingSummary>;

} // namespace coding

// One line for each record whose header declares a friend operator==; AuthTokens and
// SendCodeResponse are left out.
ORVANE_RECORD_EQUALITY(OrvaneUser)
ORVANE_RECORD_EQUALITY(OrvaneNotification)
ORVANE_RECORD_EQUALITY(BillingPlan)
ORVANE_RECORD_EQUALITY(CreditGrant)
ORVANE_RECORD_EQUALITY(BillingEntitlement)
ORVANE_RECORD_EQUALITY(BillingCreditUsage)
ORVANE_RECORD_EQUALITY(BillingSummary)

// What the service sends on its own.
ORVANE_DECODABLE(OrvaneUser)
ORVANE_DECODABLE(AuthTokens)
ORVANE_DECODABLE(SendCodeResponse)
ORVANE_DECODABLE(OrvaneNotification)
ORVANE_DECODABLE(ListEnvelope<OrvaneNotification>)
ORVANE_DECODABLE(BillingSummary)
