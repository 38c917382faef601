/*
 * Drives the community screen inside a full main window that is signed in to a local study
 * service, and checks both what the widgets show and what the service logged. Each test opens a
 * destination and waits for the store's feed state to load. It then acts through keys, clicks,
 * menu actions or a direct store signal, and asserts on request counts, bodies and headers,
 * toasts, and the shell's destination and path. The anonymous helpers walk the view's children and
 * count only widgets visible to the view, so they return null or empty until a redraw has put the
 * widget on show. Service answers, failures and holds are set before the action they shape, and
 * the window's clock is advanced by hand so delays and polls run only when a test says.
 */
#include "common/Await.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/WidgetQueries.h"
#include "design/EmptyState.h"
#include "design/ErrorState.h"
#include "design/LoadableBody.h"
#include "design/PillButton.h"
#include "design/PillTextEditor.h"
#include "design/PillToggle.h"
#include "design/RoundIconButton.h"
#include "design/ScreenHeader.h"
#include "design/text/ClampedText.h"
#include "features/community/CommunityFeedColumn.h"
#include "features/community/CommunityFixtures.h"
#include "features/community/CommunityHandOff.h"
#include "features/community/CommunityMediaGrid.h"
#include "features/community/CommunityMediaViewer.h"
#include "features/community/CommunityPictures.h"
#include "features/community/CommunityRail.h"
#include "features/community/CommunityRemoteImage.h"
#include "features/community/CommunityScreenFixture.h"
#include "features/community/ComposePostSheet.h"
#include "network/OrvaneAPI/Community.h"
#include "support/AppBus.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Returns the first card for postId that is visible relative to the view. Hidden cards are
// skipped, so a card that exists but is not shown yields null, which the tests use to see that a
// post has left the feed or has not been drawn yet.
CommunityPostCard *cardOf(CommunityView *view, const QString &postId)
{
    for (CommunityPostCard *card : view->findChildren<CommunityPostCard *>())
        if (card->post().id == postId && card->isVisibleTo(view))
            return card;
    return nullptr;
}

// The card's "删除动态", offered on one's own post.
QAction *deleteAction(CommunityView *view, const QString &postId)
{
    // Null when the card is not shown or its menu has no action with exactly this text, so the
    // lookup depends on the menu's wording.
    if (CommunityPostCard *card = cardOf(view, postId))
        for (QAction *action : card->menu()->actions())
            if (action->text() == QStringLiteral("删除动态"))
                return action;
    return nullptr;
}

QStringList cardIds(CommunityView *view)
{
    // named can yield null, as the check shows, and a missing feed column then reads as an empty
    // list, so QTRY_COMPARE keeps polling instead of dereferencing null.
    auto *feed = named<CommunityFeedColumn>(view, QStringLiteral("communityFeed"));
    return feed ? feed->keys() : QStringList();
}

HotTagPill *hotTag(CommunityView *view, const QString &tag)
{
    // The rail itself must exist, since it is fetched with child. Tags are compared with QString
    // equality, which is case-sensitive, so "LAB" and "lab" find different pills, and only pills
    // visible to the view count.
    for (HotTagPill *pill : child<CommunityRail>(view, QStringLiteral("communityRail"))->findChildren<HotTagPill *>())
        if (pill->tag() == tag && pill->isVisibleTo(view))
            return pill;
    return nullptr;
}

} // namespace

// The community screen in the main window against the local study service: publishing as a
// student would, the hand-off to the messages, the two destinations, coming back from a post and
// deleting one's own post.
class TestCommunityView : public SignedInServiceTest
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // Number of GET requests the service logged for the feed; tests read it before and after an
    // action to show that exactly one reload or poll happened.
    std::size_t feedRequests() { return service->requestCount("GET", "feed"); }

private Q_SLOTS:
    // Ctrl+N, a text, two photos from the panel and one description, Ctrl+Return: the button names
    // each stage, the object store gets the photos with the presigned headers only, the post
    // carries them in order, and it shows first.
    void composeAndPublishEndToEnd()
    {
        CommunityWindow window;
        window.open(AppDestination::Community);
        // Key clicks go to the active window, so Ctrl+N reaches the view only once the main window
        // is active.
        QVERIFY(QTest::qWaitForWindowActive(window.split.get()));
        auto *view = window.screen<CommunityView>();
        QVERIFY(view);
        // The first feed load must finish so the shortcut acts on a loaded screen and the new
        // post's place at the front can be checked later.
        QTRY_VERIFY(view->store().state().isLoaded());

        QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(view->composeSheet() && view->composeSheet()->isVisible());
        // Held in a QPointer because the sheet closes and is deleted after a successful publish;
        // the state lambda below tests it for null.
        QPointer<ComposePostSheet> sheet = view->composeSheet();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        QStringList steps;
        // Collects each distinct publish step while publishing. A step is appended only when it
        // differs from the last one, so many change signals during one stage give a single entry.
        connect(&sheet->store(), &ComposePostStore::changed, this, [&steps, sheet] {
            if (sheet->store().isPublishing() && (steps.isEmpty() || steps.last() != sheet->store().publishStep()))
                steps << sheet->store().publishStep();
        });
        auto *editor = child<PillTextEditor>(sheet, QStringLiteral("communityComposeEditor"));
        QTest::keyClicks(editor->editor(), QStringLiteral("TLC plates today #lab"));

        const QDir folder(m_folder.path());
        CommunityPictures::write(folder, QStringLiteral("plate1.png"), CommunityPictures::noise(60, 40, 1));
        CommunityPictures::write(folder, QStringLiteral("plate2.png"), CommunityPictures::noise(60, 40, 2));
        // The photo button opens a QFileDialog, which the test then drives itself: it points the
        // dialog at the folder, selects both files as a quoted list and accepts, as a user picking
        // two files would.
        QTest::mouseClick(child<PillButton>(sheet, QStringLiteral("communityComposePhotoButton")), Qt::LeftButton);
        QTRY_VERIFY(openPanel());
        QFileDialog *panel = openPanel();
        panel->setDirectory(folder);
        panel->selectFile(QStringLiteral("\"plate1.png\" \"plate2.png\""));
        static_cast<QDialog *>(panel)->accept();
        // One cell per picked file must appear, and importing must end before a description is
        // typed or publishing starts.
        QTRY_COMPARE(sheet->findChildren<ComposePhotoCell *>().size(), 2);
        QTRY_VERIFY(!sheet->store().isImporting());
        QLineEdit *firstAlt = sheet->findChildren<ComposePhotoCell *>().first()->description();
        // The spaces around the text are deliberate: the posted alt later reads "spots under UV",
        // which shows the description is trimmed before sending.
        QTest::keyClicks(firstAlt, QStringLiteral("  spots under UV  "));

        // Typing into the description can leave focus elsewhere, so the sheet is reactivated and
        // the editor focused before Ctrl+Return is sent.
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        editor->editor()->setFocus();
        QTest::keyClick(editor->editor(), Qt::Key_Return, Qt::ControlModifier);
        // Diagnostic printed if the toast never comes: the current step, any error text and the
        // text, joined with '|', or "closed" once the sheet is gone.
        const auto state = [&sheet] {
            if (!sheet)
                return QStringLiteral("closed");
            const ComposePostStore &store = sheet->store();
            return store.publishStep() + u'|' + store.errorText().value_or(QString()) + u'|' + store.text();
        };
        QTRY_VERIFY2(window.toasts.contains(QStringLiteral("动态已发布")), qPrintable(state()));
        QTRY_VERIFY(!view->composeSheet());
        QCOMPARE(steps, (QStringList{QStringLiteral("正在准备…"), QStringLiteral("正在上传图片…"),
                                     QStringLiteral("正在安全检查…"), QStringLiteral("正在发布…")}));

        // A single presign request carries both files, so the photos are presigned as one batch.
        const std::vector<Json> presigns = service->requestsTo(QStringLiteral("/api/v1/uploads/presign"), "POST");
        QCOMPARE(presigns.size(), std::size_t(1));
        const Json presign = StudyService::bodyOf(presigns[0]);
        QCOMPARE(presign.at("purpose").get<std::string>(), "community_image");
        QCOMPARE(presign.at("files").size(), std::size_t(2));
        // The file names come from each photo's position, "orvane-photo-1-" and then "-2-", not
        // from the picked names plate1.png and plate2.png.
        QVERIFY(QString::fromStdString(presign.at("files")[0].at("file_name").get<std::string>())
                    .startsWith(QStringLiteral("orvane-photo-1-")));
        QVERIFY(QString::fromStdString(presign.at("files")[1].at("file_name").get<std::string>())
                    .startsWith(QStringLiteral("orvane-photo-2-")));
        // The object-store PUTs are not reached through requestsTo; they are picked out of the raw
        // log by method and by the /_objects/ path prefix.
        const Json log = service->log();
        std::vector<Json> puts;
        for (const Json &entry : log)
            if (entry.at("method") == "PUT" && entry.at("path").get<std::string>().starts_with("/_objects/"))
                puts.push_back(entry);
        QCOMPARE(puts.size(), std::size_t(2));
        for (const Json &put : puts) {
            // No authorization header reaches the object store, and each upload is declared
            // image/jpeg even though the picked files were .png.
            QVERIFY(!StudyService::hasHeader(put, "authorization"));
            QCOMPARE(StudyService::header(put, "content-type"), QStringLiteral("image/jpeg"));
        }
        const std::vector<Json> completes = service->requestsTo(QStringLiteral("/api/v1/uploads/complete"), "POST");
        QCOMPARE(completes.size(), std::size_t(1));
        // The ids sent to the complete call are the reference the post's media entries are checked
        // against below.
        const Json ids = StudyService::bodyOf(completes[0]).at("object_ids");
        QCOMPARE(ids.size(), std::size_t(2));
        // The presign answer is not logged; the ids complete in the order the photos went up.
        const std::vector<Json> posts = service->requestsTo(QStringLiteral("/api/v1/posts"), "POST");
        QCOMPARE(posts.size(), std::size_t(1));
        const Json body = StudyService::bodyOf(posts[0]);
        QCOMPARE(body.at("body").get<std::string>(), "TLC plates today #lab");
        QCOMPARE(body.at("visibility").get<std::string>(), "public");
        const Json media = body.at("media");
        // Each media entry must hold exactly two keys, id and alt; any extra key fails the check
        // and dumps the JSON for inspection.
        QVERIFY2(media.size() == 2 && media[0].size() == 2 && media[1].size() == 2, media.dump().c_str());
        QVERIFY(media[0].at("id") == ids[0]);
        QCOMPARE(media[0].at("alt").get<std::string>(), "spots under UV");
        QVERIFY(media[1].at("id") == ids[1]);
        // The second photo had no description, yet its alt key is still sent, as an empty string.
        QCOMPARE(media[1].at("alt").get<std::string>(), "");

        // The new post is at the front of the store's list with both media entries, and the feed
        // column lists its card first.
        const QString made = view->store().state().value()->front().id;
        QCOMPARE(view->store().state().value()->front().media->size(), std::size_t(2));
        QTRY_COMPARE(cardIds(view).value(0), made);
    }

    // A rejected thread alone, or no thread list at all, hands over to the messages screen: the
    // destination changes at once and the compose request follows 150 ms later, though the
    // community screen is gone by then. An active or pending thread opens instead.
    void messageHandOff_data()
    {
        QTest::addColumn<QString>("postId");
        QTest::addColumn<bool>("threadsFail");
        QTest::addColumn<QString>("thread"); // empty: the compose hand-off
        // The row names give the cases: for this post's author only a rejected thread is expected,
        // which behaves like having no thread list.
        QTest::newRow("rejected only") << QStringLiteral("p_study_group_pharm") << false << QString();
        QTest::newRow("no thread list") << QStringLiteral("p_aspirin_yield") << true << QString();
        QTest::newRow("active") << QStringLiteral("p_aspirin_yield") << false << QStringLiteral("t_zhouyiming");
        QTest::newRow("pending") << QStringLiteral("p_exam_tips") << false << QStringLiteral("t_xuruonan");
    }

    // One click fetches the thread list once. With an active or pending thread the shell gets a
    // thread request and switches to Messages; otherwise it switches with no thread request, and
    // AppBus::composeMessageTo fires after exactly 150 ms of clock time.
    void messageHandOff()
    {
        QFETCH(QString, postId);
        QFETCH(bool, threadsFail);
        QFETCH(QString, thread);
        CommunityWindow window;
        window.open(AppDestination::Community);
        // QPointer, because selecting Messages deletes the community screen and the test then
        // checks that it is gone.
        QPointer<CommunityView> view = window.screen<CommunityView>();
        QTRY_VERIFY(view->store().state().isLoaded());
        QTRY_VERIFY(cardOf(view, postId));
        // The post is copied while its card exists, so the author's id and name are still readable
        // after the screen is deleted.
        const Post post = cardOf(view, postId)->post();
        // The 503 is set before the click so the one threads request fails.
        if (threadsFail)
            service->fail("GET", "threads", 503);
        // The spy listens on the app-wide bus because the compose request is emitted after the
        // view is gone.
        QSignalSpy composed(&AppBus::instance(), &AppBus::composeMessageTo);

        QTest::mouseClick(child<QAbstractButton>(cardOf(view, postId), QStringLiteral("communityMessagePill")),
                          Qt::LeftButton);
        QTRY_COMPARE(service->requestCount("GET", "threads"), std::size_t(1));
        if (!thread.isEmpty()) {
            QTRY_VERIFY(window.shell.threadRequest());
            QCOMPARE(window.shell.threadRequest()->threadId, thread);
            QCOMPARE(window.shell.destination(), AppDestination::Messages);
            // The thread is the hand-off: no compose request follows, however long one waits.
            window.clock.advance(std::chrono::seconds(1));
            QCOMPARE(composed.count(), 0);
            QVERIFY(window.clock.pending().empty());
            return;
        }
        QTRY_COMPARE(window.shell.destination(), AppDestination::Messages);
        QVERIFY(!window.shell.threadRequest());
        QTRY_VERIFY(!view); // selecting the messages took the community screen down
        // At 149 ms the delay is one millisecond short and nothing has fired; the next millisecond
        // reaches 150 and emits exactly once.
        window.clock.advance(std::chrono::milliseconds(149));
        QCOMPARE(composed.count(), 0);
        window.clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(composed.count(), 1);
        // First emission, first argument: a map whose userId and name must match the author copied
        // before the click.
        const QVariantMap info = composed.first().first().toMap();
        QCOMPARE(info.value(QStringLiteral("userId")).toString(), post.author.id);
        QCOMPARE(info.value(QStringLiteral("name")).toString(), post.author.name);
    }

    // Nobody writes to themselves: no thread list is asked for.
    void messagingOneselfDoesNothing()
    {
        // No window here: a bare shell store and clock are handed straight to the hand-off, with
        // the own id as both target and current user.
        ShellStore shell;
        ManualSleepClock clock;
        OrvaneUser me;
        me.id = CommunityWindow::ownId;
        await(CommunityHandOff::message(QPointer<ShellStore>(&shell), &clock, me.id, me));
        QCOMPARE(service->requestCount("GET", "threads"), std::size_t(0));
        // The shell's destination is left at Home, so nothing was selected.
        QCOMPARE(shell.destination(), AppDestination::Home);
    }

    // The two destinations: titles, tooltips and the tab of the first load.
    void destinations_data()
    {
        QTest::addColumn<AppDestination>("destination");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("mode");
        QTest::newRow("community") << AppDestination::Community << QStringLiteral("社区")
                                   << QStringLiteral("recommended");
        QTest::newRow("bookmarks") << AppDestination::Bookmarks << QStringLiteral("收藏")
                                   << QStringLiteral("bookmarks");
    }

    void destinations()
    {
        QFETCH(AppDestination, destination);
        QFETCH(QString, title);
        QFETCH(QString, mode);
        CommunityWindow window;
        window.open(destination);
        auto *view = window.screen<CommunityView>();
        QVERIFY(view);
        QTRY_VERIFY(view->store().state().isLoaded());
        QCOMPARE(child<ScreenHeader>(view, QStringLiteral("communityHeader"))->titleLabel()->text(), title);
        const std::vector<Json> asked = service->requestsTo(QStringLiteral("/api/v1/feed"), "GET");
        // The first feed request's query names the tab of that destination, recommended or
        // bookmarks, with a limit of 30.
        QCOMPARE(QString::fromStdString(asked.at(0).value("query", std::string())),
                 QStringLiteral("mode=%1&limit=30").arg(mode));
        // The pill for the initial tab is lit, and whichever destination opened, exactly three tab
        // pills exist.
        QVERIFY(child<PillToggle>(view, QStringLiteral("communityTab_") + mode)->isOn());
        QCOMPARE(view->findChildren<PillToggle *>(QRegularExpression(QStringLiteral("^communityTab_"))).size(), 3);
        // The tooltips name the keyboard shortcuts that ctrlRAndTheTabPills and
        // composeAndPublishEndToEnd use.
        QCOMPARE(toolTipText(child<RoundIconButton>(view, QStringLiteral("communityRefresh"))),
                 QStringLiteral("刷新动态 (Ctrl+R)"));
        QCOMPARE(toolTipText(child<PillButton>(view, QStringLiteral("communityCompose"))),
                 QStringLiteral("发布动态 (Ctrl+N)"));
    }

    // Opening a post pushes it and stops the feed's own work; coming back reloads the loaded feed
    // once.
    void comingBackFromAPostReloads()
    {
        CommunityWindow window;
        window.open(AppDestination::Community);
        auto *view = window.screen<CommunityView>();
        QTRY_VERIFY(view->store().state().isLoaded());
        QTRY_VERIFY(cardOf(view, QStringLiteral("p_aspirin_yield")));
        // The comment button on a card opens the post instead of acting inside the feed.
        QTest::mouseClick(child<QAbstractButton>(cardOf(view, QStringLiteral("p_aspirin_yield")),
                                                 QStringLiteral("communityCommentButton")),
                          Qt::LeftButton);
        // The path holds exactly that one post route while the destination stays Community, and a
        // post detail screen is shown.
        QCOMPARE(window.shell.path(), std::vector<DetailRoute>{DetailRoute::post(QStringLiteral("p_aspirin_yield"))});
        QCOMPARE(window.shell.destination(), AppDestination::Community);
        QVERIFY(window.screen<PostDetailView>());
        // Both counts are read only once the detail screen is shown, so only requests made on the
        // way back are measured.
        const std::size_t before = feedRequests();
        const std::size_t peopleBefore = service->requestCount("GET", "users");
        // An empty path goes back; the same CommunityView instance returns, not a newly built one.
        window.shell.setPath({});
        QCOMPARE(window.screen<CommunityView>(), view);
        QTRY_COMPARE(feedRequests(), before + 1);
        // The screen shown again asks for the suggestions only once a first load of its own has
        // come back: when they are asked for, such a second load would be in the log.
        QTRY_COMPARE(service->requestCount("GET", "users"), peopleBefore + 1);
        // Read after the suggestions request has arrived: the feed was still reloaded only once.
        QCOMPARE(feedRequests(), before + 1);
    }

    // The filter as a student sets it: a hot tag, and the same one again to clear it; a card's
    // tag written in capitals, which lights its own pill and not the one in small letters though
    // it keeps the posts of both; the study group, whose keyword a card's tag then replaces; and
    // the chip above the feed that names the filter and clears it.
    void filteringFromTheScreen()
    {
        using namespace CommunityFixtures;
        // Every feed request gets this same page until cleared, so the cards narrow below only
        // through filtering in the app, never through a different answer.
        service->answer("GET", "feed", 200,
                        page({post("p_lab", "滴定 #lab"), post("p_caps", "复盘 #LAB"),
                              post("p_group", "周末约自习 #学习小组 #exam"), post("p_other", "无关")}),
                        {.times = StudyService::untilCleared});
        CommunityWindow window;
        window.open(AppDestination::Community);
        auto *view = window.screen<CommunityView>();
        const QStringList all{QStringLiteral("p_lab"), QStringLiteral("p_caps"), QStringLiteral("p_group"),
                              QStringLiteral("p_other")};
        QTRY_COMPARE(cardIds(view), all);
        const CommunityStore &store = view->store();
        auto *chip = child<CommunityFilterChip>(view, QStringLiteral("communityFilterChip"));
        // With no filter the chip above the feed is hidden.
        QVERIFY(!chip->isVisibleTo(view));
        // The pills drawn anew for a filter show from the event loop.
        const auto lit = [view](const QString &tag) {
            HotTagPill *pill = hotTag(view, tag);
            return pill ? std::optional<bool>(pill->isOn()) : std::nullopt;
        };

        QTRY_COMPARE(lit(QStringLiteral("lab")), std::optional<bool>(false));
        // Clicking a hot tag sets a tag filter; clicking the same pill a second time clears it.
        hotTag(view, QStringLiteral("lab"))->click();
        QCOMPARE(store.filter(), std::optional(CommunityFilter::tag(QStringLiteral("lab"))));
        QTRY_COMPARE(lit(QStringLiteral("lab")), std::optional<bool>(true));
        QVERIFY(chip->isVisibleTo(view));
        QCOMPARE(chip->accessibleName(), QStringLiteral("只看 #lab"));
        // p_caps, tagged "#LAB", is kept by the "lab" filter, so tag matching ignores case even
        // though only the pill with the exact spelling lights.
        QTRY_COMPARE(cardIds(view), (QStringList{QStringLiteral("p_lab"), QStringLiteral("p_caps")}));
        hotTag(view, QStringLiteral("lab"))->click();
        QCOMPARE(store.filter(), std::nullopt);
        QVERIFY(!chip->isVisibleTo(view));
        QTRY_COMPARE(cardIds(view), all);

        // Finds the tag chip with this exact text inside a post card, or null.
        const auto tagChip = [view](const QString &postId, const QString &tag) -> CommunityTagChip * {
            for (CommunityTagChip *found : cardOf(view, postId)->findChildren<CommunityTagChip *>())
                if (found->tag() == tag)
                    return found;
            return nullptr;
        };
        // A card's tag chip sets the filter to the tag exactly as the card writes it, here "LAB".
        tagChip(QStringLiteral("p_caps"), QStringLiteral("LAB"))->click();
        QCOMPARE(store.filter(), std::optional(CommunityFilter::tag(QStringLiteral("LAB"))));
        QTRY_COMPARE(lit(QStringLiteral("LAB")), std::optional<bool>(true));
        QCOMPARE(lit(QStringLiteral("lab")), std::optional<bool>(false));
        QCOMPARE(cardIds(view), (QStringList{QStringLiteral("p_lab"), QStringLiteral("p_caps")}));

        QAbstractButton *group = child<CommunityRail>(view, QStringLiteral("communityRail"))->studyGroup()->button();
        group->click();
        // The study group button sets a keyword filter; the chip's name shows the keyword without
        // '#'.
        QCOMPARE(store.filter(), std::optional(CommunityFilter::keyword(QStringLiteral("学习小组"))));
        QCOMPARE(chip->accessibleName(), QStringLiteral("只看 学习小组"));
        QTRY_COMPARE(lit(QStringLiteral("LAB")), std::optional<bool>(false));
        // Only p_group contains the keyword in its text, and setting a keyword filter unlights the
        // tag pill.
        QTRY_COMPARE(cardIds(view), QStringList{QStringLiteral("p_group")});
        // A card's tag chip replaces the keyword filter with a tag filter, and the group button
        // goes back to its idle label.
        tagChip(QStringLiteral("p_group"), QStringLiteral("exam"))->click();
        QCOMPARE(store.filter(), std::optional(CommunityFilter::tag(QStringLiteral("exam"))));
        QCOMPARE(group->text(), QStringLiteral("看看小组"));
        QCOMPARE(chip->accessibleName(), QStringLiteral("只看 #exam"));

        // Clicking the chip clears any filter, hides it and brings back all four cards.
        QTest::mouseClick(chip, Qt::LeftButton);
        QCOMPARE(store.filter(), std::nullopt);
        QVERIFY(!chip->isVisibleTo(view));
        QTRY_COMPARE(cardIds(view), all);
    }

    // A filter that leaves nothing shows the filter's empty texts with "清除筛选" centred under
    // them, on a page none of whose posts match and on an empty tab alike; the button clears it.
    void aFilterThatLeavesNothing_data()
    {
        QTest::addColumn<bool>("emptyTab");
        QTest::newRow("no post matches") << false;
        QTest::newRow("an empty tab") << true;
    }

    void aFilterThatLeavesNothing()
    {
        QFETCH(bool, emptyTab);
        using namespace CommunityFixtures;
        // Every load gets one page: either empty or a single #lab post, and neither contains the
        // study group keyword.
        service->answer("GET", "feed", 200, emptyTab ? page({}) : page({post("p_lab", "滴定 #lab")}),
                        {.times = StudyService::untilCleared});
        CommunityWindow window;
        window.open(AppDestination::Community);
        auto *view = window.screen<CommunityView>();
        QTRY_VERIFY(view->store().state().isLoaded());
        auto *body = child<LoadableBody>(view, QStringLiteral("communityBody"));
        // Empty string while the body shows no empty state, so QTRY_COMPARE can wait for one to
        // appear.
        const auto title = [body] { return body->emptyState() ? body->emptyState()->titleLabel()->text() : QString(); };
        // An empty tab first shows its own unfiltered empty text.
        if (emptyTab)
            QTRY_COMPARE(title(), QStringLiteral("社区里还没有动态"));

        // The study group keyword matches nothing here, so both rows reach the filter's empty
        // state.
        child<CommunityRail>(view, QStringLiteral("communityRail"))->studyGroup()->button()->click();
        QTRY_COMPARE(title(), QStringLiteral("没有匹配的动态"));
        QCOMPARE(body->emptyState()->detailLabel()->text(), QStringLiteral("换一个标签或关键词试试。"));
        auto *clear = child<PillButton>(body, QStringLiteral("communityClearFilter"));
        QTRY_VERIFY(clear->isVisible());
        // The button's centre is mapped into body coordinates; a tolerance of 1 pixel allows for
        // integer rounding when widths are odd.
        const int centre = clear->mapTo(body, clear->rect().center()).x();
        QVERIFY2(std::abs(centre - body->rect().center().x()) <= 1, qPrintable(QString::number(centre)));

        clear->click();
        QCOMPARE(view->store().filter(), std::nullopt);
        // After clearing, an empty tab returns to its unfiltered text and the clear button is
        // removed; otherwise the one matching post is shown again.
        if (emptyTab) {
            QTRY_COMPARE(title(), QStringLiteral("社区里还没有动态"));
            QTRY_VERIFY(!named<PillButton>(body, QStringLiteral("communityClearFilter")));
        } else {
            QTRY_COMPARE(cardIds(view), QStringList{QStringLiteral("p_lab")});
        }
    }

    // The rail is drawn again on every change of the store (a poll, a like); a "重试" pressed on
    // the failed people card before such a change and released after it still asks again.
    void railRetryOutlivesARedraw()
    {
        // The suggested-people request fails, so the rail's people card shows an error state with
        // a retry button.
        service->fail("GET", "users", 503);
        CommunityWindow window;
        window.open(AppDestination::Community);
        CommunityView *view = window.screen<CommunityView>();
        auto *rail = child<CommunityRail>(view, QStringLiteral("communityRail"));
        QTRY_VERIFY(view->store().people().isFailed());
        QTRY_VERIFY(rail->people()->findChild<ErrorState *>());
        const std::size_t before = service->requestCount("GET", "users");
        QPushButton *retry = rail->people()->findChild<ErrorState *>()->retryButton();
        // The press and the release bracket a store change that redraws the rail; the later
        // request count shows that the retry still reached the store.
        QTest::mousePress(retry, Qt::LeftButton);
        Q_EMIT view->store().changed();
        QTest::mouseRelease(retry, Qt::LeftButton);
        QTRY_COMPARE(service->requestCount("GET", "users"), before + 1);
    }

    // A suggested person the service sends without `following` reads "关注": a click follows
    // (POST) and the button reads "已关注"; another unfollows (DELETE) and it reads "关注" again.
    void followAndUnfollowFromTheRail()
    {
        // The person is sent without a following key, which the button treats as not followed; the
        // answer stays until cleared, so reloads get the same person.
        service->answer(
            "GET", "users", 200,
            Json{{"items", Json::array({Json{{"id", "u_new"}, {"name", "新同学"}, {"initials", "新"}}})}, {"total", 1}},
            {.times = StudyService::untilCleared});
        // Follow and unfollow both answer 204 with no body.
        service->answer("POST", "users/u_new/follow", 204, Json());
        service->answer("DELETE", "users/u_new/follow", 204, Json());
        CommunityWindow window;
        window.open(AppDestination::Community);
        auto *view = window.screen<CommunityView>();
        QTRY_VERIFY(view->store().people().isLoaded());
        auto *rail = child<CommunityRail>(view, QStringLiteral("communityRail"));
        // The button is looked up again on each call because the rail rebuilds its rows on store
        // changes; the last row is used.
        const auto button = [rail] {
            const QList<PersonRow *> rows = rail->people()->findChildren<PersonRow *>();
            return rows.isEmpty() ? nullptr : rows.last()->followButton();
        };
        QCOMPARE(button()->title(), QStringLiteral("关注"));
        QCOMPARE(toolTipText(button()), QStringLiteral("关注 新同学"));

        struct Step
        {
            std::string method;
            QString title;
            QString help;
        };
        // The steps run in order: first a follow by POST, then an unfollow by DELETE, each with
        // the label and tooltip expected afterwards.
        for (const Step &step : {Step{"POST", QStringLiteral("已关注"), QStringLiteral("取消关注")},
                                 Step{"DELETE", QStringLiteral("关注"), QStringLiteral("关注 新同学")}}) {
            button()->click();
            QTRY_COMPARE(service->requestCount(step.method, "users/u_new/follow"), std::size_t(1));
            // The label is read only after no follow is pending, that is, once the service's
            // answer has been applied.
            QTRY_VERIFY(view->store().followPending().isEmpty());
            QCOMPARE(button()->title(), step.title);
            QCOMPARE(toolTipText(button()), step.help);
        }
        // The unfollow sent no second POST.
        QCOMPARE(service->requestCount("POST", "users/u_new/follow"), std::size_t(1));
    }

    // One's own post: the confirmation, then DELETE, the toast and the card gone; a failure
    // toasts the error and keeps the card.
    void deletingOnesOwnPost_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("deleted") << false;
        QTest::newRow("refused") << true;
    }

    void deletingOnesOwnPost()
    {
        QFETCH(bool, fails);
        CommunityWindow window;
        window.open(AppDestination::Community);
        auto *view = window.screen<CommunityView>();
        // This fixture post is the signed-in user's own, which is why its card offers the delete
        // action.
        QTRY_VERIFY(cardOf(view, QStringLiteral("p_hplc_notes")));
        // The 500 is set before the action so the single DELETE fails.
        if (fails)
            service->fail("DELETE", "posts/p_hplc_notes", 500);
        QAction *remove = deleteAction(view, QStringLiteral("p_hplc_notes"));
        QVERIFY(remove);
        remove->trigger();
        // The confirmation box is found through a static lookup and is waited for, since it
        // appears after the action is triggered.
        QTRY_VERIFY(CommunityWindow::confirmation());
        QMessageBox *box = CommunityWindow::confirmation();
        QCOMPARE(box->text(), QStringLiteral("删除这条动态？"));
        QCOMPARE(box->informativeText(), QStringLiteral("删除后将无法恢复，相关图片也会从 Orvane 存储中移除。"));
        QTest::mouseClick(child<QPushButton>(box, QStringLiteral("communityDeleteConfirm")), Qt::LeftButton);
        QTRY_COMPARE(service->requestCount("DELETE", "posts/p_hplc_notes"), std::size_t(1));
        if (fails) {
            // A failure toasts a message that carries the HTTP status, and the card stays.
            QTRY_VERIFY(window.toasts.contains(QStringLiteral("服务端返回了错误（500）。")));
            QVERIFY(cardOf(view, QStringLiteral("p_hplc_notes")));
        } else {
            QTRY_VERIFY(window.toasts.contains(QStringLiteral("动态已删除")));
            QTRY_VERIFY(!cardOf(view, QStringLiteral("p_hplc_notes")));
        }
    }

    // Confirming "删除动态" a second time while the first deletion is on its way sends nothing:
    // one DELETE, one toast, and the card goes.
    void confirmingTwiceDeletesOnce()
    {
        CommunityWindow window;
        window.open(AppDestination::Community);
        auto *view = window.screen<CommunityView>();
        QTRY_VERIFY(cardOf(view, QStringLiteral("p_hplc_notes")));
        // DELETE answers are held under "delete" so the first deletion is still in flight while
        // the second confirmation is made.
        service->hold("DELETE", "posts/p_hplc_notes", "delete", 2);
        // Each attempt goes through the menu and the confirmation box; after each the held count
        // stays at one, so the second confirmation sent nothing.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QAction *remove = deleteAction(view, QStringLiteral("p_hplc_notes"));
            QVERIFY(remove);
            remove->trigger();
            QTRY_VERIFY(CommunityWindow::confirmation());
            QTest::mouseClick(
                child<QPushButton>(CommunityWindow::confirmation(), QStringLiteral("communityDeleteConfirm")),
                Qt::LeftButton);
            QTRY_VERIFY(!CommunityWindow::confirmation());
            QTRY_COMPARE(service->heldCount("delete"), 1);
        }
        // Releasing the held answer lets the single deletion finish, which removes the card and
        // shows the toast.
        service->release("delete");
        QTRY_VERIFY(!cardOf(view, QStringLiteral("p_hplc_notes")));
        QTRY_VERIFY(window.toasts.contains(QStringLiteral("动态已删除")));
        // Any other answer would have come by the time a later call comes back.
        await(view->store().load());
        // One DELETE and a single toast in total, so the repeated confirmation produced neither.
        QCOMPARE(service->requestCount("DELETE", "posts/p_hplc_notes"), std::size_t(1));
        QCOMPARE(window.toasts.texts().size(), std::size_t(1));
    }

    // The cards' times are the screen's clock's: "刚刚" for a post of 30 s ago, and "3 分钟前"
    // once the clock has moved on three minutes and the feed has polled. The card is the same.
    void cardTimesFollowTheClock()
    {
        CommunityWindow window;
        Json shown = CommunityFixtures::post("p_time", "刚写的");
        // Creation time is 30 s before the screen's clock, in ISO format, so the card reads "刚刚".
        shown["created_at"] = window.clock.now().addSecs(-30).toString(Qt::ISODate).toStdString();
        service->answer("GET", "feed", 200, CommunityFixtures::page({shown}), {.times = StudyService::untilCleared});
        window.open(AppDestination::Community);
        auto *view = window.screen<CommunityView>();
        QTRY_VERIFY(cardOf(view, QStringLiteral("p_time")));
        const QPointer<CommunityPostCard> card = cardOf(view, QStringLiteral("p_time"));
        // Reads the meta line through the QPointer taken once, so it keeps reading that same card
        // widget.
        const auto meta = [&card] { return child<ClampedText>(card, QStringLiteral("communityPostMeta"))->text(); };
        // The meta line joins two author fields and the relative time with " · ".
        QCOMPARE(meta(), QStringLiteral("药学 · 大三 · 刚刚"));

        const std::size_t before = feedRequests();
        // Three minutes on the clock trigger at least one poll, and the poll's redraw brings the
        // new relative time.
        window.clock.advance(std::chrono::minutes(3));
        QTRY_VERIFY(feedRequests() > before);
        QTRY_COMPARE(meta(), QStringLiteral("药学 · 大三 · 3 分钟前"));
        // The card shown after the poll is the same object, so times are updated in place, not by
        // building a new card.
        QCOMPARE(cardOf(view, QStringLiteral("p_time")), card.data());
    }

    // The service signs the photo links anew on every answer: a poll that brings the same post
    // with new links for the same objects keeps its card and its pictures.
    void newlySignedLinksKeepTheCard()
    {
        // Queues a feed page whose one post has two images; only the signature in their links
        // differs between calls.
        const auto answered = [this](const std::string &signature) {
            const std::string host = service->baseUrl().adjusted(QUrl::RemovePath).toString().toStdString();
            Json media = Json::array();
            // substr(10, 2) skips the 10 characters of "community/", so "community/k1.jpg" gives
            // the id "m_k1".
            for (const std::string key : {"community/k1.jpg", "community/k2.jpg"})
                media.push_back(Json{{"id", "m_" + key.substr(10, 2)},
                                     {"type", "image"},
                                     {"object_key", key},
                                     {"url", host + "/_objects/" + key + "?signature=" + signature + "&expires=1"},
                                     {"alt", "实验图"}});
            Json shown = CommunityFixtures::post("p_photo", "两张图", 0, false, media);
            service->answer("GET", "feed", 200, CommunityFixtures::page({shown}));
        };
        answered("first");
        CommunityWindow window;
        window.open(AppDestination::Community);
        auto *view = window.screen<CommunityView>();
        QTRY_VERIFY(cardOf(view, QStringLiteral("p_photo")));
        const QPointer<CommunityPostCard> card = cardOf(view, QStringLiteral("p_photo"));
        const QList<CommunityRemoteImage *> images = card->findChildren<CommunityRemoteImage *>();
        QCOMPARE(images.size(), 2);
        const QPointer<CommunityRemoteImage> first = images[0];
        const QPointer<CommunityRemoteImage> second = images[1];

        answered("second");
        const std::size_t before = feedRequests();
        // One poll interval on the clock gives exactly one poll.
        window.clock.advance(CommunityStore::pollInterval);
        QTRY_COMPARE(feedRequests(), before + 1);
        // The card's post now holds the newly signed link, which shows the poll's answer was
        // applied.
        QTRY_VERIFY(QString(card->post().media->front().url.value_or(QString())).contains(u"signature=second"));
        QCOMPARE(cardOf(view, QStringLiteral("p_photo")), card.data());
        QVERIFY(first && second);
        // The same two image widgets remain, in the same order, so the new links did not rebuild
        // the pictures.
        QCOMPARE(card->findChildren<CommunityRemoteImage *>(), (QList<CommunityRemoteImage *>{first, second}));
    }

    // A photo the service gave no link yet shows the placeholder; a poll that brings a link for
    // the same object shows the picture in the card on show, and the viewer opens that link.
    void aLinkThatComesLaterShowsThePicture()
    {
        PostMedia seeded;
        // Asks the service's own feed and keeps the last post whose first media entry has an
        // object key, so the linked image used below is one the service actually serves.
        for (const Post &post : await(OrvaneAPI::feed(QStringLiteral("recommended"), 30)))
            if (post.media && !post.media->empty() && post.media->front().objectKey)
                seeded = post.media->front();
        QVERIFY(seeded.url && seeded.objectKey);
        const auto answered = [this, &seeded](bool linked) {
            const Json media{{"id", "m_late"},
                             {"type", "image"},
                             {"object_key", seeded.objectKey->toStdString()},
                             {"url", linked ? Json(seeded.url->toStdString()) : Json(nullptr)},
                             {"alt", "实验图"}};
            Json shown = CommunityFixtures::post("p_late", "一张图", 0, false, Json::array({media}));
            service->answer("GET", "feed", 200, CommunityFixtures::page({shown}));
        };
        answered(false);
        CommunityWindow window;
        window.open(AppDestination::Community);
        auto *view = window.screen<CommunityView>();
        QTRY_VERIFY(cardOf(view, QStringLiteral("p_late")));
        const QPointer<CommunityPostCard> card = cardOf(view, QStringLiteral("p_late"));
        // With no link the image goes straight to the Failed phase, which shows the placeholder.
        QCOMPARE(card->findChild<CommunityRemoteImage *>()->phase(), RemoteImage::Phase::Failed);

        answered(true);
        const std::size_t before = feedRequests();
        window.clock.advance(CommunityStore::pollInterval);
        QTRY_COMPARE(feedRequests(), before + 1);
        QTRY_VERIFY(card->post().media->front().url);
        QCOMPARE(cardOf(view, QStringLiteral("p_late")), card.data());
        // The image is actually downloaded from the new link, so the wait uses the longer
        // loadLimitMs.
        QTRY_COMPARE_WITH_TIMEOUT(card->findChild<CommunityRemoteImage *>()->phase(), RemoteImage::Phase::Loaded,
                                  loadLimitMs);

        auto *grid = child<CommunityMediaGrid>(card, QStringLiteral("communityMediaGrid"));
        // Clicking the media cell opens the grid's viewer, whose own image must load the same
        // link.
        QTest::mouseClick(child<QAbstractButton>(grid, QStringLiteral("communityMediaCell")), Qt::LeftButton);
        const QPointer<CommunityMediaViewer> viewer = grid->viewer();
        QVERIFY(viewer);
        QTRY_COMPARE_WITH_TIMEOUT(viewer->image()->phase(), RemoteImage::Phase::Loaded, loadLimitMs);
        viewer->close();
    }

    // Ctrl+R reloads with the posts on show, no placeholder; a click on a tab pill loads that tab
    // with the placeholder at once.
    void ctrlRAndTheTabPills()
    {
        CommunityWindow window;
        window.open(AppDestination::Community);
        QVERIFY(QTest::qWaitForWindowActive(window.split.get()));
        auto *view = window.screen<CommunityView>();
        QTRY_VERIFY(view->store().state().isLoaded());
        auto *body = child<LoadableBody>(view, QStringLiteral("communityBody"));
        const std::size_t before = feedRequests();
        // The reload's feed answer is held so the screen can be inspected while the request is on
        // its way.
        service->hold("GET", "feed", "reload");
        QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(service->heldCount("reload"), 1);
        // During a Ctrl+R reload no loading placeholder is shown and the store keeps its loaded
        // posts.
        QVERIFY(!body->loadingState());
        QVERIFY(view->store().state().isLoaded());
        service->release("reload");
        QTRY_COMPARE(feedRequests(), before + 1);

        service->hold("GET", "feed", "tab");
        QTest::mouseClick(child<PillToggle>(view, QStringLiteral("communityTab_following")), Qt::LeftButton);
        QTRY_COMPARE(service->heldCount("tab"), 1);
        // A tab change shows the placeholder at once, and the pills switch before the answer
        // comes.
        QVERIFY(body->loadingState());
        QVERIFY(child<PillToggle>(view, QStringLiteral("communityTab_following"))->isOn());
        QVERIFY(!child<PillToggle>(view, QStringLiteral("communityTab_recommended"))->isOn());
        const std::vector<Json> asked = service->requestsTo(QStringLiteral("/api/v1/feed"), "GET");
        // The newest feed request asks for the following tab with the same limit of 30.
        QCOMPARE(QString::fromStdString(asked.back().value("query", std::string())),
                 QStringLiteral("mode=following&limit=30"));
        service->release("tab");
        QTRY_VERIFY(view->store().state().isLoaded());
        QCOMPARE(view->store().tab(), CommunityFeedTab::Following);
    }

    // A follow or a retry of the suggestions started from the rail ends on the store although
    // the screen went while the service still held the answer: the store waits for it, applies
    // it and only then goes.
    void railWorkOutlivesTheScreen_data()
    {
        QTest::addColumn<bool>("retry");
        QTest::newRow("follow") << false;
        QTest::newRow("retry") << true;
    }

    void railWorkOutlivesTheScreen()
    {
        QFETCH(bool, retry);
        if (retry)
            service->fail("GET", "users", 503);
        CommunityWindow window;
        window.open(AppDestination::Community);
        QPointer<CommunityView> view = window.screen<CommunityView>();
        // A separate QPointer to the store, because the store is expected to outlive the screen
        // until its held work ends.
        QPointer<CommunityStore> store = &view->store();
        auto *rail = child<CommunityRail>(view, QStringLiteral("communityRail"));
        if (retry)
            QTRY_VERIFY(store->people().isFailed());
        else
            QTRY_VERIFY(store->people().isLoaded());

        // What the store shows after each change, read while it is there to read.
        struct Seen
        {
            bool peopleLoaded = false;
            bool pending = false;
            bool following = false;
        };
        std::vector<Seen> seen;
        QString personId;
        // The store is the connection's context, so the lambda is dropped with the store. personId
        // is captured by reference and read when the signal fires, after the branch below sets it;
        // in the retry case it stays empty.
        QObject::connect(store.data(), &CommunityStore::changed, store.data(),
                         [&seen, &personId, shown = store.data()] {
                             Seen now;
                             now.peopleLoaded = shown->people().isLoaded();
                             now.pending = shown->followPending().contains(personId);
                             if (const std::vector<CommunityPerson> *people = shown->people().value())
                                 for (const CommunityPerson &person : *people)
                                     if (person.id == personId)
                                         now.following = person.following.value_or(false);
                             seen.push_back(now);
                         });

        if (retry) {
            // Two users requests in total: the first one, which failed, and the held retry.
            service->hold("GET", "users", "rail");
            QPushButton *again = rail->people()->findChild<ErrorState *>()->retryButton();
            QVERIFY(again);
            again->click();
            QTRY_COMPARE(service->requestCount("GET", "users"), std::size_t(2));
        } else {
            const QList<PersonRow *> rows = rail->people()->findChildren<PersonRow *>();
            QVERIFY(!rows.isEmpty());
            // The first suggested person is the one followed; the POST for that person is held.
            personId = store->people().value()->front().id;
            service->hold("POST", "users/" + personId.toStdString() + "/follow", "rail");
            rows.front()->followButton()->click();
            QTRY_COMPARE(service->requestCount("POST", "users/" + personId.toStdString() + "/follow"), std::size_t(1));
        }

        QTRY_COMPARE(service->heldCount("rail"), 1);
        // Selecting Messages deletes the community screen while the rail's request is still held.
        window.shell.select(AppDestination::Messages);
        QTRY_VERIFY(!view);
        QVERIFY2(store, "the store went with the screen and took the rail's work with it");
        if (retry)
            QVERIFY(!store->people().isLoaded());
        else
            QVERIFY(store->followPending().contains(personId));
        // Earlier snapshots are cleared so only changes caused by the released answer are
        // examined.
        seen.clear();
        // The store goes once its work has ended; what it showed last is the service's answer.
        service->release("rail");
        // The store is deleted only after the answer has been applied.
        QTRY_VERIFY(!store);
        QVERIFY(!seen.empty());
        // The last snapshot shows the people loaded and, for a follow, no longer pending and now
        // followed.
        QVERIFY(seen.back().peopleLoaded);
        if (!retry) {
            QVERIFY(!seen.back().pending);
            QVERIFY(seen.back().following);
        }
    }
};

ORVANE_TEST_MAIN(TestCommunityView)
#include "tst_communityview.moc"
