/*
 * Builds the notebooks screen and keeps it in step with its store. The search field and the
 * store's changed signal both call render, which filters the loaded list and hands it to the
 * loadable body, and from there to a keyed grid of cards. The first program-made show, the body's
 * retry and Ctrl+R each start a load. A card's click appends a notebook route to the shell's path.
 */
#include "features/library/NotebooksView.h"

#include "app/ShellStore.h"
#include "app/SleepClock.h"
#include "design/EmptyState.h"
#include "design/KeyedColumn.h"
#include "design/LoadableBody.h"
#include "design/Organic.h"
#include "design/PillTextField.h"
#include "design/ScreenHeader.h"
#include "design/ScreenScroll.h"
#include "design/SubjectTone.h"
#include "design/layout/AdaptiveGridLayout.h"
#include "features/library/NotebookCard.h"
#include "features/library/NotebooksStore.h"

#include <QAction>
#include <QShowEvent>
#include <QVBoxLayout>

NotebooksView::NotebooksView(ShellStore &shell, QWidget *parent)
    : NotebooksView(shell, SleepClock::monotonic(), parent)
{}

NotebooksView::NotebooksView(ShellStore &shell, SleepClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_clock(clock)
    , m_store(new NotebooksStore(this))
{
    QVBoxLayout *layout = ScreenScroll::fill(this).column;
    m_search = new PillTextField(QStringLiteral("搜索科目笔记"), QStringLiteral("magnifyingglass"), 320);
    m_search->setObjectName(QStringLiteral("notebooksSearch"));
    layout->addWidget(new ScreenHeader(
        QStringLiteral("笔记本"), std::nullopt,
        QStringLiteral("每门科目一本云端笔记，随课程同步自动创建，课上摘录和 AI 助教的回答都记在这里。"), m_search));
    layout->addSpacing(24);

    // The grid is made by the body's factory, and m_grid, a QPointer, reads null once that grid is
    // destroyed; render reaches it only after show reports cards.
    m_body = new LoadableBody(
        QStringLiteral("正在同步笔记本…"), [this] { m_store->load(); },
        [this] {
            m_grid = new KeyedColumn(new AdaptiveGridLayout(300, 460, 18));
            return m_grid.data();
        });
    layout->addWidget(m_body);
    layout->addStretch(1);

    // The window's key while the screen is shown, wherever the focus is (the sidebar keeps it
    // after a click); a hidden screen, under the editor, takes none.
    auto *refresh = new QAction(QStringLiteral("刷新"), this);
    refresh->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    refresh->setShortcutContext(Qt::WindowShortcut);
    connect(refresh, &QAction::triggered, this, [this] { m_store->load(); });
    addAction(refresh);

    connect(m_search, &PillTextField::textChanged, this, &NotebooksView::render);
    connect(m_store, &NotebooksStore::changed, this, &NotebooksView::render);
    render();
}

NotebooksView::~NotebooksView() = default;

std::vector<Notebook> NotebooksView::filtered(const std::vector<Notebook> &notebooks, const QString &search)
{
    // For example, " Bio " becomes "Bio" and matches a title such as "Biology Notes", since case
    // is ignored.
    const QString query = search.trimmed();
    if (query.isEmpty())
        return notebooks;
    const auto holds = [&query](const QString &text) { return text.contains(query, Qt::CaseInsensitive); };
    std::vector<Notebook> passing;
    for (const Notebook &notebook : notebooks) {
        // A notebook without a course can match only by its title.
        if (holds(notebook.title) ||
            (notebook.course && (holds(notebook.course->code) || holds(notebook.course->name))))
            passing.push_back(notebook);
    }
    return passing;
}

void NotebooksView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a restored window. Only shows the
    // program itself makes, and only while the state isn't loaded, start a load.
    if (!event->spontaneous() && !m_store->state().isLoaded())
        m_store->load();
}

void NotebooksView::open(const QString &courseId)
{
    // The path is copied, extended and set whole, so the editor goes on top of whatever is already
    // open on this stack.
    std::vector<DetailRoute> path = m_shell.path();
    path.push_back(DetailRoute::notebook(courseId));
    m_shell.setPath(std::move(path));
}

void NotebooksView::render()
{
    const auto *loaded = m_store->state().value();
    const std::vector<Notebook> shown = loaded ? filtered(*loaded, m_search->text()) : std::vector<Notebook>();
    // none marks a loaded list that is itself empty. Otherwise no cards means the search matched
    // nothing or nothing is loaded yet. For example, three notebooks with the query "xyz" give no
    // cards and the "no match" texts.
    const bool none = loaded && loaded->empty();
    const QString emptyTitle = none ? QStringLiteral("还没有科目笔记") : QStringLiteral("没有匹配的笔记");
    const QString emptyDetail =
        none ? QStringLiteral("同步课程后，每门科目会自动创建一本云端笔记。") : QStringLiteral("换个关键词试试。");
    m_body->setEmpty(emptyTitle, emptyDetail);
    const bool showsCards =
        m_body->show(m_store->state(), [&shown](const std::vector<Notebook> &) { return shown.empty(); });
    if (EmptyState *empty = m_body->emptyState(); empty && m_body->phase() == LoadableBody::Phase::Empty) {
        // The empty state stays while the search changes; its texts follow.
        empty->setTitle(emptyTitle);
        empty->setDetail(emptyDetail);
        empty->setMaximumWidth(520);
    }
    if (!showsCards)
        return;
    // One instant for every card, so their age texts agree.
    const QDateTime now = m_clock.now();
    // Rows are keyed by notebook id. A new id gets a card from the factory, and a known one is
    // updated in place through setNotebook.
    m_grid->setRows(
        shown, [](const Notebook &notebook) { return notebook.id; },
        [this, now](const Notebook &notebook) {
            const QString courseId = notebook.courseId;
            auto *card =
                new NotebookCard(notebook, SubjectTone::forId(courseId), now, [this, courseId] { open(courseId); });
            card->setObjectName(QStringLiteral("notebookCard"));
            return card;
        },
        [now](NotebookCard *card, const Notebook &notebook) { card->setNotebook(notebook, now); });
}
