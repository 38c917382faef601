/*
 * Drives NotebooksView against a signed-in test service with a manual clock, checking its loading,
 * list, empty, no-match and error states. Each test starts from a ShellStore set to the Notebooks
 * destination. showList then creates and shows the view, which fetches the notebook list, and
 * cards() reads back the NotebookCard widgets on screen. Tests either use the service's seeded
 * seven notebooks or answer GET notebooks with fourNotebooks. They check search, card text,
 * navigation through the shell, and refresh through the request counts the service records.
 */
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/ScreenProbe.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/WidgetQueries.h"
#include "design/EmptyState.h"
#include "design/ErrorState.h"
#include "design/LoadingState.h"
#include "design/PillTextField.h"
#include "design/SubjectTone.h"
#include "features/library/LibraryTestSupport.h"
#include "features/library/NotebookCard.h"
#include "features/library/NotebooksStore.h"
#include "features/library/NotebooksView.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Every record starts at version 1, and course is set only when given. extra is merged last, so
// its keys, such as version 7, replace the defaults.
Json notebook(const char *id, const char *courseId, const char *title, Json course, Json extra = Json::object())
{
    Json record = {{"id", id}, {"course_id", courseId}, {"title", title}, {"version", 1}};
    if (!course.is_null())
        record["course"] = course;
    record.update(extra);
    return record;
}

// Four notebooks, each findable by one part only.
Json fourNotebooks()
{
    // nb1 is found by its title, nb2 by its course code and nb3 by its course name; nb4 has no
    // course at all.
    return Json{
        {"items",
         Json::array(
             {notebook("nb1", "c1", "Pharmacokinetics 笔记",
                       Json{{"id", "c1"}, {"name", "药理学"}, {"code", "PHAR301"}},
                       Json{{"character_count", 1200},
                            {"version", 7},
                            {"updated_at", now.addSecs(-3600).toString(Qt::ISODate).toStdString()}}),
              notebook("nb2", "c2", "第二本", Json{{"id", "c2"}, {"name", "药物化学"}, {"code", "CHEM210"}}),
              notebook("nb3", "c3", "第三本", Json{{"id", "c3"}, {"name", "Biochemistry Basics"}, {"code", ""}}),
              notebook("nb4", "c4", "没有课程", Json())})}};
}

} // namespace

class TestNotebooksView : public SignedInServiceTest
{
    Q_OBJECT

    std::unique_ptr<ManualSleepClock> clock;
    std::unique_ptr<ShellStore> shell;
    std::unique_ptr<NotebooksView> view;

    void setUpTest() override
    {
        // The clock starts at now, so an updated_at one hour earlier reads as one hour ago on the
        // card.
        clock = std::make_unique<ManualSleepClock>(now);
        shell = std::make_unique<ShellStore>();
        shell->select(AppDestination::Notebooks);
    }

    void tearDownTest() override
    {
        // The view was built on the shell, so it is destroyed first.
        view.reset();
        shell.reset();
    }

    void showList()
    {
        view = std::make_unique<NotebooksView>(*shell, *clock);
        view->resize(1200, 900);
        view->show();
    }

    QList<NotebookCard *> cards() const { return shownOf<NotebookCard>(view.get()); }

    QStringList titles() const
    {
        // Collects card ids, not titles, in the order the cards are shown.
        QStringList out;
        for (NotebookCard *card : cards())
            out << card->notebook().id;
        return out;
    }

    void search(const QString &text) { view->findChild<QLineEdit *>()->setText(text); }

private Q_SLOTS:
    void showsTheSeededNotebooks()
    {
        showList();
        // Right after show, before the list answer arrives, the loading state is present.
        QVERIFY(view->findChild<LoadingState *>());
        QVERIFY(shows(view.get(), QStringLiteral("正在同步笔记本…")));
        QTRY_COMPARE(cards().size(), 7);
        NotebookCard *first = cards().front();
        QCOMPARE(first->notebook().courseId, QStringLiteral("c_pharmacology"));
        QCOMPARE(child<QLabel>(first, QStringLiteral("notebookCode"))->text(), QStringLiteral("PHAR301"));
        // The card's tone comes from its course id.
        QCOMPARE(first->tone(), SubjectTone::forId(QStringLiteral("c_pharmacology")));
    }

    void cardDescribesItsNotebook()
    {
        service->answer("GET", "notebooks", 200, fourNotebooks());
        showList();
        QTRY_COMPARE(cards().size(), 4);
        NotebookCard *first = cards()[0];
        // The meta line joins character count, version and age: 1200, v7 and an updated_at one
        // hour before the clock.
        QCOMPARE(child<QLabel>(first, QStringLiteral("notebookMeta"))->text(),
                 QStringLiteral("1200 字 · v7 · 1 小时前"));
        QCOMPARE(child<ClampedText>(first, QStringLiteral("notebookCourse"))->text(), QStringLiteral("药理学"));
        QVERIFY(showsPlainToolTip(first, QStringLiteral("打开《Pharmacokinetics 笔记》")));

        NotebookCard *emptyCode = cards()[2];
        // A card with an empty course code hides its code label, and so does a card with no
        // course.
        QVERIFY(!child<QLabel>(emptyCode, QStringLiteral("notebookCode"))->isVisibleTo(emptyCode));
        NotebookCard *courseless = cards()[3];
        QVERIFY(!child<QLabel>(courseless, QStringLiteral("notebookCode"))->isVisibleTo(courseless));
        QCOMPARE(child<ClampedText>(courseless, QStringLiteral("notebookCourse"))->text(), QStringLiteral("科目笔记"));
        // The courseless notebook has neither character_count nor updated_at, so only its version
        // remains.
        QCOMPARE(child<QLabel>(courseless, QStringLiteral("notebookMeta"))->text(), QStringLiteral("v1"));
    }

    void searchNarrowsTheCards_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("only spaces: all") << "   " << QStringList{"nb1", "nb2", "nb3", "nb4"};
        QTest::newRow("lower-case word in the title") << "  pharmacokinetics " << QStringList{"nb1"};
        QTest::newRow("course code") << "chem210" << QStringList{"nb2"};
        QTest::newRow("course name") << "biochemistry" << QStringList{"nb3"};
        QTest::newRow("nothing matches") << "量子力学" << QStringList{};
    }
    void searchNarrowsTheCards()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        service->answer("GET", "notebooks", 200, fourNotebooks());
        showList();
        QTRY_COMPARE(cards().size(), 4);
        // The query is trimmed and matched without regard to case against the title, course code
        // and course name.
        search(query);
        QCOMPARE(titles(), ids);
        const bool none = ids.isEmpty();
        QCOMPARE(shows(view.get(), QStringLiteral("没有匹配的笔记")), none);
        QCOMPARE(shows(view.get(), QStringLiteral("换个关键词试试。")), none);
        // Filtering happens in the view: whatever the query, the list was requested only once.
        QCOMPARE(service->requestsTo(QStringLiteral("/api/v1/notebooks")).size(), std::size_t(1));
    }

    void noNotebooksWhateverTheSearch()
    {
        service->answer("GET", "notebooks", 200, Json{{"items", Json::array()}});
        showList();
        QTRY_VERIFY(shows(view.get(), QStringLiteral("还没有科目笔记")));
        QVERIFY(shows(view.get(), QStringLiteral("同步课程后，每门科目会自动创建一本云端笔记。")));
        // With no notebooks, the empty state stays in place of the no-match state.
        search(QStringLiteral("药理"));
        QVERIFY(shows(view.get(), QStringLiteral("还没有科目笔记")));
        QVERIFY(!shows(view.get(), QStringLiteral("没有匹配的笔记")));
    }

    // A card pushes the editor onto this destination's own stack.
    void cardPushesTheEditorRoute()
    {
        showList();
        QTRY_COMPARE(cards().size(), 7);
        // The click lands inside the second card at (40, 40).
        QTest::mouseClick(cards()[1], Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(shell->destination(), AppDestination::Notebooks);
        // The destination stays Notebooks, and the path holds only the notebook route for that
        // card's course id.
        QCOMPARE(shell->path(), std::vector<DetailRoute>{DetailRoute::notebook(cards()[1]->notebook().courseId)});
    }

    // Ctrl+R keeps the cards until the answer; a failed refresh shows the failure in their place.
    void refreshKeepsTheListThenShowsAFailure()
    {
        showList();
        QTRY_COMPARE(cards().size(), 7);
        service->fail("GET", "notebooks", 500);
        QTest::keyClick(view.get(), Qt::Key_R, Qt::ControlModifier);
        // Right after Ctrl+R, the old cards are still shown while the request is out.
        QCOMPARE(cards().size(), 7);
        QTRY_VERIFY(view->findChild<ErrorState *>() && view->findChild<ErrorState *>()->isVisibleTo(view.get()));
        QCOMPARE(cards().size(), 0);
        // Two requests were made: the first load and the refresh.
        QCOMPARE(service->requestsTo(QStringLiteral("/api/v1/notebooks")).size(), std::size_t(2));
    }
};

ORVANE_TEST_MAIN(TestNotebooksView)
#include "tst_notebooksview.moc"
