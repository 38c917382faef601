/*
 * Declares plain records for the signed-in user, sign-in tokens, code requests, notifications and
 * billing; their JSON keys and equality are set up in AccountRecords.cpp. Members that a reply may
 * omit are std::optional, and the rest have defaults such as 0 or false. Only programmeLine,
 * displayBenefits and currentPlanName compute anything, each from fields of its own record.
 */
#pragma once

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
    // Optional bools keep three states: absent, false and true.
    std::optional<bool> profileCompleted;
    std::optional<bool> onboardingCompleted;

    // Programme and year, whichever are present and not empty, joined with " · ".
    QString programmeLine() const;

    friend bool operator==(const OrvaneUser &, const OrvaneUser &);
};

// Not comparable: it carries secrets that nothing should compare or keep around.
struct AuthTokens
{
    QString accessToken;
    QString refreshToken;
    std::optional<qint64> expiresIn;
    std::optional<QString> sessionId;
    std::optional<OrvaneUser> user;
};

struct SendCodeResponse
{
    std::optional<bool> accepted;
    std::optional<QString> maskedEmail;
    std::optional<qint64> expiresInSeconds;
    std::optional<qint64> resendAfterSeconds;
    std::optional<QString> devCode;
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
    // Unlike readAt, read is a plain bool that holds false until a value is set.
    bool read = false;
    QString createdAt;

    friend bool operator==(const OrvaneNotification &, const OrvaneNotification &);
};

struct BillingPlan
{
    QString id;
    QString name;
    // monthlyCredits always holds a number, 0 by default, while memberBonusCredits may be absent.
    qint64 monthlyCredits = 0;
    std::optional<qint64> memberBonusCredits;
    std::vector<QString> products;
    std::vector<QString> benefits;

    // The benefit lines as the settings window words them: credit lines in the product's terms.
    std::vector<QString> displayBenefits() const;

    friend bool operator==(const BillingPlan &, const BillingPlan &);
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

    friend bool operator==(const CreditGrant &, const CreditGrant &);
};

struct BillingEntitlement
{
    QString source;
    QString productId;
    QString plan;
    QString status;
    std::optional<QString> periodEndAt;

    friend bool operator==(const BillingEntitlement &, const BillingEntitlement &);
};

struct BillingCreditUsage
{
    double remainingPercent = 0;
    qint64 remaining = 0;

    friend bool operator==(const BillingCreditUsage &, const BillingCreditUsage &);
};

struct BillingSummary
{
    QString brand;
    QString creditTokenRatio;
    // currentPlanName compares this value with each plans entry's id, and capitalises this text
    // when no entry matches.
    QString plan;
    std::optional<qint64> availableCredits;
    std::optional<BillingCreditUsage> creditUsage;
    std::optional<bool> unlimitedCredits;
    std::optional<bool> isInternalPlan;
    // These two counters default to 0, unlike availableCredits, which may be absent.
    qint64 lifetimeCreditsUsed = 0;
    qint64 outstandingCredits = 0;
    std::optional<BillingEntitlement> entitlement;
    std::vector<CreditGrant> grants;
    std::vector<BillingPlan> plans;

    // "Orvane " and the current plan's name, once; the capitalised plan id when no plan matches.
    QString currentPlanName() const;

    friend bool operator==(const BillingSummary &, const BillingSummary &);
};
