/*
 * Builds the deadlines screen around a DeadlinesStore held through Outliving: the header with
 * refresh, one pill per filter, and a LoadableBody that shows loading, error, empty or the list.
 * Each changed signal of the store runs render, which sets the pills, lets the body choose what to
 * show and, when a list is shown, passes rows keyed by deadline id to a KeyedColumn. A row's click
 * goes to startChange, which runs the store's update in a coroutine holding a keep of the store,
 * so it can end after the screen is destroyed. The destructor cancels the load and disconnects
 * render.
 */
#include "features/library/DeadlinesView.h"

#include "app/ReduceMotion.h"
#include "app/ShellStore.h"
#include "app/SleepClock.h"
#include "design/EmptyState.h"
#include "design/ErrorState.h"
#include "design/KeyedColumn.h"
#include "design/LoadableBody.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/PillToggle.h"
#include "design/RoundIconButton.h"
#include "design/ScreenHeader.h"
#include "design/ScreenScroll.h"
#include "features/library/DeadlineRow.h"
#include "features/library/EasedHeight.h"

#include <QAction>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace {

QString filterLabel(DeadlinesStore::Filter filter)
{
    switch (filter) {
    case DeadlinesStore::Filter::Open:
        return QStringLiteral("待完成");
    case DeadlinesStore::Filter::Completed:
        return QStringLiteral("已完成");
    case DeadlinesStore::Filter::All:
        break;
    }
    return QStringLiteral("全部");
}

// A done-mark keeps the store, not the screen: it ends, toasts and refreshes the badges even
// when the screen went meanwhile.
QCoro::Task<void> changeInBackground(Outliving<DeadlinesStore>::Keep store, QPointer<ShellStore> shell,
                                     Deadline deadline, QString personalState)
{
    // The keep lives in this coroutine's frame, so the store stays alive at least until the
    // awaited update ends.
    QCoro::Task<void> change = store->update(std::move(deadline), std::move(personalState), std::move(shell));
    co_await change;
}

// What one row is drawn from; a row is redrawn only when it changes.
struct ShownRow
{
    Deadline deadline;
    bool updating = false;
    QString meta; // moves on with the day
    // The defaulted equality compares all three fields, so a new state, a new updating mark or a
    // new meta text each counts as a change.
    bool operator==(const ShownRow &) const = default;
};

} // namespace

DeadlinesView::DeadlinesView(Session &session, ShellStore &shell, QWidget *parent)
    : DeadlinesView(session, shell, SleepClock::monotonic(), parent)
{}

DeadlinesView::DeadlinesView(Session &, ShellStore &shell, SleepClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_clock(clock)
    , m_store(clock)
{
    QVBoxLayout *layout = ScreenScroll::fill(this).column;

    auto *refresh = new RoundIconButton(QStringLiteral("arrow.clockwise"), Organic::neutral100, Organic::neutral700, 40,
                                        Organic::shadowSm, QStringLiteral("刷新（Ctrl+R）"));
    refresh->setObjectName(QStringLiteral("deadlinesRefreshButton"));
    connect(refresh, &QAbstractButton::clicked, this, &DeadlinesView::startLoad);
    auto *header = new ScreenHeader(QStringLiteral("Deadline"), std::nullopt,
                                    QStringLiteral("状态以 Moodle 为准；这里的勾选只影响你自己的清单。"), refresh);
    layout->addWidget(header);

    auto *filters = new QHBoxLayout;
    filters->setContentsMargins(0, 22, 0, 20);
    filters->setSpacing(Space::s);
    for (DeadlinesStore::Filter filter : DeadlinesStore::allFilters) {
        auto *pill = new PillToggle(filterLabel(filter), filter == m_store->filter());
        // Names end in the filter's raw value, for example "deadlinesFilter_open".
        pill->setObjectName(QStringLiteral("deadlinesFilter_") + DeadlinesStore::rawValue(filter));
        // A click only asks the store; which pill is on is set again in render.
        connect(pill, &QAbstractButton::clicked, this, [this, filter] { m_store->select(filter); });
        m_pills[filter] = pill;
        filters->addWidget(pill);
    }
    filters->addStretch(1);
    layout->addLayout(filters);

    // startLoad doubles as the failure's retry, and buildList makes the list content.
    m_body = new LoadableBody(
        QStringLiteral("正在读取 Deadline…"), [this] { startLoad(); }, [this] { return buildList(); });
    layout->addWidget(m_body);
    layout->addStretch(1);

    // The refresh command of the window while the screen is in it; no control of its own.
    m_refreshAction = new QAction(QStringLiteral("刷新"), this);
    m_refreshAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    m_refreshAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_refreshAction);
    connect(m_refreshAction, &QAction::triggered, this, &DeadlinesView::startLoad);

    connect(m_store.get(), &DeadlinesStore::changed, this, &DeadlinesView::render);
    // One render up front, so the pills and the body show the initial state before any signal.
    render();
}

DeadlinesView::~DeadlinesView()
{
    // The screen's load ends with it; a store kept by a change in flight renders nothing more.
    m_store->cancelLoad();
    m_store->disconnect(this);
}

QString DeadlinesView::emptyDetail(DeadlinesStore::Filter filter)
{
    switch (filter) {
    case DeadlinesStore::Filter::Open:
        return QStringLiteral("没有待完成的 Deadline。");
    case DeadlinesStore::Filter::Completed:
        return QStringLiteral("还没有标记为完成的条目。");
    case DeadlinesStore::Filter::All:
        break;
    }
    return QStringLiteral("Moodle 还没有同步任何作业或截止日期。");
}

void DeadlinesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the application's own show calls count, not window-system ones such as a restore; a
    // loaded list is kept instead of being loaded again.
    if (!event->spontaneous() && !m_store->state().isLoaded())
        m_store->load();
}

void DeadlinesView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hide by the application cancels the running load; a spontaneous hide, such as a minimize,
    // leaves it running.
    if (!event->spontaneous())
        m_store->cancelLoad();
}

void DeadlinesView::startLoad()
{
    m_store->load();
}

void DeadlinesView::startChange(const Deadline &deadline, const QString &personalState)
{
    // A QPointer to the shell lets the change leave out the toast and the badge refresh when the
    // shell has gone first.
    changeInBackground(m_store.keep(), QPointer<ShellStore>(&m_shell), deadline, personalState);
}

QWidget *DeadlinesView::buildList()
{
    // Both widgets are tracked by QPointers, so render can tell whether a list was already on
    // show.
    m_list = new KeyedColumn(11);
    m_list->setObjectName(QStringLiteral("deadlinesList"));
    m_listClip = new EasedHeight(m_list, listMotionMs);
    m_listClip->motion()->setObjectName(QStringLiteral("deadlinesListMotion"));
    return m_listClip;
}

void DeadlinesView::render()
{
    const DeadlinesStore::Filter filter = m_store->filter();
    for (const auto &[each, pill] : m_pills)
        pill->setOn(each == filter);

    m_body->setEmpty(QStringLiteral("这里是空的"), emptyDetail(filter));
    // Read before show, which may replace the content; only a list that was already on show eases
    // its height.
    const bool hadRows = m_list && m_body->content();
    const DeadlinesStore::List *list =
        m_body->show(m_store->state(), [](const DeadlinesStore::List &items) { return items.empty(); });
    if (LoadingState *loading = m_body->loadingState())
        loading->setObjectName(QStringLiteral("deadlinesLoading"));
    if (ErrorState *error = m_body->errorState())
        error->setObjectName(QStringLiteral("deadlinesError"));
    if (EmptyState *empty = m_body->emptyState()) {
        empty->setObjectName(QStringLiteral("deadlinesEmpty"));
        empty->setMaximumWidth(520);
    }
    if (!list)
        return;

    // One now for all rows, so every meta line is written against the same moment; when the day
    // moves on, the meta text changes and the row is redrawn.
    const QDateTime now = m_clock.now();
    std::vector<ShownRow> rows;
    rows.reserve(list->size());
    for (const Deadline &deadline : *list)
        rows.push_back(
            ShownRow{deadline, m_store->updatingIDs().contains(deadline.id), DeadlineRow::meta(deadline, now)});

    const QStringList keysBefore = m_list->keys();
    const int heightBefore = m_listClip->height();
    m_list->setRows(
        rows, [](const ShownRow &row) { return row.deadline.id; },
        [this, now](const ShownRow &row) {
            // Made without a callback and given one right after, since that callback needs the row
            // pointer itself.
            auto *made = new DeadlineRow(row.deadline, row.updating, now, {});
            // The deadline as the row shows it when clicked, not as it was made.
            made->setOnChange([this, made](const QString &state) { startChange(made->deadline(), state); });
            return made;
        },
        [now](DeadlineRow *made, const ShownRow &row) { made->setDeadline(row.deadline, row.updating, now); });

    // Rows leaving, joining or moving ease the list's height; the first rows simply appear.
    if (hadRows && keysBefore != m_list->keys() && !ReduceMotion::isOn())
        m_listClip->easeFrom(heightBefore);
}
