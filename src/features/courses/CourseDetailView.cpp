#include "features/courses/CourseDetailView.h"

#include "app/CourseAgentCopy.h"
#include "app/ShellStore.h"
#include "design/OutlineRow.h"
#include "design/EmptyState.h"
#include "design/ErrorState.h"
#include "design/Eyebrow.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/OrganicCard.h"
#include "design/OrganicFont.h"
#include "design/OrganicProgressBar.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/ScreenBody.h"
#include "design/ScreenScroll.h"
#include "design/SurfaceWidget.h"
#include "design/SymbolTile.h"
#include "features/courses/CourseDetailStore.h"
#include "features/courses/CourseGridCard.h"
#include "features/courses/CourseToneRegistry.h"
#include "app/SleepClock.h"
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

constexpr qreal heroRadius = 32;

// The coloured left end of the hero: the code, two circles and the course's progress.
class HeroBanner : public QWidget
{
public:
    HeroBanner(const Course &course, const SubjectTone &tone)
        : m_course(course)
        , m_tone(tone)
    {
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
        shape.addRoundedRect(QRectF(0, 0, width() + heroRadius * 2, height()), heroRadius, heroRadius);
        painter.setClipPath(shape);
        painter.fillRect(rect(), m_tone.fill);
        const qreal w = width();
        const qreal h = height();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 51));
        painter.drawEllipse(QPointF(w - 39, 21), 95, 95);
        painter.setBrush(QColor(255, 255, 255, 38));
        painter.drawEllipse(QPointF(w - 112, h - 30), 46, 46);

        QFont codeFont = OrganicFont::fixedHeading(13);
        codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        painter.setFont(codeFont);
        painter.setPen(QColor(255, 255, 255, 217));
        painter.drawText(QPointF(24, 22 + QFontMetricsF(codeFont).ascent()), m_course.code);

        const QFont big = OrganicFont::fixedHeading(52);
        const QFontMetricsF bigMetrics(big);
        const QString number = QString::number(m_course.progress);
        const qreal baseline = h - 20 - bigMetrics.descent();
        painter.setPen(Qt::white);
        painter.setFont(big);
        painter.drawText(QPointF(24, baseline), number);
        painter.setFont(OrganicFont::fixedHeading(22));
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

qint64 heroLessonCount(const Course &course)
{
    if (course.lessonsCount)
        return *course.lessonsCount;
    return course.lessons ? qint64(course.lessons->size()) : 0;
}

} // namespace

CourseDetailView::CourseDetailView(const QString &courseId, ShellStore &shell, QWidget *parent)
    : CourseDetailView(courseId, shell, SleepClock::monotonic(), parent)
{}

CourseDetailView::CourseDetailView(const QString &courseId, ShellStore &shell, SleepClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_courseId(courseId)
    , m_shell(shell)
    , m_store(new CourseDetailStore(clock, this))
{
    QVBoxLayout *layout = ScreenScroll::fill(this, maxWidth).column;

    auto *topBar = new QHBoxLayout;
    topBar->setSpacing(10);
    topBar->setContentsMargins(0, 0, 0, 18);
    auto *back = new PillButton(QStringLiteral("返回课程"), QStringLiteral("arrow.left"), PillButton::Style::Ghost,
                                PillButton::Size::Compact);
    back->setToolTip(QStringLiteral("返回课程（Ctrl+[）"));
    connect(back, &QAbstractButton::clicked, this, [this] { m_shell.select(AppDestination::Courses); });
    m_back = back;
    topBar->addWidget(back);
    topBar->addStretch(1);
    layout->addLayout(topBar);
    auto *shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+[")), this);
    shortcut->setContext(Qt::WindowShortcut); // only a visible page (the top of the stack) takes it
    connect(shortcut, &QShortcut::activated, this, [this] { m_shell.select(AppDestination::Courses); });

    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_bodyLayout);
    layout->addStretch(1);

    connect(m_store, &CourseDetailStore::changed, this, &CourseDetailView::render);
    render();
}

CourseDetailView::~CourseDetailView() = default;

void CourseDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous() && !m_taskRunning)
        runTask(++m_taskSerial);
}

void CourseDetailView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous() && m_taskRunning) {
        ++m_taskSerial;
        m_taskRunning = false;
        m_store->cancelWork();
    }
}

QCoro::Task<void> CourseDetailView::runTask(qint64 serial)
{
    m_taskRunning = true;
    QPointer<CourseDetailView> self(this);
    const QString id = m_courseId;
    const bool loaded = m_store->state().isLoaded() && m_store->loadedId() == id;
    if (!loaded) {
        co_await m_store->load(id);
        if (!self || serial != m_taskSerial)
            co_return;
    }
    co_await m_store->monitorGeneration(id);
    if (self && serial == m_taskSerial)
        m_taskRunning = false;
}

QString CourseDetailView::generationTitle(const CourseGenerationStatus &status)
{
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
    return CourseGridCard::sync(course).first;
}

Tag::Tone CourseDetailView::syncTone(const Course &course)
{
    return CourseGridCard::sync(course).second;
}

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
    std::vector<DetailRoute> path = m_shell.path();
    path.push_back(route);
    m_shell.setPath(std::move(path));
}

void CourseDetailView::openWorkspace()
{
    const auto &pending = m_store->pendingCourseware();
    push(DetailRoute::courseAgent(pending.empty() ? std::nullopt : std::optional<QString>(pending.front().id)));
}

void CourseDetailView::render()
{
    QVBoxLayout *body = renewBody(m_bodyLayout, m_body);
    const auto &state = m_store->state();
    if (state.isFailed()) {
        body->addWidget(new ErrorState(state.message(), [this] { m_store->load(m_courseId); }));
    } else if (const Course *course = state.value()) {
        body->addWidget(hero(*course));
        body->addSpacing(30);
        auto *columns = new QHBoxLayout;
        columns->setSpacing(26);
        columns->addWidget(catalogue(*course), 1, Qt::AlignTop);
        QWidget *side = rail(*course);
        side->setFixedWidth(railWidth);
        columns->addWidget(side, 0, Qt::AlignTop);
        body->addLayout(columns);
    } else {
        body->addWidget(new LoadingState(QStringLiteral("正在读取课程…")));
    }
    showBody(m_bodyLayout, m_body);
}

QWidget *CourseDetailView::hero(const Course &course)
{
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
    content->addWidget(new Eyebrow(course.term.value_or(QStringLiteral("Moodle · Teaching")), Organic::accent700));
    content->addSpacing(6);
    content->addWidget(wrapped(course.name, OrganicFont::heading(34), Organic::text));
    content->addSpacing(14);

    auto *tags = new QHBoxLayout;
    tags->setSpacing(8);
    tags->addWidget(new Tag(QString::number(heroLessonCount(course)) + QStringLiteral(" 节课"), Tag::Tone::Accent));
    tags->addWidget(new Tag(QString::number(course.knowledgePointCount.value_or(0)) + QStringLiteral(" 个知识点"),
                            Tag::Tone::Sage));
    if (course.pendingCount && *course.pendingCount >= 1)
        tags->addWidget(
            new Tag(QString::number(*course.pendingCount) + QStringLiteral(" 份课件待生成"), Tag::Tone::Neutral));
    tags->addWidget(new Tag(syncText(course), syncTone(course)));
    tags->addStretch(1);
    content->addLayout(tags);
    content->addSpacing(22);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(14);
    auto *capsule = new SurfaceWidget(Organic::bg, OrganicSurface::capsule);
    auto *capsuleRow = new QHBoxLayout(capsule);
    capsuleRow->setContentsMargins(16, 10, 16, 10);
    capsuleRow->setSpacing(12);
    capsuleRow->addWidget(
        plainLabel(QStringLiteral("课程进度"), OrganicFont::body(12.5, QFont::DemiBold), Organic::neutral700));
    auto *bar = new OrganicProgressBar(double(course.progress) / 100.0, 9, tone.fill, Organic::neutral200);
    bar->setFixedWidth(180);
    capsuleRow->addWidget(bar);
    capsuleRow->addWidget(plainLabel(QString::number(course.progress) + QStringLiteral("%"),
                                     OrganicFont::fixedHeading(18), Organic::accent700));
    actions->addWidget(capsule);
    actions->addStretch(1);
    if (const auto next = nextLesson(course)) {
        auto *start = new PillButton(course.progress > 0 ? QStringLiteral("继续上课") : QStringLiteral("开始上课"),
                                     QStringLiteral("play.fill"), PillButton::Style::Ink);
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

QWidget *CourseDetailView::catalogue(const Course &course)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const std::vector<Lesson> lessons = course.lessons.value_or(std::vector<Lesson>());
    int done = 0;
    for (const Lesson &lesson : lessons)
        done += lesson.progress && *lesson.progress >= 100 ? 1 : 0;
    auto *header = new QHBoxLayout;
    header->addWidget(plainLabel(QStringLiteral("课节"), OrganicFont::heading(24), Organic::text), 0,
                      Qt::AlignBaseline);
    header->addStretch(1);
    header->addWidget(plainLabel(QString::number(done) + QStringLiteral(" / ") + QString::number(lessons.size()) +
                                     QStringLiteral(" 已完成"),
                                 OrganicFont::body(12.5, QFont::Bold), Organic::accent700),
                      0, Qt::AlignBaseline);
    layout->addLayout(header);
    layout->addSpacing(14);

    if (!lessons.empty()) {
        const auto next = nextLesson(course);
        auto *list = new OrganicCard(Organic::neutral100, 30, 10, Organic::shadowSm);
        list->setObjectName(QStringLiteral("lessonList"));
        list->contentLayout()->setSpacing(3);
        int index = 1;
        for (const Lesson &lesson : lessons) {
            const QString lessonId = lesson.id;
            auto *row = new OutlineRow(index++, lesson.title, lesson.summary, lesson.progress.value_or(0),
                                            next && next->id == lesson.id, false, false,
                                            [this, lessonId] { push(DetailRoute::lesson(lessonId)); });
            list->contentLayout()->addWidget(row);
        }
        layout->addWidget(list);
    } else {
        auto *invitation = new SurfaceWidget(Organic::neutral100, 30);
        invitation->setObjectName(QStringLiteral("emptyCatalogue"));
        auto *stack = new QVBoxLayout(invitation);
        stack->setContentsMargins(0, 0, 0, 20);
        stack->setSpacing(14);
        stack->addWidget(
            new EmptyState(QStringLiteral("还没有生成课节"),
                           QStringLiteral("Teaching 课件同步后由你决定何时创建。你可以使用通用规范，也可以与 "
                                          "Orvane Intelligence 对话定制。")));
        auto *create =
            new PillButton(QStringLiteral("创建第一节课程"), QStringLiteral("sparkles"), PillButton::Style::Ink);
        connect(create, &QAbstractButton::clicked, this, [this] { openWorkspace(); });
        stack->addWidget(create, 0, Qt::AlignHCenter);
        layout->addWidget(invitation);
    }
    return column;
}

QWidget *CourseDetailView::generationCard(const CourseGenerationStatus &status)
{
    const bool failed = status.failed > 0;
    auto *card = new SurfaceWidget(failed ? Organic::accent100 : Organic::sage200, 24);
    card->setObjectName(QStringLiteral("generationCard"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    auto *title = new QHBoxLayout;
    const QColor ink = failed ? Organic::accent800 : Organic::sage800;
    title->addWidget(symbolLabel(failed ? QStringLiteral("exclamationmark.triangle.fill")
                                        : QStringLiteral("sparkles.rectangle.stack"),
                                 14, ink));
    title->addWidget(plainLabel(generationTitle(status), OrganicFont::body(14, QFont::Bold), ink));
    title->addStretch(1);
    title->addWidget(plainLabel(QString::number(status.published) + QStringLiteral("/") + QString::number(status.total),
                                OrganicFont::fixedHeading(16), Organic::neutral700));
    layout->addLayout(title);
    layout->addWidget(new OrganicProgressBar(double(status.overallProgress) / 100.0, 9,
                                             failed ? Organic::accent : Organic::accent2, Organic::neutral200));
    if (status.current) {
        auto *stage = wrapped(CourseAgentCopy::stageLabel(status.current->currentStage) + QStringLiteral(" · ") +
                                  status.current->title,
                              OrganicFont::body(12), Organic::neutral700);
        stage->setMaximumHeight(stage->fontMetrics().lineSpacing() * 2 + 2);
        layout->addWidget(stage);
    }
    layout->addWidget(plainLabel(QStringLiteral("已发布 ") + QString::number(status.published) +
                                     QStringLiteral(" 节 · 运行 ") + QString::number(status.running) +
                                     QStringLiteral(" 节 · 待确认 ") +
                                     QString::number(status.awaitingApproval.value_or(0)) + QStringLiteral(" 节"),
                                 OrganicFont::body(11.5), Organic::neutral600));
    auto *button =
        new PillButton(status.state == QStringLiteral("awaiting_approval") ? QStringLiteral("审阅课程草稿")
                                                                           : QStringLiteral("打开 Orvane Intelligence"),
                       std::nullopt, PillButton::Style::Ghost, PillButton::Size::Compact);
    connect(button, &QAbstractButton::clicked, this, [this] { openWorkspace(); });
    layout->addWidget(button, 0, Qt::AlignLeft);
    card->setAccessibleName(generationTitle(status));
    return card;
}

QWidget *CourseDetailView::rail(const Course &course)
{
    auto *rail = new QWidget;
    rail->setObjectName(QStringLiteral("courseRail"));
    auto *layout = new QVBoxLayout(rail);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    const auto &generation = m_store->generation();
    if (generation && generation->total >= 1 && generation->published < generation->total)
        layout->addWidget(generationCard(*generation));

    if (course.nextDeadline) {
        auto *card = new SurfaceWidget(Organic::surface, 26);
        card->setObjectName(QStringLiteral("deadlineCard"));
        auto *stack = new QVBoxLayout(card);
        stack->setContentsMargins(20, 20, 20, 20);
        stack->setSpacing(8);
        stack->addWidget(new Eyebrow(QStringLiteral("下一个 Deadline"), Organic::sage700));
        stack->addWidget(wrapped(course.nextDeadline->title, OrganicFont::body(15, QFont::Bold), Organic::text));
        stack->addWidget(plainLabel(OrvaneDate::dayAndTime(course.nextDeadline->dueAt), OrganicFont::body(12.5),
                                    Organic::neutral700));
        auto *button = new PillButton(QStringLiteral("查看 Deadline"), std::nullopt, PillButton::Style::Ghost,
                                      PillButton::Size::Compact);
        connect(button, &QAbstractButton::clicked, this, [this] { m_shell.select(AppDestination::Deadlines); });
        stack->addWidget(button, 0, Qt::AlignLeft);
        layout->addWidget(card);
    }

    if (course.description && !course.description->isEmpty()) {
        auto *card = new OrganicCard(Organic::neutral100, 26, 20, Organic::shadowSm);
        card->setObjectName(QStringLiteral("descriptionCard"));
        card->contentLayout()->setSpacing(8);
        card->contentLayout()->addWidget(new Eyebrow(QStringLiteral("课程简介"), Organic::accent700));
        auto *text = wrapped(*course.description, OrganicFont::body(13.5), Organic::neutral800);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        card->contentLayout()->addWidget(text);
        layout->addWidget(card);
    }

    const int pending = int(m_store->pendingCourseware().size());
    auto *workspace = new SurfaceWidget(Organic::sage200, 26);
    workspace->setObjectName(QStringLiteral("workspaceCard"));
    auto *stack = new QVBoxLayout(workspace);
    stack->setContentsMargins(18, 18, 18, 18);
    stack->setSpacing(8);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(symbolTile(QStringLiteral("sparkles"), 15, Qt::white, Organic::accent2, OrganicSurface::capsule, 36));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(
        plainLabel(QStringLiteral("Orvane Intelligence"), OrganicFont::body(13.5, QFont::Bold), Organic::text));
    names->addWidget(plainLabel(pending > 0 ? QString::number(pending) + QStringLiteral(" 份课件待你创建或定制")
                                            : QStringLiteral("这门课的课件都已处理"),
                                OrganicFont::body(11.5), Organic::neutral700));
    heading->addLayout(names, 1);
    stack->addLayout(heading);
    stack->addSpacing(4);
    auto *open = new PillButton(pending > 0 ? QStringLiteral("生成课节") : QStringLiteral("打开工作台"), std::nullopt,
                                PillButton::Style::Sage, PillButton::Size::Compact);
    connect(open, &QAbstractButton::clicked, this, [this] { openWorkspace(); });
    stack->addWidget(open, 0, Qt::AlignLeft);
    layout->addWidget(workspace);

    auto *notebook = new PillButton(QStringLiteral("打开科目笔记"), QStringLiteral("doc.text"),
                                    PillButton::Style::Outline, PillButton::Size::Compact);
    const QString courseId = course.id;
    connect(notebook, &QAbstractButton::clicked, this, [this, courseId] { push(DetailRoute::notebook(courseId)); });
    layout->addWidget(notebook, 0, Qt::AlignLeft);
    return rail;
}
