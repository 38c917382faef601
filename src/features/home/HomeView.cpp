#include "features/home/HomeView.h"

#include "app/ShellStore.h"
#include "design/Discard.h"
#include "design/ErrorState.h"
#include "design/Eyebrow.h"
#include "design/LoadableBody.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/ScreenScroll.h"
#include "design/SpacedText.h"
#include "design/text/ClampedText.h"
#include "features/home/HomeContent.h"
#include "network/Session.h"
#include "support/AppBus.h"
#include "support/OrvaneDate.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

int badgeCount(qint64 count)
{
    return int(std::clamp<qint64>(count, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

HomeView::HomeView(Session &session, ShellStore &shell, SleepClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_shell(shell)
    , m_clock(clock)
    , m_store(clock)
{
    auto *page = new QWidget;
    auto *stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(Space::xl);
    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    m_eyebrow = new Eyebrow(QString(), Organic::accent700);
    left->addWidget(m_eyebrow);
    left->addSpacing(Space::xs);
    m_greeting = new ClampedText(QString(), OrganicFont::heading(42), Organic::text, greetingLines);
    m_greeting->setMinimumScale(greetingMinimumScale);
    m_greeting->setObjectName(QStringLiteral("homeGreeting"));
    left->addWidget(m_greeting);
    left->addSpacing(Space::sPlus);
    m_summary = new SpacedText(QString(), OrganicFont::body(TextSize::lead), Organic::neutral700, summaryLineSpacing);
    m_summary->setObjectName(QStringLiteral("homeSummary"));
    m_summary->setMaximumWidth(640);
    // At most 640 wide and at the leading edge: a box layout would centre a capped label.
    auto *summaryRow = new QHBoxLayout;
    summaryRow->setSpacing(0);
    summaryRow->addWidget(m_summary, 1);
    summaryRow->addStretch(0);
    left->addLayout(summaryRow);
    header->addLayout(left, 1);
    m_buttons = new QWidget;
    m_buttonsRow = new QHBoxLayout(m_buttons);
    m_buttonsRow->setContentsMargins(0, Space::xxs, 0, 0);
    m_buttonsRow->setSpacing(Space::sPlus);
    m_buttons->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->addWidget(m_buttons, 0, Qt::AlignTop);
    stack->addLayout(header);

    m_body = new LoadableBody(
        QStringLiteral("正在同步今天的安排…"), [this] { startRefresh(); },
        [this] {
            auto *content = new HomeContent(m_shell, [this] { m_shell.syncMoodle(m_session); });
            content->setObjectName(QStringLiteral("homeContent"));
            return content;
        });
    // The placeholders stand 40 points below the header; the content keeps its own 26.
    m_body->setTopInset(LoadableBody::Phase::Loading, 40);
    m_body->setTopInset(LoadableBody::Phase::Failed, 40);
    stack->addWidget(m_body);
    stack->addStretch(1);

    m_scroll = new ScreenScroll(std::nullopt, page);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_scroll);

    // The refresh command: no button of its own, only its shortcut.
    m_refreshAction = new QAction(QStringLiteral("刷新首页"), this);
    m_refreshAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    m_refreshAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_refreshAction);
    connect(m_refreshAction, &QAction::triggered, this, &HomeView::startRefresh);
    connect(&AppBus::instance(), &AppBus::moodleSyncStarted, this, &HomeView::startRefresh);
    // While this screen feeds the badges, a badge refresh (after a grade, a done-mark) gets its
    // counts from a load of ours now rather than at the loop's next turn.
    connect(&m_shell, &ShellStore::dashboardWanted, this, [this] {
        if (m_feeding)
            startRefresh();
    });

    connect(m_store.get(), &HomeStore::changed, this, &HomeView::render);
    connect(&m_session, &Session::userChanged, this, &HomeView::render);
    render();
}

HomeView::~HomeView()
{
    stopLoop();
    // A store kept by a refresh must not render into the widgets going after this body.
    m_store->disconnect(this);
}

void HomeView::stopLoop()
{
    // No further wait, and the loop's load running now is cancelled.
    if (m_callOffWait)
        m_callOffWait();
    m_callOffWait = nullptr;
    m_store->cancelLoads(QStringLiteral("loop"));
    m_loopRunning = false;
    ++m_loopRound;
    if (m_feeding)
        m_feeding->releaseDashboardFeed();
    m_feeding = nullptr;
}

QString HomeView::firstName(const std::optional<OrvaneUser> &sessionUser, const Loadable<Dashboard> &state)
{
    QString name;
    if (sessionUser)
        name = sessionUser->name;
    else if (const Dashboard *dashboard = state.value(); dashboard && dashboard->user)
        name = dashboard->user->name;
    // The first word, split by hand: a regular expression here would start the expression
    // compiler on every start-up for one split.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("同学");
    const auto end = std::find_if(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c.isSpace(); });
    return QString(trimmed.cbegin(), end - trimmed.cbegin());
}

QString HomeView::summaryLine() const
{
    if (m_store->digest())
        return m_store->digest()->summaryLine;
    if (m_store->state().isFailed())
        return QStringLiteral("暂时读不到今天的安排。");
    return QStringLiteral("正在整理今天的安排…");
}

QString HomeView::greetingLine() const
{
    return OrvaneDate::greeting() + QStringLiteral("，") + firstName(m_session.user(), m_store->state()) +
           QStringLiteral("！");
}

void HomeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_loopRunning)
        return;
    m_loopRunning = true;
    m_shell.holdDashboardFeed();
    m_feeding = &m_shell;
    loopLoad(QPointer<HomeView>(this), ++m_loopRound);
}

void HomeView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hidden home costs nothing: the loop starts again, with a load, when it is shown.
    stopLoop();
}

void HomeView::copyCounts(ShellStore *shell, const Dashboard &dashboard)
{
    if (shell)
        shell->setDashboardCounts(badgeCount(dashboard.stats.reviewsDue), badgeCount(dashboard.stats.deadlinesOpen));
}

QCoro::Task<void> HomeView::refresh(Outliving<HomeStore>::Keep store, QPointer<ShellStore> shell)
{
    const QString unbound; // no kind: nothing but a sign-out ends it early
    const std::optional<Dashboard> applied = co_await store->load(unbound);
    if (applied)
        copyCounts(shell, *applied);
}

QCoro::Task<void> HomeView::loopLoad(QPointer<HomeView> view, quint64 round)
{
    // The loop belongs to the screen and keeps nothing: the screen cancels its load when it
    // goes, and a store that goes with it ends this with OwnerGone.
    const QString kind = QStringLiteral("loop");
    QCoro::Task<std::optional<Dashboard>> load = view->m_store->load(kind);
    const std::optional<Dashboard> applied = co_await load;
    if (!view)
        co_return; // left during the load: the load was cancelled with the screen
    if (applied)
        copyCounts(&view->m_shell, *applied);
    if (view->m_loopRunning && view->m_loopRound == round)
        view->sleepUntilNextLoad();
}

void HomeView::startRefresh()
{
    refresh(m_store.keep(), QPointer<ShellStore>(&m_shell));
}

void HomeView::sleepUntilNextLoad()
{
    const std::optional<HomeDigest> &digest = m_store->digest();
    const std::chrono::seconds interval = digest && digest->moodleSyncing ? syncingInterval : restingInterval;
    if (m_callOffWait)
        m_callOffWait();
    m_callOffWait = m_clock.schedule(interval, [this] {
        m_callOffWait = nullptr;
        loopLoad(QPointer<HomeView>(this), m_loopRound);
    });
}

void HomeView::render()
{
    m_eyebrow->setText(OrvaneDate::todayHeadline());
    m_greeting->setText(greetingLine());
    m_summary->setText(summaryLine());

    const Loadable<Dashboard> &state = m_store->state();
    renderHeaderButtons(state.value());
    const Dashboard *dashboard = m_body->show(state);
    if (LoadingState *loading = m_body->loadingState())
        loading->setObjectName(QStringLiteral("homeLoading"));
    if (ErrorState *error = m_body->errorState())
        error->setObjectName(QStringLiteral("homeError"));
    // A loaded dashboard always comes with its digest.
    const std::optional<HomeDigest> &digest = m_store->digest();
    if (dashboard && digest && m_body->needsRender(std::pair(*dashboard, *digest)))
        static_cast<HomeContent *>(m_body->content())->setData(*dashboard, *digest);
}

void HomeView::renderHeaderButtons(const Dashboard *dashboard)
{
    std::optional<HeaderKey> key;
    if (dashboard) {
        key = HeaderKey{dashboard->stats.reviewsDue, std::nullopt, QString()};
        if (const std::optional<Lesson> &lesson = dashboard->nextLesson) {
            key->lessonId = lesson->id;
            key->lessonTitle = lesson->title;
        }
    }
    if (m_headerKey && *m_headerKey == key)
        return;
    m_headerKey = key;
    m_buttons->setVisible(key.has_value());
    // A button that stays is the widget it was, updated in place: under the pointer it keeps its
    // hover across a reload, and a press under way still lands.
    if (!key || !key->lessonId) {
        discardWidget(m_continueButton);
        m_continueButton = nullptr;
    }
    if (!key) {
        discardWidget(m_reviewButton);
        m_reviewButton = nullptr;
        return;
    }
    if (!m_reviewButton) {
        m_reviewButton = new PillButton(QString(), std::nullopt, PillButton::Style::Outline);
        m_reviewButton->setObjectName(QStringLiteral("homeReviewButton"));
        connect(m_reviewButton, &QAbstractButton::clicked, this, [this] { m_shell.select(AppDestination::Review); });
        m_buttonsRow->insertWidget(0, m_reviewButton);
    }
    const qint64 due = key->reviewsDue;
    if (due >= 1) {
        m_reviewButton->setTitle(QStringLiteral("开始复习 ") + QString::number(due) + QStringLiteral(" 张"));
        m_reviewButton->setPillStyle(PillButton::Style::Ink);
        m_reviewButton->setToolTip(QStringLiteral("打开今天的复习队列"));
    } else {
        m_reviewButton->setTitle(QStringLiteral("今天没有到期卡片"));
        m_reviewButton->setPillStyle(PillButton::Style::Outline);
        m_reviewButton->setToolTip(QString());
    }
    m_reviewButton->setEnabled(due >= 1);
    if (!key->lessonId)
        return;
    if (!m_continueButton) {
        m_continueButton = new PillButton(QStringLiteral("继续上课"), std::nullopt, PillButton::Style::Soft);
        m_continueButton->setObjectName(QStringLiteral("homeContinueButton"));
        // The lesson the last draw showed, not the one shown when the button was made.
        connect(m_continueButton, &QAbstractButton::clicked, this, [this] {
            if (m_headerKey && *m_headerKey && (*m_headerKey)->lessonId)
                m_shell.open(DetailRoute::lesson(*(*m_headerKey)->lessonId));
        });
        m_buttonsRow->addWidget(m_continueButton);
    }
    m_continueButton->setToolTip(plainToolTip(key->lessonTitle));
}
