/*
 * Drives the agent pane for one courseware: a stacked view that shows loading, an error with
 * retry, or the workspace built from a CourseAgentStore the pane owns. Every store change goes
 * through storeChanged, which first runs the observers (a toast on a new error, m_onChanged on a
 * new job state, a scroll on new events or messages), then syncs the event stream, then renders.
 * Rendering is incremental: the workspace is built once, and the header, status tag and main area
 * are replaced only when their inputs differ, while the sections inside are shown or hidden from
 * sectionsFor. Loading and streaming run only while the pane is shown; showEvent starts them and
 * hideEvent cancels them. The composer's prompt is kept per logical id in a static store, so a new
 * pane for the same courseware starts with the text left before.
 */
#include "features/agent/CourseAgentConversation.h"

#include "app/CourseAgentCopy.h"
#include "app/KeptDrafts.h"
#include "app/MediaLinks.h"
#include "app/ReduceMotion.h"
#include "app/ShellStore.h"
#include "design/Discard.h"
#include "design/ErrorState.h"
#include "design/Eyebrow.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicMotion.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/SpacedText.h"
#include "design/SurfaceWidget.h"
#include "design/SymbolTile.h"
#include "design/Tag.h"
#include "design/text/ClampedText.h"
#include "features/agent/CourseAgentApprovalCard.h"
#include "features/agent/CourseAgentArtifacts.h"
#include "features/agent/CourseAgentComposer.h"
#include "features/agent/CourseAgentModeCard.h"
#include "features/agent/CourseAgentPublishedCard.h"
#include "features/agent/CourseAgentRetryCard.h"
#include "features/agent/CourseAgentRunRecord.h"
#include "features/agent/CourseAgentStore.h"
#include "features/agent/CourseAgentThreadContent.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString loadingText = QStringLiteral("正在恢复 Orvane Intelligence 会话…");
const QString loadFailedText = QStringLiteral("无法读取课件");
// Mode values: compared with a thread's mode, and passed to createThread as the mode chosen in the
// setup cards.
const QString guided = QStringLiteral("guided");
const QString standard = QStringLiteral("standard");

// The prompts typed for each courseware: choosing another courseware replaces the pane, and coming
// back finds the prompt where it was left.
KeptDrafts &prompts()
{
    static KeptDrafts kept;
    return kept;
}

// The latest job's state, or nullopt when there is no thread or the thread has no job yet; both
// cases compare equal, so going from no thread to a thread without a job is no state change for
// the observer.
std::optional<QString> jobState(const std::optional<AgentThread> &thread)
{
    if (!thread || !thread->latestJob)
        return std::nullopt;
    return thread->latestJob->state;
}

} // namespace

// The store is a child of the pane and its first load waits for the first show, so the render() at
// the end lands on the loading view unless the store already holds courseware.
CourseAgentConversation::CourseAgentConversation(const QString &logicalId, const std::optional<QString> &courseName,
                                                 std::function<void()> onChanged, ShellStore &shell, SleepClock &clock,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_logicalId(logicalId)
    , m_courseName(courseName)
    , m_onChanged(std::move(onChanged))
    , m_shell(shell)
    , m_prompt(prompts().text(logicalId))
    , m_store(new CourseAgentStore(clock, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_views = new QStackedWidget;
    layout->addWidget(m_views);
    // The loading page is the stack's first; the error and workspace pages are added only when
    // first needed.
    m_loading = new LoadingState(loadingText);
    m_views->addWidget(m_loading);

    // The observers start from the store as it is now: what is there when the pane is first
    // shown is no change.
    m_seenError = m_store->error();
    m_seenJobState = jobState(m_store->thread());
    connect(m_store, &CourseAgentStore::changed, this, &CourseAgentConversation::storeChanged);
    render();
}

CourseAgentConversation::~CourseAgentConversation()
{
    // The widgets go after this body, the store first among them; it tells the half-destroyed
    // pane nothing on its way.
    m_store->disconnect(this);
}

void CourseAgentConversation::setCourseName(const std::optional<QString> &courseName)
{
    if (courseName == m_courseName)
        return;
    m_courseName = courseName;
    render();
}

void CourseAgentConversation::setMode(const QString &mode)
{
    m_mode = mode;
    renderSetup();
}

// Courseware wins over everything: once loaded, a reload or a later error leaves the workspace on
// show rather than falling back to loading or the error page.
CourseAgentConversation::View CourseAgentConversation::view() const
{
    if (m_store->courseware())
        return View::Workspace;
    // Until its first load starts the pane has nothing to report but that it is about to load.
    if (m_store->isLoading() || !m_loadStarted)
        return View::Loading;
    // Started, not loading and still without courseware: the load ended without one, so the error
    // page shows, with the store's message or a fixed text.
    return View::Error;
}

// The key changes when the job changes or when the store bumps its stream epoch: job "j7" at epoch
// 2 gives "j7-2", no job at epoch 2 gives "none-2"; syncStream restarts streaming only on a new
// key.
QString CourseAgentConversation::streamKey() const
{
    return m_store->jobID().value_or(QStringLiteral("none")) + u'-' + QString::number(m_store->streamEpoch());
}

CourseAgentModeCard *CourseAgentConversation::modeCard(const QString &value) const
{
    for (CourseAgentModeCard *card : m_modeCards) {
        if (card->value() == value)
            return card;
    }
    return nullptr;
}

// Null for any name that conversation() did not create; the map is emptied whenever the main area
// is replaced.
QWidget *CourseAgentConversation::section(const QString &name) const
{
    const auto found = m_slots.find(name);
    return found == m_slots.end() ? nullptr : found->second;
}

// A pure mapping from thread and courseware to what the workspace shows. Without a thread the main
// area is setup, or the published card when the courseware already has a lesson. With a thread but
// no job only the conversation shows; with a job the run record and artifacts show, and e.g.
// "failed" adds the retry card, "awaiting_approval" the approval card, "running" the stop flag,
// and "succeeded" with a result lesson the published card.
CourseAgentConversation::Sections CourseAgentConversation::sectionsFor(const std::optional<AgentThread> &thread,
                                                                       const LogicalCourseware &courseware)
{
    Sections sections;
    const bool published = courseware.lesson.has_value();
    sections.publishedCard = published;
    if (!thread) {
        sections.main = published ? Main::PublishedCard : Main::Setup;
        return sections;
    }
    sections.main = Main::Conversation;
    if (!thread->latestJob)
        return sections;
    const AgentJob &job = *thread->latestJob;
    const QString &state = job.state;
    sections.runRecord = true;
    sections.artifacts = true;
    sections.stop = state == u"queued" || state == u"running" || state == u"cancel_requested";
    sections.approvalCard = state == u"awaiting_approval";
    sections.retryCard = state == u"failed" || state == u"cancelled";
    if (state == u"succeeded" && job.resultLessonId)
        sections.publishedCard = true;
    return sections;
}

QString CourseAgentConversation::startTitle(const QString &mode)
{
    return mode == guided ? QStringLiteral("开始对话") : QStringLiteral("按通用规范创建");
}

// ---------------------------------------------------------------------------------------------
// Tasks and observers

void CourseAgentConversation::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, and m_shown keeps a second show from
    // loading twice; only the first show after a hide loads.
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    m_loadStarted = true;
    // Each time the pane comes back (from a lesson opened on top of it) it loads anew.
    m_store->load(m_logicalId);
    syncStream();
    render();
}

void CourseAgentConversation::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Clearing the key makes the next show's syncStream start streaming again even when the job
    // and epoch are unchanged.
    if (event->spontaneous() || !m_shown)
        return;
    m_shown = false;
    m_streamKey.reset();
    m_store->cancelLoad();
    m_store->stopStreaming();
}

// Observers run before render(), so on the change that first brings courseware they still have no
// event baseline and skip scrolling; render() then builds the workspace and sets that baseline.
void CourseAgentConversation::storeChanged()
{
    observe();
    syncStream();
    render();
}

void CourseAgentConversation::observe()
{
    // Each observer records what it saw before it calls out, so a change that arrives while it
    // calls out is compared with the right value.
    if (m_store->error() != m_seenError) {
        m_seenError = m_store->error();
        // A cleared error is recorded but shows nothing; only a newly present message becomes a
        // toast.
        if (m_seenError)
            m_shell.toasts().show(*m_seenError);
    }
    const std::optional<QString> state = jobState(m_store->thread());
    if (state != m_seenJobState) {
        m_seenJobState = state;
        if (m_onChanged)
            m_onChanged();
    }
    // Scrolling follows the content only once the workspace is on screen: what it shows first is
    // no change.
    if (m_seenEvents) {
        const int events = int(m_store->events().size());
        const std::optional<std::size_t> messages = messageCount();
        // Either count moving scrolls, e.g. a message appended with no new event; a thread going
        // away turns the message count into nullopt, which also counts as a move.
        const bool moved = events != *m_seenEvents || messages != *m_seenMessages;
        m_seenEvents = events;
        m_seenMessages = messages;
        if (moved)
            scrollToEnd();
    }
}

// nullopt without a thread, so no thread differs from a thread with zero messages.
std::optional<std::size_t> CourseAgentConversation::messageCount() const
{
    if (!m_store->thread())
        return std::nullopt;
    return m_store->thread()->messages.size();
}

void CourseAgentConversation::syncStream()
{
    // A change that arrives while hidden leaves the key alone; the next show compares against the
    // cleared key and starts the stream.
    if (!m_shown)
        return;
    const QString key = streamKey();
    if (m_streamKey == key)
        return;
    m_streamKey = key;
    // A new key replaces the run before, and its connection, in the store.
    if (m_store->jobID())
        m_store->streamEvents();
    else
        m_store->stopStreaming();
}

void CourseAgentConversation::scrollToEnd()
{
    ++m_scrollRequests;
    // After the new content has been laid out, so the end is where it will be.
    QTimer::singleShot(0, this, [this] {
        // The timer is bound to the pane, but the scroll area exists only once the workspace is
        // built.
        if (!m_scroll)
            return;
        QScrollBar *bar = m_scroll->verticalScrollBar();
        // With reduced motion the bar jumps straight to the end.
        if (ReduceMotion::isOn()) {
            bar->setValue(bar->maximum());
            return;
        }
        // Each request starts its own animation, parented to the pane and deleted when it stops;
        // the end value is read when the timer fires, after layout.
        auto *animation = new QPropertyAnimation(bar, "value", this);
        animation->setDuration(scrollDurationMs);
        animation->setEasingCurve(OrganicMotion::easeOut());
        animation->setEndValue(bar->maximum());
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// Creates the thread in the mode chosen in setup; once the store has a thread, sectionsFor turns
// the main area from setup into the conversation.
void CourseAgentConversation::startThread()
{
    m_store->createThread(m_mode);
}

void CourseAgentConversation::retryLoad()
{
    m_store->load(m_logicalId);
}

void CourseAgentConversation::stop()
{
    m_store->cancel();
}

// ---------------------------------------------------------------------------------------------
// Rendering

void CourseAgentConversation::render()
{
    switch (view()) {
    case View::Loading:
        m_views->setCurrentWidget(m_loading);
        return;
    case View::Error: {
        const QString message = m_store->error().value_or(loadFailedText);
        // The error page is made once and reused: later errors only change its message, and its
        // retry reloads the same logical id.
        if (!m_error) {
            m_error = new ErrorState(message, [this] { retryLoad(); });
            m_views->addWidget(m_error);
        } else {
            static_cast<ErrorState *>(m_error)->setMessage(message);
        }
        m_views->setCurrentWidget(m_error);
        return;
    }
    case View::Workspace:
        break;
    }
    // The workspace is built on the first render with courseware; the event and message counts
    // taken here are the baseline observe() compares with, so what the workspace shows first does
    // not scroll.
    if (!m_workspace) {
        buildWorkspace();
        m_seenEvents = int(m_store->events().size());
        m_seenMessages.emplace(messageCount());
    }
    renderWorkspace(*m_store->courseware());
    m_views->setCurrentWidget(m_workspace);
}

void CourseAgentConversation::buildWorkspace()
{
    // Builds the fixed frame once: the top bar, the header and main slots that renderWorkspace
    // fills, a one-pixel bottom anchor, and the bottom bar holding the composer, which lives as
    // long as the workspace while the main area changes above it.
    m_workspace = new QWidget;
    auto *outer = new QVBoxLayout(m_workspace);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("agentScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    fillBackground(content, Organic::bg);
    auto *contentRow = new QHBoxLayout(content);
    contentRow->setContentsMargins(44, 30, 44, 40);
    contentRow->setSpacing(0);
    // The column keeps to the left edge of a wide pane.
    auto *column = new QWidget;
    column->setMaximumWidth(columnWidth);
    // With stretch factors 1000 to 1 the column takes almost all spare width until columnWidth
    // caps it, and the trailing stretch takes what remains.
    contentRow->addWidget(column, 1000);
    contentRow->addStretch(1);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);

    auto *topbar = new QHBoxLayout;
    topbar->setSpacing(10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_courseLabel = new Eyebrow(QString(), Organic::neutral600);
    titles->addWidget(m_courseLabel);
    // One line: a long title is cut where the row ends rather than widening the pane.
    m_titleLabel = new ClampedText(QString(), OrganicFont::body(13.5, QFont::Bold), Organic::text, 1);
    titles->addWidget(m_titleLabel);
    topbar->addLayout(titles, 1);
    m_status = new Tag(QString(), Tag::Tone::Neutral);
    // The tone is kept beside the tag so renderWorkspace can tell when the tag must be replaced.
    m_statusTone = Tag::Tone::Neutral;
    topbar->addWidget(m_status, 0, Qt::AlignVCenter);
    // The top bar layout is kept so a replacement status tag can be inserted at the old one's
    // index.
    m_topbar = topbar;
    m_stop = new PillButton(QStringLiteral("停止"), QStringLiteral("stop.fill"), PillButton::Style::Outline,
                            PillButton::Size::Compact);
    m_stop->setToolTip(QStringLiteral("安全停止本次生成，记录会保留"));
    connect(m_stop, &QAbstractButton::clicked, this, [this] { stop(); });
    topbar->addWidget(m_stop, 0, Qt::AlignVCenter);
    columnLayout->addLayout(topbar);
    columnLayout->addSpacing(20);

    m_headerSlot = new QVBoxLayout;
    m_headerSlot->setContentsMargins(0, 0, 0, 0);
    columnLayout->addLayout(m_headerSlot);
    m_mainSlot = new QVBoxLayout;
    m_mainSlot->setContentsMargins(0, 0, 0, 0);
    columnLayout->addLayout(m_mainSlot);
    auto *anchor = new QWidget;
    anchor->setObjectName(QStringLiteral("agent-bottom"));
    anchor->setFixedHeight(1);
    columnLayout->addWidget(anchor);
    columnLayout->addStretch(1);

    m_scroll->setWidget(content);
    outer->addWidget(m_scroll, 1);

    // The bottom bar: the composer's place, under a line, in the column's width.
    m_bottomBar = new QWidget;
    m_bottomBar->setObjectName(QStringLiteral("agentBottomBar"));
    fillBackground(m_bottomBar, Organic::bg);
    auto *bar = new QVBoxLayout(m_bottomBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    auto *line = new QWidget;
    line->setFixedHeight(1);
    fillBackground(line, Organic::divider);
    bar->addWidget(line);
    auto *composerRow = new QHBoxLayout;
    composerRow->setContentsMargins(44, 0, 44, 0);
    m_composerSlot = emptySlot("agentComposer");
    m_composerSlot->setMaximumWidth(columnWidth);
    composerRow->addWidget(m_composerSlot, 1000);
    // The composer starts from the kept draft, and each edit writes back both to m_prompt and to
    // the per-courseware drafts, so a later pane for the same logical id starts with this text.
    m_composer = new CourseAgentComposer(*m_store, m_prompt);
    m_composerSlot->layout()->addWidget(m_composer);
    connect(m_composer, &CourseAgentComposer::promptChanged, this, [this](const QString &text) {
        m_prompt = text;
        prompts().setText(m_logicalId, text);
    });
    composerRow->addStretch(1);
    bar->addLayout(composerRow);
    // Shown with the composer only: renderWorkspace() decides.
    m_bottomBar->hide();
    outer->addWidget(m_bottomBar);

    m_views->addWidget(m_workspace);
}

void CourseAgentConversation::renderWorkspace(const LogicalCourseware &courseware)
{
    m_courseLabel->setText(m_courseName.value_or(QStringLiteral("课程任务")));
    m_titleLabel->setText(courseware.title);
    const std::optional<QString> state = jobState(m_store->thread());
    const bool published = courseware.lesson.has_value();
    const Tag::Tone tone = CourseAgentCopy::statusTone(state, published);
    if (tone != m_statusTone) {
        // A tag keeps its tone for life: a new tone is a new tag in the same place.
        const int index = m_topbar->indexOf(m_status);
        // The index is read before the old tag is discarded, so the new tag goes where the old one
        // stood, before the stop button.
        discardWidget(m_status);
        m_status = new Tag(QString(), tone);
        m_topbar->insertWidget(index, m_status, 0, Qt::AlignVCenter);
        m_status->show();
        m_statusTone = tone;
    }
    m_status->setText(CourseAgentCopy::statusLabel(state, published));
    // The stop button follows the store's running flag and shows its loading state while a
    // submission is out.
    m_stop->setVisible(m_store->isRunning());
    m_stop->setLoading(m_store->isSubmitting());

    // The source header is rebuilt only when the courseware differs, by ==, from the one it was
    // built from.
    if (!m_headerOf || !(*m_headerOf == courseware)) {
        discardWidget(m_header);
        m_header = sourceHeader(courseware);
        m_headerSlot->addWidget(m_header);
        m_header->show();
        m_headerOf = courseware;
    }

    const Sections sections = sectionsFor(m_store->thread(), courseware);
    // Replacing the main area discards every view it held, so each pointer into it is cleared;
    // setup() or conversation() re-creates the ones its kind needs, and the rest stay null so
    // later renders skip them.
    if (m_mainKind != sections.main) {
        discardWidget(m_main);
        m_start = nullptr;
        m_modeCards.clear();
        m_slots.clear();
        m_threadContent = nullptr;
        m_runRecord = nullptr;
        m_publishedCard = nullptr;
        m_artifacts = nullptr;
        m_approvalCard = nullptr;
        m_retryCard = nullptr;
        switch (sections.main) {
        case Main::Setup:
            m_main = setup();
            break;
        case Main::PublishedCard:
            m_main = emptySlot("agentPublishedCard");
            m_publishedCard = new CourseAgentPublishedCard(m_shell);
            m_main->layout()->addWidget(m_publishedCard);
            break;
        case Main::Conversation:
            m_main = conversation();
            break;
        }
        m_mainSlot->addWidget(m_main);
        m_main->show();
        m_mainKind = sections.main;
    }
    // Visibility is applied on every render, since the job state changes while the main kind stays
    // Conversation.
    if (sections.main == Main::Conversation) {
        section(QStringLiteral("agentRunRecord"))->setVisible(sections.runRecord);
        section(QStringLiteral("agentArtifacts"))->setVisible(sections.artifacts);
        section(QStringLiteral("agentApprovalCard"))->setVisible(sections.approvalCard);
        section(QStringLiteral("agentRetryCard"))->setVisible(sections.retryCard);
        section(QStringLiteral("agentPublishedCard"))->setVisible(sections.publishedCard);
    }
    renderThread(courseware);
    if (m_artifacts) {
        const std::optional<AgentThread> &thread = m_store->thread();
        // A thread without a job passes an empty list, which the artifacts section shows as
        // nothing.
        m_artifacts->render(thread && thread->latestJob ? thread->latestJob->artifacts : std::vector<AgentArtifact>());
    }
    // sectionsFor sets the approval and retry flags only when the thread has a latest job, so
    // these dereferences of thread and job hold.
    if (sections.approvalCard && m_approvalCard)
        m_approvalCard->render(*m_store->thread()->latestJob, m_store->isSubmitting());
    if (sections.retryCard && m_retryCard)
        m_retryCard->render(*m_store->thread()->latestJob, m_store->thread()->mode != guided, m_store->isSubmitting());
    m_composer->render();
    // The composer renders whether or not it shows, so its chips and button are current when the
    // bar appears; the bar shows only for a guided thread that is not running and whose latest job
    // has not succeeded.
    m_bottomBar->setVisible(CourseAgentComposer::visibleFor(m_store->thread(), m_store->isRunning()));
    // Outside setup this does nothing: the mode card list is empty and m_start null then.
    renderSetup();
}

QWidget *CourseAgentConversation::sourceHeader(const LogicalCourseware &courseware)
{
    auto *holder = new QWidget;
    auto *holderLayout = new QVBoxLayout(holder);
    // Room for the card's shadow at its sides, and the space that follows it.
    holderLayout->setContentsMargins(0, 0, 0, 22);
    OrganicSurface surface;
    surface.fill = Organic::neutral100;
    surface.radius = 28;
    surface.shadow = Organic::shadowSm;
    auto *card = new SurfaceWidget(surface);
    card->setObjectName(QStringLiteral("agentSourceHeader"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(17, 17, 17, 17);
    row->setSpacing(13);

    row->addWidget(symbolTile(QStringLiteral("doc.richtext"), 19, Organic::accent700, Organic::accent200, 13, 42), 0,
                   Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    texts->addWidget(new Eyebrow(QStringLiteral("Moodle · Teaching"), Organic::accent700));
    texts->addWidget(plainLabel(courseware.title, OrganicFont::body(17, QFont::Bold), Organic::text, true));
    for (const CoursewareSource &source : courseware.manifest.sources) {
        // A source without a known page count shows "?", e.g. "notes.pdf · ? 页"; with twelve pages
        // it reads "notes.pdf · 12 页".
        const QString pages = source.sourcePages ? QString::number(*source.sourcePages) : QStringLiteral("?");
        texts->addWidget(plainLabel(source.filename + QStringLiteral(" · ") + pages + QStringLiteral(" 页"),
                                    OrganicFont::body(11.5), Organic::neutral600, true));
    }
    row->addLayout(texts, 1);
    holderLayout->addWidget(card);
    return holder;
}

// A named, margin-free column that one view is added into; the object name is how section() and
// the slot map find it.
QWidget *CourseAgentConversation::emptySlot(const char *name)
{
    auto *slotWidget = new QWidget;
    slotWidget->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(slotWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    return slotWidget;
}

QWidget *CourseAgentConversation::conversation()
{
    // The thread's parts, each in a named place of its own; the run record, artifacts, cards and
    // messages are drawn into them by their own views.
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("agentConversation"));
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The order here is the order on screen: messages, run record, artifacts, approval card, retry
    // card, published card.
    for (const char *name : {"agentThreadContent", "agentRunRecord", "agentArtifacts", "agentApprovalCard",
                             "agentRetryCard", "agentPublishedCard"}) {
        QWidget *part = emptySlot(name);
        // Keyed by object name, so section("agentRunRecord") finds the slot built from the same
        // literal.
        m_slots.emplace(part->objectName(), part);
        layout->addWidget(part);
    }
    m_threadContent = new CourseAgentThreadContent;
    section(QStringLiteral("agentThreadContent"))->layout()->addWidget(m_threadContent);
    m_runRecord = new CourseAgentRunRecord(*m_store);
    section(QStringLiteral("agentRunRecord"))->layout()->addWidget(m_runRecord);
    m_publishedCard = new CourseAgentPublishedCard(m_shell);
    section(QStringLiteral("agentPublishedCard"))->layout()->addWidget(m_publishedCard);
    m_artifacts = new CourseAgentArtifacts(MediaLinks::figureSource());
    section(QStringLiteral("agentArtifacts"))->layout()->addWidget(m_artifacts);
    m_approvalCard = new CourseAgentApprovalCard(*m_store, m_shell);
    section(QStringLiteral("agentApprovalCard"))->layout()->addWidget(m_approvalCard);
    m_retryCard = new CourseAgentRetryCard(*m_store);
    section(QStringLiteral("agentRetryCard"))->layout()->addWidget(m_retryCard);
    return holder;
}

// The thread's header and messages, its run record and the published lesson, from the store's
// thread as it is now; each part redraws only what changed.
void CourseAgentConversation::renderThread(const LogicalCourseware &courseware)
{
    const std::optional<AgentThread> &thread = m_store->thread();
    // The thread content needs a thread and the run record a latest job; without them they are
    // left as they were, and whether their sections show comes from sectionsFor.
    if (m_threadContent && thread)
        m_threadContent->render(*thread);
    if (m_runRecord && thread && thread->latestJob)
        m_runRecord->render(*thread->latestJob);
    if (m_publishedCard) {
        // The published card changes only when lessonFor finds a lesson; with none it keeps what
        // it had.
        if (const auto lesson = CourseAgentPublishedCard::lessonFor(thread, courseware))
            m_publishedCard->setLesson(*lesson);
    }
}

QWidget *CourseAgentConversation::setup()
{
    // The setup page: two mode cards whose clicks only choose the mode, and a start button that
    // creates the thread in that mode.
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("agentSetup"));
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->setSpacing(18);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(7);
    heading->addWidget(new Eyebrow(QStringLiteral("New agent session"), Organic::accent700));
    heading->addWidget(plainLabel(setupTitle, OrganicFont::heading(30), Organic::text, true));
    heading->addWidget(new SpacedText(QStringLiteral("Orvane 不会擅自生成。选择对话定制，或使用跨页组织知识、连贯讲解、"
                                                     "整页配图与程序校验的通用规范，不额外调用 AI 审核。"),
                                      OrganicFont::body(13.5), Organic::neutral700, 5));
    layout->addLayout(heading);

    struct ModeRow
    {
        QString value;
        QString title;
        QString detail;
        QString symbol;
    };
    const ModeRow modes[] = {
        {guided, QStringLiteral("对话定制"),
         QStringLiteral("告诉 Orvane Intelligence 你的基础、目标与重点；发布前必须由你确认。"),
         QStringLiteral("bubble.left.and.text.bubble.right")},
        {standard, QStringLiteral("通用规范"), QStringLiteral("完整覆盖课件知识点，通过质量门后自动发布。"),
         QStringLiteral("play.fill")},
    };
    auto *cards = new QHBoxLayout;
    cards->setSpacing(12);
    for (const ModeRow &mode : modes) {
        auto *card = new CourseAgentModeCard(mode.value, mode.title, mode.detail, mode.symbol);
        // The value is copied so the lambda does not refer into the modes array, which ends with
        // this function.
        const QString value = mode.value;
        connect(card, &QAbstractButton::clicked, this, [this, value] { setMode(value); });
        cards->addWidget(card, 1, Qt::AlignTop);
        m_modeCards.push_back(card);
    }
    layout->addLayout(cards);

    auto *start = new QHBoxLayout;
    start->setSpacing(12);
    // The title follows the chosen mode, e.g. "开始对话" for guided; renderSetup updates it on each
    // mode change.
    m_start = new PillButton(startTitle(m_mode), QStringLiteral("sparkles"), PillButton::Style::Ink);
    connect(m_start, &QAbstractButton::clicked, this, [this] { startThread(); });
    start->addWidget(m_start, 0, Qt::AlignVCenter);
    start->addWidget(plainLabel(QStringLiteral("读取全部课件页数 · 按实际用量消耗 Credits"), OrganicFont::body(11.5),
                                Organic::neutral600),
                     0, Qt::AlignVCenter);
    start->addStretch(1);
    layout->addLayout(start);
    return holder;
}

void CourseAgentConversation::renderSetup()
{
    // Selects the card whose value matches m_mode; when m_mode matches neither value, no card is
    // selected.
    for (CourseAgentModeCard *card : m_modeCards)
        card->setSelected(card->value() == m_mode);
    if (m_start) {
        m_start->setTitle(startTitle(m_mode));
        m_start->setLoading(m_store->isSubmitting());
    }
}
