#include "features/courses/CoursesView.h"

#include "app/ShellStore.h"
#include "design/ActivitySpinner.h"
#include "design/EmptyState.h"
#include "design/ErrorState.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PillTextField.h"
#include "design/PillToggle.h"
#include "design/PlainLabel.h"
#include "design/ScreenBody.h"
#include "design/ScreenHeader.h"
#include "design/ScreenScroll.h"
#include "design/layout/AdaptiveGridLayout.h"
#include "features/courses/CourseGridCard.h"
#include "features/courses/CourseToneRegistry.h"
#include "features/courses/CoursesStore.h"
#include "features/courses/DashedTile.h"
#include "app/SleepClock.h"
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
    filters->setSpacing(8);
    for (CourseListFilter filter : CourseListFilters::allCases) {
        auto *pill = new PillToggle(CourseListFilters::label(filter), filter == m_filter);
        connect(pill, &QAbstractButton::clicked, this, [this, filter] { setFilter(filter); });
        m_pills[filter] = pill;
        filters->addWidget(pill);
    }
    filters->addStretch(1);
    m_refreshing = new QWidget;
    auto *refreshRow = new QHBoxLayout(m_refreshing);
    refreshRow->setContentsMargins(0, 0, 0, 0);
    refreshRow->setSpacing(7);
    refreshRow->addWidget(new ActivitySpinner(14, Organic::neutral600));
    refreshRow->addWidget(plainLabel(QStringLiteral("正在刷新…"), OrganicFont::body(12), Organic::neutral600));
    filters->addWidget(m_refreshing);
    layout->addLayout(filters);

    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_bodyLayout);
    layout->addStretch(1);

    connect(m_search, &PillTextField::textChanged, this, [this] { renderBody(); });
    connect(m_store, &CoursesStore::changed, this, &CoursesView::render);
    connect(&AppBus::instance(), &AppBus::moodleSyncStarted, this, [this] { m_store->load(); });
    render();
}

CoursesView::~CoursesView() = default;

QString CoursesView::subtitle() const
{
    return QStringLiteral("来自 Moodle 的 ") + QString::number(m_store->loadedCount()) +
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
    if (!event->spontaneous() && !m_store->isRunning())
        m_store->run();
}

void CoursesView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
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
    m_cards.clear();
    m_syncTile = m_agentTile = nullptr;
    m_loading = nullptr;
    m_error = nullptr;
    m_noMatch = m_noCourses = nullptr;
    QVBoxLayout *body = renewBody(m_bodyLayout, m_body);

    const auto &state = m_store->state();
    if (state.isFailed()) {
        m_error = new ErrorState(state.message(), [this] { m_store->load(); });
        body->addWidget(m_error);
    } else if (const auto *courses = state.value()) {
        const std::vector<Course> visible = CourseListFilters::apply(m_filter, *courses, m_search->text());
        if (visible.empty() && !courses->empty()) {
            m_noMatch = new EmptyState(QStringLiteral("没有匹配的课程"), QStringLiteral("换个关键词或筛选条件试试。"));
            body->addWidget(m_noMatch);
        }
        auto *gridHost = new QWidget;
        auto *grid = new AdaptiveGridLayout(300, 460, 18, gridHost);
        for (const Course &course : visible) {
            const QString id = course.id;
            auto *card = new CourseGridCard(course, CourseToneRegistry::tone(id),
                                            [this, id] { m_shell.open(DetailRoute::course(id)); });
            grid->addWidget(card);
            m_cards.push_back(card);
        }
        m_syncTile =
            new DashedTile(QStringLiteral("＋ 从 Moodle 添加课程"), 260, [this] { m_shell.syncMoodle(m_session); });
        m_syncTile->setToolTip(QStringLiteral("从已连接的 Moodle 同步 Teaching 课件"));
        grid->addWidget(m_syncTile);
        m_agentTile = new DashedTile(QStringLiteral("✦ 用 Orvane Intelligence 生成课节"), 260, [this] {
            std::vector<DetailRoute> path = m_shell.path();
            path.push_back(DetailRoute::courseAgent(std::nullopt));
            m_shell.setPath(std::move(path));
        });
        m_agentTile->setToolTip(QStringLiteral("把已同步的课件变成课节"));
        grid->addWidget(m_agentTile);
        body->addWidget(gridHost);
        if (courses->empty()) {
            body->addSpacing(8);
            m_noCourses =
                new EmptyState(QStringLiteral("还没有课程"),
                               QStringLiteral("在「连接设置」里连接 Moodle 并勾选课程后，Teaching 课件会自动进来。"));
            body->addWidget(m_noCourses);
        }
    } else {
        m_loading = new LoadingState(QStringLiteral("正在读取课程…"));
        body->addWidget(m_loading);
    }
    showBody(m_bodyLayout, m_body);
}
