/*
 * Builds the header, a scrolling column and a footer once, then lets render() swap the column's
 * body between four shapes: loading, failure, the connect card and the linked regions. The body is
 * rebuilt only when the shape changes; otherwise render() just refreshes texts and states through
 * renderLinked() and renderFooter(). Every store change and the shell's syncing and badge signals
 * run render(). Buttons start free coroutines that hold the store through a keep handle and the
 * shell through a QPointer, so they can finish after the sheet is gone. The load starts on first
 * show and is cancelled in the destructor.
 */
#include "features/account/MoodleSettingsSheet.h"

#include "design/ConfirmBox.h"

#include "app/ShellStore.h"
#include "app/WebLinks.h"
#include "design/ActivitySpinner.h"
#include "design/Discard.h"
#include "design/ErrorState.h"
#include "design/Eyebrow.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/OrganicCard.h"
#include "design/OrganicFont.h"
#include "design/PillButton.h"
#include "design/PillToggle.h"
#include "design/PlainLabel.h"
#include "design/SpacedText.h"
#include "design/SurfaceWidget.h"
#include "design/Switch.h"
#include "design/SymbolTile.h"
#include "design/layout/BaselineRow.h"
#include "design/sheet/ErrorLine.h"
#include "design/sheet/LinkButton.h"
#include "design/sheet/SheetHeader.h"
#include "design/text/ClampedText.h"
#include "features/account/MoodleConnectFlow.h"
#include "features/account/MoodleCourseSelector.h"
#include "network/Session.h"
#include "support/OrvaneDate.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace {

// Each pair is a schedule value and its toggle label. renderLinked() compares the value with
// store.schedule() to light one toggle, and the value is also used in the toggle's object name.
// The toggles appear in this order.
const std::array<std::pair<const char16_t *, const char16_t *>, 3> frequencies{{
    {u"manual", u"手动"},
    {u"daily", u"每天"},
    {u"weekly", u"每周"},
}};

// A save keeps the store until it has ended; after a save the sheet closes (if it is still the
// one open) and the badges follow, whether or not the sheet is still there.
QCoro::Task<void> saveInBackground(Outliving<MoodleSettingsStore>::Keep store, QPointer<ShellStore> shell)
{
    // The shell is a QPointer, and its toasts are needed for the call, so a shell that is already
    // gone ends the task before anything is sent.
    if (!shell)
        co_return;
    bool saved = false;
    // An exception that escapes saveAndSync ends the task without closing the sheet; failures the
    // store catches itself come back as false instead.
    try {
        saved = co_await store->saveAndSync(shell->toasts());
    } catch (...) {
        co_return;
    }
    // The shell is checked again because it may have been destroyed during the await. A false
    // result (empty selection, a save already running, or a failed request) keeps the sheet open,
    // so its error region can show.
    if (!saved || !shell)
        co_return;
    shell->dismissSheet(AppSheet::MoodleSettings);
    try {
        // Badge refresh failures are ignored, because the save has already succeeded and the sheet
        // is closed.
        co_await shell->refreshBadges();
    } catch (...) {
    }
}

// On success the store reloads itself, which turns the linked view into the connect card.
QCoro::Task<void> disconnectInBackground(Outliving<MoodleSettingsStore>::Keep store, QPointer<ShellStore> shell)
{
    if (!shell)
        co_return;
    try {
        co_await store->disconnect(shell->toasts());
    } catch (...) {
    }
}

// Started by the course selector's refresh callback; a refresh that is already running makes
// refreshCatalog return at once.
QCoro::Task<void> refreshInBackground(Outliving<MoodleSettingsStore>::Keep store)
{
    try {
        co_await store->refreshCatalog();
    } catch (...) {
    }
}

// Needs both the shell and the session alive, since the sync is run by the shell against the
// session.
QCoro::Task<void> syncInBackground(QPointer<ShellStore> shell, QPointer<Session> session)
{
    if (!shell || !session)
        co_return;
    try {
        co_await shell->syncMoodle(*session);
    } catch (...) {
    }
}

// The footer's ground, with its rule laid over the top edge: the rule takes no room, so the
// row's 14 points above it count from the edge itself.
class RuledFooter : public SurfaceWidget
{
public:
    RuledFooter()
        : SurfaceWidget(Organic::neutral100, 0)
    {}

protected:
    // The base class paints the ground first, and the one-pixel divider is then drawn over its top
    // row, so it adds no height to the footer.
    void paintEvent(QPaintEvent *event) override
    {
        SurfaceWidget::paintEvent(event);
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), 1), Organic::divider);
    }
};

// A one-pixel-high surface used as a horizontal divider. Its width follows the layout it is placed
// in.
QWidget *rule(const QColor &color)
{
    auto *line = new SurfaceWidget(color, 0);
    line->setFixedHeight(1);
    return line;
}

} // namespace

MoodleSettingsSheet::MoodleSettingsSheet(Session &session, ShellStore &shell, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_shell(shell)
{
    fillBackground(this, Organic::bg);
    setMinimumSize(minimumSheetSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = SheetHeader::atTop(
        QStringLiteral("Moodle 同步设置"),
        QStringLiteral("只同步勾选课程的 Teaching 模块课件，Orvane Intelligence 会把它们变成课节与复习卡。"),
        [this] { dismiss(); });
    column->addWidget(m_header);

    // With widgetResizable set, the content follows the viewport's width. Both scroll bars are
    // off, so scrolling is only by wheel or touch.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fillBackground(scroll->viewport(), Organic::bg);
    auto *content = new QWidget;
    fillBackground(content, Organic::bg);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(32, 2, 32, 24);
    m_column->setSpacing(0);
    // The stretch comes first, and render() inserts each body at index 0, above it, so the body
    // stays at the top and the spare height falls below.
    m_column->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    auto *footer = new RuledFooter;
    footer->setObjectName(QStringLiteral("moodleSettingsFooter"));
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(32, 14, 32, 22);
    footerRow->setSpacing(10);
    // Left empty here; renderFooter() writes the count and shows the label only for a linked
    // account.
    m_selection = plainLabel(QString(), OrganicFont::body(12), Organic::neutral600);
    m_selection->setObjectName(QStringLiteral("moodleSettingsSelection"));
    footerRow->addWidget(m_selection, 0, Qt::AlignVCenter);
    footerRow->addStretch(1);
    m_close =
        new PillButton(QStringLiteral("关闭"), std::nullopt, PillButton::Style::Outline, PillButton::Size::Regular);
    m_close->setObjectName(QStringLiteral("moodleSettingsClose"));
    connect(m_close, &QAbstractButton::clicked, this, [this] { dismiss(); });
    footerRow->addWidget(m_close, 0, Qt::AlignVCenter);
    m_save = new PillButton(QStringLiteral("保存并同步"), QStringLiteral("arrow.triangle.2.circlepath"),
                            PillButton::Style::Accent, PillButton::Size::Regular);
    m_save->setObjectName(QStringLiteral("moodleSettingsSave"));
    connect(m_save, &QAbstractButton::clicked, this, &MoodleSettingsSheet::save);
    footerRow->addWidget(m_save, 0, Qt::AlignVCenter);
    column->addWidget(footer);

    // Return saves (the sheet's default action) only while a linked account is shown: without
    // one the key belongs to the connect flow's fields. A text field keeps Return to itself.
    // Ctrl+Shift+R syncs now, where its button is on show.
    m_saveShortcut = new QShortcut(QKeySequence(Qt::Key_Return), this);
    m_enterShortcut = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    // Both keys start disabled, and renderFooter() turns them on only for the linked shape. The
    // handler still checks the button, so Return does nothing while the save is disabled for an
    // empty choice or during a refresh.
    for (QShortcut *shortcut : {m_saveShortcut, m_enterShortcut}) {
        shortcut->setEnabled(false);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_save->isVisible() && m_save->isEnabled())
                save();
        });
    }
    m_syncShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+R")), this);
    // This shortcut is always enabled, but m_syncNow is null outside the linked shape, so the
    // check makes it a no-op there.
    connect(m_syncShortcut, &QShortcut::activated, this, [this] {
        if (m_syncNow && m_syncNow->isVisible())
            syncNow();
    });

    // The syncing and badge signals are needed because statusTitle and statusDetail read the
    // shell's syncing flag and notifications, not just the store.
    connect(m_store.get(), &MoodleSettingsStore::changed, this, &MoodleSettingsSheet::render);
    connect(&m_shell, &ShellStore::syncingChanged, this, &MoodleSettingsSheet::render);
    connect(&m_shell, &ShellStore::badgesChanged, this, &MoodleSettingsSheet::render);
    // m_shape starts empty, so this first render always builds a body, even before any load has
    // started.
    render();
}

MoodleSettingsSheet::~MoodleSettingsSheet()
{
    // The sheet's own load goes with it; a save or unlink that keeps the store runs on.
    QObject::disconnect(m_store.get(), nullptr, this, nullptr);
    // Only requests of the "load" kind are cancelled; saves, unlinks and refreshes run under
    // another kind and continue.
    m_store->cancelLoad();
}

QSize MoodleSettingsSheet::sizeHint() const
{
    return idealSheetSize;
}

void MoodleSettingsSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The load starts once, on the first show; later shows keep whatever the store already has,
    // and a store that is already loaded is not fetched again.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (!m_store->state().isLoaded())
        m_store->load();
}

void MoodleSettingsSheet::dismiss()
{
    m_shell.dismissSheet(AppSheet::MoodleSettings);
}

void MoodleSettingsSheet::save()
{
    // The returned task is not awaited. It runs on its own with a keep of the store, so closing
    // the sheet does not stop it.
    saveInBackground(m_store.keep(), QPointer(&m_shell));
}

void MoodleSettingsSheet::syncNow()
{
    syncInBackground(QPointer(&m_shell), QPointer(&m_session));
}

void MoodleSettingsSheet::askToDisconnect()
{
    // m_confirm is a QPointer that clears when the box goes away, so a second click while the box
    // is open does nothing.
    if (m_confirm)
        return;
    m_confirm =
        askToConfirm(this,
                     {.title = QStringLiteral("断开 Moodle？"),
                      .text = QStringLiteral("断开将停止同步，但不会解除账号强绑定。重新连接时只能使用原 Moodle "
                                             "账号；已有课程和笔记不会删除。"),
                      .confirmText = QStringLiteral("断开"),
                      .objectName = QStringLiteral("moodleSettingsConfirm")},
                     [this] { disconnectInBackground(m_store.keep(), QPointer(&m_shell)); });
}

// Joins two or three parts with " · ". Without a masked username, a fixed placeholder is used.
// Without lastSyncedAt, a not-yet-synced text appears. The next-sync part is added only when
// nextSyncAt is set, so a connection with neither time gives just two parts.
QString MoodleSettingsSheet::accountLine(const MoodleConnection &connection)
{
    QStringList parts;
    parts << connection.usernameMasked.value_or(QStringLiteral("已加密保存的账户"));
    parts << (connection.lastSyncedAt ? QStringLiteral("上次同步 ") + OrvaneDate::relative(connection.lastSyncedAt)
                                      : QStringLiteral("尚未同步"));
    if (connection.nextSyncAt)
        parts << QStringLiteral("下次 ") + OrvaneDate::dayAndTime(connection.nextSyncAt);
    return parts.join(QStringLiteral(" · "));
}

QString MoodleSettingsSheet::statusTitle(const MoodleConnection &connection) const
{
    // The priority is a running sync, then a paused connection, then the synced state. A
    // connection with no paused value counts as not paused.
    if (m_shell.syncing())
        return QStringLiteral("正在同步 Moodle…");
    if (connection.paused.value_or(false))
        return QStringLiteral("自动同步已暂停");
    return QStringLiteral("Moodle 已同步");
}

QString MoodleSettingsSheet::statusDetail(const MoodleConnection &connection) const
{
    if (m_shell.syncing())
        return QStringLiteral("新课件到达后会出现在通知里");
    // The first notification of either ready kind, in the shell's order, wins and replaces the
    // sync summary.
    for (const OrvaneNotification &item : m_shell.notifications()) {
        if (item.kind == QStringLiteral("courseware_ready") || item.kind == QStringLiteral("lesson_ready"))
            return OrvaneDate::relative(item.createdAt) + QStringLiteral(" · ") + item.title + QStringLiteral("：") +
                   item.body;
    }
    if (!connection.lastSyncedAt)
        return QStringLiteral("尚未同步，保存选择后会开始第一次同步。");
    // The service's own count is preferred. Without it, the store's current selection is used, so
    // unsaved ticks can show: with no service count and three courses ticked, this gives "… · 同步 3
    // 门课的 Teaching 课件".
    const qint64 count = connection.selectedCourseCount.value_or(qint64(m_store->selected().size()));
    return OrvaneDate::relative(connection.lastSyncedAt) + QStringLiteral(" · 同步 ") + QString::number(count) +
           QStringLiteral(" 门课的 Teaching 课件");
}

QWidget *MoodleSettingsSheet::buildLinkCard()
{
    auto *card = new OrganicCard(Organic::neutral100, 28, 22, Organic::shadowSm);
    card->setObjectName(QStringLiteral("moodleSettingsLinkCard"));
    QVBoxLayout *column = card->contentLayout();
    column->setSpacing(8);
    column->addWidget(plainLabel(QStringLiteral("连接 Moodle"), OrganicFont::heading(22), Organic::text));
    // The flow runs its connect to the end and may call back after this sheet has gone: the
    // student still hears that the link worked, and only a sheet still open reloads.
    const QPointer<MoodleSettingsSheet> self(this);
    const QPointer<ShellStore> shell(&m_shell);
    // The callback keeps QPointers rather than this, so it is still safe to run after the sheet
    // and the shell are gone.
    const auto finished = [self, shell] {
        if (shell)
            shell->toasts().show(QStringLiteral("Moodle 已连接，正在同步课件"));
        if (self)
            self->m_store->load();
    };
    // The flow has no parent until addWidget places it in the card's layout, and from then on it
    // goes with the card.
    m_flow = new MoodleConnectFlow(false, finished, {});
    column->addWidget(m_flow);
    return card;
}

// Only builds the regions and stores pointers to the parts that change. render() calls
// renderLinked() right after, to fill in the texts and states.
QWidget *MoodleSettingsSheet::buildLinked()
{
    auto *linked = new QWidget;
    auto *column = new QVBoxLayout(linked);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // Region 1: the account.
    auto *account = new SurfaceWidget(Organic::sage100, 28);
    account->setObjectName(QStringLiteral("moodleSettingsAccount"));
    auto *accountColumn = new QVBoxLayout(account);
    accountColumn->setContentsMargins(20, 20, 20, 20);
    accountColumn->setSpacing(18);
    auto *who = new QHBoxLayout;
    who->setSpacing(14);
    who->addWidget(symbolTile(QStringLiteral("checkmark.shield.fill"), 20, Qt::white, Organic::accent2,
                              OrganicSurface::capsule, 46));
    auto *whoText = new QVBoxLayout;
    whoText->setSpacing(3);
    whoText->addWidget(plainLabel(QStringLiteral("已安全连接"), OrganicFont::body(15, QFont::Bold), Organic::text));
    m_accountLine = plainLabel(QString(), OrganicFont::body(12), Organic::sage800, true);
    m_accountLine->setObjectName(QStringLiteral("moodleSettingsAccountLine"));
    whoText->addWidget(m_accountLine);
    who->addLayout(whoText, 1);
    m_disconnect = new PillButton(QStringLiteral("断开"), QStringLiteral("xmark.circle"), PillButton::Style::Outline,
                                  PillButton::Size::Compact);
    m_disconnect->setObjectName(QStringLiteral("moodleSettingsDisconnect"));
    m_disconnect->setToolTip(QStringLiteral("停止同步；不会解除账号绑定"));
    connect(m_disconnect, &QAbstractButton::clicked, this, &MoodleSettingsSheet::askToDisconnect);
    who->addWidget(m_disconnect, 0, Qt::AlignVCenter);
    accountColumn->addLayout(who);
    accountColumn->addWidget(rule(Organic::sage300));
    auto *controls = new QHBoxLayout;
    controls->setSpacing(18);
    auto *frequency = new QVBoxLayout;
    frequency->setSpacing(8);
    frequency->addWidget(new Eyebrow(QStringLiteral("同步频率"), Organic::sage800));
    auto *toggles = new QHBoxLayout;
    toggles->setSpacing(6);
    // Cleared before refilling, so the list holds only the toggles of this build.
    m_frequency.clear();
    for (const auto &[value, label] : frequencies) {
        const QString raw = QString::fromUtf16(value);
        auto *toggle = new PillToggle(QString::fromUtf16(label));
        toggle->setObjectName(QStringLiteral("moodleSettingsFrequency_") + raw);
        // raw is captured by value, so each toggle sets its own schedule. Which toggle is lit is
        // then decided by renderLinked() from the store, not by the click.
        connect(toggle, &QAbstractButton::clicked, this, [this, raw] { m_store->setSchedule(raw); });
        toggles->addWidget(toggle);
        m_frequency.emplace_back(raw, toggle);
    }
    toggles->addStretch();
    frequency->addLayout(toggles);
    controls->addLayout(frequency);
    controls->addStretch(1);
    m_pause = new Switch(false, Organic::accent2);
    m_pause->setObjectName(QStringLiteral("moodleSettingsPause"));
    m_pause->setAccessibleName(QStringLiteral("暂停自动同步"));
    // Every toggle reaches the store. renderLinked() blocks this switch's signals when it sets the
    // state, so updating the display does not loop back into setPaused.
    connect(m_pause, &QAbstractButton::toggled, this, [this](bool on) { m_store->setPaused(on); });
    // The switch follows its label, as a labelled switch reads.
    auto *pauseText = new QVBoxLayout;
    pauseText->setSpacing(2);
    pauseText->addWidget(plainLabel(QStringLiteral("暂停自动同步"), OrganicFont::body(13, QFont::Bold), Organic::text));
    m_pauseDetail = plainLabel(QString(), OrganicFont::body(11), Organic::neutral600);
    m_pauseDetail->setObjectName(QStringLiteral("moodleSettingsPauseDetail"));
    pauseText->addWidget(m_pauseDetail);
    controls->addLayout(pauseText);
    controls->addWidget(m_pause, 0, Qt::AlignVCenter);
    accountColumn->addLayout(controls);
    column->addWidget(account);

    // Region 2: the courses.
    auto *courses = new QVBoxLayout;
    courses->setSpacing(12);
    auto *coursesTitle = new BaselineRow;
    coursesTitle->addText(plainLabel(QStringLiteral("同步课程"), OrganicFont::heading(22), Organic::text));
    coursesTitle->addStretch(1);
    m_courseCount = plainLabel(QString(), OrganicFont::body(12), Organic::neutral600);
    m_courseCount->setObjectName(QStringLiteral("moodleSettingsCourseCount"));
    coursesTitle->addText(m_courseCount);
    courses->addLayout(coursesTitle);
    courses->addWidget(new SpacedText(
        QStringLiteral("只有勾选课程的 Teaching 模块课件会被同步并交给 Orvane Intelligence；可以随时回来调整。"),
        OrganicFont::body(12.5), Organic::neutral600, 3));
    auto *selectorCard = new OrganicCard(Organic::neutral100, 28, 16, Organic::shadowSm);
    const QPointer<MoodleSettingsSheet> self(this);
    // The selector starts from the store's current courses and selection. Its refresh callback
    // goes through a QPointer and a keep, so a refresh that has started runs to its end.
    m_selector = new MoodleCourseSelector(m_store->courses(), m_store->selected(), [self] {
        if (self)
            refreshInBackground(self->m_store.keep());
    });
    m_selector->setObjectName(QStringLiteral("moodleSettingsSelector"));
    // The store emits changed only when the set differs, and renderLinked() writes back only on a
    // mismatch, so a tick does not echo back and forth between the two.
    connect(m_selector, &MoodleCourseSelector::selectedChanged, this,
            [this](const std::set<QString> &selected) { m_store->setSelected(selected); });
    selectorCard->contentLayout()->addWidget(m_selector);
    courses->addWidget(selectorCard);
    column->addLayout(courses);

    // Region 3: the sync state.
    auto *strip = new SurfaceWidget(Organic::surface, 26);
    strip->setObjectName(QStringLiteral("moodleSettingsSyncStrip"));
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(18, 18, 18, 18);
    stripRow->setSpacing(12);
    // The spinner and the symbol share the circle, and renderLinked() shows exactly one of them,
    // depending on whether a sync is running.
    m_syncCircle = new SurfaceWidget(Organic::accent2, OrganicSurface::capsule);
    m_syncCircle->setFixedSize(36, 36);
    auto *circleBox = new QVBoxLayout(m_syncCircle);
    circleBox->setContentsMargins(0, 0, 0, 0);
    m_syncSpinner = new ActivitySpinner(16, Qt::white);
    m_syncSymbol = symbolLabel(QStringLiteral("arrow.triangle.2.circlepath"), 15, Qt::white);
    circleBox->addWidget(m_syncSpinner, 0, Qt::AlignCenter);
    circleBox->addWidget(m_syncSymbol, 0, Qt::AlignCenter);
    stripRow->addWidget(m_syncCircle, 0, Qt::AlignVCenter);
    auto *statusText = new QVBoxLayout;
    statusText->setSpacing(2);
    m_statusTitle = plainLabel(QString(), OrganicFont::body(13.5, QFont::Bold), Organic::text);
    m_statusTitle->setObjectName(QStringLiteral("moodleSettingsStatusTitle"));
    statusText->addWidget(m_statusTitle);
    m_statusDetail = new ClampedText(QString(), OrganicFont::body(11.5), Organic::neutral700, 2);
    m_statusDetail->setObjectName(QStringLiteral("moodleSettingsStatusDetail"));
    statusText->addWidget(m_statusDetail);
    stripRow->addLayout(statusText, 1);
    m_syncNow = new PillButton(QStringLiteral("立即同步"), QStringLiteral("arrow.triangle.2.circlepath"),
                               PillButton::Style::Sage, PillButton::Size::Compact);
    m_syncNow->setObjectName(QStringLiteral("moodleSettingsSyncNow"));
    m_syncNow->setToolTip(QStringLiteral("立即同步（Ctrl+Shift+R）"));
    connect(m_syncNow, &QAbstractButton::clicked, this, &MoodleSettingsSheet::syncNow);
    stripRow->addWidget(m_syncNow, 0, Qt::AlignVCenter);
    column->addWidget(strip);

    // Region 4: the last action's failure.
    m_errorRegion = new QWidget;
    auto *errorColumn = new QVBoxLayout(m_errorRegion);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    errorColumn->setSpacing(6);
    m_error = new ErrorLine;
    m_error->setObjectName(QStringLiteral("moodleSettingsError"));
    errorColumn->addWidget(m_error);
    m_policyLink = new LinkButton(QStringLiteral("前往 Moodle 确认协议 ↗"), WebLinks::moodlePolicy(), 12.5);
    m_policyLink->setObjectName(QStringLiteral("moodleSettingsPolicyLink"));
    errorColumn->addWidget(m_policyLink, 0, Qt::AlignLeft);
    column->addWidget(m_errorRegion);
    return linked;
}

void MoodleSettingsSheet::render()
{
    const Loadable<MoodleConnection> &state = m_store->state();
    // A failure wins over any value. A loaded connection picks Linked or LinkCard by its connected
    // flag. Anything else counts as loading.
    Shape shape = Shape::Loading;
    if (state.isFailed())
        shape = Shape::Failed;
    else if (const MoodleConnection *connection = state.value())
        shape = connection->connected ? Shape::Linked : Shape::LinkCard;

    if (shape != m_shape) {
        m_shape = shape;
        // The old body is handed to discardWidget, and the pointers into the linked view and the
        // connect flow are nulled, so the shortcuts and accessors see nullptr until a new body
        // provides them.
        if (m_body)
            discardWidget(std::exchange(m_body, nullptr));
        m_selector = nullptr;
        m_syncNow = nullptr;
        m_disconnect = nullptr;
        m_pause = nullptr;
        m_flow = nullptr;
        m_frequency.clear();
        switch (shape) {
        case Shape::Loading:
            m_body = new LoadingState(QStringLiteral("正在读取 Moodle 设置…"));
            break;
        case Shape::Failed: {
            const QPointer<MoodleSettingsSheet> self(this);
            // The retry goes through a QPointer, so a click that arrives after the sheet has gone
            // does nothing.
            m_body = new ErrorState(state.message(), [self] {
                if (self)
                    self->m_store->load();
            });
            break;
        }
        case Shape::LinkCard:
            m_body = buildLinkCard();
            break;
        case Shape::Linked:
            m_body = buildLinked();
            break;
        }
        m_body->setObjectName(QStringLiteral("moodleSettingsBody"));
        m_column->insertWidget(0, m_body);
    } else if (shape == Shape::Failed) {
        // When the shape stays Failed, only the message is replaced, without rebuilding the body.
        if (auto *error = qobject_cast<ErrorState *>(m_body))
            error->setMessage(state.message());
    }
    // Linked texts and the footer are refreshed on every render, whether or not the body was
    // rebuilt.
    if (shape == Shape::Linked)
        renderLinked(*state.value());
    renderFooter();
}

void MoodleSettingsSheet::renderLinked(const MoodleConnection &connection)
{
    const MoodleSettingsStore &store = *m_store;
    m_accountLine->setText(accountLine(connection));
    for (const auto &[value, toggle] : m_frequency)
        toggle->setOn(store.schedule() == value);
    {
        // Blocks toggled while setting the switch, so the display update does not call setPaused
        // again.
        const QSignalBlocker quiet(m_pause);
        m_pause->setOn(store.paused());
    }
    m_pauseDetail->setText(store.paused() ? QStringLiteral("保存后不再自动同步，随时可以恢复")
                                          : QStringLiteral("按上面的频率在后台同步新课件"));
    m_courseCount->setVisible(connection.courseCount.has_value());
    if (connection.courseCount)
        m_courseCount->setText(QStringLiteral("Moodle 上共 ") + QString::number(*connection.courseCount) +
                               QStringLiteral(" 门课"));
    // The lists are compared before setting, so an unchanged render does not reset the selector's
    // state.
    if (m_selector->courses() != store.courses())
        m_selector->setCourses(store.courses());
    if (m_selector->selected() != store.selected())
        m_selector->setSelected(store.selected());
    m_selector->setRefreshing(store.isRefreshing());

    const bool syncing = m_shell.syncing();
    OrganicSurface circle;
    // A running sync changes the circle's fill and swaps the symbol for the spinner, and the same
    // flag puts the "立即同步" button into its loading state.
    circle.fill = syncing ? Organic::accent : Organic::accent2;
    m_syncCircle->setSurface(circle);
    m_syncSpinner->setVisible(syncing);
    m_syncSymbol->setVisible(!syncing);
    m_statusTitle->setText(statusTitle(connection));
    m_statusDetail->setText(statusDetail(connection));
    m_syncNow->setTitle(syncing ? QStringLiteral("同步中") : QStringLiteral("立即同步"));
    m_syncNow->setLoading(syncing);

    m_errorRegion->setVisible(store.errorText().has_value());
    m_error->setText(store.errorText().value_or(QString()));
    m_policyLink->setVisible(store.needsPolicyLink());
}

void MoodleSettingsSheet::renderFooter()
{
    const MoodleSettingsStore &store = *m_store;
    const bool linked = m_shape == Shape::Linked;
    // Close stays visible in every shape. The selection text, Save and both Return shortcuts exist
    // only for a linked account.
    m_selection->setVisible(linked);
    m_save->setVisible(linked);
    m_saveShortcut->setEnabled(linked);
    m_enterShortcut->setEnabled(linked);
    if (!linked)
        return;
    const bool empty = store.selected().empty();
    // An empty choice shows a prompt instead of a count; for example, two ticked courses give "已选择
    // 2 门课程".
    m_selection->setText(empty ? QStringLiteral("至少勾选一门课程才能同步")
                               : QStringLiteral("已选择 ") + QString::number(store.selected().size()) +
                                     QStringLiteral(" 门课程"));
    // When paused, the save does not start a sync, so the title and symbol change to a plain save.
    m_save->setTitle(store.paused() ? QStringLiteral("保存设置") : QStringLiteral("保存并同步"));
    m_save->setSymbol(store.paused() ? QStringLiteral("checkmark") : QStringLiteral("arrow.triangle.2.circlepath"));
    m_save->setLoading(store.isSaving());
    // Dimmed only for an empty choice; during a re-read it is off at full strength.
    m_save->setDisabledOpacity(empty ? PillButton::disabledOpacity : 1.0);
    // saveAndSync itself also refuses an empty selection, so the disabled state and the store
    // agree.
    m_save->setEnabled(!empty && !store.isRefreshing());
}
