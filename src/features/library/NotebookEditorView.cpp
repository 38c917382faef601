#include "features/library/NotebookEditorView.h"

#include "app/LeaveGuard.h"
#include "app/PendingWork.h"
#include "app/ShellStore.h"
#include "app/SleepClock.h"
#include "app/Toasts.h"
#include "design/ActivitySpinner.h"
#include "design/ErrorState.h"
#include "design/Eyebrow.h"
#include "design/FocusRingButton.h"
#include "design/LoadableBody.h"
#include "design/Organic.h"
#include "design/OrganicCard.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/Tag.h"
#include "features/library/NotebookEditorSurface.h"
#include "features/library/NotebookPage.h"
#include "features/library/NotebookWebController.h"
#include "features/library/NotebookWebModule.h"
#include "support/AppBus.h"
#include "support/OrvaneDate.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <map>
#include <utility>

namespace {

using StoreKeep = Outliving<NotebookEditorStore>::Keep;

// The card the editing page sits in.
constexpr qreal notebookSheetRadius = 28;
constexpr int notebookSheetPadding = 1;

// The stores holding edits the service has not taken, by course, kept after their screen has gone
// for as long as the account stays signed in: the notebook opened again shows those edits, with
// their state, and its next save goes on from the version they were typed over. Each is let go
// once its edits are saved, and all of them at sign-out. (Never destroyed: a store must not go
// after the application.)
std::map<QString, StoreKeep> &keptStores()
{
    static auto *stores = new std::map<QString, StoreKeep>;
    static const QMetaObject::Connection clearing =
        QObject::connect(&AppBus::instance(), &AppBus::signedOut, [] { stores->clear(); });
    return *stores;
}

void keepWhileUnsaved(const StoreKeep &keep)
{
    NotebookEditorStore *store = keep.get();
    std::map<QString, StoreKeep> &stores = keptStores();
    if (const auto found = stores.find(store->courseId()); found != stores.end() && found->second.get() == store)
        return;
    stores.insert_or_assign(store->courseId(), keep);
    QObject::connect(store, &NotebookEditorStore::changed, store, [store] {
        if (store->hasPendingEdits() || store->saveInFlight())
            return;
        std::map<QString, StoreKeep> &kept = keptStores();
        if (const auto found = kept.find(store->courseId()); found != kept.end() && found->second.get() == store)
            kept.erase(found);
    });
}

// Saves what the screen left pending, holding the store (and the app's quit) until every save
// it asked for, or one already running, has ended.
QCoro::Task<void> flushInBackground(StoreKeep store)
{
    const PendingWork::Hold hold = PendingWork::instance().hold();
    co_await store->drainSaveQueue();
    while (store->saveInFlight()) {
        auto ended = qCoro(store.get(), &NotebookEditorStore::drainEnded);
        co_await ended;
    }
}

// One button of the formatting toolbar: a symbol, a tooltip, a soft ground under the pointer,
// a spinner in place of the symbol while its work runs.
class FormatButton : public FocusRingButton
{
public:
    FormatButton(const QString &symbol, const QString &help, QWidget *parent = nullptr)
        : FocusRingButton(parent)
        , m_symbol(symbol)
    {
        setFixedSize(34, 34);
        // A click leaves the keyboard with the page, so the student types on after it; Tab still
        // reaches the button.
        setFocusPolicy(Qt::TabFocus);
        setToolTip(help);
        setAccessibleName(help);
        setCursor(Qt::PointingHandCursor);
        m_spinner = new ActivitySpinner(14, Organic::neutral800, this);
        m_spinner->setObjectName(QStringLiteral("notebookFormatSpinner"));
        m_spinner->move(10, 10);
        m_spinner->hide();
    }

    void setBusy(bool busy)
    {
        m_spinner->setVisible(busy);
        setEnabled(!busy);
        update();
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        m_hovering = true;
        update();
        FocusRingButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        m_hovering = false;
        update();
        FocusRingButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_hovering && isEnabled()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Organic::accent100);
            painter.drawRoundedRect(shape, 10, 10);
        }
        if (!m_spinner->isVisible()) {
            // Dimmed as the app's other buttons are while they take no click.
            if (!isEnabled())
                painter.setOpacity(PillButton::disabledOpacity);
            const QColor ink = m_hovering ? Organic::accent800 : Organic::neutral800;
            painter.drawPixmap(QPointF(10, 10), OrganicIcon::pixmap(m_symbol, 14, ink, devicePixelRatioF()));
        }
        paintFocusRing(painter, shape, 10);
    }

private:
    QString m_symbol;
    ActivitySpinner *m_spinner;
    bool m_hovering = false;
};

QWidget *divider()
{
    auto *line = new QWidget;
    line->setFixedSize(11, 20);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(5, 0, 5, 0);
    auto *rule = new QWidget;
    rule->setFixedSize(1, 20);
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, Organic::divider);
    rule->setPalette(palette);
    layout->addWidget(rule);
    return line;
}

// In the page's place when the editor's library cannot be loaded (a broken installation): what
// went wrong, in words the student can pass on.
QWidget *notebookUnavailable(const QString &reason)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("notebookUnavailable"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    column->setSpacing(Space::s);
    column->addStretch(1);
    auto *title =
        plainLabel(QStringLiteral("笔记编辑器无法载入"), OrganicFont::body(TextSize::body, QFont::Bold), Organic::text);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *detail = plainLabel(QStringLiteral("请重新安装 Orvane。") + u'\n' + reason,
                              OrganicFont::body(TextSize::small), Organic::neutral700, true);
    detail->setObjectName(QStringLiteral("notebookUnavailableReason"));
    detail->setAlignment(Qt::AlignCenter);
    column->addWidget(detail);
    column->addStretch(1);
    return box;
}

Tag::Tone statusTone(NotebookSaveState state)
{
    switch (state) {
    case NotebookSaveState::Saved:
        return Tag::Tone::Sage;
    case NotebookSaveState::Saving:
    case NotebookSaveState::Unsaved:
        return Tag::Tone::Neutral;
    case NotebookSaveState::Conflict:
    case NotebookSaveState::Failed:
        return Tag::Tone::Danger;
    }
    return Tag::Tone::Neutral;
}

QString metaLine(const std::optional<Notebook> &notebook, const QDateTime &now)
{
    if (!notebook)
        return QString();
    QStringList parts;
    if (notebook->course)
        parts << notebook->course->name;
    if (notebook->characterCount)
        parts << QString::number(*notebook->characterCount) + QStringLiteral(" 字");
    parts << QStringLiteral("v") + QString::number(notebook->version);
    if (notebook->updatedAt)
        parts << QStringLiteral("更新于 ") + OrvaneDate::relative(notebook->updatedAt, now);
    return parts.join(QStringLiteral(" · "));
}

} // namespace

QString NotebookEditorView::statusText(NotebookSaveState state)
{
    switch (state) {
    case NotebookSaveState::Saved:
        return QStringLiteral("已同步");
    case NotebookSaveState::Saving:
        return QStringLiteral("正在同步");
    case NotebookSaveState::Unsaved:
        return QStringLiteral("等待同步");
    case NotebookSaveState::Conflict:
        return QStringLiteral("版本冲突");
    case NotebookSaveState::Failed:
        return QStringLiteral("同步失败");
    }
    return QString();
}

NotebookEditorView::NotebookEditorView(QString courseId, ShellStore &shell, QWidget *parent)
    : NotebookEditorView(std::move(courseId), shell, SleepClock::monotonic(), parent)
{}

NotebookEditorView::NotebookEditorView(QString courseId, ShellStore &shell, SleepClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_clock(clock)
{
    // The notebook opened again while the last showing's edits are not saved yet (a save still
    // running, failed, or in conflict): a store of its own would load the service's older copy
    // without them.
    if (const auto kept = keptStores().find(courseId); kept != keptStores().end())
        m_keptStore.emplace(kept->second);
    else
        m_ownStore.emplace(std::move(courseId), clock);
    m_store = m_keptStore ? m_keptStore->get() : m_ownStore->get();
    m_store->setToasts(&shell.toasts());
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Organic::bg);
    setPalette(palette);

    // The whole column, top bar included, at most 1040 wide at the leading edge; the rest of a
    // wide window stays empty.
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(44, 28, 44, 36);
    auto *columnBox = new QWidget;
    columnBox->setMaximumWidth(1040);
    auto *column = new QVBoxLayout(columnBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    outer->addWidget(columnBox, 1);
    outer->addStretch(0);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    m_back = new PillButton(QStringLiteral("返回"), QStringLiteral("chevron.left"), PillButton::Style::Ghost,
                            PillButton::Size::Compact);
    m_back->setObjectName(QStringLiteral("notebookBack"));
    m_back->setToolTip(QStringLiteral("返回笔记本（Ctrl+[）"));
    connect(m_back, &QAbstractButton::clicked, this, &NotebookEditorView::back);
    top->addWidget(m_back);
    top->addStretch(1);
    m_status = new QWidget;
    auto *status = new QHBoxLayout(m_status);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(8);
    m_savingSpinner = new ActivitySpinner(14, Organic::neutral600);
    status->addWidget(m_savingSpinner);
    m_chip = new Tag(statusText(NotebookSaveState::Saved), Tag::Tone::Sage);
    m_chip->setObjectName(QStringLiteral("notebookStatus"));
    status->addWidget(m_chip);
    m_retry = new PillButton(QStringLiteral("重试同步"), QStringLiteral("arrow.clockwise"), PillButton::Style::Ghost,
                             PillButton::Size::Compact);
    m_retry->setObjectName(QStringLiteral("notebookRetrySave"));
    connect(m_retry, &QAbstractButton::clicked, this, [this] { m_store->saveNow(); });
    status->addWidget(m_retry);
    m_export = new PillButton(QStringLiteral("导出 PDF"), QStringLiteral("square.and.arrow.up"), PillButton::Style::Ink,
                              PillButton::Size::Compact);
    m_export->setObjectName(QStringLiteral("notebookExport"));
    m_export->setToolTip(QStringLiteral("把这本笔记导出为 PDF"));
    connect(m_export, &QAbstractButton::clicked, this, [this] { m_store->exportPDF(window()); });
    status->addWidget(m_export);
    top->addWidget(m_status);
    column->addLayout(top);

    m_body = new LoadableBody(
        QStringLiteral("正在打开云端笔记…"), [this] { m_store->load(); }, [this] { return buildLoaded(); });
    column->addWidget(m_body, 1);

    auto *save = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), this);
    save->setContext(Qt::WindowShortcut); // only a visible screen (the top of the stack) takes it
    connect(save, &QShortcut::activated, this, [this] { m_store->saveNow(); });
    auto *backKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+[")), this);
    backKey->setContext(Qt::WindowShortcut);
    connect(backKey, &QShortcut::activated, this, &NotebookEditorView::back);

    connect(m_store, &NotebookEditorStore::changed, this, &NotebookEditorView::render);
    render();
}

NotebookEditorView::~NotebookEditorView()
{
    disconnect(m_store, nullptr, this, nullptr);
    forgetPageLosses();
    callOffReadyWatch();
    leave();
    // The page goes with the screen; the store's controller then holds scripts for nobody.
    delete m_webEditor;
}

NotebookEditorSurface *NotebookEditorView::webEditor() const
{
    return m_webEditor;
}

void NotebookEditorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    m_store->loadIfNeeded();
    // The page was lost while the screen was out of sight: the student now sees its place.
    if (m_pageMissing)
        restorePage(false);
}

void NotebookEditorView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        leave();
}

void NotebookEditorView::leave()
{
    const StoreKeep keep = m_ownStore ? m_ownStore->keep() : *m_keptStore;
    if (m_store->hasPendingEdits())
        keepWhileUnsaved(keep);
    if (m_store->prepareToLeave())
        flushInBackground(keep);
}

void NotebookEditorView::back()
{
    std::vector<DetailRoute> path = m_shell.path();
    if (!path.empty())
        path.pop_back();
    m_shell.setPath(std::move(path));
}

void NotebookEditorView::format(const QString &script)
{
    m_store->editor().act(script);
    if (m_webEditor)
        m_webEditor->setFocus(Qt::OtherFocusReason);
}

void NotebookEditorView::updateToolbar()
{
    // The buttons act on the page the student sees: the screen's first page takes them while it
    // loads; a page made again in place of a lost one, or none at all, takes nothing.
    const bool usable = m_store->editor().takesActions();
    for (const QPointer<QWidget> &button : std::as_const(m_formatButtons))
        if (button)
            button->setEnabled(usable);
    if (m_imageButton) {
        auto *image = static_cast<FormatButton *>(m_imageButton.data());
        image->setBusy(m_store->insertingImage());
        if (!m_store->insertingImage())
            image->setEnabled(usable);
    }
}

void NotebookEditorView::render()
{
    const NotebookEditorStore &store = *m_store;
    const bool loaded = store.state().isLoaded();
    m_status->setVisible(loaded);
    m_savingSpinner->setVisible(store.saveState() == NotebookSaveState::Saving);
    m_chip->setText(statusText(store.saveState()));
    m_chip->setTone(statusTone(store.saveState()));
    m_retry->setVisible(store.saveState() == NotebookSaveState::Failed);
    m_export->setLoading(store.exporting());

    if (!m_body->show(store.state()))
        return;
    const std::optional<Notebook> &notebook = store.notebook();
    const bool hasCode = notebook && notebook->course && !notebook->course->code.isEmpty();
    if (m_code) {
        m_code->setText(hasCode ? notebook->course->code : QString());
        m_code->setVisible(hasCode);
    }
    if (m_title)
        m_title->setText(notebook ? notebook->title : QStringLiteral("科目笔记"));
    if (m_meta)
        m_meta->setText(metaLine(notebook, QDateTime::currentDateTimeUtc()));
    if (m_banner)
        m_banner->setVisible(store.saveState() == NotebookSaveState::Conflict);
    if (m_reload)
        m_reload->setLoading(store.reloading());
    updateToolbar();
}

QWidget *NotebookEditorView::buildLoaded()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(6);
    m_code = new Eyebrow(QString(), Organic::accent700);
    m_code->setObjectName(QStringLiteral("notebookCode"));
    heading->addWidget(m_code);
    m_title = plainLabel(QString(), OrganicFont::heading(38), Organic::text, true);
    m_title->setObjectName(QStringLiteral("notebookTitle"));
    heading->addWidget(m_title);
    m_meta = plainLabel(QString(), OrganicFont::body(TextSize::body), Organic::neutral700);
    m_meta->setObjectName(QStringLiteral("notebookMeta"));
    heading->addWidget(m_meta);
    column->addLayout(heading);

    m_banner = buildBanner();
    column->addWidget(m_banner);
    column->addWidget(buildToolbar());

    m_sheet = new OrganicCard(Organic::neutral100, notebookSheetRadius, notebookSheetPadding, Organic::shadowSm);
    m_sheet->setMinimumHeight(320);
    // A store taken over holds the addresses its pictures were signed with for the last page,
    // which may have lapsed: the page starts without them and gets new ones once it is there.
    makePage(m_keptStore.has_value());
    column->addWidget(m_sheet, 1);
    return content;
}

void NotebookEditorView::makePage(bool again)
{
    QString unavailable;
    m_webEditor = NotebookWebModule::makeEditor(
        again ? NotebookPage::canonicalHtml(m_store->html()) : m_store->html(), m_store->bodyGeneration(),
        m_store->editor(),
        [store = m_store](const QString &html, int generation) { store->pageReported(html, generation); },
        &unavailable);
    if (!m_webEditor) {
        m_sheet->contentLayout()->addWidget(notebookUnavailable(unavailable));
        return;
    }
    m_webEditor->setObjectName(QStringLiteral("notebookPage"));
    m_webEditor->setCornerRadius(notebookSheetRadius - notebookSheetPadding);
    m_sheet->contentLayout()->addWidget(m_webEditor);
    QPointer<NotebookEditorSurface> page = m_webEditor;
    if (!again)
        m_store->editor().awaitFirstPage(page);
    // Queued: the page that is lost goes, and that is not done inside its own signal.
    connect(
        page, &NotebookEditorSurface::pageLost, this,
        [this, page] {
            if (page && page == m_webEditor)
                pageLost();
        },
        Qt::QueuedConnection);
    connect(page, &NotebookEditorSurface::loaded, this, [this, page, again] {
        callOffReadyWatch();
        updateToolbar();
        if (!again)
            return;
        m_store->signImagesAgain();
        // The student goes on typing where the notes end.
        m_store->editor().evaluate(NotebookPage::caretAtEndScript());
        page->setFocus(Qt::OtherFocusReason);
    });
    // A page the engine never gets ready (its document served and its load never finished, its
    // renderer gone without a word) would leave the student before a blank sheet for good: past
    // the bound it counts as lost and is made again.
    callOffReadyWatch();
    m_readyWatch = m_clock.schedule(pageReadyBound, [this, page] {
        m_readyWatch = nullptr;
        if (page && page == m_webEditor)
            page->giveUp(QStringLiteral("it was not ready after %1 s").arg(pageReadyBound.count()));
    });
    updateToolbar();
}

void NotebookEditorView::callOffReadyWatch()
{
    if (const std::function<void()> callOff = std::exchange(m_readyWatch, nullptr))
        callOff();
}

void NotebookEditorView::pageLost()
{
    callOffReadyWatch();
    delete m_webEditor;
    updateToolbar();
    const int loss = m_nextPageLoss++;
    m_recentPageLosses.emplace(loss,
                               m_clock.schedule(pageLossWindow, [this, loss] { m_recentPageLosses.erase(loss); }));
    // Out of sight (the student left the notebook, the app is quitting) no page is made and
    // nothing is said: the screen makes one when it is shown again.
    m_pageMissing = true;
    if (!isVisible())
        return;
    if (LeaveGuard::settling()) {
        // A quit or a sign-out is saving first: the page is wanted only if the student stays.
        LeaveGuard::whenStaying(this, [this] {
            if (m_pageMissing && isVisible())
                restorePage(true);
        });
        return;
    }
    restorePage(true);
}

void NotebookEditorView::restorePage(bool tell)
{
    m_pageMissing = false;
    if (int(m_recentPageLosses.size()) < pageLossLimit) {
        // The notes as the page last reported them: whatever reached the store is kept, and a
        // save under way goes on.
        makePage(true);
        if (tell)
            m_shell.toasts().show(QStringLiteral("笔记页面意外停止，已重新载入。"));
        return;
    }
    // A page that keeps ending would take the student's typing down with it each time; the notes
    // and their saving stay with the store meanwhile.
    m_pageError = new ErrorState(QStringLiteral("笔记页面多次意外停止。"), [this] {
        forgetPageLosses();
        // Its own button's press is still running.
        m_pageError->hide();
        m_pageError->deleteLater();
        makePage(true);
    });
    m_pageError->setObjectName(QStringLiteral("notebookPageError"));
    m_pageError->retryButton()->setText(QStringLiteral("重新加载"));
    m_sheet->contentLayout()->addWidget(m_pageError);
}

void NotebookEditorView::forgetPageLosses()
{
    for (auto &[loss, callOff] : std::exchange(m_recentPageLosses, {}))
        callOff();
}

QWidget *NotebookEditorView::buildBanner()
{
    auto *banner = new OrganicCard(Organic::accent200, 20, 14, Organic::Shadow::none());
    banner->setObjectName(QStringLiteral("notebookConflict"));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *icon = new QLabel;
    icon->setPixmap(OrganicIcon::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 18, Organic::accent700,
                                        devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(QStringLiteral("笔记在另一台设备上已更新"),
                                OrganicFont::body(TextSize::body, QFont::Bold), Organic::accent800));
    QColor soft = Organic::accent800;
    soft.setAlphaF(0.85);
    texts->addWidget(
        plainLabel(QStringLiteral("重新载入会以云端版本为准，这里尚未同步的改动会丢失；需要保留的话请先复制出来。"),
                   OrganicFont::body(TextSize::small), soft, true));
    row->addLayout(texts, 1);
    m_reload = new PillButton(QStringLiteral("重新载入"), QStringLiteral("arrow.clockwise"), PillButton::Style::Ink,
                              PillButton::Size::Compact);
    m_reload->setObjectName(QStringLiteral("notebookReload"));
    connect(m_reload, &QAbstractButton::clicked, this, [this] { m_store->reloadFromServer(); });
    row->addWidget(m_reload, 0, Qt::AlignVCenter);
    banner->contentLayout()->addLayout(row);
    banner->hide();
    return banner;
}

QWidget *NotebookEditorView::buildToolbar()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(2);
    const auto add = [this, row](const char *symbol, const QString &help, const QString &script) {
        auto *button = new FormatButton(QString::fromLatin1(symbol), help);
        button->setObjectName(QStringLiteral("notebookFormat.") + QString::fromLatin1(symbol));
        connect(button, &QAbstractButton::clicked, this, [this, script] { format(script); });
        row->addWidget(button);
        m_formatButtons.append(button);
    };
    add("bold", QStringLiteral("加粗（Ctrl+B）"), NotebookPage::commandScript(QStringLiteral("bold")));
    add("italic", QStringLiteral("斜体（Ctrl+I）"), NotebookPage::commandScript(QStringLiteral("italic")));
    add("underline", QStringLiteral("下划线（Ctrl+U）"), NotebookPage::commandScript(QStringLiteral("underline")));
    row->addWidget(divider());
    add("textformat.size.larger", QStringLiteral("标题"), NotebookPage::blockScript(QStringLiteral("h2")));
    add("text.justify.left", QStringLiteral("正文段落"), NotebookPage::blockScript(QStringLiteral("p")));
    add("list.bullet", QStringLiteral("项目列表"), NotebookPage::commandScript(QStringLiteral("insertUnorderedList")));
    add("list.number", QStringLiteral("编号列表"), NotebookPage::commandScript(QStringLiteral("insertOrderedList")));
    row->addWidget(divider());
    auto *image = new FormatButton(QStringLiteral("photo.badge.plus"), QStringLiteral("插入图片"));
    image->setObjectName(QStringLiteral("notebookInsertImage"));
    connect(image, &QAbstractButton::clicked, this, [this] { m_store->insertImage(window()); });
    row->addWidget(image);
    m_imageButton = image;
    row->addStretch(1);
    auto *hint = plainLabel(QStringLiteral("自动保存 · Ctrl+S 立即同步"), OrganicFont::body(TextSize::small),
                            Organic::neutral500);
    hint->setObjectName(QStringLiteral("notebookHint"));
    row->addWidget(hint);
    return bar;
}
