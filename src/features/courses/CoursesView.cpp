/*
 * Builds the course list screen and redraws it from its store: a changed signal refreshes the
 * subtitle, the refresh indicator and the body, while search edits and filter clicks redraw only
 * the body. The body is a LoadableBody that builds the list content through buildList, whose grid
 * and empty notices renderBody then updates. The store's timed loop runs while the screen is shown
 * and stops when it is hidden.
 */
#include "features/courses/CoursesView.h"

#include "app/ShellStore.h"
#include "app/SleepClock.h"
#include "design/ActivitySpinner.h"
#include "design/EmptyState.h"
#include "design/KeyedColumn.h"
#include "design/LoadableBody.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PillTextField.h"
#include "design/PillToggle.h"
#include "design/PlainLabel.h"
#include "design/ScreenHeader.h"
#include "design/ScreenScroll.h"
#include "design/layout/AdaptiveGridLayout.h"
#include "features/courses/CourseGridCard.h"
#include "features/courses/CourseToneRegistry.h"
#include "features/courses/CoursesStore.h"
#include "features/courses/DashedTile.h"
#include "support/AppBus.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

CoursesView::CoursesView(Session &session, ShellStore &shell, QWidget *parent)
    : CoursesView(session, shell, SleepClock::monotonic(), parent)
{}

CoursesView::CoursesView(Session &session, ShellStore &shell, SleepClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_shell(shell)
    , m_store(new CoursesStore(clock, this))
{
    QVBoxLayout *layout = ScreenScroll::fill(this).column;

    m_search = new PillTextField(QStringLiteral("搜索课程、课件或知识点"), QStringLiteral("magnifyingglass"), 320);
    m_header = new ScreenHeader(QStringLiteral("我的课程"), std::nullopt, subtitle(), m_search);
    layout->addWidget(m_header);

    auto *filters = new QHBoxLayout;
    filters->setContentsMargins(0, 22, 0, 20);
    filters->setSpacing(Space::s);
    for (CourseListFilter filter : CourseListFilters::allCases) {
        // Only the pill of the current filter starts on; setFilter later turns the rest off.
        auto *pill = new PillToggle(CourseListFilters::label(filter), filter == m_filter);
        connect(pill, &QAbstractButton::clicked, this, [this, filter] { setFilter(filter); });
        m_pills[filter] = pill;
        filters->addWidget(pill);
    }
    filters->addStretch(1);
    m_refreshing = new QWidget;
    m_refreshing->setObjectName(QStringLiteral("coursesRefreshing"));
    auto *refreshRow = new QHBoxLayout(m_refreshing);
    refreshRow->setContentsMargins(0, 0, 0, 0);
    refreshRow->setSpacing(7);
    refreshRow->addWidget(new ActivitySpinner(14, Organic::neutral600));
    refreshRow->addWidget(
        plainLabel(QStringLiteral("正在刷新…"), OrganicFont::body(TextSize::small), Organic::neutral600));
    filters->addWidget(m_refreshing);
    layout->addLayout(filters);

    // Passes one callback that starts a one-off load and one that builds the list content.
    m_body = new LoadableBody(
        QStringLiteral("正在读取课程…"), [this] { m_store->load(); }, [this] { return buildList(); });
    layout->addWidget(m_body);
    layout->addStretch(1);

    connect(m_search, &PillTextField::textChanged, this, [this] { renderBody(); });
    connect(m_store, &CoursesStore::changed, this, &CoursesView::render);
    // This reload may overlap the timed loop's, and the store lets only the newest apply.
    connect(&AppBus::instance(), &AppBus::moodleSyncStarted, this, [this] { m_store->load(); });
    // Draws once at construction, so the header and body match the store before any signal
    // arrives.
    render();
}

CoursesView::~CoursesView() = default;

std::optional<QString> CoursesView::subtitle() const
{
    // Before the first answer, and beside a failed load's error, the count is unknown: no line
    // rather than a count of 0.
    const std::optional<int> count = m_store->loadedCount();
    if (!count)
        return std::nullopt;
    // For a count of 12 this reads "来自 Moodle 的 12 门课，只同步 Teaching 模块里的 PDF / PPT / PPTX。".
    return QStringLiteral("来自 Moodle 的 ") + QString::number(*count) +
           QStringLiteral(" 门课，只同步 Teaching 模块里的 PDF / PPT / PPTX。");
}

void CoursesView::setFilter(CourseListFilter filter)
{
    m_filter = filter;
    for (const auto &[each, pill] : m_pills)
        pill->setOn(each == filter);
    renderBody();
}

void CoursesView::setSearch(const QString &text)
{
    m_search->setText(text);
}

void CoursesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a show of the widget itself, not one sent by the window system, starts the loop, and a
    // loop already running is left alone.
    if (!event->spontaneous() && !m_store->isRunning())
        m_store->run();
}

void CoursesView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Likewise only a non-spontaneous hide stops it, so minimising the window keeps the reloads
    // going.
    if (!event->spontaneous())
        m_store->stop();
}

void CoursesView::render()
{
    m_header->setSubtitle(subtitle());
    m_refreshing->setVisible(m_store->refreshing());
    renderBody();
}

void CoursesView::renderBody()
{
    // show gives the loaded list, or null when the state holds none; then there are no list
    // widgets to update.
    const std::vector<Course> *courses = m_body->show(m_store->state());
    if (!courses)
        return;

    // Each card is kept by its course across reloads and filters, and redrawn only when its
    // course or its colour changed.
    struct Shown
    {
        Course course;
        SubjectTone tone;
        bool operator==(const Shown &) const = default;
    };
    std::vector<Shown> shown;
    for (Course &course : CourseListFilters::apply(m_filter, *courses, m_search->text())) {
        // The tone comes from the position the store remembered, so a card's colour matches its
        // course page.
        const SubjectTone tone = CourseToneRegistry::tone(course.id);
        shown.push_back(Shown{std::move(course), tone});
    }
    // The no-match notice shows only when courses exist but none pass the filter and search. An
    // empty list shows the no-courses notice instead.
    m_noMatch->setVisible(shown.empty() && !courses->empty());
    m_noCourses->setVisible(courses->empty());
    // Rows are keyed by course id: the second callback makes a card for a new id and the third
    // updates the card of a kept one.
    m_grid->setRows(
        shown, [](const Shown &each) { return each.course.id; },
        [this](const Shown &each) {
            const QString id = each.course.id;
            auto *card =
                new CourseGridCard(each.course, each.tone, [this, id] { m_shell.open(DetailRoute::course(id)); });
            // The object name carries the course id, so each card can be found by name.
            card->setObjectName(QStringLiteral("coursesCard_") + id);
            return card;
        },
        [](CourseGridCard *card, const Shown &each) { card->setCourse(each.course, each.tone); });
}

QWidget *CoursesView::buildList()
{
    auto *list = new QWidget;
    auto *body = new QVBoxLayout(list);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_noMatch = new EmptyState(QStringLiteral("没有匹配的课程"), QStringLiteral("换个关键词或筛选条件试试。"));
    m_noMatch->setObjectName(QStringLiteral("coursesNoMatch"));
    m_noMatch->hide();
    body->addWidget(m_noMatch);

    m_grid = new KeyedColumn(new AdaptiveGridLayout(300, 460, 18));
    m_grid->setObjectName(QStringLiteral("coursesGrid"));
    auto *syncTile =
        new DashedTile(QStringLiteral("＋ 从 Moodle 添加课程"), 260, [this] { m_shell.syncMoodle(m_session); });
    syncTile->setObjectName(QStringLiteral("coursesSyncTile"));
    syncTile->setToolTip(QStringLiteral("从已连接的 Moodle 同步 Teaching 课件"));
    m_grid->addTrailing(syncTile);
    auto *agentTile = new DashedTile(QStringLiteral("✦ 用 Orvane Intelligence 生成课节"), 260, [this] {
        // Appends a course-agent route with no course to a copy of the shell's current path and
        // sets it, keeping the routes already open.
        std::vector<DetailRoute> path = m_shell.path();
        path.push_back(DetailRoute::courseAgent(std::nullopt));
        m_shell.setPath(std::move(path));
    });
    agentTile->setObjectName(QStringLiteral("coursesAgentTile"));
    agentTile->setToolTip(QStringLiteral("把已同步的课件变成课节"));
    m_grid->addTrailing(agentTile);
    body->addWidget(m_grid);

    // Hidden until renderBody finds the loaded list empty.
    m_noCourses = new EmptyState(QStringLiteral("还没有课程"),
                                 QStringLiteral("在「连接设置」里连接 Moodle 并勾选课程后，Teaching 课件会自动进来。"));
    m_noCourses->setObjectName(QStringLiteral("coursesNoCourses"));
    m_noCourses->setContentsMargins(0, Space::s, 0, 0);
    m_noCourses->hide();
    body->addWidget(m_noCourses);
    return list;
}
