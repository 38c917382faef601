/*
 * Builds the three-step first-run screen and its capsule step indicator. The constructor lays a
 * painted backdrop under a scroll area that holds a fixed-width column: a header with the brand
 * and the user's e-mail, then the card. buildCard fills the card's StepTransition with the profile
 * form, the programme and year page, and the Moodle connect flow. setStep clamps and stores the
 * step, and render pushes it to the indicator, counter, title, subtitle and page stack, while
 * renderUser and adoptUser copy the session's user into the labels and choices. Finishing sets
 * m_finishing, shows the loading line and starts a coroutine on the session that is guarded by a
 * QPointer.
 */
#include "features/account/OnboardingView.h"

#include "app/ReduceMotion.h"
#include "design/Avatar.h"
#include "design/Eyebrow.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicMotion.h"
#include "design/OrganicShadowCaster.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/SpacedText.h"
#include "design/StepTransition.h"
#include "design/SurfaceWidget.h"
#include "design/SymbolTile.h"
#include "features/account/AuthComponents.h"
#include "features/account/MoodleConnectFlow.h"
#include "features/account/ProfileIdentityForm.h"
#include "network/APIConfig.h"
#include "network/Session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Used for both the header and the card, so the two share one width and the e-mail label ends at
// the card's right edge.
constexpr int columnWidth = 680;

// The page behind the card: the ground colour with two soft circles around the centre.
class OnboardingBackdrop : public QWidget
{
protected:
    // The circles sit at fixed offsets from the centre, so in a small window they fall partly or
    // wholly outside the widget and are simply clipped.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), Organic::bg);
        const QPointF centre = QRectF(rect()).center();
        painter.setPen(Qt::NoPen);
        // Each setOpacity replaces the one before, so 0.7 applies only to the first circle and 0.8
        // only to the second.
        painter.setOpacity(0.7);
        painter.setBrush(Organic::accent200);
        painter.drawEllipse(centre + QPointF(-520, -300), 260, 260);
        painter.setOpacity(0.8);
        painter.setBrush(Organic::sage200);
        painter.drawEllipse(centre + QPointF(560, 340), 190, 190);
    }
};

// The text gets the layout's stretch, so it takes all the width the check symbol leaves; the
// returned row has no parent until a layout adopts it.
QWidget *permissionLine(const QString &text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(9);
    layout->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"), 14, Organic::sage700), 0, Qt::AlignVCenter);
    layout->addWidget(plainLabel(text, OrganicFont::body(13), Organic::neutral700, true), 1, Qt::AlignVCenter);
    return row;
}

} // namespace

// ---------------------------------------------------------------------------------------------

OnboardingStepIndicator::OnboardingStepIndicator(QWidget *parent)
    : QWidget(parent)
{
    // A fixed height, as the capsules are drawn at a fixed 9 px whatever the widget's width.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (std::size_t i = 0; i < m_animations.size(); ++i) {
        auto *animation = new QVariantAnimation(this);
        animation->setDuration(fillDurationMs);
        animation->setEasingCurve(OrganicMotion::easeOut());
        // Each capsule gets its own animation parented to the widget, and i is captured by value
        // so each lambda writes only its own fill slot before repainting.
        connect(animation, &QVariantAnimation::valueChanged, this, [this, i](const QVariant &value) {
            m_fill[i] = value.toReal();
            update();
        });
        m_animations[i] = animation;
    }
    // Matches the starting state: m_step 0 with only the first capsule full.
    setAccessibleName(QStringLiteral("引导步骤 1/3"));
}

void OnboardingStepIndicator::setStep(int step)
{
    // Setting the same step again returns here, so running animations are left alone.
    if (step == m_step)
        return;
    m_step = step;
    setAccessibleName(QStringLiteral("引导步骤 ") + QString::number(step + 1) + QStringLiteral("/3"));
    for (std::size_t i = 0; i < m_animations.size(); ++i) {
        // Capsules 0 up to step go to full and the rest go to empty. From step 2 to 0, capsules 1
        // and 2 animate back to 0 while capsule 0 is already at 1 and is skipped; a step above 2
        // fills all three and a negative one empties all.
        const qreal target = step >= int(i) ? 1 : 0;
        QVariantAnimation *animation = m_animations[i];
        // Stopped before the comparison, so a running animation cannot overwrite the fill
        // afterwards; a capsule caught halfway restarts from the value it is drawn at now.
        animation->stop();
        if (m_fill[i] == target)
            continue;
        // While hidden, the fill jumps straight to its target, so the indicator is already right
        // when it first shows and no animation runs unseen.
        if (!isVisible()) {
            m_fill[i] = target;
            continue;
        }
        animation->setStartValue(m_fill[i]);
        animation->setEndValue(target);
        animation->start();
    }
    // Repaints for the jumps made while hidden, which no animation reports.
    update();
}

// Mixes by the current fill rather than the step, so mid-animation frames show a blend of the two
// colours.
QColor OnboardingStepIndicator::capsuleColor(int index) const
{
    return Organic::mix(Organic::neutral300, Organic::accent, fill(index));
}

QSize OnboardingStepIndicator::sizeHint() const
{
    return {300, 9};
}

// Three equal capsules with two 8 px gaps; at a width of 300 each is (300 − 16) / 3 ≈ 94.7 px,
// starting at 0, 102.7 and 205.3.
void OnboardingStepIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr qreal spacing = 8;
    const qreal width = (this->width() - spacing * 2) / 3;
    for (int i = 0; i < 3; ++i) {
        QPainterPath capsule;
        // A radius of half the 9 px height makes both ends fully round.
        capsule.addRoundedRect(QRectF(i * (width + spacing), 0, width, 9), 4.5, 4.5);
        painter.fillPath(capsule, capsuleColor(i));
    }
}

// ---------------------------------------------------------------------------------------------

OnboardingView::OnboardingView(Session &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_programme(programmes().value(0))
    , m_year(years().value(1))
{
    // The initialisers default to the first programme and the second year label;
    // QStringList::value gives an empty string when a list is too short.
    auto *layers = new QVBoxLayout(this);
    layers->setContentsMargins(0, 0, 0, 0);
    auto *backdrop = new OnboardingBackdrop;
    layers->addWidget(backdrop);
    auto *backdropLayout = new QVBoxLayout(backdrop);
    backdropLayout->setContentsMargins(0, 0, 0, 0);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget follows the viewport's width, so the stretches on both sides of the
    // column can centre it.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The backdrop shows through; a style sheet here would also restyle every field inside.
    scroll->viewport()->setAutoFillBackground(false);
    backdropLayout->addWidget(scroll);

    auto *content = new QWidget;
    content->setProperty(OrganicShadowCaster::groundProperty, true);
    auto *centred = new QHBoxLayout(content);
    // The stretch before and after the column centres it horizontally.
    centred->setContentsMargins(0, 44, 0, 44);
    centred->addStretch();
    auto *column = new QVBoxLayout;
    column->setSpacing(22);
    centred->addLayout(column);
    centred->addStretch();

    auto *header = new QWidget;
    header->setFixedWidth(columnWidth);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(new AuthBrandLockup(40), 0, Qt::AlignVCenter);
    headerRow->addStretch();
    m_headerEmail = plainLabel(QString(), OrganicFont::body(12), Organic::neutral600);
    headerRow->addWidget(m_headerEmail, 0, Qt::AlignVCenter);
    column->addWidget(header);
    column->addWidget(buildCard());
    // Keeps the header and card at the top when the viewport is taller than they are.
    column->addStretch();
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turns it on

    // renderUser and render come last because they use the labels and pages created above,
    // including those built inside buildCard.
    connect(&m_session, &Session::userChanged, this, &OnboardingView::renderUser);
    renderUser();
    render();
}

QWidget *OnboardingView::buildCard()
{
    // The pages are added in the order 0, 1, 2 that setStep, stepTitle and stepSubtitle rely on.
    const auto [card, column] = authStepCard(columnWidth);

    m_indicator = new OnboardingStepIndicator;
    column->addWidget(m_indicator);
    column->addSpacing(26);
    m_counter = new Eyebrow(QString(), Organic::accent700);
    column->addWidget(m_counter, 0, Qt::AlignLeft);
    column->addSpacing(8);
    m_title = plainLabel(QString(), OrganicFont::heading(34), Organic::text, true);
    column->addWidget(m_title);
    column->addSpacing(8);
    m_subtitle = new SpacedText(QString(), OrganicFont::body(14), Organic::neutral700, 3);
    column->addWidget(m_subtitle);
    column->addSpacing(24);

    m_steps =
        new StepTransition(StepTransition::Edge::Trailing, OrganicMotion::onboardingStepSpring(), Organic::neutral100);
    // The callback given last moves the view on to the programme step.
    m_form = new ProfileIdentityForm(m_session, true, true, QStringLiteral("保存并继续"), true, [this] { setStep(1); });
    m_steps->addPage(m_form);
    m_steps->addPage(buildProgrammeStep());
    m_steps->addPage(buildMoodleStep());
    column->addWidget(m_steps);
    return card;
}

QWidget *OnboardingView::buildProgrammeStep()
{
    const auto [step, column] = authStepPage();

    auto *summary = new SurfaceWidget(Organic::bg, 22);
    auto *summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(14, 14, 14, 14);
    summaryRow->setSpacing(14);
    // Placeholder initials with no image until renderUser fills in the session's user.
    m_summaryAvatar = new Avatar(QStringLiteral("O"), std::nullopt, Organic::sage200, Organic::sage800, 46);
    summaryRow->addWidget(m_summaryAvatar, 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_summaryName = plainLabel(QString(), OrganicFont::body(14.5, QFont::Bold), Organic::text);
    m_summaryEmail = plainLabel(QString(), OrganicFont::body(12), Organic::neutral600);
    names->addWidget(m_summaryName);
    names->addWidget(m_summaryEmail);
    summaryRow->addLayout(names, 1);
    summaryRow->addWidget(
        symbolTile(QStringLiteral("checkmark"), 12, Organic::sage700, Organic::sage200, OrganicSurface::capsule, 30), 0,
        Qt::AlignVCenter);
    column->addWidget(summary);
    column->addSpacing(24);

    column->addWidget(new Eyebrow(QStringLiteral("专业"), Organic::neutral700), 0, Qt::AlignLeft);
    column->addSpacing(10);
    m_programmeChoices = new AuthPillChoices(programmes(), m_programme);
    // The choice is only kept here; it is sent to the session when finish runs.
    connect(m_programmeChoices, &AuthPillChoices::selectionChanged, this,
            [this](const QString &selection) { m_programme = selection; });
    column->addWidget(m_programmeChoices);
    column->addSpacing(22);
    column->addWidget(new Eyebrow(QStringLiteral("年级"), Organic::neutral700), 0, Qt::AlignLeft);
    column->addSpacing(10);
    m_yearChoices = new AuthPillChoices(years(), m_year);
    connect(m_yearChoices, &AuthPillChoices::selectionChanged, this,
            [this](const QString &selection) { m_year = selection; });
    column->addWidget(m_yearChoices);

    column->addSpacing(24);
    auto *permissions = new QVBoxLayout;
    permissions->setSpacing(8);
    permissions->addWidget(permissionLine(QStringLiteral("根据答题表现生成个性化复习计划")));
    permissions->addWidget(permissionLine(QStringLiteral("Orvane Intelligence 在不同科目间建立知识联系")));
    permissions->addWidget(permissionLine(QStringLiteral("昵称、头像和学习信息可在设置中随时调整")));
    column->addLayout(permissions);

    column->addSpacing(26);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_back = new PillButton(QStringLiteral("上一步"), QStringLiteral("arrow.left"), PillButton::Style::Outline);
    // Back and continue only switch pages: nothing on this step is saved until finish.
    connect(m_back, &QAbstractButton::clicked, this, [this] { setStep(0); });
    buttons->addWidget(m_back, 0, Qt::AlignVCenter);
    m_continue = new PillButton(QStringLiteral("继续连接 Moodle"), QStringLiteral("link"), PillButton::Style::Ink,
                                PillButton::Size::Large);
    connect(m_continue, &QAbstractButton::clicked, this, [this] { setStep(2); });
    buttons->addWidget(m_continue, 0, Qt::AlignVCenter);
    buttons->addStretch();
    column->addLayout(buttons);
    return step;
}

QWidget *OnboardingView::buildMoodleStep()
{
    const auto [step, column] = authStepPage();
    // The flow may finish after this screen is gone (it runs its connect to the end).
    const QPointer<OnboardingView> self(this);
    // Both callbacks the flow takes end in finish, which itself ignores a second call.
    const auto finishHere = [self] {
        if (self)
            self->finish();
    };
    m_flow = new MoodleConnectFlow(true, finishHere, finishHere);
    column->addWidget(m_flow);
    // Stays hidden until render sees m_finishing.
    m_finishingLine = new LoadingState(QStringLiteral("正在保存你的学习信息…"));
    column->addWidget(m_finishingLine);
    return step;
}

QStringList OnboardingView::programmes()
{
    return APIConfig::programmes();
}

QStringList OnboardingView::years()
{
    return APIConfig::yearLabels();
}

QString OnboardingView::stepTitle(int step)
{
    static const QString titles[] = {QStringLiteral("完善个人资料"), QStringLiteral("你在读什么？"),
                                     QStringLiteral("连接 Moodle")};
    // Out-of-range steps read as the nearest one: -1 gives the profile title and 5 gives the
    // Moodle one.
    return titles[std::clamp(step, 0, 2)];
}

QString OnboardingView::stepSubtitle(int step)
{
    static const QString subtitles[] = {
        QStringLiteral("首次进入 Orvane 前，请先设置昵称和头像。之后可在个人资料中随时修改。"),
        QStringLiteral("确认专业与年级，让课程、复习计划与同学推荐更贴合你的学习阶段。"),
        QStringLiteral("先读取课程目录，再由你决定哪些课程进入 Orvane。")};
    return subtitles[std::clamp(step, 0, 2)];
}

void OnboardingView::setStep(int step)
{
    // Clamped to 0 through 2; moving to the current step skips render.
    step = std::clamp(step, 0, stepCount - 1);
    if (step == m_step)
        return;
    m_step = step;
    render();
}

void OnboardingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window, so only
    // the application's own shows re-read the user and reset the step and choices.
    if (!event->spontaneous())
        adoptUser();
}

void OnboardingView::adoptUser()
{
    const std::optional<OrvaneUser> &user = m_session.user();
    if (!user)
        return;
    // A completed profile moves to step 1 on each non-spontaneous show, which also takes a view
    // left at step 2 back to step 1.
    if (user->profileCompleted.value_or(false))
        setStep(1);
    // A stored value wins even when it is empty or not one of the pills.
    if (user->program) {
        m_programme = *user->program;
        // Keeps the pill row in step with the stored value it now shows.
        m_programmeChoices->setSelection(m_programme);
    }
    if (user->yearLabel) {
        m_year = *user->yearLabel;
        m_yearChoices->setSelection(m_year);
    }
}

void OnboardingView::finish()
{
    // A second call while a finish is running is dropped, so the session is asked only once at a
    // time.
    if (m_finishing)
        return;
    m_finishing = true;
    render();
    // The returned task is dropped, so the coroutine runs on by itself; it gets a guarded pointer
    // and copies of the two strings rather than the view's members.
    runFinish(QPointer(this), &m_session, m_programme, m_year);
}

// Static, with all arguments by value, so nothing refers into the view across the await.
QCoro::Task<void> OnboardingView::runFinish(QPointer<OnboardingView> view, Session *session, QString programme,
                                            QString year)
{
    // Never throws: a failure is a toast, and the phase stays at onboarding.
    co_await session->finishOnboarding(programme, year);
    // The view may have been destroyed while the session call ran, so it is touched only if the
    // pointer is still set.
    if (!view)
        co_return;
    // Cleared on either outcome, so after a failure the user can finish again.
    view->m_finishing = false;
    view->render();
}

void OnboardingView::renderUser()
{
    const std::optional<OrvaneUser> &user = m_session.user();
    // A missing user or a missing e-mail both show an empty line.
    const QString email = user ? user->email.value_or(QString()) : QString();
    m_headerEmail->setText(email);
    m_summaryName->setText(user ? user->name : QStringLiteral("Orvane 用户"));
    m_summaryEmail->setText(email);
    m_summaryAvatar->setInitials(user ? user->initials : QStringLiteral("O"));
    m_summaryAvatar->setAvatarURL(user ? user->avatarUrl : std::nullopt);
    m_summaryAvatar->setAccessibilityName(user ? std::optional<QString>(user->name) : std::nullopt);
}

void OnboardingView::render()
{
    m_indicator->setStep(m_step);
    m_counter->setText(QStringLiteral("第 ") + QString::number(m_step + 1) + QStringLiteral(" / 3 步"));
    m_title->setText(stepTitle(m_step));
    m_subtitle->setText(stepSubtitle(m_step));
    // Reduced motion is read on every render, so a change to it applies from the next step change.
    m_steps->setAnimated(!ReduceMotion::isOn());
    m_steps->setCurrentIndex(m_step);
    m_finishingLine->setVisible(m_finishing);
}
