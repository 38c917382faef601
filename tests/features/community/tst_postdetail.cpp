#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/Baselines.h"
#include "common/ManualSleepClock.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/ToastLog.h"
#include "common/WidgetQueries.h"
#include "design/EmptyState.h"
#include "design/ErrorState.h"
#include "design/KeyedColumn.h"
#include "design/LoadableBody.h"
#include "design/PillButton.h"
#include "design/PillTextEditor.h"
#include "design/RoundIconButton.h"
#include "design/text/ClampedText.h"
#include "design/text/SelectableText.h"
#include "features/community/CommunityCommentRow.h"
#include "features/community/CommunityFixtures.h"
#include "features/community/CommunityPictures.h"
#include "features/community/CommunityPostCard.h"
#include "features/community/CommunityRemoteImage.h"
#include "features/community/CommunityScreenFixture.h"
#include "features/community/PostDetailView.h"
#include "network/APIClient.h"
#include "network/OrvaneAPI/Uploads.h"
#include "network/Session.h"

#include <QBuffer>
#include <QLabel>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>

using namespace CommunityFixtures;

namespace {

// The page of "p1", pushed over the community, with the signed-in student of the window.
struct PostPage
{
    PostPage()
        : toasts(shell.toasts())
    {
        OrvaneUser user;
        user.id = CommunityWindow::ownId;
        user.name = QStringLiteral("林芷夏");
        user.initials = QStringLiteral("林");
        session.setUser(user);
        shell.select(AppDestination::Community);
        shell.setPath({DetailRoute::post(QStringLiteral("p1"))});
        page = std::make_unique<PostDetailView>(QStringLiteral("p1"), session, shell, clock);
        page->resize(1000, 900);
    }

    CommunityPostCard *card() const
    {
        return named<CommunityPostCard>(page.get(), QStringLiteral("communityPostCard"));
    }
    PillTextEditor *editor() const { return child<PillTextEditor>(page.get(), QStringLiteral("communityReplyEditor")); }
    PostDetailStore &store() const { return page->store(); }
    LoadableBody *body() const { return child<LoadableBody>(page.get(), QStringLiteral("communityPostBody")); }
    QAction *menuAction(const QString &text) const
    {
        for (QAction *action : card()->menu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    ManualSleepClock clock;
    Session session;
    ShellStore shell;
    ToastLog toasts;
    std::unique_ptr<PostDetailView> page;
};

Json ownAuthor()
{
    return author(CommunityWindow::ownId.toStdString(), "林芷夏");
}

} // namespace

// The post page against the local study service: loading and refreshing, replies, interactions
// and deleting one's own post.
class TestPostDetail : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    // "正在载入动态…", then the post with the service's reply counter beside "讨论" (on its
    // baseline) and, without replies listed, the empty state; the controls' help texts.
    void loadsThePost()
    {
        service->answer("GET", "posts/p1", 200, post("p1", "今天的实验", 4), {.hold = "post"});
        PostPage page;
        page.page->show();
        QTRY_COMPARE(service->heldCount("post"), 1);
        QVERIFY(page.body()->loadingState());
        QVERIFY(visibleTexts(page.page.get()).contains(QStringLiteral("正在载入动态…")));
        service->release("post");
        QTRY_VERIFY(page.card());
        QCOMPARE(page.card()->post().body, QStringLiteral("今天的实验"));
        QCOMPARE(child<QLabel>(page.page.get(), QStringLiteral("communityReplyCount"))->text(), QStringLiteral("2"));
        // Widgets added to a shown page show from the event loop.
        QTRY_VERIFY(visibleTexts(page.page.get()).contains(QStringLiteral("还没有人回复")));
        const QStringList texts = visibleTexts(page.page.get());
        QVERIFY(texts.contains(QStringLiteral("讨论")));
        QVERIFY(texts.contains(QStringLiteral("第一个说点什么吧。")));
        COMPARE_BASELINES(child<QLabel>(page.page.get(), QStringLiteral("communityDiscussionTitle")),
                          child<QLabel>(page.page.get(), QStringLiteral("communityReplyCount")), page.page.get());
        QCOMPARE(toolTipText(child<PillButton>(page.page.get(), QStringLiteral("communityPostBack"))),
                 QStringLiteral("返回 (Ctrl+[)"));
        QCOMPARE(toolTipText(child<RoundIconButton>(page.page.get(), QStringLiteral("communityPostRefresh"))),
                 QStringLiteral("刷新 (Ctrl+R)"));
        QCOMPARE(page.editor()->editor()->placeholderText(),
                 QStringLiteral("写下你的想法…（Enter 发送，Shift+Enter 换行）"));
        QVERIFY(!child<RoundIconButton>(page.page.get(), QStringLiteral("communityReplySend"))->isEnabled());
        QVERIFY(page.toasts.texts().empty());
    }

    // Replies are listed in the service's order, each text plain, selectable and with its lines
    // 5 points apart.
    void listsReplies()
    {
        const QString text = QStringLiteral("<b>第二条</b> 写了 <img src=\"x.png\">\n第二行");
        Json shown = post("p1");
        Json first = post("r_b", text.toStdString());
        Json second = post("r_a", "第一条");
        shown["replies"] = Json::array({first, second});
        service->answer("GET", "posts/p1", 200, shown);
        PostPage page;
        page.page->show();
        QTRY_VERIFY(page.card());
        const QList<CommunityCommentRow *> rows = page.page->findChildren<CommunityCommentRow *>();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]->reply().id, QStringLiteral("r_b"));
        QCOMPARE(rows[1]->reply().id, QStringLiteral("r_a"));
        auto *body = child<SelectableText>(rows[0], QStringLiteral("communityReplyBody"));
        QCOMPARE(body->toPlainText(), text);
        for (QTextBlock block = body->document()->begin(); block.isValid(); block = block.next()) {
            QCOMPARE(block.blockFormat().lineHeight(), CommunityCommentRow::bodyLineSpacing);
            QCOMPARE(block.blockFormat().lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
        }
        QCOMPARE(body->document()->blockCount(), 2);
        // Selectable as the post's own text is.
        QTextCursor picked = body->textCursor();
        picked.setPosition(0);
        picked.setPosition(3, QTextCursor::KeepAnchor);
        body->setTextCursor(picked);
        QCOMPARE(body->selectedPlainText(), QStringLiteral("<b>"));
        QTRY_VERIFY(rows[1]->isVisibleTo(page.page.get()));
        QVERIFY(!visibleTexts(page.page.get()).contains(QStringLiteral("还没有人回复")));
    }

    // A first load that fails shows the error with "重试" and no toast; a refresh that fails keeps
    // the post and toasts.
    void failures_data()
    {
        QTest::addColumn<bool>("refresh");
        QTest::newRow("first load") << false;
        QTest::newRow("refresh") << true;
    }

    void failures()
    {
        QFETCH(bool, refresh);
        PostPage page;
        if (refresh) {
            service->answer("GET", "posts/p1", 200, post("p1"));
            page.page->show();
            QTRY_VERIFY(page.card());
        }
        service->fail("GET", "posts/p1", 503);
        if (refresh)
            QTest::mouseClick(child<RoundIconButton>(page.page.get(), QStringLiteral("communityPostRefresh")),
                              Qt::LeftButton);
        else
            page.page->show();
        const QString text = QStringLiteral("服务端返回了错误（503）。");
        if (refresh) {
            QTRY_VERIFY(page.toasts.contains(text));
            QVERIFY(page.card());
            QVERIFY(page.store().state().isLoaded());
            return;
        }
        QTRY_VERIFY(page.body()->errorState());
        QVERIFY(visibleTexts(page.page.get()).contains(text));
        QVERIFY(page.body()->errorState()->retryButton());
        QVERIFY(page.toasts.texts().empty());
        service->answer("GET", "posts/p1", 200, post("p1"));
        QTest::mouseClick(page.body()->errorState()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(page.card());
    }

    // Enter sends the trimmed reply to "p1", then the page reloads and the editor empties; a
    // failure keeps the text.
    void reply_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("sent") << false;
        QTest::newRow("refused") << true;
    }

    void reply()
    {
        QFETCH(bool, fails);
        service->answer("GET", "posts/p1", 200, post("p1"), {.times = StudyService::untilCleared});
        PostPage page;
        page.page->show();
        QTRY_VERIFY(page.card());
        if (fails)
            service->fail("POST", "posts", 500);
        else
            service->answer("POST", "posts", 200, post("r_new", "hi"));
        QTest::keyClicks(page.editor()->editor(), QStringLiteral("  hi "));
        QTest::keyClick(page.editor()->editor(), Qt::Key_Return);
        QTRY_COMPARE(service->requestCount("POST", "posts"), std::size_t(1));
        const Json sent = StudyService::bodyOf(service->requestsTo(QStringLiteral("/api/v1/posts"), "POST")[0]);
        QVERIFY(sent == parseJson(QByteArray(R"({"body":"hi","visibility":"public","reply_to_id":"p1","media":[]})")));
        if (fails) {
            QTRY_VERIFY(page.toasts.contains(QStringLiteral("服务端返回了错误（500）。")));
            QTRY_VERIFY(!page.store().isSending());
            QCOMPARE(page.editor()->text(), QStringLiteral("  hi "));
            QCOMPARE(service->requestCount("GET", "posts/p1"), std::size_t(1));
            return;
        }
        QTRY_COMPARE(service->requestCount("GET", "posts/p1"), std::size_t(2));
        QTRY_VERIFY(!page.store().isSending());
        QCOMPARE(page.editor()->text(), QString());
        QVERIFY(page.toasts.texts().empty());
    }

    // A refused like shows 5 at once, then 4 again with a toast; removing a bookmark keeps the
    // post on the page.
    void interactions()
    {
        Json shown = post("p1", "一条动态", 4);
        shown["viewer"]["bookmarked"] = true;
        service->answer("GET", "posts/p1", 200, shown);
        PostPage page;
        page.page->show();
        QTRY_VERIFY(page.card());
        auto *like = child<PostActionButton>(page.card(), QStringLiteral("communityLikeButton"));
        service->fail("POST", "posts/p1/likes", 500);
        QTest::mouseClick(like, Qt::LeftButton);
        QCOMPARE(page.card()->post().counts.likes, 5);
        QCOMPARE(like->count(), std::optional<qint64>(5));
        QTRY_VERIFY(page.toasts.contains(QStringLiteral("服务端返回了错误（500）。")));
        QCOMPARE(page.card()->post().counts.likes, 4);
        QCOMPARE(child<PostActionButton>(page.card(), QStringLiteral("communityLikeButton"))->count(),
                 std::optional<qint64>(4));

        service->answer("DELETE", "posts/p1/bookmarks", 200, interaction("p1", "bookmarks", false, 2));
        QTest::mouseClick(child<PostActionButton>(page.card(), QStringLiteral("communityBookmarkButton")),
                          Qt::LeftButton);
        QTRY_COMPARE(page.card()->post().counts.bookmarks, 2);
        QVERIFY(!page.card()->post().viewer.bookmarked);
        QVERIFY(page.store().state().isLoaded());
    }

    // What the service settled stays on the page, whatever ends after it: a like confirmed at 7
    // while a refresh runs that then fails, or the service's own copy that a refresh brought
    // while a like runs that then fails. Each failure still toasts.
    void settledValuesOutlastWhatEndsLater_data()
    {
        QTest::addColumn<bool>("likeFails"); // else the refresh fails
        QTest::addColumn<qint64>("likes");
        QTest::addColumn<bool>("liked");
        QTest::addColumn<QString>("toast");
        QTest::newRow("confirmed like, failed refresh")
            << false << qint64(7) << true << QStringLiteral("服务端返回了错误（503）。");
        QTest::newRow("failed like, reloaded post")
            << true << qint64(4) << false << QStringLiteral("服务端返回了错误（500）。");
    }
    void settledValuesOutlastWhatEndsLater()
    {
        QFETCH(bool, likeFails);
        QFETCH(qint64, likes);
        QFETCH(bool, liked);
        QFETCH(QString, toast);
        service->answer("GET", "posts/p1", 200, post("p1", "一条动态", 4));
        PostPage page;
        page.page->show();
        QTRY_VERIFY(page.card());
        const auto like = [&page] {
            QTest::mouseClick(child<PostActionButton>(page.card(), QStringLiteral("communityLikeButton")),
                              Qt::LeftButton);
        };
        const auto refresh = [&page] {
            QTest::mouseClick(child<RoundIconButton>(page.page.get(), QStringLiteral("communityPostRefresh")),
                              Qt::LeftButton);
        };
        const auto shows = [&page](qint64 count, bool flag) {
            return page.card() && page.card()->post().counts.likes == count && page.card()->post().viewer.liked == flag;
        };
        // The one that fails is held while the other settles.
        if (likeFails) {
            service->fail("POST", "posts/p1/likes", 500, {.hold = "failing"});
            service->answer("GET", "posts/p1", 200, post("p1", "一条动态", 4));
            like();
            QVERIFY(shows(5, true));
            QTRY_COMPARE(service->heldCount("failing"), 1);
            refresh();
            QTRY_VERIFY(shows(4, false));
            QVERIFY(page.store().isInteracting(QStringLiteral("likes")));
        } else {
            service->fail("GET", "posts/p1", 503, {.hold = "failing"});
            service->answer("POST", "posts/p1/likes", 200, interaction("p1", "likes", true, 7));
            refresh();
            QTRY_COMPARE(service->heldCount("failing"), 1);
            like();
            QTRY_VERIFY(!page.store().isInteracting(QStringLiteral("likes")));
            QVERIFY(shows(7, true));
            QVERIFY(page.toasts.texts().empty());
        }
        service->release("failing");
        QTRY_VERIFY(page.toasts.contains(toast));
        QVERIFY2(shows(likes, liked), qPrintable(QString::number(page.card()->post().counts.likes)));
        QCOMPARE(child<PostActionButton>(page.card(), QStringLiteral("communityLikeButton"))->count(),
                 std::optional<qint64>(likes));
    }

    // Two refreshes overlap and the older answers last: the newer one's post stays on show.
    void theNewestRefreshWins()
    {
        service->answer("GET", "posts/p1", 200, post("p1", "第一版"));
        PostPage page;
        page.page->show();
        page.page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.page.get()));
        QTRY_VERIFY(page.card());
        QStringList seen;
        connect(&page.store(), &PostDetailStore::changed, this, [&seen, &page] {
            if (const Post *shown = page.store().state().value())
                seen << shown->body;
        });
        QSignalSpy finished(&APIClient::shared().network(), &QNetworkAccessManager::finished);
        service->answer("GET", "posts/p1", 200, post("p1", "旧的"), {.hold = "older"});
        service->answer("GET", "posts/p1", 200, post("p1", "新的"), {.times = StudyService::untilCleared});
        // Ctrl+R, as a student refreshes.
        QTest::keyClick(page.page.get(), Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(service->heldCount("older"), 1);
        QTest::keyClick(page.page.get(), Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(page.card()->post().body, QStringLiteral("新的"));
        service->release("older");
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(page.card()->post().body, QStringLiteral("新的"));
        // Whatever the older answer still had queued has run once a later load has come back.
        await(page.store().load());
        QVERIFY2(!seen.contains(QStringLiteral("旧的")), qPrintable(seen.join(u' ')));
        QCOMPARE(page.card()->post().body, QStringLiteral("新的"));
    }

    // The like button clicked twice quickly sends one request (the second click, an unlike, finds
    // the like still on its way); an unlike at 0 shows 0, never -1.
    void likeButtonOnThePage_data()
    {
        QTest::addColumn<qint64>("likes");
        QTest::addColumn<bool>("liked");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<qint64>("meanwhile");
        QTest::addColumn<qint64>("settled");
        QTest::newRow("double click") << qint64(4) << false << 2 << qint64(5) << qint64(7);
        QTest::newRow("unlike at zero") << qint64(0) << true << 1 << qint64(0) << qint64(0);
    }
    void likeButtonOnThePage()
    {
        QFETCH(qint64, likes);
        QFETCH(bool, liked);
        QFETCH(int, clicks);
        QFETCH(qint64, meanwhile);
        QFETCH(qint64, settled);
        service->answer("GET", "posts/p1", 200, post("p1", "一条动态", likes, liked));
        PostPage page;
        page.page->show();
        QTRY_VERIFY(page.card());
        const std::string method = liked ? "DELETE" : "POST";
        service->answer(method, "posts/p1/likes", 200, interaction("p1", "likes", !liked, settled), {.hold = "like"});
        for (int click = 0; click < clicks; ++click)
            QTest::mouseClick(child<PostActionButton>(page.card(), QStringLiteral("communityLikeButton")),
                              Qt::LeftButton);
        QTRY_COMPARE(service->heldCount("like"), 1);
        const auto count = [&page] {
            return child<PostActionButton>(page.card(), QStringLiteral("communityLikeButton"))->count();
        };
        QCOMPARE(count(), std::optional<qint64>(meanwhile));
        QCOMPARE(page.card()->post().viewer.liked, !liked);
        service->release("like");
        QTRY_VERIFY(!page.store().isInteracting(QStringLiteral("likes")));
        QCOMPARE(count(), std::optional<qint64>(settled));
        QCOMPARE(page.card()->post().viewer.liked, !liked);
        QCOMPARE(service->requestCount("POST", "posts/p1/likes") + service->requestCount("DELETE", "posts/p1/likes"),
                 std::size_t(1));
        QVERIFY(page.toasts.texts().empty());
    }

    // A picture whose first fetch is cut off (the connection dropped) stays on show as a grey
    // placeholder only until an answer brings a newer link for it: the refresh loads it into the
    // same cell, in the post and in a reply alike. A picture shown keeps its cell for a still
    // newer link and is not fetched again.
    void aFailedPictureLoadsFromTheNextLink()
    {
        // A picture of the student's own in the object store, and links to it signed one after
        // the other: a link is signed to the second, so a newer one may wait for the next.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer png(&bytes);
        png.open(QIODevice::WriteOnly);
        picture.save(&png, "png");
        const PresignedUpload presigned =
            await(OrvaneAPI::presignUploads(QStringLiteral("community_image"),
                                            {{QStringLiteral("tlc.png"), QStringLiteral("image/png"), bytes.size()}}));
        await(OrvaneAPI::upload(bytes, presigned.items.at(0).upload));
        await(OrvaneAPI::completeUploads({presigned.items.at(0).id}));
        const auto signedAfter = [key = presigned.items.at(0).objectKey](const std::optional<QString> &previous) {
            PostMedia photo;
            photo.objectKey = key;
            QTest::qWaitFor(
                [&] {
                    photo.url = await(OrvaneAPI::signUploadedObject(key)).url;
                    return photo.url != previous;
                },
                loadLimitMs);
            return photo;
        };
        const auto answered = [this](const PostMedia &photo) {
            const Json media = Json::array({Json{{"id", "m_1"},
                                                 {"type", "image"},
                                                 {"object_key", photo.objectKey->toStdString()},
                                                 {"url", photo.url->toStdString()},
                                                 {"alt", "实验图"}}});
            Json shown = post("p1", "一张图", 0, false, media);
            shown["replies"] = Json::array({post("r1", "回复里的图", 0, false, media)});
            service->answer("GET", "posts/p1", 200, shown);
        };
        const auto objectFetches = [this] {
            std::size_t count = 0;
            for (const Json &entry : service->log())
                count += entry.value("path", std::string()).starts_with("/_objects/");
            return count;
        };
        const auto phases = [](const QList<QPointer<CommunityRemoteImage>> &images) {
            QList<RemoteImage::Phase> shown;
            for (const QPointer<CommunityRemoteImage> &image : images)
                shown << (image ? image->phase() : RemoteImage::Phase::Loading);
            return shown;
        };
        const QList<RemoteImage::Phase> failed(2, RemoteImage::Phase::Failed);
        const QList<RemoteImage::Phase> loaded(2, RemoteImage::Phase::Loaded);

        PostMedia photo = signedAfter(std::nullopt);
        answered(photo);
        service->drop("GET", "/_objects/*");
        PostPage page;
        page.page->show();
        QTRY_VERIFY(page.card());
        QTRY_COMPARE(page.page->findChildren<CommunityRemoteImage *>().size(), 2);
        QList<QPointer<CommunityRemoteImage>> images;
        for (CommunityRemoteImage *image : page.page->findChildren<CommunityRemoteImage *>())
            images << image;
        QVERIFY(page.card()->isAncestorOf(images[0]) != page.card()->isAncestorOf(images[1]));
        QTRY_COMPARE_WITH_TIMEOUT(phases(images), failed, loadLimitMs);

        photo = signedAfter(photo.url);
        answered(photo);
        page.page->refreshAction()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(phases(images), loaded, loadLimitMs);

        photo = signedAfter(photo.url);
        answered(photo);
        // A cell that asked again would say so at once, loading before any fetch could be seen.
        QSignalSpy cardPhase(images[0]->findChild<RemoteImage *>(), &RemoteImage::phaseChanged);
        QSignalSpy replyPhase(images[1]->findChild<RemoteImage *>(), &RemoteImage::phaseChanged);
        const std::size_t fetched = objectFetches();
        page.page->refreshAction()->trigger();
        QTRY_COMPARE(page.card()->post().media->front().url, photo.url);
        const auto rows =
            child<KeyedColumn>(page.page.get(), QStringLiteral("communityReplies"))->rowsAs<CommunityCommentRow>();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]->reply().media->front().url, photo.url);
        QCOMPARE(phases(images), loaded);
        QCOMPARE(cardPhase.count() + replyPhase.count(), 0);
        QCOMPARE(objectFetches(), fetched);
    }

    // Replies keep their rows by id across refreshes: a reply the service changed is drawn anew
    // in its row, a new one is added and the others are left alone.
    void aChangedReplyIsDrawnInItsRow()
    {
        Json shown = post("p1");
        shown["replies"] = Json::array({post("r1", "原来的话"), post("r2", "第二条")});
        service->answer("GET", "posts/p1", 200, shown);
        PostPage page;
        page.page->show();
        QTRY_VERIFY(page.card());
        const auto rows = [&page] {
            return child<KeyedColumn>(page.page.get(), QStringLiteral("communityReplies"))
                ->rowsAs<CommunityCommentRow>();
        };
        const auto text = [](CommunityCommentRow *row) {
            return child<SelectableText>(row, QStringLiteral("communityReplyBody"))->toPlainText();
        };
        QTRY_COMPARE(rows().size(), 2);
        const QPointer<CommunityCommentRow> first = rows()[0];
        const QPointer<CommunityCommentRow> second = rows()[1];
        const QPointer<SelectableText> secondText = child<SelectableText>(second, QStringLiteral("communityReplyBody"));
        QCOMPARE(text(first), QStringLiteral("原来的话"));

        shown["replies"] = Json::array({post("r1", "改过的话"), post("r2", "第二条"), post("r3", "新来的")});
        service->answer("GET", "posts/p1", 200, shown);
        page.page->refreshAction()->trigger();
        QTRY_COMPARE(rows().size(), 3);
        QCOMPARE(rows()[0], first.data());
        QCOMPARE(rows()[1], second.data());
        QCOMPARE(text(first), QStringLiteral("改过的话"));
        QCOMPARE(first->reply().body, QStringLiteral("改过的话"));
        QVERIFY(secondText); // the unchanged reply was not drawn again
        QCOMPARE(text(rows()[2]), QStringLiteral("新来的"));
    }

    // The post's and the replies' times are read from the page's clock and move on every minute
    // while the page is shown, without a reload; hidden, the page keeps no timer, and shown again
    // it writes the time of the moment.
    void timesMoveOnWhileShown()
    {
        PostPage page;
        const std::string created = page.clock.now().addSecs(-30).toString(Qt::ISODate).toStdString();
        Json reply = post("r1", "回复");
        reply["created_at"] = created;
        Json shown = post("p1");
        shown["created_at"] = created;
        shown["replies"] = Json::array({reply});
        service->answer("GET", "posts/p1", 200, shown);
        page.page->show();
        QTRY_VERIFY(page.card());
        const auto meta = [&page] {
            return child<ClampedText>(page.card(), QStringLiteral("communityPostMeta"))->text();
        };
        const auto replyTime = [&page] {
            return child<QLabel>(page.page.get(), QStringLiteral("communityReplyTime"))->text();
        };
        QCOMPARE(meta(), QStringLiteral("药学 · 大三 · 刚刚"));
        QCOMPARE(replyTime(), QStringLiteral("· 刚刚"));

        page.clock.advance(std::chrono::minutes(2));
        QCOMPARE(meta(), QStringLiteral("药学 · 大三 · 2 分钟前"));
        QCOMPARE(replyTime(), QStringLiteral("· 2 分钟前"));
        QCOMPARE(service->requestCount("GET", "posts/p1"), std::size_t(1));

        page.page->hide();
        QVERIFY(!page.clock.isSleeping());
        page.clock.advance(std::chrono::minutes(5));
        QCOMPARE(replyTime(), QStringLiteral("· 2 分钟前"));
        page.page->show();
        QCOMPARE(meta(), QStringLiteral("药学 · 大三 · 7 分钟前"));
        QCOMPARE(replyTime(), QStringLiteral("· 7 分钟前"));
        QVERIFY(page.clock.isSleeping());
    }

    // Deleting one's own post: a second confirmation while the first is on its way sends
    // nothing; success toasts and pops the page.
    void deleteOnce()
    {
        service->answer("GET", "posts/p1", 200, post("p1", "我的动态", 0, false, Json::array(), ownAuthor()));
        PostPage page;
        page.page->show();
        QTRY_VERIFY(page.card());
        service->answer("DELETE", "posts/p1", 204, nullptr, {.hold = "delete"});
        for (int attempt = 0; attempt < 2; ++attempt) {
            QAction *remove = page.menuAction(QStringLiteral("删除动态"));
            QVERIFY(remove);
            remove->trigger();
            QTRY_VERIFY(CommunityWindow::confirmation());
            QMessageBox *box = CommunityWindow::confirmation();
            QCOMPARE(box->text(), QStringLiteral("删除这条动态？"));
            QTest::mouseClick(child<QPushButton>(box, QStringLiteral("communityDeleteConfirm")), Qt::LeftButton);
            QTRY_VERIFY(!CommunityWindow::confirmation());
            QTRY_COMPARE(service->heldCount("delete"), 1);
        }
        service->release("delete");
        QTRY_VERIFY(page.toasts.contains(QStringLiteral("动态已删除")));
        QCOMPARE(service->requestCount("DELETE", "posts/p1"), std::size_t(1));
        QTRY_VERIFY(page.shell.path().empty());
    }
};

ORVANE_TEST_MAIN(TestPostDetail)
#include "tst_postdetail.moc"
