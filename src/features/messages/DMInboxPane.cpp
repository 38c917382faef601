/*
 * Builds the inbox column and redraws its list from the inbox store's state. The constructor wires
 * the search field, the tab pills and the compose button, and connects the store's changed signal
 * to render(). render() updates the pills and calls renderList(). renderList() snapshots what it
 * would draw into a Drawn value and stops when that equals the last snapshot. Otherwise it keeps
 * the existing list, error box or empty box where it can, and only then replaces the body's
 * content with a loading, failure, empty or scrolling list widget.
 */
#include "features/messages/DMInboxPane.h"

#include "design/Discard.h"
#include "design/EmptyState.h"
#include "design/ErrorState.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PillButton.h"
#include "design/PillTextField.h"
#include "design/PlainLabel.h"
#include "design/SurfaceWidget.h"
#include "features/messages/DMCircleButton.h"
#include "features/messages/DMInboxTexts.h"
#include "features/messages/DMTabPill.h"
#include "features/messages/DMThreadRow.h"
#include "features/messages/MessagesInboxStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace {

// The failure's retry: the store's own load, which its store keeps however the pane fares.
QCoro::Task<void> reload(MessagesInboxStore *inbox)
{
    // Takes the store by pointer, so the ErrorState callback that starts this captures nothing of
    // the pane.
    co_await inbox->load();
}

} // namespace

// Every input the list is drawn from; the defaulted comparison lets a store change that alters
// none of them leave the widgets as they are.
struct DMInboxPane::Drawn
{
    int phase = -1; // 0 loading, 1 failed, 2 loaded
    QString failure;
    std::vector<InboxThread> shown;
    // Counts every loaded thread before the tab and the search narrow them; emptyText uses it to
    // choose between the welcome title and "还没有对话".
    std::size_t total = 0;
    DMInboxTab tab = DMInboxTab::Inbox;
    QString search;
    std::optional<QString> selected;

    bool operator==(const Drawn &) const = default;
};

DMInboxPane::DMInboxPane(MessagesInboxStore &inbox, const std::optional<QString> &viewerId, QWidget *parent)
    : QWidget(parent)
    , m_inbox(inbox)
    , m_viewerId(viewerId)
{
    setObjectName(QStringLiteral("dmInboxPane"));
    fillBackground(this, Organic::bg);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(20, 26, 20, 14);
    header->setSpacing(14);
    auto *titleRow = new QHBoxLayout;
    QLabel *title = plainLabel(QStringLiteral("消息"), OrganicFont::heading(28), Organic::text);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    m_compose = new DMCircleButton(QStringLiteral("square.and.pencil"), 38, Organic::accent, Organic::accent600,
                                   Qt::white, Organic::shadowMd, QStringLiteral("新消息 (Ctrl+N)"), this);
    m_compose->setObjectName(QStringLiteral("dmComposeButton"));
    m_compose->setAccessibleName(QStringLiteral("新消息"));
    m_compose->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    connect(m_compose, &QAbstractButton::clicked, this, &DMInboxPane::composeRequested);
    titleRow->addWidget(m_compose);
    header->addLayout(titleRow);

    m_search =
        new PillTextField(QStringLiteral("搜索消息…"), QStringLiteral("magnifyingglass"), std::nullopt, {}, this);
    m_search->setObjectName(QStringLiteral("dmSearchField"));
    // Redraws before emitting, so the narrowed list is already drawn when the screen hears of the
    // search.
    connect(m_search, &PillTextField::textChanged, this, [this](const QString &text) {
        render();
        Q_EMIT searchChanged(text);
    });
    header->addWidget(m_search);

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(8);
    m_inboxPill = new DMTabPill(QStringLiteral("全部消息"), 0, true, this);
    m_inboxPill->setObjectName(QStringLiteral("dmInboxTab"));
    m_requestsPill = new DMTabPill(QStringLiteral("消息请求"), 0, false, this);
    m_requestsPill->setObjectName(QStringLiteral("dmRequestsTab"));
    // Reports only a tab the student picks that differs from the one shown. setTab itself emits
    // nothing, so the screen can set the tab back without a loop.
    const auto pick = [this](DMInboxTab tab) {
        const bool changed = tab != m_tab;
        setTab(tab);
        if (changed)
            Q_EMIT tabChanged(tab);
    };
    connect(m_inboxPill, &QAbstractButton::clicked, this, [pick] { pick(DMInboxTab::Inbox); });
    connect(m_requestsPill, &QAbstractButton::clicked, this, [pick] { pick(DMInboxTab::Requests); });
    tabs->addWidget(m_inboxPill);
    tabs->addWidget(m_requestsPill);
    tabs->addStretch(1);
    header->addLayout(tabs);
    layout->addLayout(header);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_body, 1);

    // The first render() draws whatever the store holds when the pane is built: loading, a failure
    // or the loaded rows.
    connect(&m_inbox, &MessagesInboxStore::changed, this, &DMInboxPane::render);
    render();
}

void DMInboxPane::setTab(DMInboxTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    render();
}

QString DMInboxPane::search() const
{
    return m_search->text();
}

void DMInboxPane::setSearch(const QString &search)
{
    if (search == m_search->text())
        return;
    // Blocking textChanged keeps searchChanged from echoing back to the screen; because the
    // blocked handler would have redrawn, render() is called here instead.
    const QSignalBlocker quiet(m_search);
    m_search->setText(search);
    render();
}

void DMInboxPane::setSelectedThreadId(const std::optional<QString> &threadId)
{
    if (threadId == m_selected)
        return;
    m_selected = threadId;
    // Only the marks change: the rows stay, and so does the list's scroll position.
    if (m_content)
        for (DMThreadRow *row : m_content->findChildren<DMThreadRow *>())
            row->setActive(row->row().thread.id == m_selected);
    // The snapshot takes the new selection too, so the next renderList() does not see a difference
    // and rebuild rows whose marks are already set.
    if (m_drawn)
        m_drawn->selected = m_selected;
}

std::vector<InboxThread> DMInboxPane::shownThreads() const
{
    // Without a loaded value there are no rows: a loading or failed store yields an empty list.
    if (!m_inbox.state().value())
        return {};
    return DMInboxTexts::filtered(
        m_tab == DMInboxTab::Requests ? m_inbox.requests(m_viewerId) : m_inbox.inbox(m_viewerId), search());
}

void DMInboxPane::render()
{
    m_inboxPill->setOn(m_tab == DMInboxTab::Inbox);
    m_requestsPill->setOn(m_tab == DMInboxTab::Requests);
    // The count is of every request, whatever the search narrows the list to.
    m_requestsPill->setCount(int(m_inbox.requests(m_viewerId).size()));
    renderList();
}

void DMInboxPane::renderList()
{
    Drawn next;
    next.tab = m_tab;
    next.search = search();
    next.selected = m_selected;
    const auto &state = m_inbox.state();
    if (const auto *all = state.value()) {
        next.phase = 2;
        next.shown = shownThreads();
        next.total = all->size();
    } else if (state.isFailed()) {
        next.phase = 1;
        next.failure = state.message();
    } else {
        next.phase = 0;
    }
    // An equal snapshot would draw the same widgets; a poll that brings identical threads stops
    // here.
    if (m_drawn && *m_drawn == next)
        return;
    const bool listed = next.phase == 2 && !next.shown.empty();
    // A poll that changes the rows keeps the list, and with it where the student scrolled it.
    const bool keepsList =
        listed && m_drawn && m_drawn->phase == 2 && !m_drawn->shown.empty() && m_drawn->tab == next.tab;
    // The snapshot is stored before any early return below, so each branch records what it leaves
    // on screen.
    m_drawn = std::make_shared<Drawn>(next);
    if (keepsList) {
        // m_rows is valid here: the earlier loaded, non-empty draw on this tab built the scroll
        // list that owns it.
        fillRows(next.shown);
        return;
    }
    // When ErrorState::kept accepts the current content for this failure, nothing is replaced.
    if (next.phase == 1 && ErrorState::kept(m_content, next.failure))
        return;
    const DMInboxTexts::EmptyText empty =
        DMInboxTexts::emptyText(next.search, next.tab == DMInboxTab::Requests, next.total);
    // The empty box stays while its "撰写消息" neither comes nor goes: a poll or a search that
    // only changes its texts must not take the button from under a press.
    if (next.phase == 2 && !listed) {
        // Looks only among the box's direct children, where emptyState() puts the compose button.
        const bool offered = m_content && m_content->findChild<QAbstractButton *>(
                                              QStringLiteral("dmComposeEmptyButton"), Qt::FindDirectChildrenOnly);
        if (offered == empty.offersCompose && EmptyState::kept(m_content, empty.title, empty.detail))
            return;
    }

    // The old content goes, and m_rows with it, since the rows belonged to the old list.
    if (m_content)
        discardWidget(m_content);
    m_content = nullptr;
    m_rows = nullptr;
    switch (next.phase) {
    case 0:
        m_content = new LoadingState(QStringLiteral("正在载入会话…"));
        break;
    case 1: {
        MessagesInboxStore *inbox = &m_inbox;
        m_content = new ErrorState(next.failure, [inbox] { reload(inbox); });
        break;
    }
    default:
        if (!listed) {
            m_content = emptyState(empty);
            break;
        }
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("dmThreadList"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto *column = new QWidget;
        fillBackground(column, Organic::bg);
        m_rows = new QVBoxLayout(column);
        m_rows->setContentsMargins(12, 0, 12, 20);
        m_rows->setSpacing(4);
        fillRows(next.shown);
        scroll->setWidget(column);
        m_content = scroll;
        break;
    }
    m_body->addWidget(m_content);
}

void DMInboxPane::fillRows(const std::vector<InboxThread> &threads)
{
    // Refills from scratch; the trailing stretch keeps a short list at the top of the column.
    clearLayout(m_rows);
    for (const InboxThread &thread : threads) {
        auto *row = new DMThreadRow(thread, m_viewerId, thread.thread.id == m_selected);
        const QString id = thread.thread.id;
        // Each row keeps its own id. Marking before emitting shows the highlight at once, and the
        // equality check in setSelectedThreadId makes the screen's echo do nothing.
        connect(row, &QAbstractButton::clicked, this, [this, id] {
            setSelectedThreadId(id);
            Q_EMIT threadSelected(id);
        });
        m_rows->addWidget(row);
    }
    m_rows->addStretch(1);
}

QWidget *DMInboxPane::emptyState(const DMInboxTexts::EmptyText &text)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("dmInboxEmpty"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(12);
    column->addWidget(new EmptyState(text.title, text.detail));
    // The button is named so renderList() can tell whether the drawn empty box carries it.
    if (text.offersCompose) {
        auto *compose =
            new PillButton(QStringLiteral("撰写消息"), std::nullopt, PillButton::Style::Ink, PillButton::Size::Compact);
        compose->setObjectName(QStringLiteral("dmComposeEmptyButton"));
        connect(compose, &QAbstractButton::clicked, this, &DMInboxPane::composeRequested);
        column->addWidget(compose, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return box;
}
