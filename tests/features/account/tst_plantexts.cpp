/*
 * Checks the words and numbers PlanTexts derives for the plan card: the usage label, whether a bar
 * shows and how full it is, the premium flag, the bar's accessible name, and the labels for
 * entitlements and credit grants. Two helpers build summaries and usage values, so each data row
 * gives only a plan name, the unlimited flag and an optional percent with its remaining count.
 * usage() builds a summary from a row and compares all four results. It reads barValue only where
 * the row expects a bar. Every expected text is an exact string, so a wording change in PlanTexts
 * must be copied into the rows.
 */
#include "common/TestMain.h"
#include "features/account/PlanTexts.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Sets only the plan, the credit usage and the unlimited flag. Every other field keeps its
// default, so each row varies just these three inputs.
BillingSummary summary(const QString &plan, std::optional<BillingCreditUsage> usage, bool unlimited = false)
{
    BillingSummary built;
    built.plan = plan;
    built.creditUsage = usage;
    built.unlimitedCredits = unlimited;
    return built;
}

// Brace initialization follows declaration order: the percentage first, then the remaining
// credits.
BillingCreditUsage creditUsage(double percent, qint64 remaining)
{
    return BillingCreditUsage{percent, remaining};
}

} // namespace

// The words of the plan card, from a summary alone.
class TestPlanTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void usage_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<bool>("unlimitedCredits");
        QTest::addColumn<bool>("hasUsage");
        QTest::addColumn<double>("percent");
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<double>("fill"); // of the bar, when there is one
        QTest::addColumn<bool>("premium");
        // Infinity and NaN rows expect the same unavailable label and missing bar as a summary
        // with no usage at all. Finite values out of range are clamped instead.
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The plan match is case-sensitive. Lowercase "ultra" reads as unlimited and premium
        // despite 50% usage, while "Ultra" in the next row falls back to a percentage label and is
        // not premium.
        QTest::newRow("ultra") << "ultra" << false << true << 50.0 << qint64(5) << "无限额度" << false << 0.0 << true;
        QTest::newRow("Ultra is not ultra")
            << "Ultra" << false << true << 50.0 << qint64(5) << "剩余 50%" << true << 0.5 << false;
        // The unlimited flag alone gives the unlimited label and premium on a plan that is not
        // ultra, and the usage it carries is ignored.
        QTest::newRow("unlimited plus") << "plus" << true << true << 50.0 << qint64(5) << "无限额度" << false << 0.0
                                        << true;
        // Below 1% the label depends on the remaining count: credits left gives the "under 1%"
        // text, none left gives 0%. The bar fill is the percent over 100, so 0.4 gives 0.004 in
        // both rows.
        QTest::newRow("under 1% with credits left")
            << "plus" << false << true << 0.4 << qint64(3) << "剩余不足 1%" << true << 0.004 << true;
        QTest::newRow("under 1% with none left")
            << "plus" << false << true << 0.4 << qint64(0) << "剩余 0%" << true << 0.004 << true;
        // The label floors 99.9 to 99, but the bar keeps the unrounded fraction 0.999.
        QTest::newRow("rounded down") << "pro" << false << true << 99.9 << qint64(9) << "剩余 99%" << true << 0.999
                                      << true;
        // The label clamps to 0..100 and the fill to 0..1: 150 reads 100% on a full bar, and -5
        // reads 0% on an empty one.
        QTest::newRow("over 100: a full bar")
            << "free" << false << true << 150.0 << qint64(9) << "剩余 100%" << true << 1.0 << false;
        QTest::newRow("below 0: an empty bar")
            << "free" << false << true << -5.0 << qint64(0) << "剩余 0%" << true << 0.0 << false;
        // 1e300 is finite, so it clamps like 150 rather than falling to the unavailable label like
        // infinity.
        QTest::newRow("1e300") << "free" << false << true << 1e300 << qint64(9) << "剩余 100%" << true << 1.0 << false;
        QTest::newRow("infinite") << "free" << false << true << inf << qint64(9) << "暂不可用" << false << 0.0 << false;
        QTest::newRow("not a number") << "free" << false << true << nan << qint64(9) << "暂不可用" << false << 0.0
                                      << false;
        QTest::newRow("no usage") << "free" << false << false << 0.0 << qint64(0) << "暂不可用" << false << 0.0
                                  << false;
    }
    void usage()
    {
        QFETCH(QString, plan);
        QFETCH(bool, unlimitedCredits);
        QFETCH(bool, hasUsage);
        QFETCH(double, percent);
        QFETCH(qint64, remaining);
        QFETCH(QString, label);
        QFETCH(bool, bar);
        QFETCH(double, fill);
        QFETCH(bool, premium);
        // std::optional(creditUsage(...)) deduces optional<BillingCreditUsage>, so the nullopt arm
        // of the conditional converts to the same type.
        const BillingSummary built =
            summary(plan, hasUsage ? std::optional(creditUsage(percent, remaining)) : std::nullopt, unlimitedCredits);
        QCOMPARE(PlanTexts::usageLabel(built), label);
        QCOMPARE(PlanTexts::showsBar(built), bar);
        QCOMPARE(PlanTexts::isPremium(built), premium);
        // barValue takes the usage itself. Every row that expects a bar has usage, so the
        // dereference only happens when creditUsage is set.
        if (bar)
            QCOMPARE(PlanTexts::barValue(*built.creditUsage), fill);
    }

    // The bar's name floors the percentage as sent; a huge one reads in full, with no cast to
    // an integer that could not hold it.
    void barNameIsUnclamped()
    {
        // 62.9 floors to 62, and 150 stays 150 here, unlike the usage label, which caps it at 100.
        QCOMPARE(PlanTexts::barAccessibleName(creditUsage(62.9, 1)), QStringLiteral("当前额度剩余 62%"));
        QCOMPARE(PlanTexts::barAccessibleName(creditUsage(150, 1)), QStringLiteral("当前额度剩余 150%"));
        // 1e300 written out in full is a 1 followed by 300 zeros, 301 characters. The size check
        // adds these to the template's text around the number.
        const QString huge = PlanTexts::barAccessibleName(creditUsage(1e300, 1));
        QVERIFY(huge.startsWith(QStringLiteral("当前额度剩余 1")));
        QCOMPARE(huge.size(), QStringLiteral("当前额度剩余 %").size() + 301);
    }

    // Sources and statuses the labeler does not know pass through readable: the underscores of a
    // source become spaces, and an unknown status shows as sent.
    void entitlements_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("label");
        // The end is shown eight hours after the UTC time given: 08:00Z reads as 16:00 on 1 March,
        // with no year.
        QTest::newRow("app store, active, with end") << "app_store"
                                                     << "active"
                                                     << "2025-03-01T08:00:00Z"
                                                     << "App Store · 有效 · 至 3 月 1 日 16:00";
        QTest::newRow("other source, other status, no end") << "campus_card_pay"
                                                            << "on_hold"
                                                            << ""
                                                            << "campus card pay · on_hold";
        QTest::newRow("expired") << "web"
                                 << "expired"
                                 << ""
                                 << "web · 已到期";
        QTest::newRow("grace period") << "web"
                                      << "grace_period"
                                      << ""
                                      << "web · 续费中";
        // Grace period and billing retry share one label.
        QTest::newRow("billing retry") << "web"
                                       << "billing_retry"
                                       << ""
                                       << "web · 续费中";
        // An end that does not parse keeps the "until" part with a placeholder time rather than
        // dropping it.
        QTest::newRow("bad end") << "web"
                                 << "active"
                                 << "soon"
                                 << "web · 有效 · 至 时间待定";
    }
    void entitlements()
    {
        QFETCH(QString, source);
        QFETCH(QString, status);
        QFETCH(QString, end);
        QFETCH(QString, label);
        BillingEntitlement entitlement;
        entitlement.source = source;
        entitlement.status = status;
        entitlement.periodEndAt = end;
        QCOMPARE(PlanTexts::entitlementLabel(entitlement), label);
    }

    // One grant is changed a field at a time, so each comparison follows from the field set just
    // before it.
    void grants()
    {
        CreditGrant grant;
        grant.type = QStringLiteral("monthly_base");
        grant.requiresActiveSubscription = true;
        grant.expiresAt = QStringLiteral("2025-03-01T08:00:00Z");
        QCOMPARE(PlanTexts::grantLabel(grant), QStringLiteral("本月基础额度"));
        // requiresActiveSubscription takes precedence over expiresAt: the detail names the
        // membership condition even though an expiry is set.
        QCOMPARE(PlanTexts::grantDetail(grant), QStringLiteral("仅在付费会员有效期内可用"));
        grant.requiresActiveSubscription = false;
        // The same UTC-to-+8 shift as the entitlement end: 08:00Z shows as 16:00.
        QCOMPARE(PlanTexts::grantDetail(grant), QStringLiteral("有效期至 3 月 1 日 16:00"));
        grant.expiresAt = QStringLiteral("never");
        // An expiry that does not parse keeps the "valid until" prefix with the placeholder time.
        // An empty one switches to the no-time-limit text.
        QCOMPARE(PlanTexts::grantDetail(grant), QStringLiteral("有效期至 时间待定"));
        grant.expiresAt = QString();
        QCOMPARE(PlanTexts::grantDetail(grant), QStringLiteral("无时间限制"));
        grant.type = QStringLiteral("new_user_bonus");
        QCOMPARE(PlanTexts::grantLabel(grant), QStringLiteral("新用户限时赠送"));
        grant.type = QStringLiteral("member_bonus");
        QCOMPARE(PlanTexts::grantLabel(grant), QStringLiteral("会员赠送额度"));
        // Grant types match case-sensitively, so a capitalised known type falls back to the
        // generic grant label.
        grant.type = QStringLiteral("Monthly_base");
        QCOMPARE(PlanTexts::grantLabel(grant), QStringLiteral("赠送额度"));
    }
};

ORVANE_TEST_GUILESS_MAIN(TestPlanTexts)
#include "tst_plantexts.moc"
