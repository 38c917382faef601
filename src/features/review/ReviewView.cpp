/*
 * Runs the review screen: a header with progress, counter and close button, two notice boxes, and
 * a LoadableBody whose content is rebuilt from the ReviewStore. Every store change calls render,
 * which refreshes the header and notices and rebuilds the body only when the content kind, card
 * index or round has moved; otherwise it only turns the card. Keys and clicks go through flip and
 * pick, which check the store before acting. Grades run as detached tasks that keep the store, and
 * the pointers into the body are reset on every rebuild.
 */
#include "features/review/ReviewView.h"

#include "app/ReduceMotion.h"
#include "app/ShellStore.h"
#include "app/SleepClock.h"
#include "design/AccessibleHidden.h"
#include "design/Discard.h"
#include "design/EmptyState.h"
#include "design/ErrorState.h"
#include "design/Eyebrow.h"
#include "design/LoadableBody.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicMotion.h"
#include "design/OrganicProgressBar.h"
#include "design/PlainLabel.h"
#include "design/ScreenScroll.h"
#include "design/SpacedText.h"
#include "design/SurfaceWidget.h"
#include "design/text/DrawableText.h"
#include "features/review/ReviewCardView.h"
#include "features/review/ReviewControls.h"
#include "features/review/ReviewSchedule.h"
#include "features/review/ReviewStore.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <qcoro/qcorotask.h>

namespace {

// Duration of the fade-and-rise when the next card, or the round's end, replaces the card just
// graded.
constexpr int cardTransitionMs = 250;

// One grade, from the tile or the key to the service and, after the round's last request, the
// badges. It keeps the store and knows no widget, so it runs to its end when the screen has gone
// meanwhile.
QCoro::Task<void> gradeInBackground(Outliving<ReviewStore>::Keep store, QPointer<ShellStore> shell, ReviewGrade grade)
{
    // Waits until this grade's report has settled; the store itself catches a failed or cancelled
    // request.
    co_await store->grade(grade);
    // Null when the shell is gone by the time the report settles; the badges are then left alone.
    ShellStore *badges = shell.data();
    // Only the report settling last in a finished round refreshes: with three grades in flight,
    // the first two to settle still see pendingWrites above 0. A new round loaded meanwhile makes
    // isDone false, so no refresh then.
    if (badges && store->isDone() && store->pendingWrites() == 0)
        co_await badges->refreshBadges();
}

// Builds a tinted notice surface and hands its text label back through `label`, which the caller
// then names and fills.
QWidget *noticeBox(SpacedText *&label)
{
    auto *box = new SurfaceWidget(Organic::accent200, 18);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(Space::m, Space::m, Space::m, Space::m);
    label = new SpacedText(QString(), OrganicFont::body(TextSize::caption, QFont::DemiBold), Organic::accent800, 3);
    layout->addWidget(label);
    return box;
}

// A widget with `top` points of room above `inner`.
QWidget *withSpaceAbove(QWidget *inner, int top, int bottom = 0)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, top, 0, bottom);
    layout->setSpacing(0);
    layout->addWidget(inner);
    return box;
}

// The round's end badge: a filled circle with the party popper.
class DoneBadge : public QWidget
{
public:
    DoneBadge()
    {
        // Fixed at 120 by 120, so the painted circle stays round whatever the layout offers.
        setFixedSize(120, 120);
        setObjectName(QStringLiteral("reviewDoneBadge"));
        hideFromAccessibility(this); // it decorates; the title says the round is done
    }

    // The party popper, or nothing where no installed font has it: the circle stays plain
    // rather than show an empty box.
    QString face() const { return drawableText(QStringLiteral("🎉"), faceFont()); }

protected:
    QFont faceFont() const
    {
        QFont font = this->font();
        font.setPointSizeF(OrganicFont::qtPointSize(48));
        return font;
    }

    // Fills the whole widget with the accent circle, then centres the face on it in white; an
    // empty face leaves the plain circle.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Organic::accent);
        painter.drawEllipse(QRectF(rect()));
        painter.setFont(faceFont());
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, face());
    }
};

// Starts a row with a leading stretch; callers add their buttons and then a trailing stretch,
// which centres them.
QHBoxLayout *centredRow(int spacing)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(spacing);
    row->addStretch(1);
    return row;
}

} // namespace

const QString ReviewView::loadingText = QStringLiteral("正在挑今天该复习的卡片…");
const QString ReviewView::selfGradeNoticeText =
    QStringLiteral("复习结果校验异常：服务端没有采纳「熟了」。本轮掌握度可能不准确，请稍后重试。");

QString ReviewView::syncFailureNoticeText(int failures)
{
    return QStringLiteral("有 %1 张卡片的评分未同步；对应卡片仍会保留在后续队列中。").arg(failures);
}

ReviewView::ReviewView(ShellStore &shell, QWidget *parent)
    : ReviewView(shell, SleepClock::monotonic(), parent)
{}

ReviewView::ReviewView(ShellStore &shell, SleepClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_clock(clock)
{
    // Focus by Tab and by the screen itself (after every change), never by a click: a click
    // inside the screen leaves the keyboard where it was, so the close button can yield to a
    // text field that holds it.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("复习"));

    const ScreenScroll::Filled filled = ScreenScroll::fill(this, 760);
    m_scroll = filled.scroll;
    m_scroll->setObjectName(QStringLiteral("reviewScroll"));
    // The scroll area never takes the keyboard: Space and the arrows belong to the round.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The viewport is a widget of its own and needs the same policy.
    m_scroll->viewport()->setFocusPolicy(Qt::NoFocus);
    QVBoxLayout *stack = filled.column;

    auto *header = new QHBoxLayout;
    header->setSpacing(Space::l);
    auto *titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(Space::xsPlus);
    titleColumn->addWidget(new Eyebrow(QStringLiteral("空格翻面 · ← → 评分"), Organic::sage700));
    m_progress = new OrganicProgressBar(0, 10, Organic::accent, Organic::neutral200);
    m_progress->setObjectName(QStringLiteral("reviewProgress"));
    m_progress->setAccessibleName(QStringLiteral("复习进度"));
    titleColumn->addWidget(m_progress);
    header->addLayout(titleColumn, 1);
    m_counter = plainLabel(QStringLiteral("0/0"), OrganicFont::heading(18), Organic::accent700);
    m_counter->setObjectName(QStringLiteral("reviewCounter"));
    hideFromAccessibility(m_counter); // the progress bar says it
    header->addWidget(m_counter);
    m_close = new ReviewCloseButton;
    m_close->setObjectName(QStringLiteral("reviewClose"));
    header->addWidget(m_close);
    stack->addLayout(header);

    m_selfGradeBox = withSpaceAbove(noticeBox(m_selfGradeNotice), Space::mPlus);
    m_selfGradeNotice->setObjectName(QStringLiteral("reviewSelfGradeNotice"));
    m_selfGradeNotice->setText(selfGradeNoticeText);
    m_selfGradeBox->hide();
    stack->addWidget(m_selfGradeBox);
    m_syncBox = withSpaceAbove(noticeBox(m_syncNotice), Space::mPlus);
    m_syncNotice->setObjectName(QStringLiteral("reviewSyncNotice"));
    m_syncBox->hide();
    stack->addWidget(m_syncBox);

    // Retry in the failure state reloads; the empty state takes its buttons from emptyActions.
    m_body = new LoadableBody(loadingText, [this] { startLoad(); });
    m_body->setEmpty(QStringLiteral("今天没有到期的卡片"),
                     QStringLiteral("学完新课节后，知识点会自动排进明天的复习队列。"),
                     [this] { return emptyActions(); });
    m_body->setTopInset(LoadableBody::Phase::Loading, 60);
    m_body->setTopInset(LoadableBody::Phase::Failed, 60);
    m_body->setTopInset(LoadableBody::Phase::Empty, 40);
    stack->addWidget(m_body);
    stack->addStretch(1);

    connect(m_close, &ReviewCloseButton::closeRequested, this, [this] { m_shell.select(AppDestination::Home); });
    // Connected before the first render, so every later store change, including reports settling
    // in the background, redraws.
    connect(m_store.get(), &ReviewStore::changed, this, &ReviewView::render);
    showContent(Content::Loading);
    render();
}

ReviewView::~ReviewView()
{
    // The load belongs to the screen; grades still in flight keep the store until they settle.
    m_store->cancelLoad();
    // The store can outlive this screen through grade tasks that keep it, so its signals are cut
    // here, before the screen's members are destroyed.
    disconnect(m_store.get(), nullptr, this, nullptr);
}

void ReviewView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    focusSoon();
    // Loads on the first show only, and not when the store already holds cards; later shows only
    // take the focus back.
    if (!m_loadedOnce && !m_store->state().isLoaded()) {
        m_loadedOnce = true;
        startLoad();
    }
}

void ReviewView::startLoad()
{
    // The store ends the load when it goes; the screen cancels it when it goes first.
    m_store->load();
}

// The timer is bound to this screen, so a screen destroyed within the 40 ms never gets the call.
void ReviewView::focusSoon()
{
    // After the click that brought the change has finished with its control.
    QTimer::singleShot(40, this, [this] { setFocus(Qt::OtherFocusReason); });
}

void ReviewView::flip()
{
    // Checked here too, so a flip the store would ignore also skips the focus change.
    const bool turnable = m_store->current() && !m_store->flipped();
    if (!turnable)
        return;
    m_store->flip();
    focusSoon();
}

void ReviewView::pick(ReviewGrade grade)
{
    // Nothing to grade unless a turned card is in front; then no task is started at all.
    if (!m_store->current() || !m_store->flipped())
        return;
    // Not awaited: the task keeps the store alive through Outliving and reaches the shell only
    // through a QPointer, so it can run on after this screen is destroyed.
    gradeInBackground(m_store.keep(), QPointer<ShellStore>(&m_shell), grade);
}

bool ReviewView::pickByKey(ReviewGrade grade)
{
    // False leaves the key unaccepted, so it travels on to the window when there is no turned
    // card.
    if (!m_store->current() || !m_store->flipped())
        return false;
    pick(grade);
    return true;
}

void ReviewView::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event); // ignored: the key goes on to the window
}

bool ReviewView::handleKey(QKeyEvent *event)
{
    // The keypad flag is dropped so arrows and Space from a keypad count as plain keys; any other
    // held modifier, e.g. Shift with →, passes the key on.
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    if (held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Escape:
        m_shell.select(AppDestination::Home);
        return true;
    case Qt::Key_Space:
        // Space is consumed only for an unturned card; on a turned card, at the round's end or
        // while loading it goes on to the window.
        if (!m_store->current() || m_store->flipped())
            return false;
        flip();
        return true;
    case Qt::Key_Left:
        return pickByKey(ReviewGrade::Again);
    case Qt::Key_Down:
        return pickByKey(ReviewGrade::Hard);
    case Qt::Key_Right:
        return pickByKey(ReviewGrade::Good);
    default:
        return false;
    }
}

void ReviewView::render()
{
    const ReviewStore &store = *m_store;
    m_counter->setText(store.counterText());
    m_progress->setAnimationEnabled(!ReduceMotion::isOn());
    m_progress->setValue(store.progress());

    // The header notices belong to the card in front; at the round's end the done screen carries
    // its own notice, and while loading or empty neither shows.
    const bool active = store.current() != nullptr;
    const bool selfGrade = active && store.selfGradeIgnored();
    const bool failures = active && store.syncFailures() >= 1;
    m_selfGradeBox->setVisible(selfGrade);
    m_syncNotice->setText(syncFailureNoticeText(store.syncFailures()));
    // Less room above the sync notice when the self-grade notice already stands over it: 8 instead
    // of 14.
    m_syncBox->layout()->setContentsMargins(0, selfGrade ? 8 : 14, 0, 0);
    m_syncBox->setVisible(failures);

    // A failed load wins over everything; otherwise a loaded round is Empty with no cards, Active
    // with a card in front, and Done when every card is graded.
    Content content = Content::Loading;
    if (store.state().isFailed())
        content = Content::Failed;
    else if (store.state().isLoaded())
        content = store.cardCount() == 0 ? Content::Empty : active ? Content::Active : Content::Done;

    const bool sameRound = store.round() == m_shownRound;
    // The body is rebuilt only when the content kind, the card index or the round differs from
    // what was last shown; turning a card changes none of these.
    if (content != m_content || store.index() != m_shownIndex || !sameRound) {
        const bool movedOn = store.index() != m_shownIndex;
        // Animates only a move away from a card within the same round: grading card 3 of 3 takes
        // the index from 2 to 3, which shows Done with the same fade-in. A new round does not
        // animate.
        const bool nextCard = sameRound && movedOn && m_content == Content::Active;
        showContent(content);
        // Back to the screen after every move, whatever control the click went to.
        if (movedOn)
            focusSoon();
        if (nextCard && !ReduceMotion::isOn() && m_contentWidget) {
            ++m_transitions;
            appear(m_contentWidget, cardTransitionMs);
        }
    } else if (content == Content::Active && store.flipped() && m_card && !m_card->isTurned()) {
        const bool animated = !ReduceMotion::isOn();
        m_card->turn(animated);
        showGradeControls(animated);
    }
    // Refreshed on every render while Done, since sync failures keep arriving as reports settle
    // after the last grade.
    if (content == Content::Done && m_summary) {
        m_summary->setText(store.summaryText());
        // The notice box sits in its spacing wrapper.
        m_doneNotice->parentWidget()->parentWidget()->setVisible(store.selfGradeIgnored());
    }
}

void ReviewView::showContent(Content content)
{
    // The old content's parts leave the widget tree with the rebuild, so every pointer into them
    // is cleared first.
    m_contentWidget = nullptr;
    m_card = nullptr;
    m_controlsHost = nullptr;
    m_flip = nullptr;
    m_tiles.clear();
    m_doneTitle = nullptr;
    m_summary = nullptr;
    m_doneNotice = nullptr;

    m_content = content;
    m_shownIndex = m_store->index();
    m_shownRound = m_store->round();

    // Loading, failed and empty follow the store's state; a loaded round with cards is the
    // screen's own: the card in front, or the round's end.
    m_body->show(m_store->state(), [](const ReviewStore::Cards &cards) { return cards.empty(); });
    if (LoadingState *loading = m_body->loadingState())
        loading->setObjectName(QStringLiteral("reviewLoading"));
    if (ErrorState *error = m_body->errorState()) {
        error->setObjectName(QStringLiteral("reviewError"));
        // The retry button takes no focus, keeping the keyboard with the screen.
        if (error->retryButton())
            error->retryButton()->setFocusPolicy(Qt::NoFocus);
    }
    if (EmptyState *empty = m_body->emptyState())
        empty->setObjectName(QStringLiteral("reviewEmpty"));
    // Only Active and Done put this screen's own widgets into the body; the other states come from
    // LoadableBody itself.
    if (content == Content::Active || content == Content::Done) {
        m_body->renderContent([this, content](QVBoxLayout *column) {
            m_contentWidget = content == Content::Active ? activeContent() : withSpaceAbove(doneContent(), 70, 70);
            column->addWidget(m_contentWidget);
        });
    }
}

QWidget *ReviewView::activeContent()
{
    const ReviewCard *card = m_store->current();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, Space::xl, 0, 0);
    column->setSpacing(0);
    m_card = new ReviewCardView(*card, m_clock.now());
    m_card->setObjectName(QStringLiteral("reviewCard"));
    connect(m_card, &ReviewCardView::turnRequested, this, &ReviewView::flip);
    column->addWidget(m_card);
    m_controlsHost = new QVBoxLayout;
    m_controlsHost->setContentsMargins(0, Space::l, 0, 0);
    column->addLayout(m_controlsHost);
    // A card already turned when its content is rebuilt comes back turned, with its tiles and
    // without animation.
    if (m_store->flipped()) {
        m_card->turn(false);
        showGradeControls(false);
    } else {
        m_flip = new ReviewFlipButton;
        m_flip->setObjectName(QStringLiteral("reviewFlip"));
        connect(m_flip, &QAbstractButton::clicked, this, &ReviewView::flip);
        m_controlsHost->addWidget(m_flip);
    }
    return box;
}

void ReviewView::showGradeControls(bool animated)
{
    // Runs once per card: without a host no card is shown, and existing tiles mean the controls
    // are already up.
    if (!m_controlsHost || !m_tiles.empty())
        return;
    // The flip button goes first, so the tiles take its place in the host.
    discardWidget(m_flip);
    m_flip = nullptr;
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::m);
    // The streak feeds each tile's predicted interval; with no streak Again and Hard read 明天 and
    // Good reads 3 天后.
    const std::optional<qint64> streak = m_store->current() ? m_store->current()->item.streak : std::nullopt;
    for (const ReviewGrade grade : ReviewGrades::all) {
        const QString next = ReviewSchedule::nextText(ReviewSchedule::nextIntervalDays(streak, grade));
        auto *tile = new ReviewGradeTile(grade, next);
        tile->setObjectName(QStringLiteral("reviewGrade%1").arg(int(grade)));
        connect(tile, &QAbstractButton::clicked, this, [this, grade] { pick(grade); });
        layout->addWidget(tile, 1);
        m_tiles.push_back(tile);
    }
    m_controlsHost->addWidget(row);
    // Uses the card view's answer transition time, so the tiles come in alongside the turned card.
    if (animated)
        appear(row, ReviewCardView::answerTransitionMs);
}

QWidget *ReviewView::emptyActions()
{
    auto *box = new QWidget;
    QHBoxLayout *row = centredRow(Space::m);
    row->setContentsMargins(0, 0, 0, 0);
    box->setLayout(row);
    auto *courses = new ReviewActionButton(QStringLiteral("去上课"), ReviewActionButton::Style::Ink);
    courses->setObjectName(QStringLiteral("reviewToCourses"));
    auto *home = new ReviewActionButton(QStringLiteral("回首页"), ReviewActionButton::Style::Outline);
    home->setObjectName(QStringLiteral("reviewToHome"));
    connect(courses, &QAbstractButton::clicked, this, [this] { m_shell.select(AppDestination::Courses); });
    connect(home, &QAbstractButton::clicked, this, [this] { m_shell.select(AppDestination::Home); });
    row->addWidget(courses);
    row->addWidget(home);
    // Trailing stretch matching centredRow's leading one keeps both buttons centred.
    row->addStretch(1);
    return box;
}

QWidget *ReviewView::doneContent()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *badge = new DoneBadge;
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(Space::xl);
    m_doneTitle = plainLabel(QStringLiteral("这一轮清空了！"), OrganicFont::heading(32), Organic::text);
    m_doneTitle->setObjectName(QStringLiteral("reviewDoneTitle"));
    column->addWidget(m_doneTitle, 0, Qt::AlignHCenter);
    column->addSpacing(Space::sPlus);
    m_summary = new SpacedText(m_store->summaryText(), OrganicFont::body(TextSize::lead), Organic::neutral700, 4);
    m_summary->setObjectName(QStringLiteral("reviewSummary"));
    m_summary->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_summary);
    QWidget *noticeSurface = noticeBox(m_doneNotice);
    m_doneNotice->setObjectName(QStringLiteral("reviewDoneNotice"));
    m_doneNotice->setText(selfGradeNoticeText);
    // Capped at 520 wide yet free to expand, so it fills narrow widths and sits centred between
    // the row's two stretches on wide ones.
    noticeSurface->setMaximumWidth(520);
    noticeSurface->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *notice = new QWidget;
    auto *noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(0, Space::l, 0, 0);
    noticeRow->addStretch(0);
    noticeRow->addWidget(noticeSurface, 1);
    noticeRow->addStretch(0);
    // Shown only when a grade reported as good came back not correct; render updates it as late
    // reports settle.
    notice->setVisible(m_store->selfGradeIgnored());
    column->addWidget(notice);
    column->addSpacing(Space::xl);
    QHBoxLayout *row = centredRow(Space::m);
    auto *again = new ReviewActionButton(QStringLiteral("再来一轮"), ReviewActionButton::Style::Ink);
    again->setObjectName(QStringLiteral("reviewAgain"));
    again->setToolTip(QStringLiteral("重新载入今天到期的卡片"));
    auto *home = new ReviewActionButton(QStringLiteral("回首页"), ReviewActionButton::Style::Outline);
    home->setObjectName(QStringLiteral("reviewToHome"));
    // Another round reloads today's cards; the store's load resets the counters and moves the
    // round on.
    connect(again, &QAbstractButton::clicked, this, [this] { startLoad(); });
    connect(home, &QAbstractButton::clicked, this, [this] { m_shell.select(AppDestination::Home); });
    row->addWidget(again);
    row->addWidget(home);
    row->addStretch(1);
    column->addLayout(row);
    return box;
}

void ReviewView::appear(QWidget *widget, int durationMs)
{
    // Starts the widget invisible and 14 points low; the animation is parented to the widget, so
    // it goes with it if the widget is discarded first.
    auto *fade = new QGraphicsOpacityEffect(widget);
    fade->setOpacity(0);
    widget->setGraphicsEffect(fade);
    const QMargins rest = widget->layout() ? widget->layout()->contentsMargins() : QMargins();
    auto *animation = new QVariantAnimation(widget);
    animation->setDuration(durationMs);
    animation->setEasingCurve(OrganicMotion::easeOut());
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // At t = 0.5 the widget is half opaque and 7 points below its resting place.
    connect(animation, &QVariantAnimation::valueChanged, widget, [widget, fade, rest](const QVariant &value) {
        const qreal t = value.toReal();
        fade->setOpacity(t);
        // Rises into place from 14 pt below.
        if (widget->layout())
            widget->layout()->setContentsMargins(rest.left(), rest.top() + int(std::lround(14 * (1 - t))), rest.right(),
                                                 rest.bottom());
    });
    // Removing the effect leaves the widget painting normally again, and the margins land exactly
    // on their rest value whatever the last rounding was.
    connect(animation, &QVariantAnimation::finished, widget, [widget, rest] {
        widget->setGraphicsEffect(nullptr);
        if (widget->layout())
            widget->layout()->setContentsMargins(rest);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
