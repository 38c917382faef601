/*
 * Builds the notifications sheet and its rows. The sheet listens to its NotificationsStore, and
 * each changed signal runs render, which updates the count line and buttons and, once the
 * LoadableBody shows a list, draws it into a KeyedColumn of NotificationRow widgets keyed by id. A
 * row's click calls open, which routes through the shell store, dismisses the sheet and hands the
 * mark-read to a coroutine holding only a QPointer to the shell store. Mark-all and the refresh
 * button start coroutines the same way, so each can end after the sheet is destroyed.
 */
#include "features/notifications/NotificationsSheet.h"

#include "app/ShellStore.h"
#include "design/Discard.h"
#include "design/EmptyState.h"
#include "design/HoverState.h"
#include "design/KeyedColumn.h"
#include "design/LoadableBody.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/SurfaceWidget.h"
#include "design/SymbolTile.h"
#include "design/layout/BaselineRow.h"
#include "design/sheet/SheetHeader.h"
#include "design/text/ClampedText.h"
#include "features/notifications/NotificationLinks.h"
#include "support/OrvaneDate.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <vector>

namespace {

// Length of the hover outline's fade in milliseconds, given to each row's HoverState.
constexpr int hoverFadeMs = 150;

// Every notification of the copy that is unread, in order, each after the previous one has been
// answered. Only the shell store is held: the sheet may long be gone.
QCoro::Task<void> markAllInOrder(QPointer<ShellStore> shell, std::vector<OrvaneNotification> items)
{
    // The shell pointer is checked before every item, so a pass stops at the first item after the
    // shell store has gone; items already read are skipped without a call.
    for (const OrvaneNotification &item : items) {
        if (!shell)
            co_return;
        if (!NotificationLinks::isUnread(item))
            continue;
        // Any exception ends the whole pass and leaves the remaining items unmarked.
        try {
            co_await shell->markRead(item);
        } catch (...) {
            // The shell store went while the call ran.
            co_return;
        }
    }
}

QCoro::Task<void> markReadLater(QPointer<ShellStore> shell, OrvaneNotification item)
{
    if (!shell)
        co_return;
    // Any failure of this mark-read is dropped here.
    try {
        co_await shell->markRead(item);
    } catch (...) {
    }
}

// A reload from the button keeps the store until it has ended, the sheet gone or not.
QCoro::Task<void> refreshInBackground(Outliving<NotificationsStore>::Keep store)
{
    // The Keep held in the parameter lasts for the coroutine's whole run, so the store cannot go
    // before refresh ends.
    co_await store->refresh();
}

} // namespace

// ---------------------------------------------------------------------------------------------

NotificationRow::NotificationRow(OrvaneNotification item, std::function<void(const OrvaneNotification &)> action,
                                 QWidget *parent)
    : FocusRingButton(parent)
    , m_item(std::move(item))
    , m_hover(new HoverState(this, hoverFadeMs))
    , m_row(new QHBoxLayout(this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // The lambda reads m_item at click time, so after setItem the action receives the newer
    // notification.
    connect(this, &QAbstractButton::clicked, this, [this, action = std::move(action)] {
        if (action)
            action(m_item);
    });
    m_row->setContentsMargins(14, 14, 14, 14);
    m_row->setSpacing(12);
    fill();
}

void NotificationRow::setItem(OrvaneNotification item)
{
    m_item = std::move(item);
    // Rebuilding drops every child of the row and fills it again; the button itself stays, and
    // with it its hover and focus.
    clearLayout(m_row);
    fill();
    update();
}

void NotificationRow::fill()
{
    setAccessibleName(accessibleLabel(m_item));
    const bool unread = isUnread();
    auto *icon = symbolTile(NotificationLinks::symbolName(m_item), 15, unread ? Qt::white : Organic::neutral700,
                            unread ? Organic::accent : Organic::neutral300, OrganicSurface::capsule, 36);
    icon->setObjectName(QStringLiteral("notificationsIcon"));
    // The symbol name is also stored as a property, so the chosen icon can be read back from the
    // widget.
    icon->setProperty("symbol", NotificationLinks::symbolName(m_item));
    m_row->addWidget(icon, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    // The time sits on the title's first line.
    auto *top = new BaselineRow;
    top->setSpacing(8);
    auto *title = new ClampedText(m_item.title, OrganicFont::body(13.5, QFont::Bold), Organic::text, 2);
    title->setObjectName(QStringLiteral("notificationsTitle"));
    top->addText(title, 1);
    QLabel *time = plainLabel(OrvaneDate::relative(m_item.createdAt), OrganicFont::body(11), Organic::neutral600);
    time->setObjectName(QStringLiteral("notificationsTime"));
    top->addText(time);
    column->addLayout(top);
    if (!m_item.body.isEmpty()) {
        // The body shows only when it is non-empty, clamped to three lines.
        auto *body = new ClampedText(m_item.body, OrganicFont::body(12.5), Organic::neutral700, 3, 2);
        body->setObjectName(QStringLiteral("notificationsBody"));
        column->addWidget(body);
    }
    // The link line appears only when the action URL resolves to a route that has a label.
    const QString link = NotificationLinks::routeLabel(NotificationLinks::detailRoute(m_item));
    if (!link.isEmpty()) {
        column->addSpacing(2);
        QLabel *linkLabel = plainLabel(link, OrganicFont::body(11.5, QFont::Bold), Organic::accent700);
        linkLabel->setObjectName(QStringLiteral("notificationsLink"));
        column->addWidget(linkLabel);
    }
    m_row->addLayout(column, 1);
    // Only unread rows get the 8×8 dot, set 6 px down from the top of the row's content.
    if (unread) {
        auto *dotBox = new QVBoxLayout;
        dotBox->setContentsMargins(0, 6, 0, 0);
        auto *dot = new SurfaceWidget(Organic::accent, OrganicSurface::capsule);
        dot->setObjectName(QStringLiteral("notificationsDot"));
        dot->setFixedSize(8, 8);
        dotBox->addWidget(dot);
        dotBox->addStretch();
        m_row->addLayout(dotBox);
    }
    // The row is the button: its texts let clicks through to it.
    for (QWidget *part : findChildren<QWidget *>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool NotificationRow::isUnread() const
{
    return NotificationLinks::isUnread(m_item);
}

bool NotificationRow::isHovering() const
{
    return m_hover->isHovering();
}

QColor NotificationRow::backgroundColor() const
{
    return isUnread() ? Organic::accent100 : Organic::neutral200;
}

QString NotificationRow::accessibleLabel(const OrvaneNotification &item)
{
    // Example: an unread notification titled T with body B reads "未读，T，B"; a read one drops the
    // prefix.
    return (NotificationLinks::isUnread(item) ? QStringLiteral("未读，") : QString()) + item.title +
           QStringLiteral("，") + item.body;
}

void NotificationRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 0.75 px, half the 1.5 px outline pen, so the stroke stays inside the widget's rect.
    const QRectF shape = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath path;
    path.addRoundedRect(shape, cornerRadius, cornerRadius);
    painter.fillPath(path, backgroundColor());
    const qreal hover = m_hover->progress();
    if (hover > 0) {
        QColor outline = Organic::accent300;
        // The outline fades with hover progress: at 0.5 it is drawn at half the colour's own
        // alpha, and at 0 it is not drawn at all.
        outline.setAlphaF(outline.alphaF() * hover);
        painter.setPen(QPen(outline, 1.5));
        painter.drawPath(path);
    }
    paintFocusRing(painter, shape, cornerRadius);
}

// ---------------------------------------------------------------------------------------------

NotificationsSheet::NotificationsSheet(ShellStore &shell, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_store(shell)
{
    fillBackground(this, Organic::bg);
    setMinimumSize(minimumSheetSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header's close button calls dismiss, which asks the shell store to take the sheet away.
    m_header = SheetHeader::atTop(
        QStringLiteral("通知"), QStringLiteral("新 Teaching 课件同步完成后，由你决定是否以及如何创建课程。"),
        [this] { dismiss(); }, 14);
    column->addWidget(m_header);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(32, 0, 32, 12);
    bar->setSpacing(10);
    m_count = plainLabel(QString(), OrganicFont::body(12.5, QFont::Bold), Organic::neutral600);
    m_count->setObjectName(QStringLiteral("notificationsCount"));
    bar->addWidget(m_count, 0, Qt::AlignVCenter);
    bar->addStretch(1);
    m_markAll = new PillButton(QStringLiteral("全部标为已读"), QStringLiteral("checkmark.circle"),
                               PillButton::Style::Ghost, PillButton::Size::Compact);
    m_markAll->setObjectName(QStringLiteral("notificationsMarkAll"));
    connect(m_markAll, &QAbstractButton::clicked, this, &NotificationsSheet::markAll);
    bar->addWidget(m_markAll, 0, Qt::AlignVCenter);
    m_refresh = new PillButton(QStringLiteral("刷新"), QStringLiteral("arrow.clockwise"), PillButton::Style::Soft,
                               PillButton::Size::Compact);
    m_refresh->setObjectName(QStringLiteral("notificationsRefresh"));
    m_refresh->setToolTip(QStringLiteral("刷新（Ctrl+R）"));
    connect(m_refresh, &QAbstractButton::clicked, this, &NotificationsSheet::refresh);
    bar->addWidget(m_refresh, 0, Qt::AlignVCenter);
    column->addLayout(bar);
    auto *shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+R")), this);
    connect(shortcut, &QShortcut::activated, this, &NotificationsSheet::refresh);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fillBackground(scroll->viewport(), Organic::bg);
    auto *content = new QWidget;
    fillBackground(content, Organic::bg);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    // The retry holds a QPointer, so a retry that fires after the sheet has gone does nothing; the
    // content builder uses this directly, since the body is a descendant of the sheet.
    const QPointer<NotificationsSheet> self(this);
    m_body = new LoadableBody(
        QStringLiteral("正在读取通知…"),
        [self] {
            if (self)
                self->refresh();
        },
        [this] { return buildContent(); });
    m_body->setObjectName(QStringLiteral("notificationsBodyArea"));
    contentColumn->addWidget(m_body);
    contentColumn->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    // render runs once here, so the count and body match whatever the store already holds before
    // any change arrives.
    connect(m_store.get(), &NotificationsStore::changed, this, &NotificationsSheet::render);
    render();
}

NotificationsSheet::~NotificationsSheet()
{
    // The opening reload goes with the sheet; one from the button keeps the store and runs on.
    QObject::disconnect(m_store.get(), nullptr, this, nullptr);
    m_store->cancelOpening();
}

QWidget *NotificationsSheet::buildContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Each build points m_empty and m_rows at the new widgets; render clears them again when the
    // body stops showing this content.
    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("notificationsEmpty"));
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(32, 40, 32, 0);
    emptyColumn->setSpacing(10);
    emptyColumn->addWidget(symbolTile(QStringLiteral("bell.fill"), 22, Organic::accent700, Organic::accent200,
                                      OrganicSurface::capsule, 56),
                           0, Qt::AlignHCenter);
    emptyColumn->addWidget(
        new EmptyState(QStringLiteral("暂时没有通知"), QStringLiteral("Moodle 同步到新课件后会出现在这里。")));
    column->addWidget(m_empty);

    m_rows = new KeyedColumn(8);
    m_rows->setContentsMargins(32, 2, 32, 28);
    column->addWidget(m_rows);
    return content;
}

QSize NotificationsSheet::sizeHint() const
{
    return idealSheetSize;
}

void NotificationsSheet::refresh()
{
    // The Keep goes into the coroutine, so the reload runs on if the sheet closes; if a reload is
    // already running, this one returns at once.
    refreshInBackground(m_store.keep());
}

void NotificationsSheet::markAll()
{
    // The pass works on a copy of the shell's list as it stands now, so notifications that arrive
    // later are not marked.
    markAllInOrder(QPointer(&m_shell), m_shell.notifications());
}

void NotificationsSheet::open(const OrvaneNotification &item)
{
    // Navigate and close first; the mark-read follows, outliving the sheet.
    if (const std::optional<DetailRoute> route = NotificationLinks::detailRoute(item))
        m_shell.open(*route);
    // The shell store is taken into a local before dismiss, so nothing of the sheet is read after
    // dismissing may have ended it.
    ShellStore &shell = m_shell;
    dismiss();
    markReadLater(QPointer(&shell), item);
}

void NotificationsSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show starts the opening reload; a sheet hidden and shown again does not
    // reload.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    m_store->open();
}

void NotificationsSheet::dismiss()
{
    m_shell.dismissSheet(AppSheet::Notifications);
}

void NotificationsSheet::render()
{
    const NotificationsStore &store = *m_store;
    // The count speaks of a list on show: while the first load runs, or after it failed, there
    // is none, and "全部已读" would claim what nobody knows yet.
    const bool listed = store.state().value() != nullptr;
    // Example: 0 unread shows "全部已读" in neutral grey and hides mark-all; 3 unread shows "3 条未读" in
    // accent and, with a list on show, offers mark-all.
    const int unread = store.unreadCount();
    QPalette palette = m_count->palette();
    palette.setColor(QPalette::WindowText, unread == 0 ? Organic::neutral600 : Organic::accent700);
    m_count->setPalette(palette);
    m_count->setText(unread == 0 ? QStringLiteral("全部已读") : QString::number(unread) + QStringLiteral(" 条未读"));
    m_count->setVisible(listed);
    m_markAll->setVisible(listed && unread > 0);
    m_refresh->setLoading(store.isRefreshing());

    // show returns the list only while the body displays it; draw then runs only when the body
    // reports that it needs to.
    if (const NotificationsStore::List *items = m_body->show(store.state())) {
        if (m_body->needsRender(*items))
            draw(*items);
    } else {
        // The body is not showing its content, so these pointers are dropped and nothing reaches
        // widgets that are not on show.
        m_empty = nullptr;
        m_rows = nullptr;
    }
}

void NotificationsSheet::draw(const NotificationsStore::List &items)
{
    m_empty->setVisible(items.empty());
    m_rows->setVisible(!items.empty());
    const QPointer<NotificationsSheet> self(this);
    // Rows are matched by notification id: a known id gets setItem with the new record and a new
    // id gets a fresh row, so rows keep their hover and focus across redraws.
    m_rows->setRows(
        items, [](const OrvaneNotification &item) { return item.id; },
        [self](const OrvaneNotification &item) {
            // Each row's click holds only a QPointer to the sheet, so a click after the sheet has
            // gone opens nothing.
            auto *row = new NotificationRow(item, [self](const OrvaneNotification &shown) {
                if (self)
                    self->open(shown);
            });
            row->setObjectName(QStringLiteral("notificationsRow_") + item.id);
            return row;
        },
        [](NotificationRow *row, const OrvaneNotification &item) { row->setItem(item); });
}
