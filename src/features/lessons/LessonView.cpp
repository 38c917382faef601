/*
 * Builds the lesson reader screen: a fixed-width outline rail, a scrolling article column, and an
 * assistant panel. The panel is either a fixed column or, below the narrow threshold, an overlay
 * floated over the trailing edge. The view owns a LessonStore whose changed signal drives
 * render(), which updates the rail rows and swaps the article body between loading, error and
 * article widgets. Show and hide events start and cancel the load coroutine, with a serial so a
 * stale task cannot clear the running flag. applyLayout() reconciles the narrow and overlay flags
 * with what is visible, building panels through the factory and animating the overlay in and out.
 */
#include "features/lessons/LessonView.h"

#include "app/ReduceMotion.h"
#include "app/ShellStore.h"
#include "design/Discard.h"
#include "design/ErrorState.h"
#include "design/Eyebrow.h"
#include "design/KeyedColumn.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OutlineRow.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/SpacedText.h"
#include "design/SurfaceWidget.h"
#include "features/lessons/LessonArticle.h"
#include "features/lessons/LessonStore.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

const QString openingText = QStringLiteral("正在打开课节…");
const QString outlineLoadingText = QStringLiteral("正在载入课程目录…");

// A one-pixel strip in the divider colour. It is used between the rail and the article, and before
// the panel column.
QWidget *divider()
{
    auto *line = new QWidget;
    line->setFixedWidth(1);
    fillBackground(line, Organic::divider);
    return line;
}

// Both the viewport and the content get the background fill, so no strip of another colour shows
// around short content. Horizontal scrolling is always off, so content must fit the width; passing
// false for indicators also hides the vertical bar, as the rail does.
QScrollArea *scrollColumn(QWidget *content, bool indicators)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Resizable content follows the viewport's width, so the rail's fixed width and the article's
    // maximum width decide where text wraps.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!indicators)
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fillBackground(scroll->viewport(), Organic::bg);
    fillBackground(content, Organic::bg);
    scroll->setWidget(content);
    return scroll;
}

// The overlay's large shadow, cast over the article beside it. Painted by a strip of its own
// rather than a graphics effect, which would render the whole panel off screen on every update.
class OverlayShadow : public QWidget
{
public:
    explicit OverlayShadow(QWidget *parent)
        : QWidget(parent)
    {
        // Clicks fall through the shadow strip to the article beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The gradient runs from the right edge (x = width) at full shadow colour to the left edge
        // at zero alpha. The shade is therefore darkest against the overlay and fades out over the
        // article.
        QLinearGradient fade(width(), 0, 0, 0);
        fade.setColorAt(0, Organic::shadowLg.color);
        QColor clear = Organic::shadowLg.color;
        clear.setAlpha(0);
        fade.setColorAt(1, clear);
        painter.fillRect(rect(), fade);
    }
};

// What a closed overlay leaves behind for a moment: a picture of the panel sliding out to the
// trailing edge as it fades. The panel itself, and its conversation, are gone at once.
class LeavingOverlay : public QWidget
{
public:
    // Takes a grab of the panel and the point it was drawn at, then moves right by progress × its
    // own width while fading. For example, a 348-wide picture starting at x = 552 is at x = 726
    // with opacity 0.5 halfway through, and one full width to the right at the end.
    LeavingOverlay(QWidget *parent, const QPixmap &picture, const QPoint &at)
        : QWidget(parent)
        , m_picture(picture)
        , m_start(at)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The logical size of the grab keeps the widget at panel size on high-density screens,
        // where the pixmap holds more device pixels than that.
        setGeometry(QRect(at, picture.deviceIndependentSize().toSize()));
        show();
        raise();
        auto *leave = new QVariantAnimation(this);
        leave->setDuration(LessonView::overlayAnimationMs);
        leave->setEasingCurve(QEasingCurve::OutCubic);
        leave->setStartValue(0.0);
        leave->setEndValue(1.0);
        connect(leave, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_progress = value.toDouble();
            move(m_start.x() + int(m_progress * width()), m_start.y());
            update();
        });
        // The widget deletes itself when the animation ends. The animation is also set to delete
        // when stopped, so nothing of the departure outlives it.
        connect(leave, &QAbstractAnimation::finished, this, &QObject::deleteLater);
        leave->start(QAbstractAnimation::DeleteWhenStopped);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(1.0 - m_progress);
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    QPoint m_start;
    double m_progress = 0;
};

} // namespace

// Lays out the row as rail, divider, article (stretch 1), divider and panel column. The overlay
// and its shadow are children of the view but outside the layout, so they can float over it.
LessonView::LessonView(const QString &lessonId, Session &session, ShellStore &shell, int narrowThreshold,
                       QWidget *parent)
    : QWidget(parent)
    , m_lessonId(lessonId)
    , m_session(session)
    , m_shell(shell)
    , m_narrowThreshold(narrowThreshold)
    , m_store(new LessonStore(this))
{
    fillBackground(this, Organic::bg);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_railContent = new QWidget;
    m_railLayout = new QVBoxLayout(m_railContent);
    m_railLayout->setContentsMargins(18, 28, 18, 40);
    m_railLayout->setSpacing(0);
    QScrollArea *railScroll = scrollColumn(m_railContent, false);
    railScroll->setObjectName(QStringLiteral("lessonRail"));
    railScroll->setFixedWidth(railWidth);
    row->addWidget(railScroll);
    row->addWidget(divider());

    // The article keeps to the leading side of its column, at most 660 wide, padded around.
    auto *page = new QWidget;
    auto *pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(46, 30, 46, 60);
    pageRow->setSpacing(0);
    auto *column = new QWidget;
    column->setMaximumWidth(articleMaxWidth);
    m_articleLayout = new QVBoxLayout(column);
    m_articleLayout->setContentsMargins(0, 0, 0, 0);
    m_articleLayout->setSpacing(0);
    // The column takes the stretch up to its maximum width. The zero stretch after it takes
    // whatever is left, which keeps the article on the leading side.
    pageRow->addWidget(column, 1, Qt::AlignTop);
    pageRow->addStretch(0);
    m_articleScroll = scrollColumn(page, true);
    m_articleScroll->setObjectName(QStringLiteral("lessonArticle"));
    row->addWidget(m_articleScroll, 1);

    m_panelDivider = divider();
    row->addWidget(m_panelDivider);
    m_panelColumn = new QWidget;
    m_panelColumn->setObjectName(QStringLiteral("lessonPanelColumn"));
    m_panelColumn->setFixedWidth(panelWidth);
    auto *columnLayout = new QVBoxLayout(m_panelColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_panelColumn);

    // Over the whole row, along the trailing edge; placed by hand on every resize.
    m_panelOverlay = new QWidget(this);
    m_panelOverlay->setObjectName(QStringLiteral("lessonPanelOverlay"));
    fillBackground(m_panelOverlay, Organic::bg);
    auto *overlayLayout = new QVBoxLayout(m_panelOverlay);
    overlayLayout->setContentsMargins(0, 0, 0, 0);
    // The shadow is a sibling of the overlay rather than its child, so it can paint outside the
    // overlay's rectangle, over the article.
    m_overlayShadow = new OverlayShadow(this);
    m_overlayShadow->hide();
    m_panelOverlay->hide();

    auto *back = new QShortcut(QKeySequence(QStringLiteral("Ctrl+[")), this);
    back->setContext(Qt::WindowShortcut); // only a visible screen (the top of the stack) takes it
    connect(back, &QShortcut::activated, this, &LessonView::backToCourse);
    m_overlayShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+I")), this);
    m_overlayShortcut->setContext(Qt::WindowShortcut);
    connect(m_overlayShortcut, &QShortcut::activated, this, &LessonView::togglePanelOverlay);

    // Every store change re-runs both the rail and the article rendering.
    connect(m_store, &LessonStore::changed, this, &LessonView::render);
    // The rail widgets must exist before render(), because renderRail() only sets their texts. The
    // narrow flag is taken from the current width before applyLayout() reads it.
    buildRail();
    m_narrow = width() < m_narrowThreshold;
    render();
    applyLayout();
}

LessonView::~LessonView() = default;

// Only a show requested by the application starts a load, not one from the window system. A task
// still running is left to finish instead of being doubled.
void LessonView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous() && !m_taskRunning)
        runLoad(++m_taskSerial);
}

// Bumping the serial orphans the running task: when its await returns, the serial check fails and
// it leaves the flag alone. The flag is cleared here at once so the next show starts a fresh load.
void LessonView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous() && m_taskRunning) {
        ++m_taskSerial;
        m_taskRunning = false;
        m_store->cancelWork();
    }
}

void LessonView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool narrow = width() < m_narrowThreshold;
    if (narrow != m_narrow) {
        m_narrow = narrow;
        applyLayout();
    }
    placeOverlay();
}

// The selection belongs to the article being replaced, so it is cleared first. The QPointer guards
// against the view being destroyed while the load is awaited. For example: show starts serial 1;
// hide bumps the serial to 2; show starts serial 3. When task 1 returns, 1 ≠ 3, so it does not
// touch the flag that task 3 now owns.
QCoro::Task<void> LessonView::runLoad(qint64 serial)
{
    m_taskRunning = true;
    QPointer<LessonView> self(this);
    m_selection.clear();
    const QString id = m_lessonId;
    // A load of this id that the screen's going away cancelled left nothing on show: this
    // showing runs it again.
    const bool resume = m_store->loadedId() == id && m_store->state().isIdle();
    co_await m_store->load(id, resume);
    if (self && serial == m_taskSerial)
        m_taskRunning = false;
}

// While hidden, no load starts here. Clearing the flag lets the next showEvent load the new id.
// render() runs at once so the rail's open row moves before the load completes.
void LessonView::showLesson(const QString &lessonId)
{
    if (lessonId == m_lessonId)
        return;
    m_lessonId = lessonId;
    if (isVisible())
        runLoad(++m_taskSerial);
    else
        m_taskRunning = false;
    render();
}

// Leaves m_taskRunning and m_taskSerial untouched, so the screen's own load bookkeeping does not
// see this load.
void LessonView::retry()
{
    // A short task of its own, apart from the screen's load task.
    m_store->load(m_lessonId, true);
}

// Only rewrites the shell's path. m_lessonId does not change here; the view switches lessons when
// the shell hands it the new id through showLesson().
void LessonView::navigate(const QString &lessonId)
{
    if (lessonId == m_lessonId)
        return;
    std::vector<DetailRoute> path = m_shell.path();
    if (path.empty())
        path.push_back(DetailRoute::lesson(lessonId));
    else
        path.back() = DetailRoute::lesson(lessonId);
    m_shell.setPath(std::move(path));
}

// The course id comes from the loaded lesson first, then from the store's course. With neither,
// the user lands on the course list instead.
void LessonView::backToCourse()
{
    std::optional<QString> courseId;
    if (const Lesson *lesson = m_store->state().value())
        courseId = lesson->courseId;
    else if (m_store->course())
        courseId = m_store->course()->id;
    if (!courseId) {
        m_shell.select(AppDestination::Courses);
        return;
    }
    ShellStore &shell = m_shell; // this screen may be gone once the destination changes
    if (shell.destination() != AppDestination::Courses)
        shell.select(AppDestination::Courses);
    // The path is replaced by a single course route, dropping any lesson routes above it.
    shell.setPath({DetailRoute::course(*courseId)});
}

// Only records the flag; applyLayout() shows the overlay only while narrow. A flag set while wide
// takes effect once the view turns narrow.
void LessonView::setPanelOverlayVisible(bool visible)
{
    if (visible == m_panelOverlayVisible)
        return;
    m_panelOverlayVisible = visible;
    applyLayout();
}

// Both containers are emptied so panels from the old factory go away. applyLayout() then refills a
// visible column, because its layout is now empty.
void LessonView::setPanelFactory(PanelFactory factory)
{
    m_panelFactory = std::move(factory);
    emptyContainer(m_panelColumn);
    emptyContainer(m_panelOverlay);
    applyLayout();
}

// The course id prefers the loaded lesson, while the course name prefers the store's course. Each
// falls back to the other source.
LessonView::PanelContext LessonView::panelContext(bool showsClose) const
{
    PanelContext context;
    context.lessonId = m_lessonId;
    const Lesson *lesson = m_store->state().value();
    if (lesson)
        context.courseId = lesson->courseId;
    else if (m_store->course())
        context.courseId = m_store->course()->id;
    if (m_store->course())
        context.courseName = m_store->course()->name;
    else if (lesson)
        context.courseName = lesson->courseName;
    // The close callback holds a QPointer, so a panel that calls it after the view is gone does
    // nothing.
    if (showsClose) {
        QPointer<LessonView> self(const_cast<LessonView *>(this));
        context.onClose = [self] {
            if (self)
                self->setPanelOverlayVisible(false);
        };
    }
    return context;
}

void LessonView::render()
{
    renderRail();
    renderArticle();
}

// Builds the rail's fixed widgets once. renderRail() later only changes their texts and the
// outline rows.
void LessonView::buildRail()
{
    auto *back = new PillButton(QStringLiteral("返回课程"), QStringLiteral("arrow.left"), PillButton::Style::Ghost,
                                PillButton::Size::Compact);
    back->setObjectName(QStringLiteral("backToCourse"));
    back->setToolTip(QStringLiteral("返回课程（Ctrl+[）"));
    connect(back, &QAbstractButton::clicked, this, &LessonView::backToCourse);
    auto *backRow = new QHBoxLayout;
    backRow->setContentsMargins(0, 0, 0, 16);
    backRow->addWidget(back);
    backRow->addStretch(1);
    m_railLayout->addLayout(backRow);

    m_railCode = new Eyebrow(QStringLiteral("课程"), Organic::neutral600);
    m_railLayout->addWidget(m_railCode);
    m_railTitle = new SpacedText(outlineLoadingText, OrganicFont::body(15, QFont::Bold), Organic::text, 3);
    m_railTitle->setObjectName(QStringLiteral("railCourseTitle"));
    m_railLayout->addSpacing(5);
    m_railLayout->addWidget(m_railTitle);
    m_railLayout->addSpacing(18);

    // The last row keeps the gap the rows keep between them.
    m_outline = new KeyedColumn(3);
    m_outline->setContentsMargins(0, 0, 0, 3);
    m_railLayout->addWidget(m_outline);
    m_outlineNote = plainLabel(outlineLoadingText, OrganicFont::body(12.5), Organic::neutral600, true);
    m_railLayout->addWidget(m_outlineNote);
    m_railLayout->addStretch(1);
}

// The title falls back in order: the store's course name, the lesson's courseName, the lesson's
// embedded course, and finally the loading text.
void LessonView::renderRail()
{
    const std::optional<Course> &course = m_store->course();
    const Lesson *lesson = m_store->state().value();
    m_railCode->setText(course ? course->code : QStringLiteral("课程"));

    QString title = outlineLoadingText;
    if (course)
        title = course->name;
    else if (lesson && lesson->courseName)
        title = *lesson->courseName;
    else if (lesson && lesson->course)
        title = lesson->course->name;
    m_railTitle->setText(title);

    // A row is kept by its lesson across reloads and moves to another lesson, and redrawn only
    // when what it shows changed: its number, title and progress, and whether it is the open one.
    struct Entry
    {
        QString id;
        QString title;
        int index;
        qint64 progress;
        bool active;
        bool operator==(const Entry &) const = default;
    };
    // Numbers are 1-based in outline order. With an outline of three lessons and the second one
    // open, rows are numbered 1, 2 and 3, and only row 2 is active. The open row shows the store's
    // live progress rather than the outline's stored value.
    std::vector<Entry> entries;
    int index = 1;
    for (const Lesson &entry : m_store->outline()) {
        const bool active = entry.id == m_lessonId;
        const qint64 progress = active ? m_store->progress() : entry.progress.value_or(0);
        entries.push_back(Entry{entry.id, entry.title, index++, progress, active});
    }
    // Rows are matched by lesson id: the second function builds a row for a new id, and the third
    // updates an existing row in place.
    m_outline->setRows(
        entries, [](const Entry &entry) { return entry.id; },
        [this](const Entry &entry) {
            // The id is copied out of the entry so the click callback does not refer to the
            // temporary entries vector.
            const QString id = entry.id;
            return new OutlineRow(entry.index, entry.title, std::nullopt, entry.progress, false, entry.active, true,
                                  [this, id] { navigate(id); });
        },
        [](OutlineRow *row, const Entry &entry) {
            row->setLesson(entry.index, entry.title, std::nullopt, entry.progress, false, entry.active);
        });
    // An empty outline hides the rows and shows the note. The note has one text once the course is
    // known and the loading text before that.
    m_outline->setVisible(!entries.empty());
    m_outlineNote->setText(course ? QStringLiteral("这门课还没有其他已发布的课节。") : outlineLoadingText);
    m_outlineNote->setVisible(entries.empty());
}

// Three cases keep the current body. The same lesson, compared by value, only refreshes the
// existing article. A loading placeholder already on show stays. A failure that ErrorState::kept
// accepts for the current body also stays. Any other state discards the old body and builds a new
// one.
void LessonView::renderArticle()
{
    const Loadable<Lesson> &state = m_store->state();
    if (const Lesson *lesson = state.value()) {
        if (m_article && m_article->lesson() == *lesson) {
            m_article->refresh();
            return;
        }
    } else if (!state.isFailed() && m_articleBody && qobject_cast<LoadingState *>(m_articleBody)) {
        return; // the loading placeholder stays as it is
    } else if (state.isFailed() && ErrorState::kept(m_articleBody, state.message())) {
        return;
    }

    // Both pointers are reset together, so article() never points at a discarded widget.
    if (m_articleBody) {
        discardWidget(m_articleBody);
        m_articleBody = nullptr;
        m_article = nullptr;
    }
    if (const Lesson *lesson = state.value()) {
        // The article lives inside this screen; what its texts and buttons report later checks
        // that the screen is still there.
        const QPointer<LessonView> self(this);
        LessonReader reader{*m_store,
                            m_shell,
                            [this] { return m_selection; },
                            [self](const QString &text) {
                                if (self)
                                    self->setSelection(text);
                            },
                            [this] { return m_panelOverlayVisible; },
                            [self] {
                                if (self)
                                    self->togglePanelOverlay();
                            },
                            [this](const Lesson &shown) { return footer(shown); }};
        m_article = new LessonArticle(*lesson, std::move(reader));
        m_article->setNarrow(m_narrow);
        // The article's toggle follows every layoutChanged, including an overlay opened or closed
        // from elsewhere.
        connect(this, &LessonView::layoutChanged, m_article, &LessonArticle::updateToggle);
        m_articleBody = m_article;
    } else if (state.isFailed()) {
        m_articleBody = new ErrorState(state.message(), [this] { retry(); });
    } else {
        m_articleBody = new LoadingState(openingText);
    }
    // The new body always goes into the same article column, which holds nothing else once the old
    // body is discarded.
    m_articleLayout->addWidget(m_articleBody);
    m_articleBody->show();
}

// Finds the lesson in the outline and takes the ids of its neighbours. With outline [a, b, c] and
// lesson c, previous is b and next is none, so the forward button leads to review. A lesson
// missing from the outline gets a disabled back button and the review button.
QWidget *LessonView::footer(const Lesson &lesson)
{
    const std::vector<Lesson> &outline = m_store->outline();
    std::optional<QString> previous;
    std::optional<QString> next;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        if (outline[i].id != lesson.id)
            continue;
        if (i > 0)
            previous = outline[i - 1].id;
        if (i + 1 < outline.size())
            next = outline[i + 1].id;
        break;
    }

    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("lessonFooter"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *back = new PillButton(QStringLiteral("上一节"), std::nullopt, PillButton::Style::Outline);
    back->setEnabled(previous.has_value());
    if (previous)
        connect(back, &QAbstractButton::clicked, this, [this, id = *previous] { navigate(id); });
    layout->addWidget(back);
    PillButton *forward = nullptr;
    if (next) {
        forward = new PillButton(QStringLiteral("下一节"), std::nullopt, PillButton::Style::Ink);
        connect(forward, &QAbstractButton::clicked, this, [this, id = *next] { navigate(id); });
    } else {
        forward = new PillButton(QStringLiteral("完成，去复习"), std::nullopt, PillButton::Style::Ink);
        // The review handler captures the shell, not this view, matching backToCourse(), where
        // changing the destination may remove this screen.
        ShellStore *shell = &m_shell;
        connect(forward, &QAbstractButton::clicked, this, [shell] { shell->select(AppDestination::Review); });
    }
    layout->addWidget(forward);
    layout->addStretch(1);
    return row;
}

// Wide shows the column; narrow shows the overlay only when its flag is set. Visibility is checked
// with isVisibleTo(this), so it is correct even while the view itself is hidden.
void LessonView::applyLayout()
{
    const bool column = !m_narrow;
    const bool overlay = m_narrow && m_panelOverlayVisible;

    m_panelDivider->setVisible(column);
    // The column is rebuilt when it changes visibility, or when it is shown but empty, as after
    // setPanelFactory(). It is emptied when it goes away.
    if (column != m_panelColumn->isVisibleTo(this) || (column && m_panelColumn->layout()->count() == 0)) {
        if (column)
            fillPanelColumn();
        else
            emptyContainer(m_panelColumn);
    }
    m_panelColumn->setVisible(column);

    const bool overlayWasShown = m_panelOverlay->isVisibleTo(this);
    // An entrance still under way ends where it is: its fade goes with it.
    const bool wasEntering = m_panelOverlay->graphicsEffect() != nullptr;
    // Any entrance animation is stopped before the effect is removed. Removing the effect deletes
    // it, and the animation's handler writes to that effect.
    if (overlay != overlayWasShown) {
        if (auto *entering = m_panelOverlay->findChild<QVariantAnimation *>(QStringLiteral("overlayEntrance"),
                                                                            Qt::FindDirectChildrenOnly))
            entering->stop();
        m_panelOverlay->setGraphicsEffect(nullptr);
    }
    if (overlay && !overlayWasShown) {
        fillPanelOverlay();
        placeOverlay();
        // The shadow is raised first and the panel after it, so the panel stacks above its own
        // shadow and both sit above the row.
        m_overlayShadow->show();
        m_overlayShadow->raise();
        m_panelOverlay->show();
        m_panelOverlay->raise();
        if (!ReduceMotion::isOn() && isVisible()) {
            // Slides in from the trailing edge as it fades in; what is shown does not wait for it.
            // The fade renders the panel off screen, so its effect lasts only as long as the slide.
            auto *fade = new QGraphicsOpacityEffect(m_panelOverlay);
            fade->setOpacity(0);
            m_panelOverlay->setGraphicsEffect(fade);
            auto *slide = new QVariantAnimation(m_panelOverlay);
            slide->setObjectName(QStringLiteral("overlayEntrance"));
            slide->setDuration(overlayAnimationMs);
            slide->setEasingCurve(QEasingCurve::OutCubic);
            slide->setStartValue(0.0);
            slide->setEndValue(1.0);
            QWidget *panel = m_panelOverlay;
            QWidget *shadow = m_overlayShadow;
            // x runs from width() down to width() − panelWidth, with the shadow kept flush to its
            // left. For example, with the view 900 wide and progress 0.25, x = 900 − 87 = 813.
            connect(slide, &QVariantAnimation::valueChanged, panel, [this, panel, shadow, fade](const QVariant &value) {
                const double progress = value.toDouble();
                const int x = width() - int(progress * panelWidth);
                panel->move(x, 0);
                shadow->move(x - shadow->width(), 0);
                fade->setOpacity(progress);
            });
            // Dropping the effect when the slide finishes stops the panel from being rendered off
            // screen on every later update.
            connect(slide, &QAbstractAnimation::finished, panel, [panel] { panel->setGraphicsEffect(nullptr); });
            slide->start(QAbstractAnimation::DeleteWhenStopped);
        }
    } else if (!overlay && overlayWasShown) {
        // No departing picture is taken if the overlay was still entering; it disappears at once.
        if (!ReduceMotion::isOn() && isVisible() && !wasEntering)
            new LeavingOverlay(this, m_panelOverlay->grab(), m_panelOverlay->pos());
        m_panelOverlay->hide();
        m_overlayShadow->hide();
        // The overlay's panel is not kept while hidden; the next opening builds a new one through
        // fillPanelOverlay().
        emptyContainer(m_panelOverlay);
    }

    // The overlay shortcut works only while narrow, when the overlay can actually show. The signal
    // is emitted on every call, even when nothing changed.
    m_overlayShortcut->setEnabled(m_narrow);
    if (m_article)
        m_article->setNarrow(m_narrow);
    Q_EMIT layoutChanged();
}

// Places the overlay flush with the trailing edge at full height, with the shadow strip just left
// of it. For example, with width 900 and a shadow radius of 24, the overlay spans 552–900 and the
// shadow spans 528–552. This runs on every resize, even while both are hidden.
void LessonView::placeOverlay()
{
    m_panelOverlay->setGeometry(width() - panelWidth, 0, panelWidth, height());
    const int reach = int(Organic::shadowLg.radius);
    m_overlayShadow->setGeometry(width() - panelWidth - reach, 0, reach, height());
}

// The factory gets the container as the panel's parent. A null return or no factory leaves the
// column empty, and applyLayout() will try again on its next pass.
void LessonView::fillPanelColumn()
{
    emptyContainer(m_panelColumn);
    if (m_panelFactory) {
        if (QWidget *panel = m_panelFactory(panelContext(false), m_panelColumn)) {
            m_panelColumn->layout()->addWidget(panel);
            panel->show();
        }
    }
}

// Same as the column, but with a context that carries the close callback.
void LessonView::fillPanelOverlay()
{
    emptyContainer(m_panelOverlay);
    if (m_panelFactory) {
        if (QWidget *panel = m_panelFactory(panelContext(true), m_panelOverlay)) {
            m_panelOverlay->layout()->addWidget(panel);
            panel->show();
        }
    }
}

void LessonView::emptyContainer(QWidget *container)
{
    clearLayout(container->layout());
}
