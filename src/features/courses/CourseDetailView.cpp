/*
 * Builds the course page: a top bar with a back button and a Ctrl+[ shortcut, and a LoadableBody
 * that shows loading or failure, or the page made by buildPage. That page has a hero card, a
 * lesson catalogue and a rail of keyed cards. The store's changed() signal drives render, which
 * redraws each part only when its data differ: the hero is compared with m_heroShown, lesson rows
 * and rail cards are keyed in KeyedColumns, and the generation and workspace cards are updated in
 * place. Showing the page starts runTask, which loads when needed and then runs the generation
 * monitor; hiding it bumps the task serial and cancels the store's work. Navigation goes through
 * ShellStore, either by selecting a destination or by pushing a DetailRoute onto its path.
 */
#include "features/courses/CourseDetailView.h"

#include "app/CourseAgentCopy.h"
#include "app/ShellStore.h"
#include "app/SleepClock.h"
#include "design/AccessibleHidden.h"
#include "design/Discard.h"
#include "design/EmptyState.h"
#include "design/Eyebrow.h"
#include "design/KeyedColumn.h"
#include "design/LoadableBody.h"
#include "design/Organic.h"
#include "design/OrganicCard.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicProgressBar.h"
#include "design/OutlineRow.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/ScreenScroll.h"
#include "design/SurfaceWidget.h"
#include "design/SymbolTile.h"
#include "design/layout/BaselineRow.h"
#include "design/text/ClampedText.h"
#include "design/text/PlainDocument.h"
#include "design/text/SelectableText.h"
#include "features/courses/CourseDetailStore.h"
#include "features/courses/CourseGridCard.h"
#include "features/courses/CourseToneRegistry.h"
#include "support/OrvaneDate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Shared by the hero card and its banner, so the banner's painted corners match the card's.
constexpr qreal heroRadius = 32;
// The description card's text keeps some air between its lines.
constexpr qreal descriptionLineSpacing = 5;

// The coloured left end of the hero: the code, two circles and the course's progress.
class HeroBanner : public QWidget
{
public:
    // The banner keeps its own copies of the course and tone, so it never reads data that has
    // since changed.
    HeroBanner(const Course &course, const SubjectTone &tone)
        : m_course(course)
        , m_tone(tone)
    {
        // The fixed width lets the hero's panel take all the remaining width beside the banner.
        setFixedWidth(236);
        setMinimumHeight(214);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The hero's left corners are this banner's.
        QPainterPath shape;
        // The rounded rect reaches two radii past the right edge, so only the left corners are
        // clipped round; with a width of 236 the path is 300 wide and its right corners fall
        // outside the widget.
        shape.addRoundedRect(QRectF(0, 0, width() + heroRadius * 2, height()), heroRadius, heroRadius);
        painter.setClipPath(shape);
        painter.fillRect(rect(), m_tone.fill);
        const qreal w = width();
        const qreal h = height();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 51));
        // Two translucent white circles, at alphas 51 and 38 out of 255, placed relative to the
        // right and bottom edges so they follow the banner's height.
        painter.drawEllipse(QPointF(w - 39, 21), 95, 95);
        painter.setBrush(QColor(255, 255, 255, 38));
        painter.drawEllipse(QPointF(w - 112, h - 30), 46, 46);

        QFont codeFont = OrganicFont::fixedHeading(13);
        codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        painter.setFont(codeFont);
        painter.setPen(QColor(255, 255, 255, 217));
        // Adding the ascent to 22 puts the top of the code's glyphs 22 pixels below the banner's
        // top.
        painter.drawText(QPointF(24, 22 + QFontMetricsF(codeFont).ascent()), m_course.code);

        const QFont big = OrganicFont::fixedHeading(52);
        const QFontMetricsF bigMetrics(big);
        const QString number = QString::number(m_course.progress);
        // The baseline is set so the big number's descent ends 20 pixels above the bottom edge.
        const qreal baseline = h - 20 - bigMetrics.descent();
        painter.setPen(Qt::white);
        painter.setFont(big);
        painter.drawText(QPointF(24, baseline), number);
        painter.setFont(OrganicFont::fixedHeading(22));
        // The smaller percent sign sits on the same baseline, one pixel after the number's
        // advance: a progress of 42 draws "42" and then "%".
        painter.drawText(QPointF(24 + bigMetrics.horizontalAdvance(number) + 1, baseline), QStringLiteral("%"));
    }

private:
    Course m_course;
    SubjectTone m_tone;
};

QLabel *wrapped(const QString &text, const QFont &font, const QColor &color)
{
    return plainLabel(text, font, color, true);
}

// A slot for a part of the page that is built anew whenever what it shows changed.
QWidget *slot(QWidget *content, Qt::Alignment alignment = {})
{
    // The holder's zero-margin column has the content as its only item, which is where the rail's
    // updater looks for it with itemAt(0).
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content, 0, alignment);
    return holder;
}

// The old content leaves from the event loop: a click inside it may be what asked for the render.
void refill(QWidget *holder, QWidget *content, Qt::Alignment alignment = {})
{
    // The cast holds only for holders whose layout is a QVBoxLayout, as slot and buildPage's hero
    // slot make them.
    auto *column = static_cast<QVBoxLayout *>(holder->layout());
    clearLayout(column);
    column->addWidget(content, 0, alignment);
    content->show();
}

qint64 heroLessonCount(const Course &course)
{
    // The server's lesson count is preferred; the length of the lesson list is the fallback, and 0
    // when neither is present.
    if (course.lessonsCount)
        return *course.lessonsCount;
    return course.lessons ? qint64(course.lessons->size()) : 0;
}

// The rail's card of a running generation. The monitor's polls change what it says in place: a
// card built anew every few seconds would take the focus from its button and restart the hover.
class GenerationCard : public SurfaceWidget
{
public:
    GenerationCard(const CourseGenerationStatus &status, const std::function<void()> &open)
        : SurfaceWidget(Organic::sage200, 24)
    {
        // The object name lets the card be found by name, like the page's other named parts.
        setObjectName(QStringLiteral("generationCard"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(Space::sPlus);

        // Read as one element: the card says what its parts show, and the parts say nothing of
        // their own (the button stays, to be pressed).
        auto *title = new QHBoxLayout;
        m_symbol = symbolLabel(QStringLiteral("sparkles.rectangle.stack"), symbolSize, Organic::sage800);
        title->addWidget(part(m_symbol));
        m_title = part(plainLabel(QString(), OrganicFont::body(14, QFont::Bold), Organic::sage800));
        title->addWidget(m_title);
        title->addStretch(1);
        m_counts = part(plainLabel(QString(), OrganicFont::fixedHeading(16), Organic::neutral700));
        title->addWidget(m_counts);
        layout->addLayout(title);
        // The bar starts at the status's percentage, turned into a fraction: 60 becomes 0.6.
        m_bar = part(
            new OrganicProgressBar(double(status.overallProgress) / 100.0, 9, Organic::accent2, Organic::neutral200));
        layout->addWidget(m_bar);
        m_stage = part(new ClampedText(QString(), OrganicFont::body(TextSize::small), Organic::neutral700, 2));
        m_stage->setObjectName(QStringLiteral("generationStage"));
        layout->addWidget(m_stage);
        m_tally = part(plainLabel(QString(), OrganicFont::body(TextSize::caption), Organic::neutral600));
        layout->addWidget(m_tally);
        m_button = new PillButton(QString(), std::nullopt, PillButton::Style::Ghost, PillButton::Size::Compact);
        // The callback is copied into the lambda, so the card does not depend on the lifetime of
        // the caller's function object.
        QObject::connect(m_button, &QAbstractButton::clicked, this, [open] { open(); });
        layout->addWidget(m_button, 0, Qt::AlignLeft);
        // The first apply forces the colours and icon to be set whatever m_failed starts as.
        apply(status, true);
    }

    void setStatus(const CourseGenerationStatus &status) { apply(status, false); }

private:
    static constexpr qreal symbolSize = 14;

    // Hides a part from accessibility and returns the same pointer, so a part can be wrapped where
    // it is created.
    template<class W> static W *part(W *widget)
    {
        hideFromAccessibility(widget);
        return widget;
    }

    void apply(const CourseGenerationStatus &status, bool first)
    {
        const bool failed = status.failed > 0;
        const QColor ink = failed ? Organic::accent800 : Organic::sage800;
        // Colours and icon are redone only when the card switches between failed and not failed,
        // so a routine poll only changes texts and the bar.
        if (first || failed != m_failed) {
            m_failed = failed;
            setSurface(OrganicSurface{failed ? Organic::accent100 : Organic::sage200, Qt::transparent, 0, 24,
                                      Organic::Shadow::none()});
            // The icon is drawn at the label's device pixel ratio, so it stays sharp on
            // high-density screens.
            m_symbol->setPixmap(OrganicIcon::pixmap(failed ? QStringLiteral("exclamationmark.triangle.fill")
                                                           : QStringLiteral("sparkles.rectangle.stack"),
                                                    symbolSize, ink, m_symbol->devicePixelRatioF()));
            setLabelColor(m_title, ink);
            m_bar->setColors(failed ? Organic::accent : Organic::accent2, Organic::neutral200);
        }
        // Each text that is shown is added to spoken, and the joined list becomes the card's
        // accessible name, since its parts are hidden from accessibility.
        QStringList spoken;
        m_title->setText(CourseDetailView::generationTitle(status));
        spoken << m_title->text();
        m_counts->setText(QString::number(status.published) + QStringLiteral("/") + QString::number(status.total));
        spoken << m_counts->text();
        m_bar->setValue(double(status.overallProgress) / 100.0);
        // The stage line is filled only when a lesson is current; otherwise it is hidden below,
        // and its old text is neither shown nor spoken.
        if (status.current) {
            m_stage->setText(CourseAgentCopy::stageLabel(status.current->currentStage) + QStringLiteral(" · ") +
                             status.current->title);
            spoken << m_stage->text();
        }
        m_stage->setVisible(status.current.has_value());
        // A missing awaiting-approval count shows as 0.
        m_tally->setText(QStringLiteral("已发布 ") + QString::number(status.published) + QStringLiteral(" 节 · 运行 ") +
                         QString::number(status.running) + QStringLiteral(" 节 · 待确认 ") +
                         QString::number(status.awaitingApproval.value_or(0)) + QStringLiteral(" 节"));
        spoken << m_tally->text();
        // The button's label depends only on whether the state is "awaiting_approval"; the click
        // opens the same workspace either way.
        m_button->setTitle(status.state == QStringLiteral("awaiting_approval")
                               ? QStringLiteral("审阅课程草稿")
                               : QStringLiteral("打开 Orvane Intelligence"));
        setAccessibleName(spoken.join(QStringLiteral("，")));
    }

    QLabel *m_symbol;
    QLabel *m_title;
    QLabel *m_counts;
    OrganicProgressBar *m_bar;
    ClampedText *m_stage;
    QLabel *m_tally;
    PillButton *m_button;
    bool m_failed = false;
};

// The rail's card of the generation workspace; a new count of waiting coursewares changes its
// texts in place, for the same reason.
class WorkspaceCard : public SurfaceWidget
{
public:
    WorkspaceCard(int pending, const std::function<void()> &open)
        : SurfaceWidget(Organic::sage200, 26)
    {
        setObjectName(QStringLiteral("workspaceCard"));
        auto *stack = new QVBoxLayout(this);
        stack->setContentsMargins(18, 18, 18, 18);
        stack->setSpacing(Space::s);
        auto *heading = new QHBoxLayout;
        heading->setSpacing(Space::sPlus);
        heading->addWidget(
            symbolTile(QStringLiteral("sparkles"), 15, Qt::white, Organic::accent2, OrganicSurface::capsule, 36));
        auto *names = new QVBoxLayout;
        names->setSpacing(Space::xxs);
        names->addWidget(plainLabel(QStringLiteral("Orvane Intelligence"),
                                    OrganicFont::body(TextSize::bodyPlus, QFont::Bold), Organic::text));
        m_status = plainLabel(QString(), OrganicFont::body(TextSize::caption), Organic::neutral700);
        names->addWidget(m_status);
        heading->addLayout(names, 1);
        stack->addLayout(heading);
        stack->addSpacing(Space::xs);
        m_button = new PillButton(QString(), std::nullopt, PillButton::Style::Sage, PillButton::Size::Compact);
        QObject::connect(m_button, &QAbstractButton::clicked, this, [open] { open(); });
        stack->addWidget(m_button, 0, Qt::AlignLeft);
        // The texts are filled by the same call that later updates them, so a new card and an
        // updated one read alike.
        setPending(pending);
    }

    void setPending(int pending)
    {
        // Any count above zero shows that count; zero shows the all-handled text and the workspace
        // button label instead of the generate label.
        m_status->setText(pending > 0 ? QString::number(pending) + QStringLiteral(" 份课件待你创建或定制")
                                      : QStringLiteral("这门课的课件都已处理"));
        m_button->setTitle(pending > 0 ? QStringLiteral("生成课节") : QStringLiteral("打开工作台"));
    }

private:
    QLabel *m_status;
    PillButton *m_button;
};

} // namespace

CourseDetailView::CourseDetailView(const QString &courseId, ShellStore &shell, QWidget *parent)
    : CourseDetailView(courseId, shell, SleepClock::monotonic(), parent)
{}

// The store is parented to the view, so it is deleted with the page.
CourseDetailView::CourseDetailView(const QString &courseId, ShellStore &shell, SleepClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_courseId(courseId)
    , m_shell(shell)
    , m_store(new CourseDetailStore(clock, this))
{
    QVBoxLayout *layout = ScreenScroll::fill(this, maxWidth).column;

    auto *topBar = new QHBoxLayout;
    topBar->setSpacing(Space::sPlus);
    topBar->setContentsMargins(0, 0, 0, 18);
    auto *back = new PillButton(QStringLiteral("返回课程"), QStringLiteral("arrow.left"), PillButton::Style::Ghost,
                                PillButton::Size::Compact);
    back->setToolTip(QStringLiteral("返回课程（Ctrl+[）"));
    // Back selects the courses destination rather than popping a route.
    connect(back, &QAbstractButton::clicked, this, [this] { m_shell.select(AppDestination::Courses); });
    m_back = back;
    topBar->addWidget(back);
    topBar->addStretch(1);
    layout->addLayout(topBar);
    auto *shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+[")), this);
    shortcut->setContext(Qt::WindowShortcut); // only a visible page (the top of the stack) takes it
    connect(shortcut, &QShortcut::activated, this, [this] { m_shell.select(AppDestination::Courses); });

    // LoadableBody gets the loading text, a retry that starts a store load of this course, and
    // buildPage to build the page's widgets.
    m_body = new LoadableBody(
        QStringLiteral("正在读取课程…"), [this] { m_store->load(m_courseId); }, [this] { return buildPage(); });
    layout->addWidget(m_body);
    layout->addStretch(1);

    // render is called once right away, so the body shows the store's current state before the
    // first change is signalled.
    connect(m_store, &CourseDetailStore::changed, this, &CourseDetailView::render);
    render();
}

CourseDetailView::~CourseDetailView() = default;

void CourseDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows from the window system are ignored, and a task already running is not
    // started twice.
    if (!event->spontaneous() && !m_taskRunning)
        runTask(++m_taskSerial);
}

void CourseDetailView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The bumped serial makes the running task stop at its next check, and cancelWork ends its
    // awaits as cancellations.
    if (!event->spontaneous() && m_taskRunning) {
        ++m_taskSerial;
        m_taskRunning = false;
        m_store->cancelWork();
    }
}

QCoro::Task<void> CourseDetailView::runTask(qint64 serial)
{
    m_taskRunning = true;
    // The view may be destroyed while a call is awaited; the QPointer turns null then, and the
    // checks below stop touching it.
    QPointer<CourseDetailView> self(this);
    const QString id = m_courseId;
    // A course already loaded with this id is not fetched again: a page shown anew goes straight
    // to the monitor.
    const bool loaded = m_store->state().isLoaded() && m_store->loadedId() == id;
    if (!loaded) {
        co_await m_store->load(id);
        if (!self || serial != m_taskSerial)
            co_return;
    }
    // The monitor returns once generation is done, has failed, or has been cancelled by hideEvent.
    co_await m_store->monitorGeneration(id);
    // Only the current task clears the flag: after show (serial 1), hide (2) and show (3), the
    // first task ends with serial 1, which is not 3, and leaves the flag of the running task
    // alone.
    if (self && serial == m_taskSerial)
        m_taskRunning = false;
}

QString CourseDetailView::generationTitle(const CourseGenerationStatus &status)
{
    // The checks run in order: a draft waiting for approval wins over a failure, and a failure
    // wins over a running or queued state.
    if (status.state == QStringLiteral("awaiting_approval"))
        return QStringLiteral("课程草稿等待确认");
    if (status.failed > 0)
        return QStringLiteral("上次运行没有发布");
    if (status.state == QStringLiteral("running") || status.state == QStringLiteral("queued"))
        return QStringLiteral("Orvane Intelligence 正在工作");
    return QStringLiteral("Teaching 课件等待创建");
}

QString CourseDetailView::syncText(const Course &course)
{
    // Text and tone come from the same sync pair as the course grid card, so both pages describe a
    // course's sync the same way.
    return CourseGridCard::sync(course).first;
}

Tag::Tone CourseDetailView::syncTone(const Course &course)
{
    return CourseGridCard::sync(course).second;
}

// Picks the first lesson that is not complete: with progresses 100, 40 and none, it is the second.
// With all complete it returns the first lesson, and with no lessons it returns nothing.
std::optional<Lesson> CourseDetailView::nextLesson(const Course &course)
{
    if (!course.lessons || course.lessons->empty())
        return std::nullopt;
    for (const Lesson &lesson : *course.lessons) {
        if (!lesson.progress || *lesson.progress < 100)
            return lesson;
    }
    return course.lessons->front();
}

void CourseDetailView::push(const DetailRoute &route)
{
    // Pushing copies the shell's path, appends the route and sets the whole path back.
    std::vector<DetailRoute> path = m_shell.path();
    path.push_back(route);
    m_shell.setPath(std::move(path));
}

void CourseDetailView::openWorkspace()
{
    const auto &pending = m_store->pendingCourseware();
    // With pending courseware, the agent opens on the first one; otherwise it opens without one.
    push(DetailRoute::courseAgent(pending.empty() ? std::nullopt : std::optional<QString>(pending.front().id)));
}

// One card of the rail, with what it shows: the rail keeps each card by its kind and brings it up to
// date only when this changed (the generation and workspace cards in place, the others anew).
struct CourseDetailView::RailCard
{
    // Each kind's integer value is the card's key in the rail, so there is at most one card of
    // each kind.
    enum class Kind { Generation, Deadline, Description, Workspace, Notebook };

    Kind kind;
    std::optional<CourseGenerationStatus> generation;
    std::optional<Course::DeadlineStub> deadline;
    QString text; // the description, or the course id of the notebook
    int pending = 0;

    // Rows are compared with this equality, so any field that differs, such as a new status or
    // count, counts as a change.
    bool operator==(const RailCard &) const = default;
};

void CourseDetailView::render()
{
    // The monitor publishes every few seconds; the page stays and each of its parts is drawn
    // again only when what it shows has changed.
    if (const Course *course = m_body->show(m_store->state()))
        renderPage(*course);
}

QWidget *CourseDetailView::buildPage()
{
    // A page built anew has an empty hero slot, so forgetting the last hero makes the next
    // renderPage fill it.
    m_heroShown.reset();
    auto *page = new QWidget;
    auto *body = new QVBoxLayout(page);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_heroSlot = new QWidget;
    // The hero slot gets a zero-margin vertical column, since refill casts the slot's layout to a
    // QVBoxLayout.
    auto *heroColumn = new QVBoxLayout(m_heroSlot);
    heroColumn->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_heroSlot);
    body->addSpacing(30);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(26);
    // catalogue() also stores the done count, the lesson list and the empty invitation that
    // renderCatalogue later updates.
    columns->addWidget(catalogue(), 1, Qt::AlignTop);
    m_rail = new KeyedColumn(16);
    m_rail->setObjectName(QStringLiteral("courseRail"));
    m_rail->setFixedWidth(railWidth);
    columns->addWidget(m_rail, 0, Qt::AlignTop);
    body->addLayout(columns);
    return page;
}

void CourseDetailView::renderPage(const Course &course)
{
    // The whole course is compared, so a change to any of its fields rebuilds the hero, while the
    // catalogue and rail compare their own data.
    if (m_heroShown != course) {
        m_heroShown = course;
        refill(m_heroSlot, hero(course));
    }
    renderCatalogue(course);
    renderRail(course);
}

QWidget *CourseDetailView::hero(const Course &course)
{
    // The tone is looked up by course id, so the banner and the progress bar keep one colour per
    // course.
    const SubjectTone tone = CourseToneRegistry::tone(course.id);
    auto *card = new OrganicCard(Organic::neutral100, heroRadius, 0, Organic::shadowSm);
    card->setObjectName(QStringLiteral("courseHero"));
    card->setMinimumHeight(214);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    card->contentLayout()->addLayout(row);
    row->addWidget(new HeroBanner(course, tone));

    auto *panel = new QWidget;
    auto *content = new QVBoxLayout(panel);
    content->setContentsMargins(28, 26, 28, 26);
    content->setSpacing(0);
    // A course with no term shows a fixed eyebrow text instead.
    content->addWidget(new Eyebrow(course.term.value_or(QStringLiteral("Moodle · Teaching")), Organic::accent700));
    content->addSpacing(Space::xsPlus);
    // Two lines at most, at their full height.
    auto *name = new ClampedText(course.name, OrganicFont::heading(34), Organic::text, 2);
    name->setObjectName(QStringLiteral("courseHeroName"));
    content->addWidget(name);
    content->addSpacing(Space::mPlus);

    auto *tags = new QHBoxLayout;
    tags->setSpacing(Space::s);
    tags->addWidget(new Tag(QString::number(heroLessonCount(course)) + QStringLiteral(" 节课"), Tag::Tone::Accent));
    tags->addWidget(new Tag(QString::number(course.knowledgePointCount.value_or(0)) + QStringLiteral(" 个知识点"),
                            Tag::Tone::Sage));
    // The pending tag appears only when the course reports at least one piece of courseware
    // waiting.
    if (course.pendingCount && *course.pendingCount >= 1)
        tags->addWidget(
            new Tag(QString::number(*course.pendingCount) + QStringLiteral(" 份课件待生成"), Tag::Tone::Neutral));
    tags->addWidget(new Tag(syncText(course), syncTone(course)));
    tags->addStretch(1);
    content->addLayout(tags);
    content->addSpacing(22);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(Space::mPlus);
    auto *capsule = new SurfaceWidget(Organic::bg, OrganicSurface::capsule);
    auto *capsuleRow = new QHBoxLayout(capsule);
    capsuleRow->setContentsMargins(16, 10, 16, 10);
    capsuleRow->setSpacing(Space::m);
    capsuleRow->addWidget(plainLabel(QStringLiteral("课程进度"),
                                     OrganicFont::body(TextSize::smallPlus, QFont::DemiBold), Organic::neutral700));
    auto *bar = new OrganicProgressBar(double(course.progress) / 100.0, 9, tone.fill, Organic::neutral200);
    bar->setFixedWidth(180);
    capsuleRow->addWidget(bar);
    capsuleRow->addWidget(plainLabel(QString::number(course.progress) + QStringLiteral("%"),
                                     OrganicFont::fixedHeading(18), Organic::accent700));
    actions->addWidget(capsule);
    actions->addStretch(1);
    // The start button exists only when nextLesson finds a lesson; its label switches once any
    // progress has been made.
    if (const auto next = nextLesson(course)) {
        auto *start = new PillButton(course.progress > 0 ? QStringLiteral("继续上课") : QStringLiteral("开始上课"),
                                     QStringLiteral("play.fill"), PillButton::Style::Ink);
        // The lesson id is copied, so the click pushes the lesson chosen when the hero was built.
        const QString lessonId = next->id;
        connect(start, &QAbstractButton::clicked, this, [this, lessonId] { push(DetailRoute::lesson(lessonId)); });
        actions->addWidget(start);
    }
    auto *generate = new PillButton(QStringLiteral("生成课节"), QStringLiteral("sparkles"), PillButton::Style::Sage);
    generate->setToolTip(QStringLiteral("用 Orvane Intelligence 把 Teaching 课件变成课节"));
    connect(generate, &QAbstractButton::clicked, this, [this] { openWorkspace(); });
    actions->addWidget(generate);
    content->addLayout(actions);
    row->addWidget(panel, 1);
    return card;
}

QWidget *CourseDetailView::catalogue()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new BaselineRow;
    QLabel *title = plainLabel(QStringLiteral("课节"), OrganicFont::heading(TextSize::sectionTitle), Organic::text);
    title->setObjectName(QStringLiteral("catalogueTitle"));
    header->addText(title);
    header->addStretch(1);
    m_doneCount = plainLabel(QString(), OrganicFont::body(TextSize::smallPlus, QFont::Bold), Organic::accent700);
    m_doneCount->setObjectName(QStringLiteral("catalogueDoneCount"));
    header->addText(m_doneCount);
    layout->addLayout(header);
    layout->addSpacing(Space::mPlus);

    auto *list = new OrganicCard(Organic::neutral100, 30, 10, Organic::shadowSm);
    list->setObjectName(QStringLiteral("lessonList"));
    m_lessons = new KeyedColumn(3);
    list->contentLayout()->addWidget(m_lessons);
    // The list and the invitation both start hidden; renderCatalogue shows exactly one of them.
    list->hide();
    m_lessonList = list;
    layout->addWidget(list);

    auto *invitation = new SurfaceWidget(Organic::neutral100, 30);
    invitation->setObjectName(QStringLiteral("emptyCatalogue"));
    auto *stack = new QVBoxLayout(invitation);
    stack->setContentsMargins(0, 0, 0, 20);
    stack->setSpacing(Space::mPlus);
    stack->addWidget(new EmptyState(QStringLiteral("还没有生成课节"),
                                    QStringLiteral("Teaching 课件同步后由你决定何时创建。你可以使用通用规范，也可以与 "
                                                   "Orvane Intelligence 对话定制。")));
    auto *create = new PillButton(QStringLiteral("创建第一节课程"), QStringLiteral("sparkles"), PillButton::Style::Ink);
    connect(create, &QAbstractButton::clicked, this, [this] { openWorkspace(); });
    stack->addWidget(create, 0, Qt::AlignHCenter);
    invitation->hide();
    m_emptyCatalogue = invitation;
    layout->addWidget(invitation);
    return column;
}

void CourseDetailView::renderCatalogue(const Course &course)
{
    // A course with no lesson list is treated as an empty one.
    const std::vector<Lesson> lessons = course.lessons.value_or(std::vector<Lesson>());
    int done = 0;
    for (const Lesson &lesson : lessons)
        done += lesson.progress && *lesson.progress >= 100 ? 1 : 0;
    m_doneCount->setText(QString::number(done) + QStringLiteral(" / ") + QString::number(lessons.size()) +
                         QStringLiteral(" 已完成"));
    m_lessonList->setVisible(!lessons.empty());
    m_emptyCatalogue->setVisible(lessons.empty());

    // A row is kept by its lesson and redrawn only when the lesson, its number or whether it is
    // the one to go on with changed.
    struct Entry
    {
        Lesson lesson;
        int index;
        bool current;
        bool operator==(const Entry &) const = default;
    };
    // At most one row is marked current, the one whose id matches nextLesson; when every lesson is
    // done that is the first row.
    const auto next = nextLesson(course);
    std::vector<Entry> entries;
    // Row numbers start at 1 and follow the order of the course's lessons.
    int index = 1;
    for (const Lesson &lesson : lessons)
        entries.push_back(Entry{lesson, index++, next && next->id == lesson.id});
    // Rows are keyed by lesson id: a new id gets a new OutlineRow, and a changed entry updates the
    // existing row through setLesson.
    m_lessons->setRows(
        entries, [](const Entry &entry) { return entry.lesson.id; },
        [this](const Entry &entry) {
            const QString lessonId = entry.lesson.id;
            return new OutlineRow(entry.index, entry.lesson.title, entry.lesson.summary,
                                  entry.lesson.progress.value_or(0), entry.current, false, false,
                                  [this, lessonId] { push(DetailRoute::lesson(lessonId)); });
        },
        [](OutlineRow *row, const Entry &entry) {
            row->setLesson(entry.index, entry.lesson.title, entry.lesson.summary, entry.lesson.progress.value_or(0),
                           entry.current, false);
        });
}

QWidget *CourseDetailView::generationCard(const CourseGenerationStatus &status)
{
    return new GenerationCard(status, [this] { openWorkspace(); });
}

void CourseDetailView::renderRail(const Course &course)
{
    using Kind = RailCard::Kind;
    std::vector<RailCard> cards;
    const auto &generation = m_store->generation();
    // The generation card appears only while a run is partly published: 3 of 5 shows it, while 5
    // of 5 or 0 of 0 does not.
    if (generation && generation->total >= 1 && generation->published < generation->total)
        cards.push_back(RailCard{Kind::Generation, generation, {}, {}, 0});
    if (course.nextDeadline)
        cards.push_back(RailCard{Kind::Deadline, {}, course.nextDeadline, {}, 0});
    if (course.description && !course.description->isEmpty())
        cards.push_back(RailCard{Kind::Description, {}, {}, *course.description, 0});
    // The workspace card and the notebook button are always present, so the rail never ends up
    // empty.
    cards.push_back(RailCard{Kind::Workspace, {}, {}, {}, int(m_store->pendingCourseware().size())});
    cards.push_back(RailCard{Kind::Notebook, {}, {}, course.id, 0});

    // The notebook button keeps to the leading edge; the cards fill the rail's width.
    auto alignment = [](const RailCard &card) {
        return card.kind == Kind::Notebook ? Qt::Alignment(Qt::AlignLeft) : Qt::Alignment();
    };
    m_rail->setRows(
        cards, [](const RailCard &card) { return QString::number(int(card.kind)); },
        [this, alignment](const RailCard &card) { return slot(railCard(card), alignment(card)); },
        [this, alignment](QWidget *holder, const RailCard &card) {
            // A poll changes the generation card and the workspace count: they stay and say the
            // new status, so the focus and the hover on them stay too.
            QWidget *shown = holder->layout()->itemAt(0) ? holder->layout()->itemAt(0)->widget() : nullptr;
            // The generation card is updated only when the entry carries a status; every other
            // kind except the workspace card is rebuilt through refill.
            if (auto *generation = dynamic_cast<GenerationCard *>(shown); generation && card.generation)
                generation->setStatus(*card.generation);
            else if (auto *workspace = dynamic_cast<WorkspaceCard *>(shown))
                workspace->setPending(card.pending);
            else
                refill(holder, railCard(card), alignment(card));
        });
}

QWidget *CourseDetailView::railCard(const RailCard &card)
{
    switch (card.kind) {
    case RailCard::Kind::Generation:
        // Generation entries are only created when a status exists, so the dereference here has a
        // value to read.
        return generationCard(*card.generation);
    case RailCard::Kind::Deadline: {
        auto *deadline = new SurfaceWidget(Organic::surface, 26);
        deadline->setObjectName(QStringLiteral("deadlineCard"));
        auto *stack = new QVBoxLayout(deadline);
        stack->setContentsMargins(20, 20, 20, 20);
        stack->setSpacing(Space::s);
        stack->addWidget(new Eyebrow(QStringLiteral("下一个 Deadline"), Organic::sage700));
        stack->addWidget(wrapped(card.deadline->title, OrganicFont::body(TextSize::lead, QFont::Bold), Organic::text));
        // The due time is formatted by OrvaneDate as a day and a time of day.
        stack->addWidget(plainLabel(OrvaneDate::dayAndTime(card.deadline->dueAt),
                                    OrganicFont::body(TextSize::smallPlus), Organic::neutral700));
        auto *button = new PillButton(QStringLiteral("查看 Deadline"), std::nullopt, PillButton::Style::Ghost,
                                      PillButton::Size::Compact);
        // The deadline button switches to the deadlines destination instead of pushing a route.
        connect(button, &QAbstractButton::clicked, this, [this] { m_shell.select(AppDestination::Deadlines); });
        stack->addWidget(button, 0, Qt::AlignLeft);
        return deadline;
    }
    case RailCard::Kind::Description: {
        auto *description = new OrganicCard(Organic::neutral100, 26, 20, Organic::shadowSm);
        description->setObjectName(QStringLiteral("descriptionCard"));
        description->contentLayout()->setSpacing(Space::s);
        description->contentLayout()->addWidget(new Eyebrow(QStringLiteral("课程简介"), Organic::accent700));
        // The description is laid out with the extra line spacing of 5 and stays selectable, so
        // its text can be copied.
        auto *text = new SelectableText(*plainDocument(card.text, OrganicFont::body(TextSize::bodyPlus),
                                                       Organic::neutral800, descriptionLineSpacing));
        text->setObjectName(QStringLiteral("courseDescription"));
        description->contentLayout()->addWidget(text);
        return description;
    }
    case RailCard::Kind::Workspace:
        return new WorkspaceCard(card.pending, [this] { openWorkspace(); });
    case RailCard::Kind::Notebook: {
        auto *notebook = new PillButton(QStringLiteral("打开科目笔记"), QStringLiteral("doc.text"),
                                        PillButton::Style::Outline, PillButton::Size::Compact);
        // The notebook entry carries the course id in its text field, and the click pushes that
        // course's notebook.
        const QString courseId = card.text;
        connect(notebook, &QAbstractButton::clicked, this, [this, courseId] { push(DetailRoute::notebook(courseId)); });
        return notebook;
    }
    }
    // Reached only for a kind value outside the enum; an empty widget keeps the rail's slot valid.
    return new QWidget;
}
