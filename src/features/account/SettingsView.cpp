/*
 * Builds the settings window: a scrolling column of account, plan and connection cards with a
 * footer. The connection card is built once. The account rows and the plan body are rebuilt from
 * scratch by renderAccount and renderPlan whenever the session or the BillingStore reports a
 * change. A non-spontaneous show renders the plan and starts the billing store, and a
 * non-spontaneous hide stops it. The sign-out confirmation and the profile editor are each held
 * one at a time, and both are closed when the app bus announces a sign-out.
 */
#include "features/account/SettingsView.h"

#include "design/ConfirmBox.h"

#include "app/LeaveGuard.h"
#include "app/ShellStore.h"
#include "app/SleepClock.h"
#include "app/WebLinks.h"
#include "design/Avatar.h"
#include "design/Discard.h"
#include "design/ErrorState.h"
#include "design/Eyebrow.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/OrganicCard.h"
#include "design/OrganicFont.h"
#include "design/OrganicProgressBar.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/SurfaceWidget.h"
#include "design/Tag.h"
#include "design/layout/BaselineRow.h"
#include "design/sheet/SheetFrame.h"
#include "features/account/BillingStore.h"
#include "features/account/PlanTexts.h"
#include "features/account/ProfileIdentityForm.h"
#include "network/APIConfig.h"
#include "network/Session.h"
#include "support/AppBus.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The platform's fixed-pitch font at the given point size and medium weight; used for the address,
// the version and grant amounts.
QFont monospaced(qreal size)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(size);
    font.setWeight(QFont::Medium);
    return font;
}

// Writes the card's content layout through `column` before returning, so the caller can add rows
// to its local pointer as soon as the card is placed.
OrganicCard *settingsCard(int spacing, QVBoxLayout **column)
{
    auto *card = new OrganicCard(Organic::neutral100, 28, 20, Organic::shadowSm);
    *column = card->contentLayout();
    (*column)->setSpacing(spacing);
    return card;
}

// A one-line label that shortens its text in the middle when it does not fit; its text stays
// whole, and it can be selected and copied. While it fits it is a plain selectable label. Cut
// short, a part of it drawn is not a part of the text, so a click selects the whole text, drawn
// as one highlighted run; Ctrl+C and the context menu copy all of it.
class MiddleElidedLabel : public QLabel
{
public:
    // Mouse-only selection: the keyboard cannot move a cursor or extend the selection.
    MiddleElidedLabel() { setTextInteractionFlags(Qt::TextSelectableByMouse); }

    // Compares the full text's width with the contents rectangle on every call, so a resize
    // switches every handler below between plain QLabel behaviour and the elided path. A 300-pixel
    // text in a 200-pixel rect counts as elided.
    bool isElided() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!isElided()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        const QRect area = contentsRect();
        // ElideMiddle keeps the start and end of the text and puts the ellipsis between them.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
        if (hasSelectedText()) {
            // The highlight is the bounding box of the drawn (elided) string, not the full widget
            // width, so it covers just the visible characters.
            QRect run = fontMetrics().boundingRect(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
            painter.fillRect(run, palette().color(QPalette::Highlight));
            painter.setPen(palette().color(QPalette::HighlightedText));
        } else {
            painter.setPen(palette().color(QPalette::WindowText));
        }
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

    // Cut short, a press always selects the whole text, so a partial selection of characters that
    // are not drawn is never made.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (!isElided()) {
            QLabel::mousePressEvent(event);
            return;
        }
        // Takes focus so that Ctrl+C goes to this label.
        setFocus(Qt::MouseFocusReason);
        setSelection(0, int(text().size()));
        event->accept();
    }

    // Cut short, the whole text stays selected whatever the pointer does next.
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Swallowing the move keeps a drag from shrinking the full selection made on press.
        if (!isElided())
            QLabel::mouseMoveEvent(event);
        else
            event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!isElided())
            QLabel::mouseReleaseEvent(event);
        else
            event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // Treated as another press, so a double click also selects everything rather than one
        // word.
        if (!isElided())
            QLabel::mouseDoubleClickEvent(event);
        else
            mousePressEvent(event);
    }
};

// Sets the flag and returns the same label, so it can wrap a plainLabel call inline.
QLabel *selectable(QLabel *label)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Value above title, with one pixel between; the object name lets each figure be found by name.
QWidget *creditFigure(const QString &value, const QString &title, const QString &name)
{
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(plainLabel(value, OrganicFont::fixedHeading(17), Organic::text));
    column->addWidget(plainLabel(title, OrganicFont::body(10.5), Organic::neutral600));
    return box;
}

} // namespace

// Uses the monotonic SleepClock; the other constructor takes any clock for the copy-mark reset.
SettingsView::SettingsView(Session &session, ShellStore &shell, QWidget *parent)
    : SettingsView(session, shell, SleepClock::monotonic(), parent)
{}

SettingsView::SettingsView(Session &session, ShellStore &shell, SleepClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_shell(shell)
    , m_clock(clock)
    , m_billing(new BillingStore(session, this))
{
    fillBackground(this, Organic::bg);
    setMinimumSize(620, 640);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Both scroll bars are hidden; widgetResizable makes the content follow the viewport's width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fillBackground(scroll->viewport(), Organic::bg);
    auto *content = new QWidget;
    fillBackground(content, Organic::bg);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(32, 28, 32, 32);
    column->setSpacing(18);
    column->addWidget(plainLabel(QStringLiteral("设置"), OrganicFont::heading(30), Organic::text));

    QVBoxLayout *accountColumn = nullptr;
    // settingsCard fills accountColumn before it is used on the next line.
    column->addWidget(settingsCard(16, &accountColumn));
    accountColumn->addWidget(new Eyebrow(QStringLiteral("账号"), Organic::accent700));
    // Only this inner layout is cleared by renderAccount, so the eyebrow above it stays.
    m_account = new QVBoxLayout;
    m_account->setSpacing(16);
    accountColumn->addLayout(m_account);

    QVBoxLayout *planColumn = nullptr;
    column->addWidget(settingsCard(14, &planColumn));
    auto *planHeader = new BaselineRow;
    auto *planEyebrow = new Eyebrow(QStringLiteral("Orvane Plan"), Organic::accent700);
    planEyebrow->setObjectName(QStringLiteral("settingsPlanEyebrow"));
    planHeader->addText(planEyebrow);
    planHeader->addStretch(1);
    auto *manage = new PillButton(QStringLiteral("管理会员"), QStringLiteral("arrow.up.right"),
                                  PillButton::Style::Accent, PillButton::Size::Compact);
    manage->setObjectName(QStringLiteral("settingsManagePlan"));
    // toString with RemoveScheme keeps the two leading slashes, and mid(2) drops them, leaving
    // host and path.
    manage->setToolTip(QStringLiteral("在浏览器中打开 ") + WebLinks::plan().toString(QUrl::RemoveScheme).mid(2));
    connect(manage, &QAbstractButton::clicked, this, [] { WebLinks::openPlan(); });
    planHeader->addText(manage);
    planColumn->addLayout(planHeader);
    // renderPlan replaces the one widget in this layout; the header row with the manage button
    // stays.
    m_plan = new QVBoxLayout;
    m_plan->setSpacing(14);
    planColumn->addLayout(m_plan);

    QVBoxLayout *connectionColumn = nullptr;
    column->addWidget(settingsCard(12, &connectionColumn));
    connectionColumn->addWidget(new Eyebrow(QStringLiteral("连接"), Organic::accent700));
    auto *addressBox = new SurfaceWidget(Organic::bg, 18);
    auto *addressRow = new QHBoxLayout(addressBox);
    addressRow->setContentsMargins(12, 12, 12, 12);
    auto *addressText = new QVBoxLayout;
    addressText->setSpacing(3);
    addressText->addWidget(plainLabel(QStringLiteral("API 地址"), OrganicFont::body(12.5, QFont::Bold), Organic::text));
    // The same production address is what copyEndpoint puts on the clipboard.
    const QString address = APIConfig::production().toString();
    auto *addressLabel = new MiddleElidedLabel;
    // Plain text, so any markup characters in the address appear as typed.
    addressLabel->setTextFormat(Qt::PlainText);
    addressLabel->setText(address);
    addressLabel->setFont(monospaced(12));
    QPalette addressPalette = addressLabel->palette();
    addressPalette.setColor(QPalette::WindowText, Organic::neutral700);
    addressLabel->setPalette(addressPalette);
    addressLabel->setObjectName(QStringLiteral("settingsAddress"));
    // One line, shortened in the middle when the window is narrow.
    addressLabel->setMinimumWidth(80);
    // An ignored horizontal policy lets the window narrow past the address's full width; the label
    // then elides it, but never below 80 pixels.
    addressLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addressText->addWidget(addressLabel);
    addressRow->addLayout(addressText, 1);
    // Kept as a member so renderCopy can relabel it.
    m_copy = new PillButton(QStringLiteral("复制"), QStringLiteral("doc.on.doc"), PillButton::Style::Ghost,
                            PillButton::Size::Compact);
    m_copy->setObjectName(QStringLiteral("settingsCopy"));
    connect(m_copy, &QAbstractButton::clicked, this, &SettingsView::copyEndpoint);
    addressRow->addWidget(m_copy, 0, Qt::AlignVCenter);
    connectionColumn->addWidget(addressBox);
    auto *versionRow = new QHBoxLayout;
    versionRow->setContentsMargins(12, 2, 12, 0);
    versionRow->addWidget(plainLabel(QStringLiteral("版本"), OrganicFont::body(12.5, QFont::Bold), Organic::text));
    versionRow->addStretch(1);
    QLabel *version = selectable(plainLabel(versionLabel(), monospaced(12), Organic::neutral700));
    version->setObjectName(QStringLiteral("settingsVersion"));
    versionRow->addWidget(version);
    connectionColumn->addLayout(versionRow);

    QLabel *footer = plainLabel(footerText(), OrganicFont::body(11), Organic::neutral500);
    footer->setObjectName(QStringLiteral("settingsFooter"));
    footer->setAlignment(Qt::AlignHCenter);
    footer->setContentsMargins(0, 4, 0, 0);
    column->addWidget(footer);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // Both a phase change and a user change rebuild the account rows.
    connect(&m_session, &Session::phaseChanged, this, &SettingsView::renderAccount);
    // What this window opened for the account that signs out goes with it: a profile dialog
    // filled from one student must never save onto the next.
    connect(&AppBus::instance(), &AppBus::signingOut, this, &SettingsView::closeAccountDialogs);
    // Connected to both signals, so the dialogs close on the first one; the second finds nothing
    // left to close.
    connect(&AppBus::instance(), &AppBus::signedOut, this, &SettingsView::closeAccountDialogs);
    connect(&m_session, &Session::userChanged, this, &SettingsView::renderAccount);
    connect(m_billing, &BillingStore::changed, this, &SettingsView::renderPlan);
    // Draws both sections once now, so the cards are not empty before the first change signal.
    renderAccount();
    renderPlan();
}

// Each empty part is shown as a dash: version V with an empty build number gives "Orvane for Linux
// V (—)".
QString SettingsView::versionLabel()
{
    const QString version = APIConfig::appVersion();
    const QString build = APIConfig::buildNumber();
    const QString dash = QStringLiteral("—");
    return QStringLiteral("Orvane for Linux ") + (version.isEmpty() ? dash : version) + QStringLiteral(" (") +
           (build.isEmpty() ? dash : build) + QStringLiteral(")");
}

QString SettingsView::footerText()
{
    // Uses only the host of the plan link, with no scheme or path.
    return QStringLiteral("Orvane · ") + WebLinks::plan().host();
}

void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window brought back from the task bar shows what it showed; one opened anew loads,
    // from nothing: the summary it showed went when it closed.
    if (event->spontaneous())
        return;
    // Rendering first shows the store's current state; run()'s later changes arrive through
    // BillingStore::changed.
    renderPlan();
    m_billing->run();
}

void SettingsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide, such as minimising, keeps the billing store running.
    if (!event->spontaneous())
        m_billing->stop();
}

void SettingsView::copyEndpoint()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Clears first, then sets the production address as plain text.
    clipboard->clear();
    clipboard->setText(APIConfig::production().toString());
    m_copied = true;
    renderCopy();
    // Every press has its own reset; the earliest one still waiting ends the mark.
    const QPointer<SettingsView> self(this);
    // The QPointer lets a timer that fires after the view is gone do nothing. With 2 presses, the
    // first press's reset clears the mark even though the second press's reset is still pending.
    m_clock.schedule(std::chrono::milliseconds(copiedMilliseconds), [self] {
        if (!self)
            return;
        self->m_copied = false;
        self->renderCopy();
    });
}

void SettingsView::renderCopy()
{
    // Title and symbol switch together, so they always agree.
    m_copy->setTitle(m_copied ? QStringLiteral("已复制") : QStringLiteral("复制"));
    m_copy->setSymbol(m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
}

void SettingsView::askToSignOut()
{
    // A press while a confirmation is still held in m_confirm is ignored.
    if (m_confirm)
        return;
    m_confirm = askToConfirm(this,
                             {.title = QStringLiteral("退出登录？"),
                              .text = QStringLiteral("本机保存的登录凭据会被清除，服务端会话也会失效。"),
                              .confirmText = QStringLiteral("退出"),
                              .objectName = QStringLiteral("settingsSignOutConfirm")},
                             [this] {
                                 // The confirmed action is passed through LeaveGuard::confirmThen.
                                 // The session is captured through a QPointer, so if it is gone by
                                 // the time that step runs, nothing is called.
                                 LeaveGuard::confirmThen(this, [session = QPointer<Session>(&m_session)] {
                                     if (session)
                                         session->signOut();
                                 });
                             });
}

void SettingsView::closeAccountDialogs()
{
    // Both dialogs are checked separately, so either can be open alone.
    if (m_profileDialog)
        m_profileDialog->close();
    if (m_confirm)
        m_confirm->close();
}

void SettingsView::editProfile()
{
    // A second press while the editor is still held does nothing.
    if (m_profileDialog)
        return;
    auto *dialog = new SheetFrame(QStringLiteral("个人资料"), this);
    dialog->setObjectName(QStringLiteral("settingsProfileDialog"));
    // Deletes itself on close, so a closed editor can be reopened.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Created without a parent and handed to the frame by hold; setHostedApart is called before
    // that.
    auto *sheet = new ProfileEditorSheet(m_session, m_shell);
    sheet->setHostedApart(true);
    dialog->hold(sheet);
    m_profileDialog = dialog;
    dialog->open();
}

void SettingsView::renderAccount()
{
    // Every row is removed first, so each call rebuilds from the session's current user.
    clearLayout(m_account);
    const std::optional<OrvaneUser> &user = m_session.user();
    // Both a user and the billing store's signed-in state are required; either one missing shows
    // the signed-out text.
    if (!user || !m_billing->signedIn()) {
        QLabel *text = plainLabel(QStringLiteral("尚未登录。在主窗口用枫大邮箱登录后，这里会显示账号与 Orvane Plan。"),
                                  OrganicFont::body(13), Organic::neutral700, true);
        text->setObjectName(QStringLiteral("settingsSignedOut"));
        m_account->addWidget(text);
        return;
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(
        new Avatar(user->initials, user->avatarUrl, Organic::sage200, Organic::sage800, 52, false, user->name));
    auto *text = new QVBoxLayout;
    text->setSpacing(3);
    QLabel *name = plainLabel(user->name, OrganicFont::heading(20), Organic::text);
    name->setObjectName(QStringLiteral("settingsName"));
    text->addWidget(name);
    QLabel *email =
        selectable(plainLabel(user->email.value_or(QString()), OrganicFont::body(12.5), Organic::neutral700));
    email->setObjectName(QStringLiteral("settingsEmail"));
    // The minimum height is pinned to the label's current size hint.
    email->setMinimumHeight(email->sizeHint().height());
    text->addWidget(email);
    const QString programme = user->programmeLine();
    // With no programme line, a fixed institution line is shown; otherwise " · VRQA" is appended
    // to it.
    QLabel *line = plainLabel(programme.isEmpty() ? QStringLiteral("VRQA · 枫渚大学青禾药学院")
                                                  : programme + QStringLiteral(" · VRQA"),
                              OrganicFont::body(12), Organic::neutral600);
    line->setObjectName(QStringLiteral("settingsProgramme"));
    text->addWidget(line);
    row->addLayout(text, 1);
    auto *edit = new PillButton(QStringLiteral("编辑资料"), QStringLiteral("pencil"), PillButton::Style::Soft,
                                PillButton::Size::Compact);
    edit->setObjectName(QStringLiteral("settingsEditProfile"));
    connect(edit, &QAbstractButton::clicked, this, &SettingsView::editProfile);
    row->addWidget(edit, 0, Qt::AlignVCenter);
    m_account->addLayout(row);
    auto *second = new QHBoxLayout;
    second->addStretch(1);
    auto *signOut = new PillButton(QStringLiteral("退出登录"), QStringLiteral("rectangle.portrait.and.arrow.right"),
                                   PillButton::Style::Outline, PillButton::Size::Compact);
    signOut->setObjectName(QStringLiteral("settingsSignOut"));
    connect(signOut, &QAbstractButton::clicked, this, &SettingsView::askToSignOut);
    second->addWidget(signOut);
    m_account->addLayout(second);
}

void SettingsView::renderPlan()
{
    // std::exchange nulls the member before the old body is handed to discardWidget, so an early
    // return cannot leave a stale pointer.
    if (m_planBody)
        discardWidget(std::exchange(m_planBody, nullptr));
    const Loadable<BillingSummary> &billing = m_billing->state();
    // Cases are tried in order: signed out, then a loaded summary, then a failure, and finally
    // loading. A summary that is present wins over a failed flag.
    if (!m_billing->signedIn()) {
        m_planBody = plainLabel(QStringLiteral("登录后查看当前方案、额度与权益。"), OrganicFont::body(13),
                                Organic::neutral700, true);
    } else if (const BillingSummary *summary = billing.value()) {
        m_planBody = planSummary(*summary);
    } else if (billing.isFailed()) {
        // Retry goes through a QPointer, so a press after the store is gone does nothing.
        const QPointer<BillingStore> store(m_billing);
        m_planBody = new ErrorState(billing.message(), [store] {
            if (store)
                store->retry();
        });
    } else {
        m_planBody = new LoadingState(QStringLiteral("正在确认 Orvane Plan…"));
    }
    // Every branch shares one object name, so the body can be found whatever state it shows.
    m_planBody->setObjectName(QStringLiteral("settingsPlanBody"));
    m_plan->addWidget(m_planBody);
}

QWidget *SettingsView::planSummary(const BillingSummary &summary)
{
    // Unlimited plans hide the available-credit figure and the grant list below.
    const bool unlimited = PlanTexts::isUnlimited(summary);
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto *nameRow = new BaselineRow;
    nameRow->setSpacing(10);
    QLabel *planName = plainLabel(summary.currentPlanName(), OrganicFont::heading(24), Organic::accent700);
    planName->setObjectName(QStringLiteral("settingsPlanName"));
    nameRow->addText(planName);
    // An absent flag counts as not internal, so no tag is shown.
    if (summary.isInternalPlan.value_or(false)) {
        auto *internal = new Tag(QStringLiteral("内部"), Tag::Tone::Sage);
        internal->setObjectName(QStringLiteral("settingsInternal"));
        nameRow->addText(internal);
    }
    if (summary.entitlement) {
        auto *tag =
            new Tag(PlanTexts::entitlementLabel(*summary.entitlement),
                    summary.entitlement->status == QStringLiteral("active") ? Tag::Tone::Sage : Tag::Tone::Neutral);
        tag->setObjectName(QStringLiteral("settingsEntitlement"));
        nameRow->addText(tag);
    }
    nameRow->addStretch(1);
    column->addLayout(nameRow);

    auto *credit = new SurfaceWidget(Organic::bg, 20);
    auto *creditColumn = new QVBoxLayout(credit);
    creditColumn->setContentsMargins(14, 14, 14, 14);
    creditColumn->setSpacing(7);
    auto *usageRow = new QHBoxLayout;
    usageRow->setSpacing(6);
    usageRow->addWidget(symbolLabel(QStringLiteral("gauge.with.needle"), 13, Organic::neutral800));
    usageRow->addWidget(
        plainLabel(QStringLiteral("Credits 使用情况"), OrganicFont::body(12.5, QFont::Bold), Organic::neutral800));
    usageRow->addStretch(1);
    QLabel *usage = plainLabel(PlanTexts::usageLabel(summary), OrganicFont::fixedHeading(15), Organic::sage700);
    usage->setObjectName(QStringLiteral("settingsUsage"));
    usageRow->addWidget(usage);
    creditColumn->addLayout(usageRow);
    // The bar appears only when PlanTexts::showsBar allows it; its value and accessible name come
    // from the credit usage.
    if (PlanTexts::showsBar(summary)) {
        auto *bar = new OrganicProgressBar(PlanTexts::barValue(*summary.creditUsage), 10, Organic::accent2,
                                           Organic::neutral200);
        bar->setObjectName(QStringLiteral("settingsUsageBar"));
        bar->setAccessibleName(PlanTexts::barAccessibleName(*summary.creditUsage));
        creditColumn->addWidget(bar);
    }
    auto *metrics = new QHBoxLayout;
    metrics->setSpacing(14);
    // Shown only when the summary carries an available count and the plan is not unlimited.
    if (summary.availableCredits && !unlimited)
        metrics->addWidget(creditFigure(QString::number(*summary.availableCredits), QStringLiteral("可用 Credits"),
                                        QStringLiteral("settingsAvailable")));
    metrics->addWidget(creditFigure(QString::number(summary.lifetimeCreditsUsed), QStringLiteral("累计使用"),
                                    QStringLiteral("settingsLifetime")));
    // Zero outstanding credits hides this figure; any count of 1 or more shows it.
    if (summary.outstandingCredits >= 1)
        metrics->addWidget(creditFigure(QString::number(summary.outstandingCredits), QStringLiteral("排队占用"),
                                        QStringLiteral("settingsOutstanding")));
    metrics->addStretch(1);
    creditColumn->addLayout(metrics);
    creditColumn->addWidget(
        plainLabel(QStringLiteral("按当前有效额度计算，包含可用赠送额度；过期或暂停的赠送额度不计入。"),
                   OrganicFont::body(11), Organic::neutral600, true));
    column->addWidget(credit);

    // Benefits come from the plan entry whose id matches the current plan; with no match, no
    // benefit list is shown.
    const auto plan = std::find_if(summary.plans.begin(), summary.plans.end(),
                                   [&](const BillingPlan &entry) { return entry.id == summary.plan; });
    if (plan != summary.plans.end()) {
        const std::vector<QString> benefits = plan->displayBenefits();
        // An empty benefit list adds no section, not even its eyebrow.
        if (!benefits.empty()) {
            auto *list = new QVBoxLayout;
            list->setSpacing(6);
            list->addWidget(new Eyebrow(QStringLiteral("当前权益"), Organic::neutral700));
            for (const QString &benefit : benefits) {
                auto *row = new QHBoxLayout;
                row->setSpacing(8);
                row->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"), 13, Organic::sage700), 0,
                               Qt::AlignTop);
                row->addWidget(plainLabel(benefit, OrganicFont::body(12.5), Organic::neutral800, true), 1);
                list->addLayout(row);
            }
            column->addLayout(list);
        }
    }

    // Shown only when there are grants and the plan is limited.
    if (!summary.grants.empty() && !unlimited) {
        auto *list = new QVBoxLayout;
        list->setSpacing(6);
        list->addWidget(new Eyebrow(QStringLiteral("额度说明"), Organic::neutral700));
        for (const CreditGrant &grant : summary.grants) {
            auto *row = new BaselineRow;
            auto *text = new QVBoxLayout;
            text->setSpacing(1);
            QLabel *label =
                plainLabel(PlanTexts::grantLabel(grant), OrganicFont::body(12.5, QFont::DemiBold), Organic::text);
            label->setObjectName(QStringLiteral("settingsGrantLabel"));
            text->addWidget(label);
            text->addWidget(plainLabel(PlanTexts::grantDetail(grant), OrganicFont::body(11), Organic::neutral600));
            row->addColumn(text);
            row->addStretch(1);
            QFont amountFont = monospaced(11.5);
            QLabel *amount =
                plainLabel(QString::number(grant.available) + QStringLiteral(" / ") + QString::number(grant.amount),
                           amountFont, Organic::neutral700);
            amount->setObjectName(QStringLiteral("settingsGrantAmount"));
            row->addText(amount);
            list->addLayout(row);
        }
        column->addLayout(list);
    }

    // The tier sentence always comes last, in every summary.
    column->addWidget(plainLabel(PlanTexts::tierSentence(summary), OrganicFont::body(11.5), Organic::neutral600, true));
    return box;
}
