/*
 * Tests the Moodle course selector at two levels. Its static helpers are fed a fixed five-course
 * catalogue and their results are compared with expected id lists: filtering by search and tab,
 * counting current courses, toggling one course or every visible one, the bulk button's title and
 * the meta line. A shown widget is then driven by clicks, typing and host calls, and its rows, tab
 * labels, summary, bulk button, empty state and selectedChanged signal are checked after each
 * step. The helpers in the anonymous namespace build courses, find them by id and turn id lists
 * into the std::set form that toggle, toggleVisible and selected() are compared against. An
 * AnimationClock is settled before animated state such as a row's onProgress or background colour
 * is read.
 */
#include "common/AnimationClock.h"
#include "common/Legibility.h"
#include "common/TestMain.h"
#include "design/EmptyState.h"
#include "design/Organic.h"
#include "design/PillButton.h"
#include "design/PillTextField.h"
#include "design/PillToggle.h"
#include "features/account/MoodleCourseSelector.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

using Ids = std::set<QString>;

// Term, archived and available default to empty optionals, so a test can build a course whose
// flags are missing altogether, as c2 is.
MoodleCourse course(const char *id, const QString &name, std::optional<QString> term = std::nullopt,
                    std::optional<bool> archived = std::nullopt, std::optional<bool> available = std::nullopt)
{
    MoodleCourse c;
    c.id = QString::fromLatin1(id);
    c.name = name;
    c.term = std::move(term);
    c.isArchived = archived;
    c.isAvailable = available;
    return c;
}

// Three current courses (one without the archived flag, one Moodle no longer offers) and two
// archived ones (one of them unavailable, with an empty term).
std::vector<MoodleCourse> catalogue()
{
    // The order matters: visible() keeps it, so every expected list in visibleCourses follows c1
    // to c5.
    return {course("c1", QStringLiteral("Pharmacology I"), QStringLiteral("2024 Autumn"), false, true),
            course("c2", QStringLiteral("药物化学"), std::nullopt, std::nullopt, std::nullopt),
            course("c3", QStringLiteral("Organic Chemistry"), QStringLiteral("Archive 2022"), true),
            course("c4", QStringLiteral("Old Lab"), QString(), true, false),
            course("c5", QStringLiteral("Clinical Practice"), std::nullopt, false, false)};
}

// A static copy is built once, and find_if's result is dereferenced without an end check, so only
// ids from the catalogue may be passed here; unknown ids such as "foreign" must stay in plain id
// lists.
const MoodleCourse &byId(const QString &id)
{
    static const std::vector<MoodleCourse> all = catalogue();
    return *std::find_if(all.begin(), all.end(), [&](const MoodleCourse &c) { return c.id == id; });
}

QStringList ids(const std::vector<MoodleCourse> &courses)
{
    QStringList result;
    for (const MoodleCourse &c : courses)
        result.append(c.id);
    return result;
}

// Shown rows in display order, so a comparison checks both which courses pass the filter and their
// order.
QStringList rowIds(const MoodleCourseSelector &selector)
{
    QStringList result;
    for (const MoodleCourseRow *row : selector.rows())
        result.append(row->course().id);
    return result;
}

// Returns nullptr when no shown row has that id, for example a course on the other tab.
MoodleCourseRow *row(const MoodleCourseSelector &selector, const QString &id)
{
    for (MoodleCourseRow *r : selector.rows())
        if (r->course().id == id)
            return r;
    return nullptr;
}

// The set drops order and duplicates, so comparisons with toggle results ignore the order in which
// ids were listed.
Ids toIds(const QStringList &list)
{
    return Ids(list.begin(), list.end());
}

std::vector<MoodleCourse> toCourses(const QStringList &list)
{
    std::vector<MoodleCourse> result;
    for (const QString &id : list)
        result.push_back(byId(id));
    return result;
}

// A plain left click with no modifiers at the centre of the widget's own rect.
void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

class TestMoodleCourseSelector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a query, the tab and the ids expected in order; together they show that the
    // search ignores case, looks at the term as well as the name, and runs only within the chosen
    // tab.
    void visibleCourses_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<QStringList>("expected");
        // A course without the archived flag is current; the list order is kept.
        QTest::newRow("current, no search") << QString() << false << QStringList{"c1", "c2", "c5"};
        QTest::newRow("archived, no search") << QString() << true << QStringList{"c3", "c4"};
        // Traced: ideographic space, a blank, a no-break space and a tab around the word are
        // trimmed, leaving "PHARMA", which matches "Pharmacology I" regardless of case.
        QTest::newRow("capitals and blanks") << QStringLiteral("\u3000 PHARMA\u00a0\t") << false << QStringList{"c1"};
        // Blanks alone trim to nothing, which counts as no search, so the whole archived tab
        // shows.
        QTest::newRow("only blanks is no search") << QStringLiteral(" \t ") << true << QStringList{"c3", "c4"};
        QTest::newRow("term only") << QStringLiteral("autumn") << false << QStringList{"c1"};
        QTest::newRow("term only, archived") << QStringLiteral("ARCHIVE") << true << QStringList{"c3"};
        // "organic" matches only c3, which is archived, so the Current tab shows nothing.
        QTest::newRow("match on the other tab") << QStringLiteral("organic") << false << QStringList{};
        QTest::newRow("chinese") << QStringLiteral("化学") << false << QStringList{"c2"};
        // A line break is not a horizontal blank: it stays part of the search and matches nothing.
        QTest::newRow("line break not trimmed") << QStringLiteral("pharma\n") << false << QStringList{};
        QTest::newRow("no match") << QStringLiteral("xyz") << false << QStringList{};
    }

    // Maps the bool column onto the Tab enum before filtering the full catalogue.
    void visibleCourses()
    {
        QFETCH(QString, query);
        QFETCH(bool, archived);
        QFETCH(QStringList, expected);
        const auto tab = archived ? MoodleCourseSelector::Tab::Archived : MoodleCourseSelector::Tab::Current;
        QCOMPARE(ids(MoodleCourseSelector::visible(catalogue(), query, tab)), expected);
    }

    // c1, c2 (no archived flag, so current) and c5 are current: 3. An empty list counts 0. The raw
    // tab values are the Chinese labels that also start the tab toggles' text.
    void countsAndTabs()
    {
        QCOMPARE(MoodleCourseSelector::currentCount(catalogue()), 3);
        QCOMPARE(MoodleCourseSelector::currentCount({}), 0);
        QCOMPARE(MoodleCourseSelector::tabRawValue(MoodleCourseSelector::Tab::Current), QStringLiteral("进行中"));
        QCOMPARE(MoodleCourseSelector::tabRawValue(MoodleCourseSelector::Tab::Archived), QStringLiteral("已归档"));
    }

    // toggle returns a new set: it adds an unselected course and removes a selected one, but
    // leaves an unavailable course (isAvailable false) as it was either way; a missing
    // availability flag counts as available.
    void toggleOne_data()
    {
        QTest::addColumn<QString>("course");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("adds") << "c1" << QStringList{"c2"} << QStringList{"c1", "c2"};
        QTest::newRow("removes") << "c1" << QStringList{"c1", "c2"} << QStringList{"c2"};
        QTest::newRow("missing flags are available") << "c2" << QStringList{} << QStringList{"c2"};
        QTest::newRow("unavailable stays selected") << "c5" << QStringList{"c5"} << QStringList{"c5"};
        QTest::newRow("unavailable stays unselected") << "c5" << QStringList{} << QStringList{};
    }

    void toggleOne()
    {
        QFETCH(QString, course);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QVERIFY(MoodleCourseSelector::toggle(toIds(before), byId(course)) == toIds(after));
    }

    // The visible column stands for the courses in view. bulkTitle offers to select until every
    // available course in view is selected, then offers to clear; ids outside the view, unknown
    // ids and unavailable courses are left alone by toggleVisible.
    void toggleVisible_data()
    {
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("titleBefore");
        const QStringList current{"c1", "c2", "c5"};
        const QString select = QStringLiteral("选择当前结果");
        const QString clear = QStringLiteral("取消选择当前结果");
        QTest::newRow("none selected: adds the selectable ones")
            << current << QStringList{} << QStringList{"c1", "c2"} << select;
        // Traced: c1 is selected and c2 is not, so the title offers to select; c2 is added, c5 is
        // unavailable and skipped, and c3 and "foreign" stay.
        QTest::newRow("some selected: adds the rest, keeps others")
            << current << QStringList{"c1", "c3", "foreign"} << QStringList{"c1", "c2", "c3", "foreign"} << select;
        // Hidden (c3), unavailable (c5) and unknown ids stay when the view is cleared.
        QTest::newRow("all selected: clears exactly those")
            << current << QStringList{"c1", "c2", "c3", "c5", "foreign"} << QStringList{"c3", "c5", "foreign"} << clear;
        // c4 is unavailable, so nothing in view is selectable: the title still offers to select
        // and the set comes back unchanged.
        QTest::newRow("only unavailable in view: unchanged")
            << QStringList{"c4"} << QStringList{"c4", "c1"} << QStringList{"c4", "c1"} << select;
        QTest::newRow("nothing in view: unchanged")
            << QStringList{} << QStringList{"c1"} << QStringList{"c1"} << select;
    }

    void toggleVisible()
    {
        QFETCH(QStringList, visible);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, titleBefore);
        // Only catalogue ids appear in the visible column, since toCourses goes through byId.
        const std::vector<MoodleCourse> inView = toCourses(visible);
        QCOMPARE(MoodleCourseSelector::bulkTitle(toIds(before), inView), titleBefore);
        QVERIFY(MoodleCourseSelector::toggleVisible(toIds(before), inView) == toIds(after));
    }

    // The meta line joins with " · " the term (left out when absent or empty, as for c2 and c4), a
    // current or archived label with its note, and an unavailability note when isAvailable is
    // false.
    void meta_data()
    {
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("meta");
        QTest::newRow("current with term") << "c1" << QStringLiteral("2024 Autumn · 当前课程 · Teaching 模块");
        QTest::newRow("current without term") << "c2" << QStringLiteral("当前课程 · Teaching 模块");
        QTest::newRow("archived with term") << "c3" << QStringLiteral("Archive 2022 · 历史课程 · 仅在勾选后同步");
        QTest::newRow("archived, empty term, unavailable")
            << "c4" << QStringLiteral("历史课程 · 仅在勾选后同步 · Moodle 已不可用");
        QTest::newRow("current unavailable") << "c5" << QStringLiteral("当前课程 · Teaching 模块 · Moodle 已不可用");
    }

    void meta()
    {
        QFETCH(QString, course);
        QFETCH(QString, meta);
        QCOMPARE(MoodleCourseSelector::meta(byId(course)), meta);
    }

    // The constructor takes the catalogue and the starting selection; the widget opens on the
    // Current tab.
    void selectingInTheWidget()
    {
        AnimationClock clock;
        // The connect flow's preselection can hold an unavailable course; the host may also keep
        // ids of courses it no longer lists.
        MoodleCourseSelector selector(catalogue(), {"c5", "foreign"});
        selector.resize(640, 600);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        QSignalSpy changes(&selector, &MoodleCourseSelector::selectedChanged);

        // c3 and c4 are archived and so have no rows on the Current tab.
        QCOMPARE(rowIds(selector), (QStringList{"c1", "c2", "c5"}));
        QCOMPARE(selector.currentTabToggle()->text(), QStringLiteral("进行中 3"));
        QCOMPARE(selector.archivedTabToggle()->text(), QStringLiteral("已归档 2"));
        QVERIFY(selector.currentTabToggle()->isOn());
        QVERIFY(!selector.archivedTabToggle()->isOn());
        // The summary counts every selected id, including the unavailable c5 and the unknown
        // "foreign": 2.
        QCOMPARE(selector.summary()->text(), QStringLiteral("已选择 2 门课程"));
        // No refresh callback was passed, so the selector has no refresh button.
        QVERIFY(!selector.refreshButton());
        QVERIFY(!selector.emptyState()->isVisible());

        MoodleCourseRow *unavailable = row(selector, "c5");
        // An unavailable row is dimmed to 0.55 and disabled, but still shows that it is selected.
        QCOMPARE(unavailable->opacity(), 0.55);
        QVERIFY(!unavailable->isEnabled());
        QVERIFY(unavailable->isOn());
        QCOMPARE(unavailable->accessibleName(), QStringLiteral("Clinical Practice，已选择"));
        // Clicking the disabled row changes nothing: no signal and the same selection.
        click(unavailable);
        QCOMPARE(changes.count(), 0);
        QVERIFY(selector.selected() == (Ids{"c5", "foreign"}));

        MoodleCourseRow *first = row(selector, "c1");
        QCOMPARE(first->opacity(), 1.0);
        QCOMPARE(first->accessibleName(), QStringLiteral("Pharmacology I，未选择"));
        // Clicking c1 adds it, emits once with the new set as the argument, and the summary
        // becomes 3.
        click(first);
        QCOMPARE(changes.count(), 1);
        QVERIFY(changes.last().at(0).value<Ids>() == (Ids{"c1", "c5", "foreign"}));
        QVERIFY(selector.selected() == (Ids{"c1", "c5", "foreign"}));
        QVERIFY(first->isOn());
        QCOMPARE(first->accessibleName(), QStringLiteral("Pharmacology I，已选择"));
        QCOMPARE(selector.summary()->text(), QStringLiteral("已选择 3 门课程"));
        // Settling runs the row's animation to its end, so the on progress reaches 1 and the
        // background is the selected colour.
        clock.settle();
        QCOMPARE(first->onProgress(), 1.0);
        QCOMPARE(first->backgroundColor(), Organic::sage100);

        // Bulk: c2 is the one selectable course left unselected.
        MoodleTextButton *bulk = selector.bulkButton();
        QCOMPARE(bulk->text(), QStringLiteral("选择当前结果"));
        QVERIFY(bulk->isEnabled());
        QCOMPARE(bulk->opacity(), 1.0);
        // The first click adds c2; the second clears only c1 and c2, the selectable courses in
        // view, leaving c5 and "foreign". Each click emits once, so the count reaches 3.
        click(bulk);
        QVERIFY(changes.last().at(0).value<Ids>() == (Ids{"c1", "c2", "c5", "foreign"}));
        QCOMPARE(bulk->text(), QStringLiteral("取消选择当前结果"));
        click(bulk);
        QCOMPARE(changes.count(), 3);
        QVERIFY(selector.selected() == (Ids{"c5", "foreign"}));

        // The host's own change is shown but not announced back.
        selector.setSelected({"c1"});
        // setSelected replaces the whole set, dropping c5 and "foreign", and emits nothing.
        QCOMPARE(changes.count(), 3);
        QVERIFY(row(selector, "c1")->isOn());
        QVERIFY(!row(selector, "c5")->isOn());
        QCOMPARE(selector.summary()->text(), QStringLiteral("已选择 1 门课程"));

        // Typing searches; switching tabs keeps the search; neither touches the selection.
        QTest::keyClicks(selector.searchField()->lineEdit(), QStringLiteral(" PHARMA"));
        // The query keeps the raw typed text with its leading blank; trimming applies only to
        // matching.
        QCOMPARE(selector.query(), QStringLiteral(" PHARMA"));
        QCOMPARE(rowIds(selector), QStringList{"c1"});
        // c1 is the only selectable course in view and it is selected, so the bulk button offers
        // to clear.
        QCOMPARE(bulk->text(), QStringLiteral("取消选择当前结果"));
        click(selector.archivedTabToggle());
        QCOMPARE(selector.tab(), MoodleCourseSelector::Tab::Archived);
        QVERIFY(selector.archivedTabToggle()->isOn());
        QCOMPARE(selector.query(), QStringLiteral(" PHARMA"));
        // On the archived tab "PHARMA" matches nothing, so no rows show and the empty state gives
        // the no-match texts.
        QVERIFY(rowIds(selector).isEmpty());
        QVERIFY(selector.emptyState()->isVisible());
        QCOMPARE(selector.emptyState()->titleLabel()->text(), QStringLiteral("没有匹配的课程"));
        QCOMPARE(selector.emptyState()->detailLabel()->text(),
                 QStringLiteral("请清除搜索词，或切换“进行中 / 已归档”筛选。"));
        QCOMPARE(bulk->text(), QStringLiteral("选择当前结果"));
        // With nothing in view the bulk button is disabled and dimmed to 0.45.
        QVERIFY(!bulk->isEnabled());
        QCOMPARE(bulk->opacity(), 0.45);

        // setQuery also writes back into the search field, so clearing it here empties the field.
        selector.setQuery(QString());
        QCOMPARE(selector.searchField()->text(), QString());
        QCOMPARE(rowIds(selector), (QStringList{"c3", "c4"}));
        QVERIFY(!selector.emptyState()->isVisible());
        QVERIFY(bulk->isEnabled());
        QCOMPARE(changes.count(), 3);
        QVERIFY(selector.selected() == Ids{"c1"});
    }

    // With no courses the empty state gives the re-read prompt rather than the no-match text, and
    // the bulk button is off.
    void emptyListAndRefresh()
    {
        MoodleCourseSelector bare({}, {});
        QVERIFY(!bare.refreshButton());
        // isHidden rather than isVisible, because this selector is never shown and isVisible is
        // false for any unshown widget.
        QVERIFY(!bare.emptyState()->isHidden());
        QCOMPARE(bare.emptyState()->detailLabel()->text(), QStringLiteral("点击重新读取，从 Moodle 更新课程列表。"));
        QCOMPARE(bare.currentTabToggle()->text(), QStringLiteral("进行中 0"));
        QVERIFY(!bare.bulkButton()->isEnabled());

        int refreshes = 0;
        // The third argument is the refresh callback and the fourth starts the selector in the
        // refreshing state, so the button first shows its loading title.
        MoodleCourseSelector selector(
            {}, {}, [&refreshes] { ++refreshes; }, true);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        PillButton *refresh = selector.refreshButton();
        QVERIFY(refresh);
        QCOMPARE(refresh->title(), QStringLiteral("正在读取"));
        QVERIFY(refresh->isLoading());
        QCOMPARE(refresh->toolTip(), QStringLiteral("从 Moodle 重新读取课程目录"));
        // A click while loading does not reach the callback.
        click(refresh);
        QCOMPARE(refreshes, 0); // busy: ignored
        selector.setRefreshing(false);
        QCOMPARE(refresh->title(), QStringLiteral("重新读取"));
        QVERIFY(!refresh->isLoading());
        // Waits until the button is visible before clicking it.
        QTRY_VERIFY(refresh->isVisible());
        click(refresh);
        QCOMPARE(refreshes, 1);

        // New courses keep the tab and the search.
        selector.setTab(MoodleCourseSelector::Tab::Archived);
        selector.setQuery(QStringLiteral("organic"));
        // setCourses replaces the catalogue but keeps the Archived tab and "organic", so only c3
        // shows and the archived count becomes 2.
        selector.setCourses(catalogue());
        QCOMPARE(rowIds(selector), QStringList{"c3"});
        QCOMPARE(selector.archivedTabToggle()->text(), QStringLiteral("已归档 2"));
        QVERIFY(selector.emptyState()->isHidden());
        // Emptying the catalogue again brings back the re-read prompt, not the no-match text.
        selector.setCourses({});
        QVERIFY(rowIds(selector).isEmpty());
        QCOMPARE(selector.emptyState()->detailLabel()->text(),
                 QStringLiteral("点击重新读取，从 Moodle 更新课程列表。"));
    }

    // nameLines(width) breaks a name into at most two lines for the given width, ending the second
    // with an ellipsis (U+2026) when the name does not fit; heightForWidth grows with the extra
    // line.
    void longNamesWrapToTwoLines()
    {
        const QString longName = QStringLiteral("Advanced Pharmaceutical Analysis and Quality Control of Herbal "
                                                "Medicines in Modern Clinical Practice (Section B)");
        // Rows built on their own, unselected, with an empty third argument.
        MoodleCourseRow shortRow(course("s", QStringLiteral("Ethics")), false, {});
        MoodleCourseRow longRow(course("l", longName), false, {});
        QCOMPARE(shortRow.nameLines(200), QStringList{"Ethics"});
        const QStringList lines = longRow.nameLines(200);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.last().endsWith(QChar(0x2026)), qPrintable(lines.last()));
        QVERIFY(longRow.heightForWidth(320) > shortRow.heightForWidth(320));
        // Wide enough for one line, the long name is shown whole.
        QCOMPARE(longRow.nameLines(4000), QStringList{longName});
    }

    // Every state of the list reads whole: long names wrap, nothing is cut or drawn as boxes.
    void statesReadWell()
    {
        // The catalogue gains a current course with a long Chinese name and term at index 1, and
        // the selector sits in a margined layout inside a frame. Legibility is checked on the
        // first view, on the archived tab and on a search with no match.
        AnimationClock clock;
        auto courses = catalogue();
        courses.insert(
            courses.begin() + 1,
            course("c6",
                   QStringLiteral("高级药物分析与中药质量控制：从经典方法到现代临床实践的系统训练（第二学期强化课程）"),
                   QStringLiteral("2024–25 第二学期"), false, true));
        QWidget frame;
        auto *layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(28, 24, 28, 28);
        auto *selector = new MoodleCourseSelector(
            courses, {"c1", "c5"}, [] {}, false);
        layout->addWidget(selector);
        layout->addStretch(1);
        frame.resize(640, 560);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        clock.settle();
        VERIFY_LEGIBLE(&frame);
        selector->setTab(MoodleCourseSelector::Tab::Archived);
        // Flushes pending layout requests so the rows changed by setTab are laid out before they
        // are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        VERIFY_LEGIBLE(&frame);
        selector->setQuery(QStringLiteral("无此课程"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        VERIFY_LEGIBLE(&frame);
    }
};

// The Q_OBJECT class lives in this .cpp, so its moc output is included at the end.
ORVANE_TEST_MAIN(TestMoodleCourseSelector)
#include "tst_moodlecourseselector.moc"
