/*
 * Checks the community's small shared helpers against fixed expectations. CommunityLinks builds a
 * post link on the service host and a mailto report whose subject and body name the post.
 * CommunityFeedTabs maps raw values to tabs case-sensitively and lists the tabs in display order.
 * CommunityFilter compares its kind and its exact text.
 */
#include "common/TestMain.h"
#include "features/community/CommunitySupport.h"
#include "network/APIConfig.h"

#include <QTest>
#include <QUrlQuery>

// The community's small shared pieces: the post link, the report mail, the tabs and the filter.
class TestCommunitySupport : public QObject
{
    Q_OBJECT

    static Post postBy(const QString &id, const QString &author, const QString &body = {})
    {
        // Builds a post with only the id, author name and body that the link tests read.
        Post post;
        post.id = id;
        post.body = body;
        post.author.name = author;
        return post;
    }

private Q_SLOTS:
    void postURL_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << QStringLiteral("p_1") << QStringLiteral("/community/posts/p_1");
        // A space and a "#" stay in the path: the link can grow no fragment from an id.
        QTest::newRow("space and number sign")
            << QStringLiteral("a b#c") << QStringLiteral("/community/posts/a%20b%23c");
        // An empty id still yields a link, one that ends in the slash.
        QTest::newRow("empty") << QString() << QStringLiteral("/community/posts/");
    }
    void postURL()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        const std::optional<QUrl> link = CommunityLinks::postURL(id);
        QVERIFY(link);
        // The fully encoded form must equal the https scheme, plus the service host, plus the
        // expected path.
        QCOMPARE(link->toString(QUrl::FullyEncoded), QStringLiteral("https://") + APIConfig::serviceHost() + path);
        QVERIFY(!link->hasFragment());
        QVERIFY(!link->hasQuery());
    }

    void reportURL_data()
    {
        QTest::addColumn<QString>("author");
        QTest::newRow("named") << QStringLiteral("宋嘉禾");
        QTest::newRow("no name") << QString();
    }
    void reportURL()
    {
        QFETCH(QString, author);
        // An id containing "&" and "=" checks that the query items are encoded rather than split.
        const Post post = postBy(QStringLiteral("p&1=2"), author);
        const std::optional<QUrl> mail = CommunityLinks::reportURL(post);
        QVERIFY(mail);
        QCOMPARE(mail->scheme(), QStringLiteral("mailto"));
        QCOMPARE(mail->path(), APIConfig::supportAddress());
        // The subject comes first, and an "&" or "=" in the id cannot split a value.
        QVERIFY(mail->query(QUrl::FullyEncoded).startsWith(QStringLiteral("subject=")));
        const QUrlQuery query(*mail);
        // Exactly two items, subject and body, however the id is written.
        QCOMPARE(query.queryItems().size(), 2);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("举报动态 p&1=2"));
        const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
        // The body repeats the post's own encoded link. With no author name, the author line ends
        // right after its label.
        QCOMPARE(body, QStringLiteral("动态链接：") + CommunityLinks::postURL(post.id)->toString(QUrl::FullyEncoded) +
                           QStringLiteral("\n作者：") + author + QStringLiteral("\n\n举报原因："));
    }

    void tabsFromRawValues_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("tab"); // -1: none
        QTest::newRow("recommended") << QStringLiteral("recommended") << int(CommunityFeedTab::Recommended);
        QTest::newRow("following") << QStringLiteral("following") << int(CommunityFeedTab::Following);
        QTest::newRow("bookmarks") << QStringLiteral("bookmarks") << int(CommunityFeedTab::Bookmarks);
        // Raw values are case-sensitive, so any change of case yields no tab.
        QTest::newRow("other case") << QStringLiteral("Following") << -1;
        QTest::newRow("capitals") << QStringLiteral("BOOKMARKS") << -1;
        QTest::newRow("empty") << QString() << -1;
    }
    void tabsFromRawValues()
    {
        QFETCH(QString, raw);
        QFETCH(int, tab);
        const std::optional<CommunityFeedTab> built = CommunityFeedTabs::fromRawValue(raw);
        QCOMPARE(built ? int(*built) : -1, tab);
        if (built)
            QCOMPARE(CommunityFeedTabs::rawValue(*built), raw);
    }

    void tabOrderAndLabels()
    {
        QStringList labels;
        for (CommunityFeedTab tab : CommunityFeedTabs::all)
            labels << CommunityFeedTabs::label(tab);
        // The labels follow the order of CommunityFeedTabs::all.
        QCOMPARE(labels, (QStringList{QStringLiteral("为你推荐"), QStringLiteral("正在关注"), QStringLiteral("收藏")}));
    }

    void filterEquality()
    {
        QVERIFY(CommunityFilter::tag(QStringLiteral("exam")) == CommunityFilter::tag(QStringLiteral("exam")));
        QVERIFY(CommunityFilter::tag(QStringLiteral("exam")) != CommunityFilter::keyword(QStringLiteral("exam")));
        // Filter equality compares the text exactly, even though tag matching in the store ignores
        // case.
        QVERIFY(CommunityFilter::tag(QStringLiteral("exam")) != CommunityFilter::tag(QStringLiteral("Exam")));
    }
};

ORVANE_TEST_GUILESS_MAIN(TestCommunitySupport)
#include "tst_communitysupport.moc"
