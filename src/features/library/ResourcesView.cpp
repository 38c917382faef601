/*
 * Builds the shared resources screen and renders it from its store: a header with the upload
 * button, the category chips, the search field, and a loadable body whose grid holds one card per
 * resource. Every store change calls render(), which sets the chips, the empty texts and the
 * cards. The store is held as Outliving. Loads, downloads and openings run in static coroutines
 * that each hold a Keep, so they finish even after the view is deleted. Showing the screen loads a
 * list that is not yet loaded. Hiding it, or deleting the view, cancels the pending search and
 * load.
 */
#include "features/library/ResourcesView.h"

#include "app/ShellStore.h"
#include "app/SleepClock.h"
#include "design/EmptyState.h"
#include "design/KeyedColumn.h"
#include "design/LoadableBody.h"
#include "design/Organic.h"
#include "design/PillButton.h"
#include "design/PillTextField.h"
#include "design/PillToggle.h"
#include "design/ScreenHeader.h"
#include "design/ScreenScroll.h"
#include "design/layout/AdaptiveGridLayout.h"
#include "features/library/ResourceCard.h"
#include "features/library/ResourceUploadSheet.h"
#include "network/APIConfig.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

// Uses the monotonic clock for the search pause and the cards' ages.
ResourcesView::ResourcesView(ShellStore &shell, QWidget *parent)
    : ResourcesView(shell, SleepClock::monotonic(), parent)
{}

ResourcesView::ResourcesView(ShellStore &shell, SleepClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_clock(clock)
    , m_store(APIConfig::storageDomain(), &shell.toasts(), clock)
{
    QVBoxLayout *layout = ScreenScroll::fill(this).column;
    m_uploadButton = new PillButton(QStringLiteral("上传资源"), QStringLiteral("plus"), PillButton::Style::Accent);
    m_uploadButton->setObjectName(QStringLiteral("resourcesUpload"));
    m_uploadButton->setToolTip(QStringLiteral("上传资源（Ctrl+U）"));
    connect(m_uploadButton, &QAbstractButton::clicked, this, &ResourcesView::showUpload);
    layout->addWidget(new ScreenHeader(
        QStringLiteral("资源中心"), std::nullopt,
        QStringLiteral("同学们共享的 PDF、PPT 与 Word 资料；上传后先经过安全检查，再对大家可见。"), m_uploadButton));

    layout->addSpacing(22);
    auto *filters = new QHBoxLayout;
    filters->setSpacing(Space::s);
    for (const QString &category : ResourcesStore::categories()) {
        // Each chip starts on if it names the store's current category; render() keeps them in
        // step after that.
        auto *chip = new PillToggle(category, category == m_store->category());
        chip->setObjectName(QStringLiteral("resourcesCategory"));
        // The category is captured by value, so each chip always selects its own label.
        connect(chip, &QAbstractButton::clicked, this, [this, category] { m_store->select(category); });
        filters->addWidget(chip, 0, Qt::AlignVCenter);
        m_chips.append(chip);
    }
    filters->addStretch(1);
    filters->addSpacing(Space::l);
    m_search = new PillTextField(QStringLiteral("搜索标题或介绍"), QStringLiteral("magnifyingglass"), 320, [this] {
        // Return searches now instead of after the pause.
        m_store->searchNow();
    });
    m_search->setObjectName(QStringLiteral("resourcesSearch"));
    // Only the student's edits search; the field's own changes do not.
    connect(m_search->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &text) { m_store->setSearch(text); });
    filters->addWidget(m_search, 0, Qt::AlignVCenter);
    layout->addLayout(filters);
    layout->addSpacing(20);

    // The body shows the loading text, retries through startReload(), and builds the grid through
    // the factory; render() fills the grid only once the store has a list.
    m_body = new LoadableBody(
        QStringLiteral("正在读取共享资料…"), [this] { startReload(); },
        [this] {
            m_grid = new KeyedColumn(new AdaptiveGridLayout(300, 460, 18));
            m_grid->setObjectName(QStringLiteral("resourcesGrid"));
            return m_grid.data();
        });
    layout->addWidget(m_body);
    layout->addStretch(1);

    // The window's keys while the screen is shown, wherever the focus is (the sidebar keeps it
    // after a click).
    auto *upload = new QAction(QStringLiteral("上传资源"), this);
    upload->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
    upload->setShortcutContext(Qt::WindowShortcut);
    connect(upload, &QAction::triggered, this, &ResourcesView::showUpload);
    addAction(upload);
    auto *refresh = new QAction(QStringLiteral("刷新"), this);
    refresh->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    refresh->setShortcutContext(Qt::WindowShortcut);
    connect(refresh, &QAction::triggered, this, &ResourcesView::startReload);
    addAction(refresh);

    // Rendering once here lets the chips and the body show the store's first state before any load
    // answers.
    connect(m_store.get(), &ResourcesStore::changed, this, &ResourcesView::render);
    render();
}

ResourcesView::~ResourcesView()
{
    // Downloads and openings still holding the store go on; only the search and the load end here.
    m_store->cancelPending();
    // A store kept by a download must not render into the widgets going after this body.
    m_store->disconnect(this);
}

void ResourcesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a show Qt makes itself (not one from the window system) loads, and only without a
    // loaded list. Coming back keeps the list on show, while a failed or cancelled load is tried
    // again.
    if (!event->spontaneous() && !m_store->state().isLoaded())
        startReload();
}

void ResourcesView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide, such as minimizing the window, leaves the load running.
    if (!event->spontaneous())
        m_store->cancelPending();
}

void ResourcesView::showUpload()
{
    // One sheet at a time: m_sheet becomes null once WA_DeleteOnClose deletes the closed sheet.
    if (m_sheet) {
        m_sheet->raise();
        return;
    }
    auto *sheet = new ResourceUploadSheet(&m_shell.toasts(), this);
    sheet->setObjectName(QStringLiteral("resourcesUploadSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // A finished upload closes the sheet and reloads, so the list can change.
    connect(sheet, &ResourceUploadSheet::completed, this, [this, sheet] {
        sheet->accept();
        startReload();
    });
    m_sheet = sheet;
    sheet->open();
}

// The Keep holds the store until the load ends, even if the view goes first.
QCoro::Task<void> ResourcesView::reload(Outliving<ResourcesStore>::Keep store)
{
    co_await store->load();
}

QCoro::Task<void> ResourcesView::download(Outliving<ResourcesStore>::Keep store, SharedResource resource,
                                          QPointer<QWidget> panelParent)
{
    // If the view is already gone, the save panel gets a null parent.
    co_await store->download(std::move(resource), panelParent.data());
}

QCoro::Task<void> ResourcesView::open(Outliving<ResourcesStore>::Keep store, SharedResource resource)
{
    co_await store->openInBrowser(std::move(resource));
}

void ResourcesView::startReload()
{
    // The task is not awaited: startReload() returns at once and the load runs on its own.
    reload(m_store.keep());
}

void ResourcesView::render()
{
    const ResourcesStore &store = *m_store;
    // A chip's label is also its category value, so comparing text finds the selected one.
    for (PillToggle *chip : std::as_const(m_chips))
        chip->setOn(chip->text() == store.category());
    // The texts look at the search as typed: spaces alone count as a search.
    const bool searching = !store.search().isEmpty();
    const QString emptyTitle = searching ? QStringLiteral("没有匹配的资料") : QStringLiteral("还没有共享资料");
    const QString emptyDetail = searching ? QStringLiteral("换个关键词或分类试试。")
                                          : QStringLiteral("上传 PDF、PPT 或 Word 文件，与同学共享复习资料。");
    m_body->setEmpty(emptyTitle, emptyDetail);
    const std::vector<SharedResource> *items =
        m_body->show(store.state(), [](const std::vector<SharedResource> &list) { return list.empty(); });
    // The empty state on show gets this render's texts too, so editing the search changes them in
    // place.
    if (EmptyState *empty = m_body->emptyState(); empty && m_body->phase() == LoadableBody::Phase::Empty) {
        empty->setTitle(emptyTitle);
        empty->setDetail(emptyDetail);
        empty->setMaximumWidth(520);
    }
    // No items while loading, after a failure, or when the list is empty; the body shows that
    // state instead.
    if (!items)
        return;
    // One time for every card, so ages shown together agree.
    const QDateTime now = m_clock.now();
    // Rows are matched by id. The factory makes cards for new ids, and the last function updates
    // existing cards in place.
    m_grid->setRows(
        *items, [](const SharedResource &resource) { return resource.id; },
        [this, now](const SharedResource &resource) {
            const QString id = resource.id;
            auto *card = new ResourceCard(
                resource, now,
                [this, id] {
                    // The record as the card shows it now, after any reload.
                    if (auto *shown = qobject_cast<ResourceCard *>(m_grid->row(id)))
                        download(m_store.keep(), shown->resource(), QPointer<QWidget>(this));
                },
                [this, id] {
                    if (auto *shown = qobject_cast<ResourceCard *>(m_grid->row(id)))
                        open(m_store.keep(), shown->resource());
                });
            card->setObjectName(QStringLiteral("resourceCard"));
            return card;
        },
        [now](ResourceCard *card, const SharedResource &resource) { card->setResource(resource, now); });
    // The downloading mark is read from the store's set on each render, so it clears when a
    // download ends.
    for (ResourceCard *card : m_grid->rowsAs<ResourceCard>())
        card->setDownloading(store.isDownloading(card->resource().id));
}
