/*
 * Builds the courseware workspace page: a fixed-width rail (back button, title row, search field
 * and a scrolling list) beside a detail area. A CourseAgentRailStore, made as a child before any
 * widget, holds the list's load state, and each of its changed signals redraws both the rail and
 * the detail. The rail shows a loading or error widget until a list arrives, then course blocks
 * whose widgets are kept by course id and rows by courseware id. The detail holds the selected
 * courseware's conversation pane or, while nothing is selected, an introduction. Loading starts on
 * the first non-spontaneous show and is cancelled on a non-spontaneous hide.
 */
#include "features/agent/CourseAgentWorkspaceView.h"

#include "app/ShellStore.h"
#include "design/Discard.h"
#include "design/ErrorState.h"
#include "design/Eyebrow.h"
#include "design/KeyedColumn.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PillButton.h"
#include "design/PillTextField.h"
#include "design/PlainLabel.h"
#include "design/SpacedText.h"
#include "design/SurfaceWidget.h"
#include "design/SymbolTile.h"
#include "design/Tag.h"
#include "design/text/ClampedText.h"
#include "features/agent/CourseAgentConversation.h"
#include "features/agent/CourseAgentRailStore.h"
#include "features/agent/CourseAgentSourceRow.h"
#include "network/Session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Shared by the rail's line and the introduction's line when the loaded list has no coursewares at
// all.
const QString emptyListText = QStringLiteral("连接 Moodle 后，Teaching 课件会按课程整理在这里。");

// One course's block of the rail, as the block shows it: the group and the selection.
struct GroupEntry
{
    QString id;
    QString title;
    QString code;
    std::vector<LogicalCourseware> items;
    std::optional<QString> selectedId;

    // Compares every field, the selection included, so a change of selection makes two entries for
    // the same course unequal.
    friend bool operator==(const GroupEntry &, const GroupEntry &) = default;
};

// One courseware's row, as the row shows it.
struct RowEntry
{
    LogicalCourseware item;
    // True only for the row whose id equals the group's selectedId; a group with no selection has
    // no selected row.
    bool selected = false;

    friend bool operator==(const RowEntry &, const RowEntry &) = default;
};

// A course's heading and its coursewares. Its rows are kept by courseware across reloads: the row
// under the pointer keeps its hover, and a press on it still counts when the list changes between
// press and release.
class GroupBlock : public QWidget
{
public:
    // m_select receives the id of the courseware whose row was clicked.
    explicit GroupBlock(std::function<void(const QString &)> select)
        : m_select(std::move(select))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(3);

        auto *heading = new QHBoxLayout;
        heading->setContentsMargins(8, 0, 8, 4);
        QFont headingFont = OrganicFont::body(11, QFont::Bold);
        headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        m_label = new ClampedText(QString(), headingFont, Organic::neutral600, 1);
        heading->addWidget(m_label, 1, Qt::AlignVCenter);
        m_count = plainLabel(QString(), OrganicFont::fixedBody(11, QFont::Bold), Organic::neutral500);
        heading->addWidget(m_count, 0, Qt::AlignVCenter);
        layout->addLayout(heading);
        m_rows = new KeyedColumn(3);
        layout->addWidget(m_rows);
    }

    void setGroup(const GroupEntry &group)
    {
        // The code is preferred and the title is the fallback: a group with code "X101" shows
        // "X101", and one with an empty code shows its title.
        m_label->setText(group.code.isEmpty() ? group.title : group.code);
        // Counts every courseware in the group, not only the pending ones.
        m_count->setText(QString::number(group.items.size()));
        std::vector<RowEntry> rows;
        rows.reserve(group.items.size());
        for (const LogicalCourseware &item : group.items)
            rows.push_back(RowEntry{item, group.selectedId == item.id});
        m_rows->setRows(
            rows, [](const RowEntry &row) { return row.item.id; },
            [this](const RowEntry &row) {
                const QString id = row.item.id;
                // The callback copies m_select and the id, so it does not refer to the temporary
                // row entry.
                return new CourseAgentSourceRow(row.item, row.selected, [select = m_select, id] { select(id); });
            },
            [](CourseAgentSourceRow *shown, const RowEntry &row) { shown->setItem(row.item, row.selected); });
    }

private:
    std::function<void(const QString &)> m_select;
    ClampedText *m_label;
    QLabel *m_count;
    KeyedColumn *m_rows;
};

} // namespace

// The selection starts as the route's courseware; the store is created here, before the body
// builds any widget.
CourseAgentWorkspaceView::CourseAgentWorkspaceView(const std::optional<QString> &logicalId, Session &session,
                                                   ShellStore &shell, SleepClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_logicalId(logicalId)
    , m_session(session)
    , m_shell(shell)
    , m_clock(clock)
    , m_selectedId(logicalId)
    , m_rail(new CourseAgentRailStore(this))
{
    fillBackground(this, Organic::bg);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *rail = new QWidget;
    rail->setObjectName(QStringLiteral("agentRail"));
    rail->setFixedWidth(railWidth);
    auto *railLayout = new QVBoxLayout(rail);
    railLayout->setContentsMargins(0, 0, 0, 0);
    railLayout->setSpacing(0);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(18, 28, 18, 14);
    header->setSpacing(0);
    auto *backButton = new PillButton(QStringLiteral("返回课程"), QStringLiteral("arrow.left"),
                                      PillButton::Style::Ghost, PillButton::Size::Compact);
    backButton->setToolTip(QStringLiteral("返回课程（Ctrl+[）"));
    connect(backButton, &QAbstractButton::clicked, this, [this] { back(); });
    header->addWidget(backButton, 0, Qt::AlignLeft);
    header->addSpacing(14);
    header->addWidget(new Eyebrow(QStringLiteral("Orvane Intelligence"), Organic::sage700));
    header->addSpacing(4);
    // Holds the title and a stretch; renderRail appends the pending tag after the stretch, at the
    // row's right end.
    m_titleRow = new QHBoxLayout;
    m_titleRow->setSpacing(0);
    m_titleRow->addWidget(plainLabel(QStringLiteral("课件任务"), OrganicFont::heading(22), Organic::text), 0,
                          Qt::AlignBottom);
    m_titleRow->addStretch(1);
    header->addLayout(m_titleRow);
    header->addSpacing(12);
    m_search = new PillTextField(QStringLiteral("搜索课件"), QStringLiteral("magnifyingglass"));
    // Each edit stores the text and redraws the rail only: the search filters the list and never
    // touches the selection or the detail.
    connect(m_search, &PillTextField::textChanged, this, [this](const QString &text) {
        m_searchText = text;
        renderRail();
    });
    header->addWidget(m_search);
    railLayout->addLayout(header);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("agentRailList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *listContent = new QWidget;
    fillBackground(listContent, Organic::bg);
    auto *listLayout = new QVBoxLayout(listContent);
    listLayout->setContentsMargins(12, 4, 12, 40);
    listLayout->setSpacing(0);
    // The slot where m_list is replaced; the stretch added after it keeps the list at the top of
    // the scroll area.
    m_listSlot = new QVBoxLayout;
    m_listSlot->setContentsMargins(0, 0, 0, 0);
    listLayout->addLayout(m_listSlot);
    listLayout->addStretch(1);
    scroll->setWidget(listContent);
    railLayout->addWidget(scroll, 1);
    row->addWidget(rail);

    auto *divider = new QWidget;
    divider->setFixedWidth(1);
    fillBackground(divider, Organic::divider);
    row->addWidget(divider);

    auto *detail = new QWidget;
    detail->setObjectName(QStringLiteral("agentDetail"));
    // Holds either the conversation pane or the introduction, never both once renderDetail has
    // run.
    m_detailSlot = new QVBoxLayout(detail);
    m_detailSlot->setContentsMargins(0, 0, 0, 0);
    m_detailSlot->setSpacing(0);
    row->addWidget(detail, 1);

    auto *shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+[")), this);
    shortcut->setContext(Qt::WindowShortcut); // only the page on top of the stack is visible to take it
    connect(shortcut, &QShortcut::activated, this, [this] { back(); });

    // The detail is redrawn too, because the pane's course name and the introduction's texts come
    // from the loaded list.
    connect(m_rail, &CourseAgentRailStore::changed, this, [this] {
        renderRail();
        renderDetail();
    });
    // The first draw uses whatever state the store has now; the first load is asked for only in
    // showEvent.
    renderRail();
    renderDetail();
}

CourseAgentWorkspaceView::~CourseAgentWorkspaceView()
{
    // Cut first so that no changed signal reaches this page while its members are being destroyed.
    m_rail->disconnect(this);
    // The pane reports to this page; it goes while the page is whole.
    delete m_pane;
    m_pane = nullptr;
}

void CourseAgentWorkspaceView::setLogicalId(const std::optional<QString> &logicalId)
{
    // The same id is a no-op; a new empty id is stored but leaves the current selection and pane
    // in place.
    if (logicalId == m_logicalId)
        return;
    m_logicalId = logicalId;
    if (logicalId)
        select(*logicalId);
}

void CourseAgentWorkspaceView::select(const QString &logicalId)
{
    // Selecting the id already selected redraws nothing.
    if (m_selectedId == logicalId)
        return;
    m_selectedId = logicalId;
    renderRail();
    renderDetail();
}

// Example: a courseware with a lesson is skipped whatever its job; one with no job, or whose
// latest job is "failed", counts; one whose job is "succeeded" does not. Three such items give 2.
int CourseAgentWorkspaceView::pendingCount(const std::vector<LogicalCourseware> &coursewares)
{
    int count = 0;
    for (const LogicalCourseware &item : coursewares) {
        if (item.lesson)
            continue;
        if (!item.latestJob || item.latestJob->state != u"succeeded")
            ++count;
    }
    return count;
}

void CourseAgentWorkspaceView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, not from this page becoming visible; m_shown
    // makes each visible period start only one load.
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    m_rail->load();
}

void CourseAgentWorkspaceView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Only a hide that ends a counted show cancels the load, so a pending load is dropped when the
    // page leaves the screen.
    if (event->spontaneous() || !m_shown)
        return;
    m_shown = false;
    m_rail->cancelLoad();
}

void CourseAgentWorkspaceView::reloadRail()
{
    m_rail->load();
}

void CourseAgentWorkspaceView::back()
{
    m_shell.select(AppDestination::Courses);
}

void CourseAgentWorkspaceView::renderRail()
{
    // value() is null while no list is loaded, whether the state is loading or failed.
    const auto &state = m_rail->state();
    const std::vector<LogicalCourseware> *list = state.value();
    if (list) {
        // The tag exists only while a list is loaded; it is made once and then only its text
        // changes.
        if (!m_pending) {
            m_pending = new Tag(QString(), Tag::Tone::Sage);
            m_titleRow->addWidget(m_pending, 0, Qt::AlignBottom);
            m_pending->show();
        }
        m_pending->setText(QString::number(pendingCount(*list)) + QStringLiteral(" 份待生成"));
    } else if (m_pending) {
        // Without a list the tag is removed and the pointer nulled, so pendingTag() reports null
        // as the header states.
        discardWidget(m_pending);
        m_pending = nullptr;
    }

    if (list) {
        renderList(*list);
        return;
    }
    // A failure while no course blocks are on show lets ErrorState::kept decide whether the widget
    // already shown stays; if it does, nothing is rebuilt.
    if (state.isFailed() && !m_groups && ErrorState::kept(m_list, state.message()))
        return;
    // The error or the first load's placeholder, in place of what was shown.
    discardWidget(m_list);
    // Both lived inside the discarded m_list; a null m_groups tells renderList to build its
    // container again.
    m_groups = nullptr;
    m_listLine = nullptr;
    m_list = new QWidget;
    auto *layout = new QVBoxLayout(m_list);
    layout->setContentsMargins(0, 0, 0, 0);
    if (state.isFailed())
        layout->addWidget(new ErrorState(state.message(), [this] { reloadRail(); }));
    else
        layout->addWidget(new LoadingState(QStringLiteral("正在读取课件…")));
    m_listSlot->addWidget(m_list);
    // Shown now rather than on the layout's next turn, so what is on screen is the new list.
    m_list->show();
}

void CourseAgentWorkspaceView::renderList(const std::vector<LogicalCourseware> &list)
{
    // The container is built only when leaving the loading or error state; later lists reuse the
    // same line and column.
    if (!m_groups) {
        discardWidget(m_list);
        m_list = new QWidget;
        auto *layout = new QVBoxLayout(m_list);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(14);
        m_listLine = plainLabel(QString(), OrganicFont::body(12.5), Organic::neutral600, true);
        m_listLine->setContentsMargins(6, 0, 6, 0);
        layout->addWidget(m_listLine);
        m_groups = new KeyedColumn(14);
        layout->addWidget(m_groups);
        m_listSlot->addWidget(m_list);
        m_list->show();
    }
    // The store groups the list and applies the search text.
    const std::vector<CourseAgentRailStore::Group> groups = m_rail->groups(list, m_searchText);
    // The line is shown only when no group remains: an empty list gets the empty-list text, while
    // a non-empty list with no search match gets the no-match text.
    m_listLine->setText(list.empty() ? emptyListText : QStringLiteral("没有匹配的课件。"));
    m_listLine->setVisible(groups.empty());
    m_groups->setVisible(!groups.empty());
    std::vector<GroupEntry> entries;
    entries.reserve(groups.size());
    for (const CourseAgentRailStore::Group &group : groups)
        entries.push_back(GroupEntry{group.id, group.title, group.code, group.items, m_selectedId});
    // Kept by course, and each block's rows by courseware: a reload, a search or a new selection
    // changes the rows that stay in place and builds only those that came.
    m_groups->setRows(
        entries, [](const GroupEntry &entry) { return entry.id; },
        [this](const GroupEntry &entry) {
            // A row click in any block selects through this page, so rail and detail redraw
            // together.
            auto *block = new GroupBlock([this](const QString &id) { select(id); });
            block->setGroup(entry);
            return block;
        },
        [](GroupBlock *block, const GroupEntry &entry) { block->setGroup(entry); });
}

void CourseAgentWorkspaceView::renderDetail()
{
    if (m_selectedId) {
        // A selection always removes the introduction and nulls its pointers, which
        // renderIntroduction would otherwise use.
        discardWidget(m_intro);
        m_intro = nullptr;
        m_introTitle = nullptr;
        m_introLine = nullptr;
        m_introSync = nullptr;
        // Read each time, so a pane kept for the same id picks up a name that arrives with a later
        // list.
        const std::optional<QString> courseName = m_rail->courseName(*m_selectedId);
        // Same courseware: the pane and its conversation stay, and only the course name is
        // updated.
        if (m_pane && m_pane->logicalId() == *m_selectedId) {
            m_pane->setCourseName(courseName);
            return;
        }
        // At once: a pane left for later could still report to this page.
        delete m_pane;
        m_pane = new CourseAgentConversation(
            *m_selectedId, courseName, [this] { reloadRail(); }, m_shell, m_clock);
        m_detailSlot->addWidget(m_pane);
        m_pane->show();
        return;
    }
    // No selection: the pane is removed at once for the same reason as above.
    delete m_pane;
    m_pane = nullptr;
    // The introduction stays while nothing is selected, its texts following the rail: a list that
    // lands must not take "返回课程" from under a press.
    if (m_intro) {
        renderIntroduction();
        return;
    }
    // introduction() leaves the texts empty; renderIntroduction fills them before the widget is
    // shown.
    m_intro = introduction();
    renderIntroduction();
    m_detailSlot->addWidget(m_intro);
    m_intro->show();
}

QWidget *CourseAgentWorkspaceView::introduction()
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("agentIntroduction"));
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(44, 36, 44, 56);
    auto *column = new QWidget;
    column->setMaximumWidth(560);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    // The tile sits left-aligned above the eyebrow and title.
    layout->addWidget(symbolTile(QStringLiteral("sparkles"), 24, Qt::white, Organic::accent2, 28, 56), 0,
                      Qt::AlignLeft);
    layout->addWidget(new Eyebrow(QStringLiteral("Orvane Intelligence Harness"), Organic::accent700));
    m_introTitle = plainLabel(QString(), OrganicFont::heading(38), Organic::text, true);
    layout->addWidget(m_introTitle);
    m_introLine = new SpacedText(QString(), OrganicFont::body(15), Organic::neutral700, 5);
    layout->addWidget(m_introLine);
    layout->addSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *sync = new PillButton(QStringLiteral("同步 Moodle"), QStringLiteral("arrow.triangle.2.circlepath"),
                                PillButton::Style::Accent);
    connect(sync, &QAbstractButton::clicked, this, [this] { m_shell.syncMoodle(m_session); });
    buttons->addWidget(sync);
    // Kept so renderIntroduction can show the sync only for an empty list.
    m_introSync = sync;
    auto *backButton = new PillButton(QStringLiteral("返回课程"), std::nullopt, PillButton::Style::Outline);
    connect(backButton, &QAbstractButton::clicked, this, [this] { back(); });
    buttons->addWidget(backButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    outer->addWidget(column, 0, Qt::AlignLeft | Qt::AlignTop);
    outer->addStretch(1);
    return holder;
}

void CourseAgentWorkspaceView::renderIntroduction()
{
    const std::vector<LogicalCourseware> *list = m_rail->state().value();
    // Only a loaded list with no coursewares counts as empty; while loading or failed the
    // introduction shows the "pick a course" texts and hides the sync.
    const bool empty = list && list->empty();
    m_introTitle->setText(empty ? QStringLiteral("从同步第一门课程开始") : QStringLiteral("今天，想学哪门课？"));
    m_introLine->setText(empty ? emptyListText
                               : QStringLiteral("先选课程，再选课件。每一份课件，都有自己的学习任务。"));
    m_introSync->setVisible(empty);
}
