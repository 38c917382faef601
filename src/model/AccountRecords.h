#pragma once

#include "model/JsonCoding.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct OrvaneUser
{
    QString id;
    std::optional<QString> email;
    QString name;
    QString initials;
    std::optional<QString> program;
    std::optional<QString> yearLabel;
    std::optional<QString> avatarUrl;
    std::optional<QString> bio;
    std::optional<QString> timezone;
    std::optional<bool> profileCompleted;
    std::optional<bool> onboardingCompleted;

    // Programme and year, whichever are present and not empty, joined with " · ".
    QString programmeLine() const;

    static constexpr auto jsonFields()
    {
        using coding::field;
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
    ORVANE_RECORD_EQUALITY(OrvaneUser)
};

// Not comparable: it carries secrets that nothing should compare or keep around.
struct AuthTokens
{
    QString accessToken;
    QString refreshToken;
    std::optional<qint64> expiresIn;
    std::optional<QString> sessionId;
    std::optional<OrvaneUser> user;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("accessToken", &AuthTokens::accessToken),
                          field("refreshToken", &AuthTokens::refreshToken),
                          field("expiresIn", &AuthTokens::expiresIn),
                          field("sessionId", &AuthTokens::sessionId),
                          field("user", &AuthTokens::user)};
    }
};

struct SendCodeResponse
{
    std::optional<bool> accepted;
    std::optional<QString> maskedEmail;
    std::optional<qint64> expiresInSeconds;
    std::optional<qint64> resendAfterSeconds;
    std::optional<QString> devCode;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("accepted", &SendCodeResponse::accepted),
                          field("maskedEmail", &SendCodeResponse::maskedEmail),
                          field("expiresInSeconds", &SendCodeResponse::expiresInSeconds),
                          field("resendAfterSeconds", &SendCodeResponse::resendAfterSeconds),
                          field("devCode", &SendCodeResponse::devCode)};
    }
};

struct OrvaneNotification
{
    QString id;
    QString kind;
    QString title;
    QString body;
    QString actionUrl;
    QString entityType;
    QString entityId;
    std::optional<QString> readAt;
    bool read = false;
    QString createdAt;

    static constexpr auto jsonFields()
    {
        using coding::field;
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
    ORVANE_RECORD_EQUALITY(OrvaneNotification)
};

struct BillingPlan
{
    QString id;
    QString name;
    qint64 monthlyCredits = 0;
    std::optional<qint64> memberBonusCredits;
    std::vector<QString> products;
    std::vector<QString> benefits;

    // The benefit lines as the settings window words them: credit lines in the product's terms.
    std::vector<QString> displayBenefits() const;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &BillingPlan::id),
                          field("name", &BillingPlan::name),
                          field("monthlyCredits", &BillingPlan::monthlyCredits),
                          field("memberBonusCredits", &BillingPlan::memberBonusCredits),
                          field("products", &BillingPlan::products),
                          field("benefits", &BillingPlan::benefits)};
    }
    ORVANE_RECORD_EQUALITY(BillingPlan)
};

struct CreditGrant
{
    QString id;
    QString type;
    QString plan;
    qint64 amount = 0;
    qint64 used = 0;
    qint64 available = 0;
    std::optional<QString> expiresAt;
    bool requiresActiveSubscription = false;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &CreditGrant::id),
                          field("type", &CreditGrant::type),
                          field("plan", &CreditGrant::plan),
                          field("amount", &CreditGrant::amount),
                          field("used", &CreditGrant::used),
                          field("available", &CreditGrant::available),
                          field("expiresAt", &CreditGrant::expiresAt),
                          field("requiresActiveSubscription", &CreditGrant::requiresActiveSubscription)};
    }
    ORVANE_RECORD_EQUALITY(CreditGrant)
};

struct BillingEntitlement
{
    QString source;
    QString productId;
    QString plan;
    QString status;
    std::optional<QString> periodEndAt;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("source", &BillingEntitlement::source),
                          field("productId", &BillingEntitlement::productId),
                          field("plan", &BillingEntitlement::plan),
                          field("status", &BillingEntitlement::status),
                          field("periodEndAt", &BillingEntitlement::periodEndAt)};
    }
    ORVANE_RECORD_EQUALITY(BillingEntitlement)
};

struct BillingCreditUsage
{
    double remainingPercent = 0;
    qint64 remaining = 0;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("remainingPercent", &BillingCreditUsage::remainingPercent),
                          field("remaining", &BillingCreditUsage::remaining)};
    }
    ORVANE_RECORD_EQUALITY(BillingCreditUsage)
};

struct BillingSummary
{
    QString brand;
    QString creditTokenRatio;
    QString plan;
    std::optional<qint64> availableCredits;
    std::optional<BillingCreditUsage> creditUsage;
    std::optional<bool> unlimitedCredits;
    std::optional<bool> isInternalPlan;
    qint64 lifetimeCreditsUsed = 0;
    qint64 outstandingCredits = 0;
    std::optional<BillingEntitlement> entitlement;
    std::vector<CreditGrant> grants;
    std::vector<BillingPlan> plans;

    // "Orvane " and the current plan's name, once; the capitalised plan id when no plan matches.
    QString currentPlanName() const;

    static constexpr auto jsonFields()
    {
        using coding::field;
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
    ORVANE_RECORD_EQUALITY(BillingSummary)
};
