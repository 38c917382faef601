/*
 * Checks the account and billing records from model/AccountRecords.h. The tests cover how a user's
 * programme line joins program and year, how a billing summary names its current plan, how plan
 * benefits are reworded for display, which JSON shapes decode, and that equality looks at every
 * field. Each data-driven slot has a _data function that declares columns and adds rows. Its body
 * fetches those columns by the same names and types, and QTest runs the body once per row.
 */
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "model/AccountRecords.h"

#include <QTest>

class TestAccountRecords : public QObject
{
    Q_OBJECT

    static std::optional<QString> opt(const char *s)
    {
        return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt;
    }

private Q_SLOTS:
    // The rows show that " · " appears only when both parts are non-empty. An empty string is
    // dropped just like a missing key, so "neither" and "both empty" both give "".
    void programmeLine_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("line");
        // A null QString here stands for a missing key.
        QTest::newRow("neither") << QString() << QString() << "";
        QTest::newRow("empty program, year") << ""
                                             << "大三"
                                             << "大三";
        QTest::newRow("program only") << "药学" << QString() << "药学";
        QTest::newRow("both") << "药学"
                              << "大三"
                              << "药学 · 大三";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "";
    }
    void programmeLine()
    {
        QFETCH(QString, program);
        QFETCH(QString, year);
        QFETCH(QString, line);
        OrvaneUser user;
        // A null column value means the key is absent, so the field is left unset instead of being
        // set to an empty string. That difference is what separates the "neither" row from the
        // "both empty" row.
        if (!program.isNull())
            user.program = program;
        if (!year.isNull())
            user.yearLabel = year;
        QCOMPARE(user.programmeLine(), line);
    }

    // When the plan id matches, its name is used, and "Orvane " is prefixed unless the name
    // already starts with it in any case ("orvane PRO" stays as it is). A name that is only the
    // product word is still prefixed. With no match, each word of the id is capitalised: "team
    // EDU" becomes "Orvane Team Edu".
    void currentPlanName_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QStringList>("plans"); // "id:name" pairs
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain name") << "plus" << QStringList{"pro:Pro", "plus:Plus"} << "Orvane Plus";
        QTest::newRow("already prefixed") << "pro" << QStringList{"pro:orvane PRO"} << "orvane PRO";
        QTest::newRow("product word alone") << "pro" << QStringList{"pro:Orvane"} << "Orvane Orvane";
        QTest::newRow("no match plus") << "plus" << QStringList{} << "Orvane Plus";
        QTest::newRow("no match pro") << "pro" << QStringList{"ultra:Ultra"} << "Orvane Pro";
        QTest::newRow("no match, words") << "team EDU" << QStringList{} << "Orvane Team Edu";
        QTest::newRow("first match wins") << "plus" << QStringList{"plus:Plus A", "plus:Plus B"} << "Orvane Plus A";
    }
    void currentPlanName()
    {
        QFETCH(QString, plan);
        QFETCH(QStringList, plans);
        QFETCH(QString, expected);
        BillingSummary summary;
        summary.plan = plan;
        for (const auto &pair : plans) {
            BillingPlan entry;
            // The text is split at the first colon: "plus:Plus A" gives the id "plus" and the name
            // "Plus A". Everything after that colon goes into the name.
            entry.id = pair.section(u':', 0, 0);
            entry.name = pair.section(u':', 1);
            summary.plans.push_back(entry);
        }
        QCOMPARE(summary.currentPlanName(), expected);
    }

    // Any benefit that mentions credit, in any case, becomes the Orvane Intelligence line. The
    // monthly grant line becomes the member-only wording, and other entries pass through in order.
    // Duplicates made by this mapping are kept, as the first and last entries show.
    void displayBenefits()
    {
        BillingPlan plan;
        plan.benefits = {QStringLiteral("1,000 Credits each month"), QStringLiteral("每月赠送额度 500"),
                         QStringLiteral("赠送学习徽章"), QStringLiteral("优先支持"),
                         QStringLiteral("extra CREDIT pack")};
        const std::vector<QString> expected = {
            QStringLiteral("Orvane Intelligence 使用额度"), QStringLiteral("会员专属赠送额度"),
            QStringLiteral("赠送学习徽章"), QStringLiteral("优先支持"), QStringLiteral("Orvane Intelligence 使用额度")};
        QCOMPARE(plan.displayBenefits(), expected);
        QVERIFY(BillingPlan{}.displayBenefits().empty());
    }

    void decodingRules()
    {
        // An empty object is enough for SendCodeResponse, so none of its keys are required.
        QVERIFY(tryDecode<SendCodeResponse>("{}"));
        const auto note = tryDecode<OrvaneNotification>(
            "{'id':'n1','kind':'like','title':'t','body':'b','action_url':'/posts/p1','entity_type':'post',"
            "'entity_id':'p1','read_at':null,'read':true,'created_at':'2024-03-05T01:02:03Z'}");
        QVERIFY(note);
        QVERIFY(!note->readAt);
        // The same notification without read_at and read is rejected, while an explicit null
        // read_at was accepted above. So a missing key and a null value are not handled alike
        // here.
        QVERIFY(!tryDecode<OrvaneNotification>(
            "{'id':'n1','kind':'like','title':'t','body':'b','action_url':'/posts/p1','entity_type':'post',"
            "'entity_id':'p1','created_at':'2024-03-05T01:02:03Z'}"));

        // The %1 slot lets one summary be decoded twice: with "'grants':[]," inserted just before
        // plans, and with nothing there.
        const char *summary = "{'brand':'Orvane','credit_token_ratio':'1:1000','plan':'plus',"
                              "'credit_usage':{'remaining_percent':40,'remaining':400},"
                              "'lifetime_credits_used':10,'outstanding_credits':0,%1'plans':[]}";
        const auto withGrants =
            tryDecode<BillingSummary>(QString::fromLatin1(summary).arg("'grants':[],").toUtf8().constData());
        QVERIFY(withGrants);
        QCOMPARE(withGrants->creditUsage->remainingPercent, 40.0);
        // Without the grants key the whole summary fails, so grants is required even when its list
        // would be empty.
        QVERIFY(!tryDecode<BillingSummary>(QString::fromLatin1(summary).arg("").toUtf8().constData()));

        // A user without initials fails whatever carries it.
        QVERIFY(!tryDecode<AuthTokens>("{'access_token':'a','refresh_token':'r','user':{'id':'u','name':'n'}}"));
        // Tokens decode with no user at all, and expires_in is kept as an optional qint64.
        const auto tokens = tryDecode<AuthTokens>("{'access_token':'a','refresh_token':'r','expires_in':3600}");
        QVERIFY(tokens);
        QCOMPARE(tokens->accessToken, QStringLiteral("a"));
        QCOMPARE(tokens->expiresIn, std::optional<qint64>(3600));
    }

    void equalityCountsEveryField()
    {
        const auto a = decodeJson<OrvaneUser>(fixture("{'id':'u1','name':'Zoe','initials':'Z','bio':'caf\u00e9'}"));
        auto b = a;
        QCOMPARE(a, b);
        b.bio = QStringLiteral("cafe\u0301");
        QCOMPARE(a, b); // canonically equivalent
        // The timezone was absent in a, so giving b any value makes them unequal.
        b.timezone = QStringLiteral("Asia/Shanghai");
        QVERIFY(!(a == b));
        // b is reset from a first, so in the next check only onboardingCompleted differs.
        b = a;
        b.onboardingCompleted = false;
        QVERIFY(!(a == b)); // false differs from absent
    }
};

// The Q_OBJECT class is defined in this .cpp file, so the moc output is included at the end of the
// same file.
ORVANE_TEST_GUILESS_MAIN(TestAccountRecords)
#include "tst_accountrecords.moc"
